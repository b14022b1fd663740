#pragma once
// A message box's text as it is laid out: lines wrap where the text allows a
// break (between words, after a slash, between Japanese characters), and a
// run with no such place that is wider than a line gets places to break.
#include <QFontMetrics>
#include <QString>

class QMessageBox;

namespace bw {

// `text` with a zero-width space put into every run without a line-break
// opportunity that is wider than `lineWidth` pixels in `metrics`, at the last
// character boundary that keeps each piece within the line. Other text is
// left as it is.
QString BreakableText(const QString& text, const QFontMetrics& metrics, int lineWidth);

// Lays out `box`'s text so that nothing is cut off at its edge.
void WrapMessageText(QMessageBox& box);

}  // namespace bw
