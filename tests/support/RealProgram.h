#pragma once
// The real binaries in tests of the whole program: a program folder of its
// own with a copy of bidwarden, a HOME, XDG folders and a runtime folder (so
// the single-instance lock and any key file are this test's alone), no
// session bus (never the user's keyring) and no system bus; and
// bidwarden-sim on free ports.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <memory>
#include <string>
#include <vector>

namespace bw {

class TRealProgram final {
public:
  // `binary` is the built bidwarden; it is copied into the program folder.
  explicit TRealProgram(const QString& binary);

  QString Root() const { return dir.path(); }  // holds prog/, home/, run/
  QString Folder() const { return dir.path() + QStringLiteral("/prog"); }
  QString Binary() const { return Folder() + QStringLiteral("/bidwarden"); }
  QString Ini() const { return Folder() + QStringLiteral("/Bidwarden.ini"); }
  QString Data() const { return Folder() + QStringLiteral("/DATA"); }
  QString Runtime() const { return dir.path() + QStringLiteral("/run"); }
  bool Ready() const { return ready; }

  // A started copy; the caller owns it. It can never set the system clock:
  // the machines that run the tests run them as root, so the right to is
  // taken from it before it starts (and nothing starts where that cannot be
  // done). With `fileSizeLimit`, every write past that many bytes fails as
  // on a full disk, and stderr is kept for the caller.
  // `arguments` go on its command line after --ca-file (TrustAuthority).
  std::unique_ptr<QProcess> Start(rlim_t fileSizeLimit = RLIM_INFINITY,
                                  const QStringList& arguments = {}) const;
  // Copies started from now on show their windows on the X display
  // `display` (":N") instead of offscreen, where a test can see them.
  void ShowOn(const QString& display) { this->display = display; }
  // Copies started from now on trust the authority in `pemFile` (--ca-file):
  // that of the sim they are to reach.
  void TrustAuthority(const QString& pemFile) { caFile = pemFile; }
  // Start-up has made its data folder (or 10 s have passed).
  bool WaitForData() const;

private:
  QTemporaryDir dir;
  QString display;
  QString caFile;
  bool ready = false;
};

// An X server of the test's own (Xvfb on the next free display, no window
// manager): the windows of a program shown on it are the root's children.
class TRealDisplay final {
public:
  TRealDisplay();
  ~TRealDisplay();

  bool Ready() const { return !name.isEmpty(); }
  QString Name() const { return name; }  // ":N"

private:
  QProcess process;
  QString name;
};

// A settings file for scheduled bids alone: the proxy at the sim's
// `httpPort`, no start-up refresh, countdown or page opening, no clock
// adjustment, bids in one stage, signed in as e2e_user; `extraOptions`
// ("Key=value\r\n" lines) go to the end of [Option].
std::string QuietBidSettings(int httpPort, const std::string& extraOptions = {});

// The lines of the sim's request log (--log) that hold `needle`, each with
// the time its request arrived.
struct TSimLogLine {
  std::string line;
  double at = 0;  // seconds since 1970
};
std::vector<TSimLogLine> SimLogLines(const std::string& log, const std::string& needle);

// bidwarden-sim on free loopback ports with a scenario of the test's own.
class TRealSim final {
public:
  // `extraArgs` are added to the command line (e.g. "--log", "--bodies" F).
  // Ready() tells whether it listens; HttpPort() and SntpPort() where;
  // CaFile() holds the authority it made (the program's --ca-file).
  TRealSim(const QString& simBinary, const QString& folder, const std::string& scenarioJson,
           const QStringList& extraArgs = {});
  ~TRealSim();

  bool Ready() const { return httpPort > 0; }
  int HttpPort() const { return httpPort; }
  int SntpPort() const { return sntpPort; }
  QString CaFile() const { return caFile; }
  QProcess& Process() { return process; }

private:
  QProcess process;
  int httpPort = 0;
  int sntpPort = 0;
  QString caFile;
};

}  // namespace bw
