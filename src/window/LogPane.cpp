#include "window/LogPane.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace bw {

void AppendLogLine(QPlainTextEdit& pane, const QString& line) {
  QTextDocument& document = *pane.document();
  if (document.isEmpty() ||
      document.lastBlock().text().count(QChar::LineSeparator) >= kLogLinesPerBlock - 1) {
    pane.appendPlainText(line);
    return;
  }
  // A view at its last line follows the new one, a view the user scrolled up
  // stays where it is. A hidden pane follows too: appendPlainText leaves it to
  // the next show to bring the last line into view, which these lines would
  // not ask for.
  QScrollBar& bar = *pane.verticalScrollBar();
  const bool atBottom = bar.value() == bar.maximum();
  QTextCursor end(&document);
  end.movePosition(QTextCursor::End);
  end.insertText(QChar(QChar::LineSeparator) + line);
  if (atBottom) bar.setValue(bar.maximum());
}

}  // namespace bw
