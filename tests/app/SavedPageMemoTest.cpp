// What is kept of saved pages: read again once the file changed, also when it
// changed within the file system's time tick, and forgotten once no row asks.
#include "engine/readers/SavedPageMemo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

namespace bw {
namespace {

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void MakeOld(const std::string& path) {
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec - 3600, st.st_mtim.tv_nsec}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(SavedPageMemo, ReadsAgainOnlyWhatChangedSinceAndForgetsWhatNoRowAsksFor) {
  QTemporaryDir folder;
  const std::string path = folder.path().toStdString() + "/a1.html";
  int reads = 0;
  const TSavedPageMemo::TReader read = [&](const std::string& bytes) -> std::optional<std::string> {
    ++reads;
    if (bytes == "none") return std::nullopt;
    return "<" + bytes + ">";
  };
  TSavedPageMemo memo;
  EXPECT_EQ(memo.Value(path, read), std::nullopt);  // no page
  EXPECT_EQ(reads, 0);

  // Rewritten at once with as many bytes: the stamp may be the same, the
  // page is read again all the same.
  Write(path, "aaaa");
  EXPECT_EQ(memo.Value(path, read), "<aaaa>");
  Write(path, "bbbb");
  EXPECT_EQ(memo.Value(path, read), "<bbbb>");
  EXPECT_EQ(reads, 2);

  // Older than the tick: kept, until it is saved anew.
  MakeOld(path);
  EXPECT_EQ(memo.Value(path, read), "<bbbb>");
  EXPECT_EQ(memo.Value(path, read), "<bbbb>");
  EXPECT_EQ(reads, 3);
  Write(path, "cccc");
  EXPECT_EQ(memo.Value(path, read), "<cccc>");
  EXPECT_EQ(reads, 4);

  // A page the reader keeps nothing of is not read again either.
  Write(path, "none");
  MakeOld(path);
  EXPECT_EQ(memo.Value(path, read), std::nullopt);
  EXPECT_EQ(memo.Value(path, read), std::nullopt);
  EXPECT_EQ(reads, 5);

  // Kept through the next pass; forgotten after a pass that did not ask.
  memo.NewPass();
  EXPECT_EQ(memo.Size(), 1u);
  memo.NewPass();
  EXPECT_EQ(memo.Size(), 0u);
  EXPECT_EQ(memo.Value(path, read), std::nullopt);
  EXPECT_EQ(reads, 6);
  std::remove(path.c_str());
  EXPECT_EQ(memo.Value(path, read), std::nullopt);
  EXPECT_EQ(memo.Size(), 0u);
}

}  // namespace
}  // namespace bw
