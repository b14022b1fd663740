#pragma once

#include <QString>

class QPlainTextEdit;

namespace bw {

// Appends one line to the log pane, which keeps every line of the run. A
// paragraph of the pane holds up to kLogLinesPerBlock lines, the rest after
// line separators (shown, copied and read back as line breaks): each
// paragraph keeps a text layout of its own for the whole run, several times
// the bytes of a short line's text.
inline constexpr int kLogLinesPerBlock = 16;
void AppendLogLine(QPlainTextEdit& pane, const QString& line);

}  // namespace bw
