// The password in memory: held in guarded bytes, and in no core file after a
// crash. A child of the test takes a password, crashes with SIGSEGV under an
// unlimited core limit, and the test reads whatever core the kernel wrote.
#include <gtest/gtest.h>

#include <elf.h>
#include <sodium.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "engine/run/Run.h"
#include "engine/transfer/Endpoints.h"
#include "ground/Secret.h"
#include "platform/Undumpable.h"
#include "support/TestFiles.h"

namespace bw {
namespace {

std::string ReadProc(const char* path) {
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  return text;
}

// The folder the kernel writes a core of a child working in `cwd` to, or
// nothing when cores of this machine go somewhere a test cannot read.
std::optional<QString> CoreFolder(const QString& cwd, std::string* why) {
  const std::string pattern = ReadProc("/proc/sys/kernel/core_pattern");
  if (pattern.starts_with('|')) {
    *why = "cores go to a program (core_pattern \"" + pattern + "\"), not to a file";
    return std::nullopt;
  }
  const std::size_t slash = pattern.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : pattern.substr(0, slash);
  if (dir.find('%') != std::string::npos) {
    *why = "core_pattern \"" + pattern + "\" names its folder per process";
    return std::nullopt;
  }
  if (pattern.starts_with('/')) return QString::fromStdString(dir.empty() ? "/" : dir);
  return dir.empty() ? cwd : cwd + QLatin1Char('/') + QString::fromStdString(dir);
}

// A random password of letters and digits, made in guarded memory so that
// the test process itself (which every child copies) holds it nowhere else.
TSecret RandomPassword() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  TSecret password = TSecret::Zeroed(32);
  randombytes_buf(password.Data(), password.size());
  for (std::size_t i = 0; i < password.size(); ++i)
    password.Data()[i] = kAlphabet[static_cast<unsigned char>(password.Data()[i]) % 62];
  return password;
}

struct TCrash {
  bool dumped = false;  // the kernel said it wrote a core
  std::string cores;    // every core file found, concatenated
  std::string memory;   // of those, the process's memory (PT_LOAD segments)
};

// The memory a core holds, without its notes: the registers at the moment of
// the crash may still hold bytes just copied, whatever memory they live in.
std::string MemoryOf(const std::string& core) {
  Elf64_Ehdr header;
  if (core.size() < sizeof header) return {};
  std::memcpy(&header, core.data(), sizeof header);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_type != ET_CORE) return {};
  std::string memory;
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    const std::size_t at = header.e_phoff + i * std::size_t{header.e_phentsize};
    if (at + sizeof segment > core.size()) break;
    std::memcpy(&segment, core.data() + at, sizeof segment);
    if (segment.p_type == PT_LOAD && segment.p_offset + segment.p_filesz <= core.size())
      memory.append(core, segment.p_offset, segment.p_filesz);
  }
  return memory;
}

// Forks a child that sets the session's password from `password`, with a
// bid preview request built from it in flight when `requestInFlight`, and
// crashes. The child makes itself undumpable first when `undumpable`.
TCrash Crash(const TSecret& password, bool undumpable, bool requestInFlight, const QString& cwd,
             const QString& folder) {
  const QStringList before = QDir(folder).entryList(QDir::Files);
  const QByteArray cwdBytes = cwd.toLocal8Bit();
  // Bound before the fork: a lazily bound function's first call saves the
  // vector registers, which have just copied the password, on the stack.
  std::signal(SIGSEGV, SIG_DFL);
  ::kill(::getpid(), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_CORE, &unlimited) != 0 || ::chdir(cwdBytes.constData()) != 0) ::_exit(2);
    if (undumpable && !MakeProcessUndumpable()) ::_exit(3);
    TSessionRecord session;
    session.LoginID = "alice";
    session.Password = password.View();
    // A request string may hold the password while its transfer runs.
    std::string* volatile request =
        requestInFlight ? new std::string(BidPreviewUrl("b101", session.LoginID, 1, "1500",
                                                        session.Password.View()))
                        : nullptr;
    (void)request;
    std::signal(SIGSEGV, SIG_DFL);
    ::kill(::getpid(), SIGSEGV);
    ::_exit(4);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << "child status " << status;
  TCrash crash;
  crash.dumped = WIFSIGNALED(status) && WCOREDUMP(status);
  for (const QString& name : QDir(folder).entryList(QDir::Files)) {
    if (before.contains(name)) continue;
    const QString path = folder + QLatin1Char('/') + name;
    const std::string core = ReadBytes(path);
    crash.cores += core;
    crash.memory += MemoryOf(core);
    QFile::remove(path);
  }
  return crash;
}

bool Holds(const std::string& core, const TSecret& password) {
  return core.find(password.View()) != std::string::npos;
}

TEST(Secret, HoldsItsBytesAloneAndMovesThem) {
  TSecret a("pw123");
  TSecret copy = a.Copy();
  EXPECT_NE(copy.View().data(), a.View().data());
  // Set from a view of its own bytes, as an assignment from View() may be.
  a = a.View().substr(2);
  EXPECT_EQ(a, "123");
  EXPECT_EQ(copy, "pw123");
  TSecret moved = std::move(copy);
  EXPECT_EQ(moved, "pw123");
  EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): moved-from is empty
  moved = std::move(a);
  EXPECT_EQ(moved, "123");
  moved.clear();
  EXPECT_TRUE(moved.empty() && moved.View().empty());
  EXPECT_EQ(TSecret::Zeroed(3), std::string_view("\0\0\0", 3));
  EXPECT_TRUE(TSecret("").empty());
}

TEST(SecretMemory, ACrashLeavesNoCoreHoldingThePassword) {
  QTemporaryDir cwd;
  ASSERT_TRUE(cwd.isValid());
  std::string why;
  const std::optional<QString> folder = CoreFolder(cwd.path(), &why);
  if (!folder) GTEST_SKIP() << "cores cannot be written to a file on this machine: " << why;
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_CORE, &limit), 0);
  if (limit.rlim_max != RLIM_INFINITY && ::geteuid() != 0)
    GTEST_SKIP() << "the hard core size limit is " << limit.rlim_max << " and cannot be raised";
  const TSecret password = RandomPassword();

  // Every child is a copy of this process, so the control, whose core puts
  // the password in this process's memory once read, comes last.

  // Without the prctl, the session record alone: its guarded memory is left
  // out of the core.
  const TCrash record = Crash(password, false, false, cwd.path(), *folder);
  ASSERT_TRUE(record.dumped && !record.memory.empty())
      << "no core was written for a dumpable child in " << folder->toStdString();
  EXPECT_FALSE(Holds(record.memory, password));

  // As the program runs: not dumpable, so no core at all, and none holds
  // the password even with a request in flight. (With suid_dumpable 2 the
  // kernel still writes a root-only core to an absolute core_pattern.)
  const TCrash guarded = Crash(password, true, true, cwd.path(), *folder);
  if (ReadProc("/proc/sys/fs/suid_dumpable") != "2") {
    EXPECT_FALSE(guarded.dumped);
    EXPECT_TRUE(guarded.cores.empty());
  }
  EXPECT_FALSE(Holds(guarded.cores, password));

  // The control: without the prctl the request in flight puts the password
  // in the core, so the checks above could have found it.
  const TCrash plain = Crash(password, false, true, cwd.path(), *folder);
  ASSERT_TRUE(plain.dumped && !plain.memory.empty());
  EXPECT_TRUE(Holds(plain.memory, password));
}

}  // namespace
}  // namespace bw
