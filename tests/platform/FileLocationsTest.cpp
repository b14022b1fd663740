// The one rule of where files live, as a table over the facts it looks at.
#include <gtest/gtest.h>
#include <QSet>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "platform/FileLocations.h"

namespace bw {
namespace {

// Runs DecideFileLocations over a table: each row gives the facts about one machine and the paths
// that must come out. The facts are all passed in, with a set of names in place of the disk, so no
// folder has to exist and the result does not depend on who runs the test. The one parameterized
// test compares every path of a row, and the row's name becomes part of the test's name.
struct TCase {
  const char* name;
  const char* program;
  bool writable;
  const char* xdgConfig;
  const char* xdgData;
  // The files that exist in this case. They are matched as exact text, so a path must be spelled
  // as the rule builds it.
  std::vector<const char*> existing;
  bool beside;
  const char* settings;
  const char* data;
  const char* help;
  const char* cate;
};

// A writable program folder keeps everything beside it, unless the prefix holds the installed
// desktop entry, as in the last row. Shipped files are sought next to bin: /opt/bw/bin leads to
// /opt/bw/share/bidwarden. That path is also the answer when no copy exists anywhere, as the rows
// with an empty list show.
const TCase kCases[] = {
    {"writable program folder keeps everything beside it",
     "/home/u/bw",
     true,
     "/home/u/cfg",
     "/home/u/dat",
     {"/home/u/bw/index.html", "/home/u/cfg/Bidwarden/cate.log"},
     true,
     "/home/u/bw/Bidwarden.ini",
     "/home/u/bw/DATA",
     "/home/u/bw/index.html",
     "/home/u/bw/cate.log"},
    {"beside the program without own copies finds the shipped ones",
     "/opt/bw/bin",
     true,
     "",
     "",
     {"/opt/bw/share/bidwarden/index.html", "/opt/bw/share/bidwarden/cate.log"},
     true,
     "/opt/bw/bin/Bidwarden.ini",
     "/opt/bw/bin/DATA",
     "/opt/bw/share/bidwarden/index.html",
     "/opt/bw/share/bidwarden/cate.log"},
    {"unwritable program folder with XDG set",
     "/usr/bin",
     false,
     "/home/u/cfg",
     "/home/u/dat",
     {},
     false,
     "/home/u/cfg/Bidwarden/Bidwarden.ini",
     "/home/u/dat/Bidwarden/DATA",
     "/usr/share/bidwarden/index.html",
     "/usr/share/bidwarden/cate.log"},
    {"unwritable program folder, XDG unset: defaults under HOME",
     "/usr/bin",
     false,
     "",
     "",
     {},
     false,
     "/home/u/.config/Bidwarden/Bidwarden.ini",
     "/home/u/.local/share/Bidwarden/DATA",
     "/usr/share/bidwarden/index.html",
     "/usr/share/bidwarden/cate.log"},
    {"relative XDG values are ignored",
     "/usr/bin",
     false,
     "cfg",
     "./dat",
     {},
     false,
     "/home/u/.config/Bidwarden/Bidwarden.ini",
     "/home/u/.local/share/Bidwarden/DATA",
     "/usr/share/bidwarden/index.html",
     "/usr/share/bidwarden/cate.log"},
    {"the user's own category file wins",
     "/usr/bin",
     false,
     "/home/u/cfg/",
     "",
     {"/home/u/cfg/Bidwarden/cate.log"},
     false,
     "/home/u/cfg/Bidwarden/Bidwarden.ini",
     "/home/u/.local/share/Bidwarden/DATA",
     "/usr/share/bidwarden/index.html",
     "/home/u/cfg/Bidwarden/cate.log"},
    {"installed prefix writable by root or the user is still installed",
     "/home/u/.local/bin",
     true,
     "",
     "",
     {"/home/u/.local/share/applications/Bidwarden.desktop"},
     false,
     "/home/u/.config/Bidwarden/Bidwarden.ini",
     "/home/u/.local/share/Bidwarden/DATA",
     "/home/u/.local/share/bidwarden/index.html",
     "/home/u/.local/share/bidwarden/cate.log"},
};

// GoogleTest finds this by its name and argument type, and prints the row's name instead of the
// struct's bytes.
void PrintTo(const TCase& c, std::ostream* os) { *os << c.name; }

class FileLocationsTable : public testing::TestWithParam<TCase> {};

TEST_P(FileLocationsTable, DecidesEveryPath) {
  const TCase& c = GetParam();
  QSet<QString> existing;
  for (const char* p : c.existing) existing.insert(QString::fromUtf8(p));
  TLocationFacts facts;
  facts.ProgramFolder = QString::fromUtf8(c.program);
  facts.ProgramFolderWritable = c.writable;
  facts.XdgConfigHome = QString::fromUtf8(c.xdgConfig);
  facts.XdgDataHome = QString::fromUtf8(c.xdgData);
  // The home folder is the same for all rows, so an unset or relative XDG value must lead to
  // /home/u/.config or /home/u/.local/share.
  facts.Home = QStringLiteral("/home/u");
  // Holds the set by reference, so existing has to outlive the call below.
  facts.FileExists = [&existing](const QString& path) { return existing.contains(path); };

  const TFileLocations f = DecideFileLocations(facts);
  EXPECT_EQ(f.BesideProgram, c.beside) << c.name;
  EXPECT_EQ(f.SettingsFile.toStdString(), c.settings) << c.name;
  EXPECT_EQ(f.DataFolder.toStdString(), c.data) << c.name;
  EXPECT_EQ(f.HelpFile.toStdString(), c.help) << c.name;
  EXPECT_EQ(f.CateFile.toStdString(), c.cate) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Rule, FileLocationsTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TCase>& info) {
                           // Test names may hold only letters, digits and underscores, and must
                           // differ within the suite: "relative XDG values are ignored" becomes
                           // "relative_XDG_values_are_ignored". Two rows must therefore differ in
                           // more than punctuation.
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

}  // namespace
}  // namespace bw
