#pragma once
// The whole-file helpers of FileBytes.h for paths as the window holds them.
#include <QFile>
#include <QString>

#include "ground/FileBytes.h"

namespace bw {

inline TFileBytes ReadFileBytes(const QString& path, std::size_t maxBytes = kMaxFileBytes) {
  return ReadFileBytes(QFile::encodeName(path).toStdString(), maxBytes);
}

inline TWriteResult WriteFileAtomically(const QString& path, std::string_view bytes) {
  return WriteFileAtomically(QFile::encodeName(path).toStdString(), bytes);
}

}  // namespace bw
