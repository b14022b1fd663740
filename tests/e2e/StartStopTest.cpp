// The real bidwarden binary, started from a temporary program folder
// (offscreen), ended by signals as a desktop or a service manager ends it.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "support/RealProgram.h"
#include "support/TestFiles.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <csignal>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using bw::TRealProgram;

// Sends `signalNumber` and waits for the end; the exit code, or -1 for a
// crash or a hang.
int StopWith(QProcess& process, int signalNumber) {
  ::kill(static_cast<pid_t>(process.processId()), signalNumber);
  if (!process.waitForFinished(15000)) {
    process.kill();
    process.waitForFinished();
    return -1;
  }
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Every key of the settings file in file order, with the value a fresh file
// holds; "*" takes any whole number, "+" any non-empty text.
const std::vector<std::pair<std::string, std::string>> kFreshFile = {
    {"[Window]", ""},
    {"Left", "*"},
    {"Top", "*"},
    {"Width", "733"},
    {"Height", "506"},
    {"Columns0", "300"},
    {"Columns1", "80"},
    {"Columns2", "90"},
    {"Columns3", "110"},
    {"Columns4", "*"},  // widened at first start to its heading in the window's font
    {"Columns5", "90"},
    {"[Proxy]", ""},
    {"Name", ""},
    {"Bypass", ""},
    {"Port", "80"},
    {"Alive", "0"},
    {"LocalNotUse", "0"},
    {"Regist", "0"},
    {"[Option]", ""},
    {"ConnectCheck", "1"},
    {"DefaultBrow", "0"},
    {"WatchInitTime", "900"},
    {"BiddingInitTime", "900"},
    {"SellingInitTime", "0"},
    {"WatchDetailInitTime", "0"},
    {"BiddingDetailInitTime", "0"},
    {"StartUp1", "0"},
    {"StartUp2", "0"},
    {"StartUp3", "0"},
    {"StartUp4", "0"},
    {"StartUp5", "0"},
    {"BiddingCount", "15"},
    {"WatchCount", "15"},
    {"BiddingCountDown", "1"},
    {"WatchCountDown", "0"},
    {"BiddingPrice1", "0"},
    {"BiddingPrice2", "1"},
    {"BiddingOK", "1"},
    {"NoDetailCheck", "0"},
    {"CacheUse", "0"},
    {"BiddingHour", "0"},
    {"BiddingMin", "15"},
    {"BiddingSec", "0"},
    {"SendAddress", ""},
    {"FromAddress", ""},
    {"BidUpdateMail", "0"},
    {"BidResultMail", "0"},
    {"MobileMail", "0"},
    {"AutoAdjust", "0"},
    {"SummerTime", "0"},
    {"HostName", "+"},
    {"HostPort", "123"},
    {"SNTPTimeOut", "5"},
    {"LogDisplay", "1"},
    {"Notify", "1"},
    {"RehearsalMin", "3"},
    {"PreviewLead", "10"},
    {"[Find]", ""},
    {"Title", ""},
    {"Cate", ""},
    {"[Regist]", ""},
    {"ID", ""},
    {"Pass", ""},
};

void ExpectFreshFile(const std::string& file) {
  std::vector<std::pair<std::string, std::string>> lines;
  std::istringstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const size_t eq = line.find('=');
    if (line[0] == '[' || eq == std::string::npos)
      lines.emplace_back(line, "");
    else
      lines.emplace_back(line.substr(0, eq), line.substr(eq + 1));
  }
  ASSERT_EQ(lines.size(), kFreshFile.size()) << file;
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto& [key, value] = lines[i];
    const auto& [wantKey, wantValue] = kFreshFile[i];
    EXPECT_EQ(key, wantKey) << "line " << i;
    if (wantValue == "*")
      EXPECT_EQ(value.find_first_not_of("-0123456789"), std::string::npos) << key << "=" << value;
    else if (wantValue == "+")
      EXPECT_FALSE(value.empty()) << key;
    else
      EXPECT_EQ(value, wantValue) << key;
  }
}

// The one option of the program's own: --help shows it; an authority that
// cannot be trusted ends the run before anything starts.
TEST(StartStop, TheCommandLineTrustsOnlyAnAuthorityItCanRead) {
  struct Case {
    const char* name;
    QStringList arguments;
    int exitCode;
  };
  TRealProgram program{QStringLiteral(BW_BIDWARDEN)};
  ASSERT_TRUE(program.Ready());
  const QString notPem = program.Folder() + QStringLiteral("/not.pem");
  ASSERT_TRUE(bw::WriteBytes(notPem, "[Proxy]\r\nAlive=1\r\n"));
  const Case cases[] = {
      {"help", {QStringLiteral("--help")}, 0},
      {"a file that is not there",
       {QStringLiteral("--ca-file"), program.Folder() + QStringLiteral("/none.pem")},
       2},
      {"a file without a certificate", {QStringLiteral("--ca-file=") + notPem}, 2},
      {"no file named", {QStringLiteral("--ca-file")}, 2},
      {"an empty name", {QStringLiteral("--ca-file=")}, 2},
  };
  for (const Case& c : cases) {
    auto process = program.Start(RLIM_INFINITY, c.arguments);
    ASSERT_TRUE(process->waitForFinished(10000)) << c.name;
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit) << c.name;
    EXPECT_EQ(process->exitCode(), c.exitCode) << c.name;
    if (c.exitCode == 0) {
      EXPECT_TRUE(process->readAllStandardOutput().contains("--ca-file FILE")) << c.name;
    }
    EXPECT_FALSE(QDir(program.Data()).exists()) << c.name << ": the program started";
  }
}

TEST(StartStop, EachEndingSignalClosesNormallyAndWritesEverything) {
  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    TRealProgram program{QStringLiteral(BW_BIDWARDEN)};
    ASSERT_TRUE(program.Ready());
    auto process = program.Start();
    ASSERT_TRUE(program.WaitForData());
    EXPECT_EQ(StopWith(*process, signalNumber), 0);
    if (signalNumber == SIGTERM) ExpectFreshFile(bw::ReadBytes(program.Ini()));
    EXPECT_TRUE(QFile::exists(program.Ini()));
    for (int i = 0; i < 8; ++i)
      EXPECT_TRUE(QFile::exists(program.Data() + QStringLiteral("/log%1.csv").arg(i))) << i;
  }
}

// SIGTERM in the first milliseconds, swept across start-up a millisecond at a
// time until the program has closed normally a few times: it holds the
// signal from its first step and closes the normal way, files written. Only
// a signal that lands before the program's own code runs (setpriv or the
// dynamic loader still at work: no lock file taken yet) may end it by the
// default action, as it ends any process there.
TEST(StartStop, ASignalInTheFirstMillisecondsClosesNormally) {
  int closedNormally = 0;
  for (int delayMs = 0; delayMs < 300 && closedNormally < 5; ++delayMs) {
    SCOPED_TRACE(delayMs);
    TRealProgram program{QStringLiteral(BW_BIDWARDEN)};
    ASSERT_TRUE(program.Ready());
    auto process = program.Start();
    if (delayMs > 0) QThread::usleep(static_cast<unsigned long>(delayMs) * 1000);
    ::kill(static_cast<pid_t>(process->processId()), SIGTERM);
    ASSERT_TRUE(process->waitForFinished(15000)) << "hangs";
    if (process->exitStatus() == QProcess::NormalExit) {
      EXPECT_EQ(process->exitCode(), 0);
      EXPECT_TRUE(QFile::exists(program.Ini()));
      for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(QFile::exists(program.Data() + QStringLiteral("/log%1.csv").arg(i))) << i;
      ++closedNormally;
    } else {
      ASSERT_FALSE(QFile::exists(program.Runtime() + QStringLiteral("/Bidwarden.lock")))
          << "ended by the signal after the program had started";
    }
  }
  EXPECT_EQ(closedNormally, 5);
}

TEST(StartStop, ASecondCopyEndsAtOnceAndLeavesTheFirstAlone) {
  TRealProgram program{QStringLiteral(BW_BIDWARDEN)};
  ASSERT_TRUE(program.Ready());
  auto first = program.Start();
  ASSERT_TRUE(program.WaitForData());
  auto second = program.Start();
  ASSERT_TRUE(second->waitForFinished(10000));
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second->exitCode(), 1);
  // It wrote nothing: the settings file appears only when the first ends.
  EXPECT_FALSE(QFile::exists(program.Ini()));
  EXPECT_EQ(first->state(), QProcess::Running);
  EXPECT_EQ(StopWith(*first, SIGTERM), 0);
  EXPECT_TRUE(QFile::exists(program.Ini()));
}

TEST(StartStop, ACrashedRunDoesNotKeepTheNextOut) {
  TRealProgram program{QStringLiteral(BW_BIDWARDEN)};
  ASSERT_TRUE(program.Ready());
  auto crashed = program.Start();
  ASSERT_TRUE(program.WaitForData());
  crashed->kill();  // SIGKILL: nothing of the program runs on the way out
  crashed->waitForFinished();
  auto next = program.Start();
  QThread::msleep(1500);  // a refused copy would have ended by now
  EXPECT_EQ(next->state(), QProcess::Running);
  EXPECT_EQ(StopWith(*next, SIGTERM), 0);
}

TEST(StartStop, APlainPasswordIsStoredProtectedAtExit) {
  TRealProgram program{QStringLiteral(BW_BIDWARDEN)};
  ASSERT_TRUE(program.Ready());
  {
    QFile ini(program.Ini());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Regist]\r\nID=taro\r\nPass=plain-secret\r\n");
  }
  auto process = program.Start();
  ASSERT_TRUE(program.WaitForData());
  EXPECT_EQ(StopWith(*process, SIGTERM), 0);
  const std::string file = bw::ReadBytes(program.Ini());
  EXPECT_EQ(file.find("plain-secret"), std::string::npos) << file;
  EXPECT_NE(file.find("ID=taro"), std::string::npos) << file;
  EXPECT_NE(file.find("Pass=BWP1:"), std::string::npos) << file;
}

// A list file that is a folder opens "ﾌｧｲﾙ %s は開けません" at start-up; a
// signal then must not wait for someone to press OK (a desktop logout would
// end in SIGKILL), and the lists loaded after the message must not be lost.
TEST(StartStop, ASignalWhileAStartUpMessageIsOpenClosesNormally) {
  TRealProgram program{QStringLiteral(BW_BIDWARDEN)};
  ASSERT_TRUE(program.Ready());
  const std::string later = "\"later\",x7,1,2,3,4\r\n";
  ASSERT_TRUE(bw::WriteBytes(program.Ini(), "[Mine]\r\nkept=1\r\n"));
  ASSERT_TRUE(bw::WriteBytes(program.Data() + QStringLiteral("/log7.csv"), later));
  ASSERT_TRUE(QDir().mkpath(program.Data() + QStringLiteral("/log2.csv")));
  auto process = program.Start();
  QThread::msleep(1500);  // far past start-up: the message is open
  ASSERT_EQ(process->state(), QProcess::Running);
  EXPECT_EQ(StopWith(*process, SIGTERM), 0);
  EXPECT_EQ(bw::ReadBytes(program.Data() + QStringLiteral("/log7.csv")), later);
  EXPECT_TRUE(QFileInfo(program.Data() + QStringLiteral("/log2.csv")).isDir());
  EXPECT_NE(bw::ReadBytes(program.Ini()).find("kept=1"), std::string::npos);
  EXPECT_NE(bw::ReadBytes(program.Ini()).find("WatchInitTime="), std::string::npos);
}

// On a file system that fails writes, the settings and list files keep the
// bytes of the run before, the failure is said on stderr, and the program
// still ends normally.
TEST(StartStop, AFullDiskAtCloseKeepsTheOldFilesAndStillEnds) {
  TRealProgram program{QStringLiteral(BW_BIDWARDEN)};
  ASSERT_TRUE(program.Ready());
  const std::string ini = "[Window]\r\nWidth=700\r\n[Mine]\r\nkept=1\r\n";
  std::string rows;
  for (int i = 0; i < 30; ++i)
    rows += "\"row " + std::to_string(i) + "\",x" + std::to_string(i) + ",1,2,3,4\r\n";
  ASSERT_TRUE(bw::WriteBytes(program.Ini(), ini));
  ASSERT_TRUE(bw::WriteBytes(program.Data() + QStringLiteral("/log0.csv"), rows));
  auto process = program.Start(200);  // smaller than either new file
  QThread::msleep(1500);
  ASSERT_EQ(process->state(), QProcess::Running);
  EXPECT_EQ(StopWith(*process, SIGTERM), 0);
  EXPECT_EQ(bw::ReadBytes(program.Ini()), ini);
  EXPECT_EQ(bw::ReadBytes(program.Data() + QStringLiteral("/log0.csv")), rows);
  const QString err = QString::fromUtf8(process->readAllStandardError());
  EXPECT_TRUE(err.contains(QDir::toNativeSeparators(program.Ini()) +
                           QString::fromUtf8(" に書き込めません")))
      << err.toStdString();
  EXPECT_TRUE(err.contains(QString::fromUtf8("log0.csv を作成できません"))) << err.toStdString();
  EXPECT_EQ(QDir(program.Data()).entryList({QStringLiteral("*.csv.*")}), QStringList{});
}

// A proxy on loopback that takes connections and never answers.
class SilentProxy {
public:
  SilentProxy() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    EXPECT_EQ(::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), len), 0);
    EXPECT_EQ(::listen(listenFd_, 8), 0);
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~SilentProxy() {
    for (int fd : accepted_) ::close(fd);
    ::close(listenFd_);
  }
  int Port() const { return port_; }
  // A client has connected (or 10 s have passed).
  bool WaitForClient() {
    for (int i = 0; i < 200; ++i) {
      const int fd = ::accept(listenFd_, nullptr, nullptr);
      if (fd >= 0) {
        accepted_.push_back(fd);
        return true;
      }
      QThread::msleep(50);
    }
    return false;
  }

private:
  int listenFd_ = -1;
  int port_ = 0;
  std::vector<int> accepted_;
};

// A refresh hangs on a silent server when the session ends: the program
// asks nothing, writes its files and ends at once without crashing.
TEST(StartStop, ASignalEndsTheProgramWhileATransferHangs) {
  SilentProxy proxy;
  TRealProgram program{QStringLiteral(BW_BIDWARDEN)};
  ASSERT_TRUE(program.Ready());
  {
    QFile ini(program.Ini());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Proxy]\r\nName=127.0.0.1\r\nPort=" + QByteArray::number(proxy.Port()) +
              "\r\nAlive=1\r\n[Option]\r\nConnectCheck=0\r\nStartUp1=1\r\n");
  }
  auto process = program.Start();
  ASSERT_TRUE(proxy.WaitForClient());  // the watch list is being fetched
  EXPECT_EQ(StopWith(*process, SIGTERM), 0);
  const std::string file = bw::ReadBytes(program.Ini());
  EXPECT_NE(file.find("StartUp1=1"), std::string::npos) << file;
  EXPECT_TRUE(QFile::exists(program.Data() + QStringLiteral("/log0.csv")));
}

}  // namespace
