#pragma once
// The two text routines every page reader uses: EUC-JP to Shift-JIS by
// arithmetic (no tables, so a page converts at memory speed), and the visible
// text of an HTML fragment. Both work on bytes and never grow their input.
#include <cstddef>
#include <string>
#include <string_view>

#include "ground/SjisText.h"  // CutText, for the readers

namespace bw {

// Converts one line of a saved page from EUC-JP to CP932 in place. JIS X 0208
// pairs are mapped arithmetically; 0x8E + half-width kana gives that kana
// byte; 0x8F + two bytes (JIS X 0212, which CP932 lacks) gives "〓"; any other
// byte keeps only its low seven bits. A pair cut off by the end of the line
// (or a line feed) becomes "?". The line never grows.
void ConvertEucLine(std::string& line);

// The same on a byte range: converts [begin, end) and writes the result from
// `out` on, which may be `begin` (in place). Returns the end of the output.
char* ConvertEucRange(const char* begin, const char* end, char* out);

// A whole saved page, read as a text file is read: line by line, CR LF taken
// as LF, each line converted on its own. Converts in place and returns it.
std::string ConvertEucPage(std::string raw);

// The visible text of an HTML fragment: tags dropped, double quotes and
// entities (the "&" and the five bytes after it) become blanks, CR and LF
// vanish. At most `limit` bytes are kept, never half a character.
std::string StripTags(std::string_view source, std::size_t limit = std::string::npos);

}  // namespace bw
