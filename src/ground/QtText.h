#pragma once
// The one pair of helpers between the program's CP932 bytes and widget text.
#include <QString>
#include <string>
#include <string_view>

namespace bw {

QString QStr(std::string_view sjis);       // CP932 bytes -> widget text
std::string SjBytes(const QString& text);  // widget text -> CP932 bytes
// A message (UTF-8 literal with one "%s") as CP932, the path in place of %s.
std::string SjWithPath(std::string_view utf8Format, const QString& path);

}  // namespace bw
