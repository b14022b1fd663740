// One copy per user: the lock and what releases it.
#include "platform/SingleInstance.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace bw {
namespace {

using TResult = TSingleInstance::TResult;

TEST(SingleInstance, ASecondCopyIsRefusedUntilTheFirstEnds) {
  QTemporaryDir dir;
  const QString lock = dir.path() + QStringLiteral("/Bidwarden.lock");
  {
    TSingleInstance first(lock);
    ASSERT_EQ(first.Acquire(), TResult::Acquired);
    TSingleInstance second(lock);
    EXPECT_EQ(second.Acquire(), TResult::AlreadyRunning);
  }
  // The file stays behind as a crashed run would leave it: it blocks nothing.
  ASSERT_TRUE(QFile::exists(lock));
  TSingleInstance next(lock);
  EXPECT_EQ(next.Acquire(), TResult::Acquired);
}

// A program the first copy starts (the browser) outlives it; it must not
// inherit the lock and keep the next start out.
TEST(SingleInstance, AChildProcessDoesNotKeepTheLock) {
  QTemporaryDir dir;
  const QString lock = dir.path() + QStringLiteral("/Bidwarden.lock");
  QProcess child;
  {
    TSingleInstance first(lock);
    ASSERT_EQ(first.Acquire(), TResult::Acquired);
    child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
  }
  TSingleInstance next(lock);
  EXPECT_EQ(next.Acquire(), TResult::Acquired);
  child.kill();
  child.waitForFinished();
}

TEST(SingleInstance, AnUnusableLockPlaceIsAFailureWithItsReason) {
  TSingleInstance lock(QStringLiteral("/nonexistent-folder/Bidwarden.lock"));
  EXPECT_EQ(lock.Acquire(), TResult::Failed);
  EXPECT_TRUE(lock.Error().contains(QStringLiteral("/nonexistent-folder/Bidwarden.lock")));
}

TEST(SingleInstance, TheDefaultLockIsInTheUsersRuntimeFolder) {
  // The test runner points XDG_RUNTIME_DIR at its temporary HOME.
  TSingleInstance lock;
  EXPECT_EQ(lock.LockPath(),
            qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/Bidwarden.lock"));
}

}  // namespace
}  // namespace bw
