#pragma once
// The list store: the eight lists (ListIndex.h) as models, their captions
// and widths, and their list files. A change that must survive a crash is
// written at once, on the background writer's thread; at close all eight
// are written in index order. A list file that exists but cannot be read at
// start-up is never replaced, so its rows survive this run.
#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/store/BackgroundWriter.h"
#include "ground/FileBytes.h"
#include "ground/ListIndex.h"

namespace bw {

class TFace;
class TListModel;
class TRun;

class TListStore final {
public:
  TListStore(TRun& run, TFace& face);
  ~TListStore();
  TListStore(const TListStore&) = delete;
  TListStore& operator=(const TListStore&) = delete;

  TListModel* Model(int index) const;  // nullptr outside 0..7
  // The watch list's columns are the others' base (the settings set its
  // widths); the won, closed and search lists change captions of their
  // own, the reservation list has its own columns.
  void SetupColumns();

  QString ListFilePath(int index) const;  // the data folder's log<i>.csv
  // Reads list `index` from its file; one that exists but cannot be read is
  // kept (FileKept) and shows nothing.
  void LoadListFile(int index);
  bool FileKept(int index) const;
  // The data folder is the user's own and closed to others (start-up makes
  // it so where it can); else no list file in it is read or written.
  void SetDataFolderOwn(bool own) { dataFolderOwn = own; }
  // Takes the list's bytes at once and writes them on the writer's thread;
  // a failure reaches the log. False (logged) for a kept file.
  bool SaveListFile(int index);
  std::string ListFileBytes(int index) const;  // the list in list-file form
  // The list replacing the file at `path` atomically (0600); on failure the
  // old file stays as it was.
  TWriteResult WriteListFile(const QString& path, int index) const;
  // A write still on its way lands first.
  void FlushWrites() { writer.Flush(); }
  // All eight in index order (the data folder made first when missing); one
  // line (CP932) per list not saved, for the one message at close.
  std::vector<std::string> SaveListFiles();

private:
  void WriteFailed(const std::string& path, TWriteResult result);

  TRun& run;
  TFace& face;
  std::array<std::unique_ptr<TListModel>, ListIndex::Count> models;
  std::array<bool, ListIndex::Count> kept{};
  bool dataFolderOwn = true;
  QObject context;  // the writer's failures reach the main thread through it
  TBackgroundWriter writer{
      [this](const std::string& path, TWriteResult r) { WriteFailed(path, r); }};
};

}  // namespace bw
