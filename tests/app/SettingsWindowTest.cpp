// The settings file as the window reads it at start-up and writes it at
// shutdown, over a temporary program folder.
#include "ground/ListModel.h"
#include "ground/QtText.h"
#include "ground/SettingsFile.h"
#include "ground/SjisText.h"
#include "platform/PasswordVault.h"
#include "support/FakeOutside.h"
#include "support/TestFiles.h"
#include "support/WindowDriver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>
#include <sstream>

namespace bw {
namespace {

// Drives the main window through whole runs over a temporary program folder, checking what a
// settings file does at start and what the close leaves in it. A test typically writes raw bytes
// with WriteIni, gets a window from Start, looks at settings, session, countdowns or columns, then
// calls CloseAndSave and reads keys back with Value. The file on disk links one run to the next,
// so a second Start shows what survived. Tests of files that cannot be saved call Close directly,
// because CloseAndSave fails on a new message. Each test gets its own fixture and so an empty
// folder.
class SettingsWindow : public testing::Test {
protected:
  QTemporaryDir folder;
  TFakeOutside outside;

  QString IniPath() const { return folder.path() + QStringLiteral("/Bidwarden.ini"); }
  // ASSERT needs a function that returns void, and its failure leaves only this helper, not the
  // test that called it.
  void WriteIni(const std::string& bytes) { ASSERT_TRUE(WriteBytes(IniPath(), bytes)); }
  std::string ReadIni() const { return ReadBytes(IniPath()); }
  // The tests compare countdowns exactly (900, 90, 60), so the tick is held before a test gets the
  // window.
  std::unique_ptr<test::TWindowDriver> Start() {
    auto window = std::make_unique<test::TWindowDriver>(outside, folder.path());
    window->HoldTick();
    return window;
  }
  // The window's close writes the settings file; it says nothing when the
  // file took what the window and the engine hold.
  void CloseAndSave(test::TWindowDriver& window) {
    // Counts from here, so messages shown earlier in the test do not matter; only one added by
    // this close fails.
    const auto shown = outside.dialogTexts.size();
    ASSERT_TRUE(window.Close());
    ASSERT_EQ(outside.dialogTexts.size(), shown) << outside.dialogTexts.join(u'\n').toStdString();
  }
  // The engine's save alone, without the window's keys: for a file that must
  // not be replaced, where there is nothing it could write.
  static bool SaveWithoutTheWindow(test::TWindowDriver& window) {
    return static_cast<bool>(window.Engine().SettingsFile().Save(TSettingsData{}));
  }
  // Both indexes count from 0: list 0 is ListView1, list 1 is ListView2.
  static int Column(test::TWindowDriver& window, int list, int column) {
    return window.View(list).header()->sectionSize(column);
  }
  // Parses with the program's own reader. The "<missing>" fallback tells an absent key from one
  // that is there with an empty value, which the Pass checks depend on.
  static std::string Value(const std::string& file, const std::string& section,
                           const std::string& key) {
    TIniFile ini;
    ini.Load(file);
    return ini.Get(section, key).value_or("<missing>");
  }
};

TEST_F(SettingsWindow, NoFileStartsWithDefaultsAndExitWritesEveryKey) {
  auto window = Start();
  const TAppSettings& settings = window->Settings();
  const TRefreshState& refresh = window->Engine().Refresh().State();
  EXPECT_EQ(window->Title(), QString::fromUtf8("Bidwarden(ゲスト)"));
  EXPECT_EQ(settings.WatchInitTime, 900);
  EXPECT_EQ(refresh.WatchCountdown, 900);
  EXPECT_EQ(refresh.BiddingCountdown, 900);
  EXPECT_EQ(refresh.SellingCountdown, 0);
  EXPECT_EQ(refresh.WatchDetailCountdown, 0);
  EXPECT_FALSE(refresh.WatchDue);
  EXPECT_TRUE(settings.ConnectCheck);
  EXPECT_TRUE(settings.BiddingCountDown);
  EXPECT_EQ(settings.BiddingCount, 15);
  EXPECT_TRUE(settings.LogDisplay);

  CloseAndSave(*window);
  const std::string file = ReadIni();
  // Every key of the table, in table order, sections in order.
  std::vector<std::string> keys;
  std::istringstream in(file);
  std::string section;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    // Turns the file into "section/key" names: "[Window]" has its bracket at 7, so 6 characters
    // from position 1 give "Window", and a following "Width=..." becomes "Window/Width".
    if (line[0] == '[')
      section = line.substr(1, line.find(']') - 1);
    else
      keys.push_back(section + "/" + line.substr(0, line.find('=')));
  }
  // Comparing whole vectors fails on a missing, extra, repeated or misplaced key, so a key added
  // to the table is covered without a change here.
  std::vector<std::string> expected;
  for (const TSettingsKey& k : SettingsKeys())
    expected.push_back(std::string(k.Section) + "/" + k.Key);
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(Value(file, "Window", "Width"), std::to_string(window->Window().width()));
  EXPECT_EQ(Value(file, "Window", "Columns0"), "300");
  EXPECT_EQ(Value(file, "Regist", "Pass"), "");
  // The file can hold the login password, so only its owner may read or write it.
  EXPECT_EQ(FileMode(IniPath()), 0600u);
  EXPECT_EQ(FileMode(folder.path() + QStringLiteral("/DATA")), 0700u);
}

TEST_F(SettingsWindow, ValuesReachTheirPlacesAndComeBack) {
  // Mixes good values with odd ones: Port=abc is no number and falls back to 80, Alive=2 and
  // StartUp4=7 count as on, $3C is hexadecimal (3 * 16 + 12 = 60), and Mine is a key the table
  // does not have.
  WriteIni(
      "[Window]\nLeft=40\nTop=30\nWidth=700\nHeight=500\nColumns0=123\nColumns4=61\n"
      "[Proxy]\nPort=abc\nAlive=2\n"
      "[Option]\nWatchInitTime=90\nSellingInitTime=$3C\nStartUp1=1\nStartUp4=7\nConnectCheck="
      "0\nMine=kept\n"
      "[Find]\nTitle=" +
      Sj("腕時計") +
      "\nCate=2084\n"
      "[Regist]\nID=taro\nPass=plainold\n");
  auto window = Start();
  const TAppSettings& settings = window->Settings();
  const TRefreshState& refresh = window->Engine().Refresh().State();
  EXPECT_EQ(window->Title(), QStringLiteral("Bidwarden(taro)"));
  EXPECT_EQ(window->Session().LoginID, "taro");
  EXPECT_EQ(window->Session().Password, "plainold");
  EXPECT_EQ(window->Window().x(), 40);
  EXPECT_EQ(window->Window().width(), 700);
  EXPECT_EQ(settings.Port, 80);
  EXPECT_TRUE(settings.Alive);
  EXPECT_FALSE(settings.ConnectCheck);
  EXPECT_EQ(refresh.WatchCountdown, 90);
  EXPECT_EQ(refresh.SellingCountdown, 60);
  EXPECT_TRUE(refresh.WatchDue);
  // The file sets StartUp1 and StartUp4 only, so this one has to stay off between the two that are
  // due.
  EXPECT_FALSE(refresh.BiddingDue);
  EXPECT_TRUE(refresh.WonDue);
  EXPECT_EQ(window->Text("Find"), QString::fromUtf8("腕時計"));
  EXPECT_EQ(window->Text("Cate"), QStringLiteral("2084"));
  // Columns0 reaches every list that copies ListView1.
  EXPECT_EQ(Column(*window, 0, 0), 123);
  EXPECT_EQ(Column(*window, 1, 0), 123);
  EXPECT_EQ(Column(*window, 3, 4), 75);  // (61 + 90) / 2, toward zero

  // A user's changes: wider column 0 in ListView1 is kept, in ListView2 not.
  window->View(0).header()->resizeSection(1, 99);
  window->View(1).header()->resizeSection(0, 250);
  window->SetText("Find", QString::fromUtf8("新しい検索"));
  CloseAndSave(*window);
  const std::string file = ReadIni();
  // The Columns keys are taken from View(0) alone: its column 1 is saved as 99, while the 250 set
  // in View(1) leaves Columns0 at the 123 that was read.
  EXPECT_EQ(Value(file, "Window", "Columns0"), "123");
  EXPECT_EQ(Value(file, "Window", "Columns1"), "99");
  // The fallback is what gets saved, so the unreadable "abc" is gone after one run, while the
  // unknown key Mine passes through unchanged.
  EXPECT_EQ(Value(file, "Proxy", "Port"), "80");
  EXPECT_EQ(Value(file, "Option", "Mine"), "kept");
  EXPECT_EQ(Value(file, "Find", "Title"), Sj("新しい検索"));
  // The plain password from the older file is now stored protected.
  EXPECT_EQ(Value(file, "Regist", "Pass").substr(0, 5), "BWP1:");
  // Searches the raw bytes of the whole file, so a plain copy left under another key or in a stray
  // line would be found too.
  EXPECT_EQ(file.find("plainold"), std::string::npos);

  auto next = Start();  // the next run reads the protected form back
  EXPECT_EQ(next->Session().Password, "plainold");
  EXPECT_EQ(Column(*next, 0, 1), 99);
}

// A stale or hand-edited size must not make a window of gigabytes.
TEST_F(SettingsWindow, AWindowLargerThanTheDesktopIsHeldToIt) {
  // Height is the largest 32-bit int, so a bottom edge worked out as Top + Height (20 +
  // 2147483647) would not fit in an int.
  WriteIni("[Window]\nLeft=10\nTop=20\nWidth=100000\nHeight=2147483647\n");
  auto window = Start();
  const QMainWindow& form = window->Window();
  // The virtual size spans all screens of the desktop, so a window stretched over two monitors
  // stays allowed.
  const QSize most = QGuiApplication::primaryScreen()->availableVirtualSize();
  EXPECT_LE(form.width(), most.width());
  EXPECT_LE(form.height(), most.height());
  EXPECT_EQ(form.x(), 10);
  EXPECT_EQ(form.y(), 20);
}

// Hand-edited or broken values: none may hide the window or a column, cost
// other keys, or change bytes the program does not understand.
TEST_F(SettingsWindow, HostileValuesAreHeldOrKeptAsTheyStand) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const std::string notSjis =
      "\x82\xff\x85\x40\xfd" + Sj("時計");  // no CP932 character, then two that are
  // One run per case: atStart looks at the window before the close, saved gets the file's bytes
  // after it. Either may be nullptr, which makes an empty function that the loop skips.
  struct Case {
    const char* name;
    std::string ini;
    std::function<void(test::TWindowDriver&)> atStart;
    std::function<void(const std::string&)> saved;
  };
  const Case cases[] = {
      {"window where no screen is", "[Window]\nLeft=-99999\nTop=99999\nWidth=300\nHeight=200\n",
       [&](test::TWindowDriver& w) {
         // The top 32 pixels must lie on the screen over the full 300 pixels of width, not just
         // touch it, so that the window can still be grasped and moved.
         const QPoint at = w.Window().pos();
         EXPECT_TRUE(screen.contains(QRect(at.x(), at.y(), 300, 32))) << at.x() << "," << at.y();
       },
       [&](const std::string& file) {
         EXPECT_GE(std::stoi(Value(file, "Window", "Top")), screen.top());
       }},
      {"title bar above the screen", "[Window]\nLeft=20\nTop=-500\nWidth=300\nHeight=200\n",
       [&](test::TWindowDriver& w) { EXPECT_EQ(w.Window().pos(), QPoint(20, screen.top())); },
       nullptr},
      {"window partly off the left edge stays where it was put",
       "[Window]\nLeft=-100\nTop=30\nWidth=300\nHeight=200\n",
       [&](test::TWindowDriver& w) { EXPECT_EQ(w.Window().pos(), QPoint(-100, 30)); }, nullptr},
      {"negative and zero column widths", "[Window]\nColumns0=-50\nColumns3=0\n",
       [](test::TWindowDriver& w) {
         // The two keys are checked in different lists, so the minimum must also hold where a
         // width is copied from ListView1's keys.
         EXPECT_EQ(Column(w, 0, 0), kMinColumnWidth);
         EXPECT_EQ(Column(w, 1, 3), kMinColumnWidth);
       },
       [](const std::string& file) {
         EXPECT_EQ(Value(file, "Window", "Columns0"), std::to_string(kMinColumnWidth));
         EXPECT_EQ(Value(file, "Window", "Columns3"), std::to_string(kMinColumnWidth));
       }},
      {"bytes that are not Shift-JIS in the search texts",
       "[Find]\nTitle=" + notSjis + "\nCate=\xa0\x80" + "\n", nullptr,
       [&](const std::string& file) {
         // The bytes must come back exactly. Text taken from the edit field could not give them:
         // \xa0 converts to U+FFFD, which has no CP932 code to return to.
         EXPECT_EQ(Value(file, "Find", "Title"), notSjis);
         EXPECT_EQ(Value(file, "Find", "Cate"), "\xa0\x80");
       }},
      {"a NUL inside a value",
       std::string("[Window]\nLeft=1\0junk\n[Option]\nWatchInitTime=60\n[Mine]\nkeep=1\n", 60),
       [](test::TWindowDriver& w) { EXPECT_EQ(w.Settings().WatchInitTime, 60); },
       [](const std::string& file) {
         // The literal holds a NUL, so its length is given as 60, which ends right after "keep=1"
         // without a line end. Keys after the NUL, and that unfinished last line, must still be
         // read and saved.
         EXPECT_EQ(Value(file, "Option", "WatchInitTime"), "60");
         EXPECT_EQ(Value(file, "Mine", "keep"), "1");
         EXPECT_EQ(file.find('\0'), std::string::npos);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteIni(c.ini);
    auto window = Start();
    if (c.atStart) c.atStart(*window);
    CloseAndSave(*window);
    if (c.saved) c.saved(ReadIni());
  }
}

// A settings file that is no regular file, far too large, or not the
// user's (planted by someone else, or a link someone else left) gives the
// defaults without hanging, and is not replaced (its keys would be lost).
TEST_F(SettingsWindow, ASettingsFileThatIsNoRegularFileOrNotTheUsersIsLeftAlone) {
  enum TKind { Fifo, Large, AnotherOwners, AnotherOwnersLink };
  // These values differ from the defaults (60 against 900, Alive on against off), so a file that
  // was read after all shows in the checks below.
  const std::string planted =
      "[Proxy]\nName=127.0.0.1\nPort=9\nAlive=1\n[Option]\nWatchInitTime=60\n";
  QTemporaryDir elsewhere;
  const QString target = elsewhere.filePath(QStringLiteral("own.ini"));
  ASSERT_TRUE(WriteBytes(target, planted));
  for (const TKind kind : {Fifo, Large, AnotherOwners, AnotherOwnersLink}) {
    SCOPED_TRACE(kind);
    // Giving a file to another owner takes root, so these two kinds are skipped for an ordinary
    // user.
    if ((kind == AnotherOwners || kind == AnotherOwnersLink) && ::geteuid() != 0) continue;
    // Clears the previous kind, since mkfifo and link fail on a name that exists. For a link this
    // removes the link, not its target.
    QFile::remove(IniPath());
    const std::string large =
        "[Option]\nWatchInitTime=60\n[Mine]\nk=" + std::string(5u << 20, 'x') + "\n";
    const QByteArray ini = QFile::encodeName(IniPath());
    switch (kind) {
      // Opening a FIFO for reading normally blocks until a writer comes, and none does here.
      case Fifo: ASSERT_EQ(::mkfifo(ini.constData(), 0600), 0); break;
      case Large: WriteIni(large); break;
      case AnotherOwners:
        WriteIni(planted);
        ASSERT_EQ(::chown(ini.constData(), 65534, 65534), 0);
        break;
      case AnotherOwnersLink:  // to a file of the user's own
        ASSERT_TRUE(QFile::link(target, IniPath()));
        // lchown changes the link itself; chown would follow it and change the owner of the
        // target, which has to stay the user's own.
        ASSERT_EQ(::lchown(ini.constData(), 65534, 65534), 0);
        break;
    }
    outside.dialogTexts.clear();
    auto window = Start();
    EXPECT_EQ(window->Settings().WatchInitTime, 900);
    EXPECT_FALSE(window->Settings().Alive);
    // The refused save is only returned, not shown, so the single message counted below comes from
    // the close.
    EXPECT_FALSE(SaveWithoutTheWindow(*window));
    EXPECT_TRUE(window->Close());
    ASSERT_EQ(outside.dialogTexts.size(), 1);
    EXPECT_EQ(outside.dialogTexts[0], QString::fromUtf8("ﾌｧｲﾙ ") +
                                          QDir::toNativeSeparators(IniPath()) +
                                          QString::fromUtf8(" は開けなかったため保存していません"));
    // isFile follows links, so it is true for the link kind as well. The FIFO's content is not
    // read back, as that read would block.
    EXPECT_EQ(QFileInfo(IniPath()).isFile(), kind != Fifo);
    if (kind == Large || kind == AnotherOwners) {
      EXPECT_EQ(ReadIni(), kind == Large ? large : planted);
    }
    EXPECT_EQ(QFileInfo(IniPath()).isSymLink(), kind == AnotherOwnersLink);
  }
  EXPECT_EQ(ReadBytes(target), planted);
}

TEST_F(SettingsWindow, AFirstStartOpensInTheMiddleOfTheScreen) {
  auto window = Start();
  const QMainWindow& form = window->Window();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // Integer halves can differ by one: an 800 pixel screen from 0 has its centre at (0 + 799) / 2 =
  // 399, while a 300 pixel window centred at 250 gives 250 + 150 = 400.
  EXPECT_NEAR(form.x() + form.width() / 2, screen.center().x(), 1);
  EXPECT_NEAR(form.y() + form.height() / 2, screen.center().y(), 1);
}

TEST_F(SettingsWindow, OverlongCredentialsAreNotTaken) {
  const std::string id64(64, 'i'), pass64(64, 'p');
  WriteIni("[Regist]\nID=" + id64 + "\nPass=" + pass64 + "\n");
  auto window = Start();
  // Neither value is cut to fit: both end up empty and the title shows the guest, as if nobody had
  // signed in.
  EXPECT_EQ(window->Session().LoginID, "");
  EXPECT_EQ(window->Session().Password, "");
  EXPECT_EQ(window->Title(), QString::fromUtf8("Bidwarden(ゲスト)"));
}

TEST_F(SettingsWindow, AValueThatCannotBeOpenedGivesNoPassword) {
  WriteIni(
      "[Regist]\nID=taro\nPass=BWP1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n");
  auto window = Start();
  EXPECT_EQ(window->Session().LoginID, "taro");
  // The prefix marks the value as protected, so when it does not open, the stored text must not be
  // used as the password itself. The ID is still taken.
  EXPECT_EQ(window->Session().Password, "");
}

// A key store out of reach for one run (a keyring that answers late) must
// not cost the stored password; a logout in such a run still removes it.
TEST_F(SettingsWindow, APasswordThatCannotBeOpenedNowIsKeptForALaterRun) {
  WriteIni("[Regist]\nID=taro\nPass=secret1\n");
  // The first run turns the plain password into its protected form, which the later runs must
  // carry along.
  CloseAndSave(*Start());
  const std::string sealed = Value(ReadIni(), "Regist", "Pass");
  ASSERT_EQ(sealed.substr(0, 5), "BWP1:");
  const QString key = TFileKeyStore::DefaultPath();
  ASSERT_TRUE(QFile::rename(key, key + QStringLiteral(".away")));
  // A folder at this path also prevents a new key file from being created there, which could not
  // open the old value.
  ASSERT_TRUE(QDir().mkdir(key));  // there, but cannot be read

  {
    auto window = Start();
    EXPECT_EQ(window->Session().Password, "");
    CloseAndSave(*window);
  }
  const std::string kept = ReadIni();
  EXPECT_EQ(Value(kept, "Regist", "Pass"), sealed);
  {
    auto window = Start();
    // The password is empty at this close as it was in the run before; with the ID empty too, the
    // stored value has to go instead of being kept.
    window->Session().LoginID.clear();  // as logout leaves them
    window->Session().Password.clear();
    CloseAndSave(*window);
    EXPECT_EQ(Value(ReadIni(), "Regist", "Pass"), "");
  }

  // The folder must go first, because QFile::rename does not replace an existing name. The block
  // above emptied Pass, so the file saved in kept is put back before the last start.
  ASSERT_TRUE(QDir().rmdir(key));
  ASSERT_TRUE(QFile::rename(key + QStringLiteral(".away"), key));
  WriteIni(kept);
  EXPECT_EQ(Start()->Session().Password, "secret1");
}

TEST_F(SettingsWindow, AFileThatCannotBeWrittenIsReportedAtClose) {
  auto window = Start();
  // Made after Start, so the start itself found no file and only the writing meets the folder.
  ASSERT_TRUE(QDir().mkdir(IniPath()));  // a folder where the file should go
  EXPECT_FALSE(SaveWithoutTheWindow(*window));
  EXPECT_TRUE(outside.dialogTexts.isEmpty());
  EXPECT_TRUE(window->Close());
  ASSERT_EQ(outside.dialogTexts.size(), 1);
  EXPECT_EQ(outside.dialogTexts.back(),
            QDir::toNativeSeparators(IniPath()) + QString::fromUtf8(" に書き込めません"));
}

}  // namespace
}  // namespace bw
