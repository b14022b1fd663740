/*
 * Lets callers pass a QString path to the file helpers, turning it into the bytes Qt uses for file
 * names on this system and forwarding the result and any size limit unchanged.
 */
#pragma once
// The whole-file helpers of FileBytes.h for paths as the window holds them.
#include <QFile>
#include <QString>

#include "ground/FileBytes.h"
#include "ground/OwnFiles.h"

namespace bw {

inline TFileBytes ReadFileBytes(const QString& path, std::size_t maxBytes = kMaxFileBytes) {
  return ReadFileBytes(QFile::encodeName(path).toStdString(), maxBytes);
}

inline TFileBytes ReadOwnFileBytes(const QString& path, std::size_t maxBytes = kMaxFileBytes) {
  return ReadOwnFileBytes(QFile::encodeName(path).toStdString(), maxBytes);
}

inline TOwnership ClaimOwnFolder(const QString& path) {
  // The std::string argument selects the overload in OwnFiles.h, so this does not call itself.
  return ClaimOwnFolder(QFile::encodeName(path).toStdString());
}

inline TOwnership FolderOwnership(const QString& path) {
  return FolderOwnership(QFile::encodeName(path).toStdString());
}

inline bool IsOwnSavedPage(const QString& path) {
  return IsOwnSavedPage(QFile::encodeName(path).toStdString());
}

inline TWriteResult WriteFileAtomically(const QString& path, std::string_view bytes) {
  return WriteFileAtomically(QFile::encodeName(path).toStdString(), bytes);
}

}  // namespace bw
