/*
 * Converts between the CP932 bytes of the lists and Qt's QString, going through UTF-8 in both
 * directions. The overloads for secrets also zero their intermediate buffers.
 */
#include "ground/QtText.h"

#include <QDir>

#include <sodium.h>

#include "ground/SjisText.h"

namespace bw {

QString QStr(std::string_view sjis) {
  const std::string utf8 = Utf8FromSjis(sjis);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string SjBytes(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return SjisFromUtf8(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

QString QStr(const TSecret& sjis) {
  std::string utf8 = Utf8FromSjis(sjis.View());
  QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  // Wiped only once text has its own copy; unlike a plain memset, this call is not optimised away.
  sodium_memzero(utf8.data(), utf8.size());
  return text;
}

TSecret SjSecret(const QString& text) {
  QByteArray utf8 = text.toUtf8();
  std::string sjis =
      SjisFromUtf8(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
  TSecret secret(sjis);
  sodium_memzero(utf8.data(), static_cast<size_t>(utf8.size()));
  sodium_memzero(sjis.data(), sjis.size());
  return secret;
}

std::string SjWithPath(std::string_view utf8Format, const QString& path) {
  std::string text = Sj(utf8Format);
  const size_t at = text.find("%s");
  // Only the first %s is replaced, so one inside the path stays as it is. A format without it
  // comes back without the path.
  if (at != std::string::npos) text.replace(at, 2, SjBytes(QDir::toNativeSeparators(path)));
  return text;
}

}  // namespace bw
