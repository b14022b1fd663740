/*
 * Runs real executables as child processes for end-to-end tests: the program in a temporary home,
 * an X server for it to draw on, and the sim it talks to. The helpers' constructors return early
 * when a step fails and leave the remaining fields as they were, so a test has to check those
 * fields before relying on them. Start reads display and caFile when called, so both must be set
 * by then. The helper processes are ended by their destructors.
 */
#include "support/RealProgram.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>
#include <csignal>

#include "support/TestFiles.h"

namespace bw {

TRealProgram::TRealProgram(const QString& binary) {
  QDir root(dir.path());
  // The chain stops at the first failure, so the binary is copied only once its folders exist. XDG
  // asks for a runtime folder that only its owner can enter, hence the permissions.
  ready = dir.isValid() && root.mkpath(QStringLiteral("prog")) &&
          root.mkpath(QStringLiteral("home")) && root.mkpath(QStringLiteral("run")) &&
          QFile::setPermissions(Runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner) &&
          QFile::copy(binary, Binary());
}

// The caller owns the process. A failed launch is recorded as a test failure, yet the process
// object is still returned, never null.
std::unique_ptr<QProcess> TRealProgram::Start(rlim_t fileSizeLimit,
                                              const QStringList& extraArguments) const {
  auto process = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (display.isEmpty()) {
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  } else {
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display);
  }
  // HOME alone would not do: XDG variables inherited from the tester's session take precedence
  // over it.
  env.insert(QStringLiteral("HOME"), dir.path() + QStringLiteral("/home"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/home/.config"));
  env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path() + QStringLiteral("/home/.local/share"));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Runtime());
  env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));  // never the user's keyring
  // No system bus either: timedated would set the clock in the program's stead.
  env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
             QStringLiteral("unix:path=/nonexistent/bus"));
  process->setProcessEnvironment(env);
  process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  if (fileSizeLimit != RLIM_INFINITY) {
    // Forwarded stderr may be a file on the tester's side, and the size limit would then cut it
    // off too. A pipe is not subject to that limit.
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // Runs in the child between fork and exec, so the test process keeps its own limit. With
    // SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the program.
    process->setChildProcessModifier([fileSizeLimit] {
      std::signal(SIGXFSZ, SIG_IGN);  // an ignored signal stays ignored across exec
      const rlimit limit{fileSizeLimit, fileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    });
  }
  QStringList arguments;
  if (!caFile.isEmpty()) arguments << QStringLiteral("--ca-file") << caFile;
  arguments << extraArguments;
  // A program executed by root regains every capability in the bounding set, so sys_time has to be
  // removed there before the exec.
  if (::geteuid() == 0) {
    // setpriv execs the program in its own process, so processId() is the
    // program's and signals reach it.
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    EXPECT_FALSE(setpriv.isEmpty())
        << "running as root without setpriv: the program would hold the right "
           "to set the system clock";
    // This process was never started; its state is NotRunning.
    if (setpriv.isEmpty()) return process;
    process->start(setpriv, QStringList{QStringLiteral("--bounding-set=-sys_time"),
                                        QStringLiteral("--inh-caps=-sys_time"),
                                        QStringLiteral("--"), Binary()} +
                                arguments);
  } else {
    process->start(Binary(), arguments);
  }
  EXPECT_TRUE(process->waitForStarted(5000));
  return process;
}

bool TRealProgram::WaitForData() const {
  // Keeps the event loop running while it polls, and gives false after 10 s.
  return QTest::qWaitFor([&] { return QDir(Data()).exists(); }, 10000);
}

// extraOptions lands at the end of [Option], so each entry must be a whole line such as
// "Key=1\r\n"; without the final line break the [Regist] header would be glued to it.
std::string QuietBidSettings(int httpPort, const std::string& extraOptions) {
  return "[Proxy]\r\nName=127.0.0.1\r\nPort=" + std::to_string(httpPort) +
         "\r\nAlive=1\r\n"
         "[Option]\r\nConnectCheck=0\r\nStartUp1=0\r\nStartUp2=0\r\nStartUp3=0\r\n"
         "StartUp4=0\r\nStartUp5=0\r\nWatchInitTime=0\r\nBiddingInitTime=0\r\n"
         "SellingInitTime=0\r\nWatchDetailInitTime=0\r\nBiddingDetailInitTime=0\r\n"
         "BiddingCountDown=0\r\nBiddingOK=0\r\nAutoAdjust=0\r\nPreviewLead=0\r\n" +
         extraOptions + "[Regist]\r\nID=e2e_user\r\nPass=e2e-pass\r\n";
}

namespace {

// SIGTERM, and SIGKILL for one that does not end within 5 s.
void EndHelper(QProcess& process) {
  // Also covers a helper that failed to start.
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(5000)) {
    process.kill();
    process.waitForFinished();
  }
}

}  // namespace

// Gives the lines containing needle, in log order, each with the number after its last " @", or 0
// without one. "GET /x @12.5" has the mark at 6, so the number is read from 8 and gives 12.5. That
// text must begin with a number, as std::stod throws otherwise.
std::vector<TSimLogLine> SimLogLines(const std::string& log, const std::string& needle) {
  std::vector<TSimLogLine> found;
  std::size_t from = 0;
  while (from < log.size()) {
    std::size_t end = log.find('\n', from);
    // A last line without a line break still counts; from then passes the log's size and the loop
    // ends.
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(from, end - from);
    if (line.find(needle) != std::string::npos) {
      const std::size_t at = line.rfind(" @");
      found.push_back({line, at == std::string::npos ? 0 : std::stod(line.substr(at + 2))});
    }
    from = end + 1;
  }
  return found;
}

TRealDisplay::TRealDisplay() {
  // -displayfd: the server takes a free display and writes its number once
  // it accepts connections.
  process.start(QStringLiteral("Xvfb"),
                {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                 QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                 QStringLiteral("tcp")});
  if (!process.waitForStarted(5000)) return;
  QByteArray out;
  const bool said = QTest::qWaitFor(
      [&] {
        // The number may arrive in pieces, so output is gathered until the line break. A server
        // that exits early ends the wait too; with no output the conversion fails and name is not
        // set. "99\n" gives ":99".
        out += process.readAllStandardOutput();
        return out.contains('\n') || process.state() == QProcess::NotRunning;
      },
      10000);
  if (!said) return;
  bool ok = false;
  const int number = out.trimmed().toInt(&ok);
  if (ok) name = QStringLiteral(":%1").arg(number);
}

TRealDisplay::~TRealDisplay() { EndHelper(process); }

// Port 0 lets the system pick free ports, which are then read back from the ports file. The folder
// must not hold a ports file from an earlier run, since its mere existence ends the wait below.
TRealSim::TRealSim(const QString& simBinary, const QString& folder, const std::string& scenarioJson,
                   const QStringList& extraArgs) {
  const QString scenario = folder + QStringLiteral("/scenario.json");
  const QString portsFile = folder + QStringLiteral("/ports");
  const QString authority = folder + QStringLiteral("/sim-ca.pem");
  if (!WriteBytes(scenario, scenarioJson)) return;
  process.start(simBinary,
                QStringList{QStringLiteral("--port"), QStringLiteral("0"),
                            QStringLiteral("--sntp-port"), QStringLiteral("0"),
                            QStringLiteral("--scenario"), scenario, QStringLiteral("--ports-file"),
                            portsFile, QStringLiteral("--ca-out"), authority} +
                    extraArgs);
  if (!process.waitForStarted(5000)) return;
  // The ports file appears whole once both servers listen.
  if (!QTest::qWaitFor([&] { return QFile::exists(portsFile); }, 10000)) return;
  const QString ports = QString::fromLatin1(ReadBytes(portsFile));
  // Each port is taken on its own: "http 40123" sets httpPort to 40123, and a missing entry leaves
  // its field alone.
  const auto http = QRegularExpression(QStringLiteral("http (\\d+)")).match(ports);
  const auto sntp = QRegularExpression(QStringLiteral("sntp (\\d+)")).match(ports);
  if (sntp.hasMatch()) sntpPort = sntp.captured(1).toInt();
  if (http.hasMatch()) httpPort = http.captured(1).toInt();
  // Written before the ports file.
  if (QFile::exists(authority)) caFile = authority;
}

TRealSim::~TRealSim() { EndHelper(process); }

}  // namespace bw
