/*
 * Converts text between UTF-8, EUC-JP and CP932 through iconv, and formats it for URLs, HTML and
 * prices. The three charset functions each hold one converter per thread and share Convert, which
 * puts question marks for bytes it cannot convert instead of reporting an error. The other
 * functions keep no state between calls.
 */
#include "Text.h"

#include <iconv.h>

#include <cerrno>

namespace bw::sim {
namespace {

// One descriptor per direction and thread: iconv_open is far dearer than a
// conversion of a short text.
struct Converter {
  iconv_t cd;
  Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Converter() {
    // iconv_open reports failure as -1, which must not be closed.
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
};

std::string Convert(Converter& conv, std::string_view in) {
  iconv_t cd = conv.cd;
  // Without a descriptor the text passes through unconverted.
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  // The descriptor is reused, so state left by an earlier text is cleared first.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string out;
  // Three output bytes per input byte cover a half-width katakana, one byte in CP932 and three in
  // UTF-8; grow handles whatever needs more.
  out.resize(in.size() * 3 + 16);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  auto grow = [&] {
    const size_t used = out.size() - dstLeft;
    out.resize(out.size() * 2);
    // Resizing may move the buffer, so dst is rebuilt from the count of bytes written.
    dst = out.data() + used;
    dstLeft = out.size() - used;
  };
  while (srcLeft > 0) {
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      // iconv has moved src and dst past what it finished, so the next round resumes there.
      grow();
      continue;
    }
    // Invalid or incomplete input: one "?" per byte, then go on.
    if (dstLeft == 0) grow();
    *dst++ = '?';
    --dstLeft;
    ++src;
    --srcLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(out.size() - dstLeft);
  return out;
}

}  // namespace

std::string EucFromUtf8(std::string_view utf8) {
  thread_local Converter conv("EUC-JP-MS", "UTF-8");
  return Convert(conv, utf8);
}
std::string Utf8FromSjis(std::string_view sjis) {
  thread_local Converter conv("UTF-8", "CP932");
  return Convert(conv, sjis);
}
std::string Utf8FromEuc(std::string_view euc) {
  thread_local Converter conv("UTF-8", "EUC-JP-MS");
  return Convert(conv, euc);
}

std::string PercentDecode(std::string_view s) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // An escape needs two characters after the %, so one cut off at the end, as in 100%, is copied
    // as it stands.
    if (s[i] == '%' && i + 2 < s.size()) {
      const int h = hex(s[i + 1]);
      const int l = hex(s[i + 2]);
      if (h >= 0 && l >= 0) {
        out.push_back(static_cast<char>(h * 16 + l));
        i += 2;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

std::string PercentEncode(std::string_view s) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(digits[c >> 4]);
      out.push_back(digits[c & 15]);
    }
  }
  return out;
}

std::string HtmlEscape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string Yen(long long value) {
  const bool negative = value < 0;
  std::string digits = std::to_string(negative ? -value : value);
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    // A comma goes before a digit when the digits left, counting it, are a multiple of three:
    // 1234567 gets them at i = 1 and i = 4.
    if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return negative ? "-" + out : out;
}

}  // namespace bw::sim
