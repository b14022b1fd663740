#pragma once
// Small file helpers for tests: whole files as bytes, and permission bits.
#include <QDateTime>
#include <QString>
#include <string>

namespace bw {

// The whole file, or `missing` when it cannot be read.
std::string ReadBytes(const QString& path, const std::string& missing = {});
// Writes the file whole, creating its folders; false when that fails.
bool WriteBytes(const QString& path, const std::string& bytes);
// The permission bits (e.g. 0600), or 0 when there is no such file.
unsigned FileMode(const QString& path);

// A time as the reservation list writes it, "MM/dd HH:mm:ss".
inline std::string ListTimeText(const QDateTime& t) {
  return t.toString(QStringLiteral("MM/dd HH:mm:ss")).toStdString();
}

}  // namespace bw
