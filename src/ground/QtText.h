#pragma once
// The one pair of helpers between the program's CP932 bytes and widget text.
#include <QString>
#include <string>
#include <string_view>

#include "ground/Secret.h"

namespace bw {

QString QStr(std::string_view sjis);       // CP932 bytes -> widget text
std::string SjBytes(const QString& text);  // widget text -> CP932 bytes
// The same for a password field: the bytes on the way are wiped.
QString QStr(const TSecret& sjis);
TSecret SjSecret(const QString& text);
// A message (UTF-8 literal with one "%s") as CP932, the path in place of %s.
std::string SjWithPath(std::string_view utf8Format, const QString& path);

}  // namespace bw
