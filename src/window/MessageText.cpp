#include "window/MessageText.h"

#include <QMessageBox>
#include <QTextBoundaryFinder>

namespace bw {
namespace {

constexpr QChar kZeroWidthSpace = QChar(0x200B);

// Qt's box grows to half the screen, at most 500 px, before it wraps; a
// line of its label is then a little narrower than that.
constexpr int kLineWidth = 400;

}  // namespace

QString BreakableText(const QString& text, const QFontMetrics& metrics, int lineWidth) {
  QString out;
  out.reserve(text.size());
  QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
  qsizetype start = 0;
  while (start < text.size()) {
    breaks.setPosition(start);
    qsizetype end = breaks.toNextBoundary();
    if (end <= start) end = text.size();
    // One run between two break opportunities, cut before the character
    // that takes it past the line.
    qsizetype piece = start, fits = start;
    graphemes.setPosition(start);
    for (qsizetype at = graphemes.toNextBoundary(); at > 0 && at <= end;
         at = graphemes.toNextBoundary()) {
      if (fits > piece && metrics.horizontalAdvance(text.mid(piece, at - piece)) > lineWidth) {
        out += text.mid(piece, fits - piece);
        out += kZeroWidthSpace;
        piece = fits;
      }
      fits = at;
    }
    out += text.mid(piece, end - piece);
    start = end;
  }
  return out;
}

void WrapMessageText(QMessageBox& box) {
  box.setText(BreakableText(box.text(), QFontMetrics(box.font()), kLineWidth));
}

}  // namespace bw
