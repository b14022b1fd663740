/*
 * Plain byte and permission access for tests, where a failure comes back as a value for the caller
 * to check.
 */
#include "support/TestFiles.h"

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace bw {

std::string ReadBytes(const QString& path, const std::string& missing) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return missing;
  const QByteArray b = f.readAll();
  return std::string(b.constData(), static_cast<size_t>(b.size()));
}

bool WriteBytes(const QString& path, const std::string& bytes) {
  // The result of mkpath goes unread: if the folder cannot be made, the open below fails and gives
  // false.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  return f.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
         static_cast<qint64>(bytes.size());
}

unsigned FileMode(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace bw
