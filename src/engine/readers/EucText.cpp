#include "engine/readers/EucText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "ground/SjisText.h"

namespace bw {
namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

bool IsEucPairByte(unsigned char b) { return b >= 0xA1 && b <= 0xFE; }

// The arithmetic mapping of a JIS X 0208 pair, for every first byte 0x21-0x7E
// and every second byte 0x00-0x7F (top bits already cleared), so that even a
// malformed second byte maps as the arithmetic maps it.
constexpr std::uint16_t PairToSjis(int c1, int c2) {
  const int a = (c1 - 0x21) * 94 + (c2 - 0x21);
  int hi = 0x81 + a / 188;
  if (hi > 0x9F) hi += 0x40;
  int lo = 0x40 + a % 188;
  if (lo > 0x7E) lo += 1;
  return static_cast<std::uint16_t>(((hi & 0xFF) << 8) | (lo & 0xFF));
}

struct PairTable {
  std::uint16_t sjis[94 * 128];
  constexpr PairTable() : sjis() {
    for (int c1 = 0x21; c1 <= 0x7E; ++c1)
      for (int c2 = 0; c2 < 128; ++c2) sjis[(c1 - 0x21) * 128 + c2] = PairToSjis(c1, c2);
  }
};
constexpr PairTable kPairs;
bool IsHalfWidthKana(unsigned char b) { return b >= 0xA1 && b <= 0xDF; }

}  // namespace

char* ConvertEucRange(const char* in, const char* end, char* out) {
  while (in < end) {
    // Pages are mostly markup: move ASCII eight bytes at a time.
    while (end - in >= 8) {
      std::uint64_t word;
      std::memcpy(&word, in, 8);
      if (word & kHighBits) break;
      if (out != in) std::memcpy(out, &word, 8);
      in += 8;
      out += 8;
    }
    if (in == end) break;
    const auto c = static_cast<unsigned char>(*in);
    if (c < 0x80) {
      *out++ = static_cast<char>(c);
      ++in;
    } else if (IsEucPairByte(c)) {
      if (end - in < 2 || in[1] == '\n') {
        // The second byte is past the line: nothing to pair with.
        *out++ = '?';
        ++in;
        continue;
      }
      // Japanese text comes in runs of pairs: stay in the loop for the run.
      do {
        const std::uint16_t sjis = kPairs.sjis[((*in & 0x7F) - 0x21) * 128 + (in[1] & 0x7F)];
        out[0] = static_cast<char>(sjis >> 8);
        out[1] = static_cast<char>(sjis & 0xFF);
        out += 2;
        in += 2;
      } while (end - in >= 2 && IsEucPairByte(static_cast<unsigned char>(*in)) && in[1] != '\n');
    } else if (c == 0x8E && end - in >= 2 && IsHalfWidthKana(static_cast<unsigned char>(in[1]))) {
      *out++ = in[1];  // CP932 has the same half-width kana bytes
      in += 2;
    } else if (c == 0x8F && end - in >= 3 && IsEucPairByte(static_cast<unsigned char>(in[1])) &&
               IsEucPairByte(static_cast<unsigned char>(in[2]))) {
      *out++ = static_cast<char>(0x81);  // "〓": CP932 has no JIS X 0212
      *out++ = static_cast<char>(0xAC);
      in += 3;
    } else {
      *out++ = static_cast<char>(c & 0x7F);
      ++in;
    }
  }
  return out;
}

void ConvertEucLine(std::string& line) {
  char* begin = line.data();
  line.resize(static_cast<std::size_t>(ConvertEucRange(begin, begin + line.size(), begin) - begin));
}

std::string ConvertEucPage(std::string raw) {
  char* out = raw.data();
  const char* in = raw.data();
  const char* const end = in + raw.size();
  if (!std::memchr(in, '\r', raw.size())) {
    // No CR to drop: a line feed already ends a pair, so one pass does it.
    out = ConvertEucRange(in, end, out);
  } else {
    while (in < end) {
      const auto* nl =
          static_cast<const char*>(std::memchr(in, '\n', static_cast<std::size_t>(end - in)));
      const char* lineEnd = nl ? nl : end;
      const char* textEnd = (nl && lineEnd > in && lineEnd[-1] == '\r') ? lineEnd - 1 : lineEnd;
      out = ConvertEucRange(in, textEnd, out);
      if (!nl) break;
      *out++ = '\n';
      in = nl + 1;
    }
  }
  raw.resize(static_cast<std::size_t>(out - raw.data()));
  return raw;
}

std::string StripTags(std::string_view source, std::size_t limit) {
  std::string out;
  const std::size_t n = source.size();
  std::size_t i = 0;
  while (i < n && out.size() <= limit) {
    const char c = source[i];
    switch (c) {
      case '<': {
        const std::size_t close = source.find('>', i + 1);
        i = close == std::string_view::npos ? n : close + 1;  // an open tag hides the rest
        break;
      }
      case '"':
        out += ' ';
        ++i;
        break;
      case '\r':
      case '\n': ++i; break;
      case '&':
        // Sized for "&nbsp;"; a shorter tail is skipped to its end.
        out += ' ';
        i = std::min(n, i + 6);
        break;
      default: {
        // Copy a run of plain bytes at once.
        std::size_t j = i + 1;
        while (j < n && source[j] != '<' && source[j] != '"' && source[j] != '\r' &&
               source[j] != '\n' && source[j] != '&')
          ++j;
        out.append(source.substr(i, j - i));
        i = j;
      }
    }
  }
  if (out.size() > limit) out.resize(CutText(out, limit).size());
  return out;
}

}  // namespace bw
