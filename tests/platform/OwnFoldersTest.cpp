// Only folders of the user's own that no one else may write are used: for the
// files beside the program, the data folder, a page's file and the
// single-instance lock. The rule is a table over owner and mode; the folders
// on disk (the tests run as root: another owner is uid 65534) show that each
// place the program writes applies it.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "ground/OwnFiles.h"
#include "platform/FileLocations.h"
#include "platform/SingleInstance.h"
#include "support/TestFiles.h"

namespace bw {
namespace {

constexpr uid_t kMe = 1000;
constexpr uid_t kOther = 65534;

TEST(OwnFolders, TheRuleOverOwnerAndMode) {
  struct Case {
    const char* what;
    uid_t owner;
    mode_t mode;
    TOwnership folder;  // as a folder (the kind bits are the folder's)
    TOwnership file;    // the same owner and permissions on a regular file
  };
  const Case cases[] = {
      {"own, closed", kMe, 0700, TOwnership::Own, TOwnership::Own},
      {"own, readable by all", kMe, 0755, TOwnership::Own, TOwnership::Own},
      {"own, group-writable", kMe, 0775, TOwnership::OthersMayWrite, TOwnership::Own},
      {"own, writable by all", kMe, 0777, TOwnership::OthersMayWrite, TOwnership::Own},
      {"own, shared with the sticky bit", kMe, 01777, TOwnership::OthersMayWrite, TOwnership::Own},
      {"another owner, closed", kOther, 0700, TOwnership::OtherOwner, TOwnership::OtherOwner},
      {"another owner, 1777", kOther, 01777, TOwnership::OtherOwner, TOwnership::OtherOwner},
      {"root's, for an ordinary user", 0, 0755, TOwnership::OtherOwner, TOwnership::OtherOwner},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(JudgeFolder(kMe, c.owner, S_IFDIR | c.mode), c.folder);
    EXPECT_EQ(JudgeFile(kMe, c.owner, S_IFREG | c.mode), c.file);
  }
  // The wrong kind is refused whoever owns it.
  EXPECT_EQ(JudgeFolder(kMe, kMe, S_IFREG | 0700), TOwnership::WrongKind);
  EXPECT_EQ(JudgeFile(kMe, kMe, S_IFDIR | 0700), TOwnership::WrongKind);
  EXPECT_EQ(JudgeFile(kMe, kMe, S_IFIFO | 0600), TOwnership::WrongKind);
}

class OwnFoldersOnDisk : public testing::Test {
protected:
  QTemporaryDir root;
  void SetUp() override {
    ASSERT_TRUE(root.isValid());
    if (::geteuid() != 0) GTEST_SKIP() << "another owner needs chown: run as root";
  }
  std::string Path(const char* name) const {
    return QFile::encodeName(root.path()).toStdString() + "/" + name;
  }
  static unsigned Mode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }
};

// What the program does with each kind of folder: keep its files beside the
// program there, claim it as its data folder (and the mode it then has),
// write a page into it, take the single-instance lock in it.
TEST_F(OwnFoldersOnDisk, WhatTheProgramDoesWithEachFolder) {
  struct Case {
    const char* name;
    mode_t mode;
    uid_t owner;       // the folder's (0: the user who runs the tests)
    bool plantedLink;  // `name` is a link of another owner to a folder of the user's
    bool beside;
    TOwnership claim;
    unsigned modeAfterClaim;
    bool pageWritten;
    bool lockTaken;
  };
  const Case cases[] = {
      {"own-0700", 0700, 0, false, true, TOwnership::Own, 0700, true, true},
      {"own-0755", 0755, 0, false, true, TOwnership::Own, 0700, true, true},
      {"group-writable", 0775, 0, false, false, TOwnership::Own, 0700, false, false},
      {"shared-1777", 01777, 0, false, false, TOwnership::Own, 0700, false, false},
      {"another-owner", 0755, kOther, false, false, TOwnership::OtherOwner, 0755, false, false},
      {"another-owner-1777", 01777, kOther, false, false, TOwnership::OtherOwner, 01777, false,
       false},
      {"planted-link", 0700, 0, true, false, TOwnership::OtherOwner, 0700, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path(c.name);
    const std::string real = c.plantedLink ? path + "-target" : path;
    ASSERT_EQ(::mkdir(real.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(real.c_str(), c.mode), 0);
    if (c.owner != 0) {
      ASSERT_EQ(::chown(real.c_str(), c.owner, c.owner), 0);
    }
    if (c.plantedLink) {
      ASSERT_EQ(::symlink(real.c_str(), path.c_str()), 0);
      ASSERT_EQ(::lchown(path.c_str(), kOther, kOther), 0);
    }
    const QString folder = QFile::decodeName(QByteArray::fromStdString(path));

    EXPECT_EQ(LocateFiles(folder).BesideProgram, c.beside);

    const int page = OpenPageFile(path + "/a0.html");
    EXPECT_EQ(page >= 0, c.pageWritten);
    if (page >= 0) {
      ::close(page);
    } else {
      EXPECT_EQ(errno, EACCES);
      EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/a0.html")));
    }

    TSingleInstance lock(folder + QStringLiteral("/Bidwarden.lock"));
    EXPECT_EQ(lock.Acquire() == TSingleInstance::TResult::Acquired, c.lockTaken)
        << lock.Error().toStdString();

    EXPECT_EQ(ClaimOwnFolder(path), c.claim);
    EXPECT_EQ(Mode(real), c.modeAfterClaim);
  }
  // A data folder not there yet is made the user's alone.
  EXPECT_EQ(ClaimOwnFolder(Path("new")), TOwnership::Own);
  EXPECT_EQ(Mode(Path("new")), 0700u);
}

// With the runtime folder missing or taken by someone else first, the lock
// goes to a folder of the user's own, never to a shared place.
TEST(OwnFolders, TheLockFolder) {
  struct Case {
    const char* what;
    const char* runtime;
    bool runtimeOwn;
    bool userRunOwn;
    const char* state;
    const char* folder;
  };
  const Case cases[] = {
      {"the runtime folder", "/run/user/1000/", true, true, "", "/run/user/1000"},
      {"unset: the login manager's", "", false, true, "", "/run/user/1000"},
      {"unset, none: the state folder", "", false, false, "", "/home/u/.local/state/Bidwarden"},
      {"taken by another user", "/tmp/runtime-u", false, false, "/home/u/st",
       "/home/u/st/Bidwarden"},
      {"a relative variable is ignored", "run", true, false, "st",
       "/home/u/.local/state/Bidwarden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TLockFacts facts;
    facts.XdgRuntimeDir = QString::fromUtf8(c.runtime);
    facts.XdgRuntimeDirOwn = c.runtimeOwn;
    facts.UserRunDir = QStringLiteral("/run/user/1000");
    facts.UserRunDirOwn = c.userRunOwn;
    facts.XdgStateHome = QString::fromUtf8(c.state);
    facts.Home = QStringLiteral("/home/u");
    EXPECT_EQ(DecideLockFolder(facts).toStdString(), c.folder);
  }
}

}  // namespace
}  // namespace bw
