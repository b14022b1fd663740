/*
 * Checks how settings text becomes a TSettingsData and goes back to text. TIniFile holds the
 * sections and keys, ReadSettings copies them into the record with defaults for what is absent or
 * unreadable, and WriteSettings puts the record into the same or another TIniFile, whose Save
 * gives the file's text. The tests take the stages singly and as a round trip, including what must
 * survive of lines the program does not know.
 */
#include "engine/transfer/Endpoints.h"
#include "ground/SettingsFile.h"
#include "ground/SjisText.h"

#include <gtest/gtest.h>

#include <sstream>

namespace bw {
namespace {

TSettingsData Read(std::string_view file) {
  TIniFile ini;
  ini.Load(file);
  TSettingsData data;
  ReadSettings(ini, data);
  return data;
}

// "[Section]" and "Key=" lines of a saved file, in order.
std::vector<std::string> SectionsAndKeys(const std::string& file) {
  std::vector<std::string> out;
  std::istringstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    // Port=80 becomes Port=. A line with no equals sign gives an empty entry, because npos + 1
    // wraps to 0, and so would upset the comparison with the expected list.
    out.push_back(line[0] == '[' ? line : line.substr(0, line.find('=') + 1));
  }
  return out;
}

// Decimal text must lie in the signed 32-bit range, while hex, written 0x or $, may use all 32
// bits: 2147483648 is refused but $FFFFFFFF gives -1. Leading zeros mean nothing, so 0010 is ten,
// not octal eight, and 0x000000000A passes despite its ten digits.
TEST(SettingsFile, ParseIniInteger) {
  const struct {
    const char* text;
    std::optional<std::int32_t> value;
  } cases[] = {
      {"900", 900},
      {"-5", -5},
      {"+7", 7},
      {" 42 ", 42},
      {"0010", 10},
      {"0x1F", 31},
      {"0X1f", 31},
      {"$FF", 255},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"0x000000000A", 10},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"0x123456789", std::nullopt},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"yes", std::nullopt},
      {"12abc", std::nullopt},
      {"1.5", std::nullopt},
      {"0x", std::nullopt},
      {"$", std::nullopt},
      {"-", std::nullopt},
      {"1 2", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseIniInteger(c.text), c.value) << '"' << c.text << '"';
}

TEST(SettingsFile, NoFileGivesTheDefaults) {
  TIniFile ini;
  TSettingsData data;
  // What the record holds for the window's place and size serves as the default, so these must be
  // set before ReadSettings and come through unchanged.
  data.Left = 11, data.Top = 22, data.Width = 640, data.Height = 480;  // the window's own
  ReadSettings(ini, data);
  EXPECT_EQ(data.Left, 11);
  EXPECT_EQ(data.Top, 22);
  EXPECT_EQ(data.Width, 640);
  EXPECT_EQ(data.Height, 480);

  // The table's defaults and the records' own initial values must agree: the
  // program starts from either, depending on whether a file exists.
  TSettingsData fresh;
  fresh.Left = 11, fresh.Top = 22, fresh.Width = 640, fresh.Height = 480;
  fresh.HostName = HostName(THostRole::ItemPage, 1);  // the record cannot know the host
  TIniFile fromRead, fromFresh;
  WriteSettings(fromRead, data);
  WriteSettings(fromFresh, fresh);
  // Comparing the saved texts covers every written key at once, so a default changed in only one
  // of the two places shows up here.
  EXPECT_EQ(fromRead.Save(), fromFresh.Save());
  EXPECT_EQ(data.WatchInitTime, 900);
  EXPECT_EQ(data.BiddingInitTime, 900);
  EXPECT_EQ(data.SellingInitTime, 0);
  EXPECT_TRUE(data.ConnectCheck);
  EXPECT_TRUE(data.BiddingCountDown);
  EXPECT_EQ(data.BiddingCount, 15);
  EXPECT_TRUE(data.LogDisplay);
  EXPECT_EQ(data.Port, 80);
  EXPECT_EQ(data.HostPort, "123");
  EXPECT_FALSE(data.HostName.empty());
}

TEST(SettingsFile, NewFileHoldsEveryKeyInTableOrder) {
  TIniFile ini;
  TSettingsData data;
  ReadSettings(ini, data);
  WriteSettings(ini, data);
  const std::vector<std::string> expected = {
      "[Window]",
      "Left=",
      "Top=",
      "Width=",
      "Height=",
      "Columns0=",
      "Columns1=",
      "Columns2=",
      "Columns3=",
      "Columns4=",
      "Columns5=",
      "[Proxy]",
      "Name=",
      "Bypass=",
      "Port=",
      "Alive=",
      "LocalNotUse=",
      "Regist=",
      "[Option]",
      "ConnectCheck=",
      "DefaultBrow=",
      "WatchInitTime=",
      "BiddingInitTime=",
      "SellingInitTime=",
      "WatchDetailInitTime=",
      "BiddingDetailInitTime=",
      "StartUp1=",
      "StartUp2=",
      "StartUp3=",
      "StartUp4=",
      "StartUp5=",
      "BiddingCount=",
      "WatchCount=",
      "BiddingCountDown=",
      "WatchCountDown=",
      "BiddingPrice1=",
      "BiddingPrice2=",
      "BiddingOK=",
      "NoDetailCheck=",
      "CacheUse=",
      "BiddingHour=",
      "BiddingMin=",
      "BiddingSec=",
      "SendAddress=",
      "FromAddress=",
      "BidUpdateMail=",
      "BidResultMail=",
      "MobileMail=",
      "AutoAdjust=",
      "SummerTime=",
      "HostName=",
      "HostPort=",
      "SNTPTimeOut=",
      "LogDisplay=",
      "Notify=",
      "RehearsalMin=",
      "PreviewLead=",
      "[Find]",
      "Title=",
      "Cate=",
      "[Regist]",
      "ID=",
      "Pass=",
  };
  const std::string file = ini.Save();
  // Entries are compared by position, so a new setting must be added to the expected list exactly
  // where the table has it.
  EXPECT_EQ(SectionsAndKeys(file), expected);
  // Booleans as 1/0, the Port key as decimal text.
  for (const char* line :
       {"\nAlive=0\n", "\nConnectCheck=1\n", "\nPort=80\n", "\nWatchInitTime=900\n",
        "\nColumns0=300\n", "\nColumns5=90\n", "\nHostPort=123\n", "\nID=\n"})
    EXPECT_NE(file.find(line), std::string::npos) << line;
}

TEST(SettingsFile, ValuesThatCannotBeReadTakeTheirDefault) {
  // Unreadable text is not the same as false: ConnectCheck=off stays true because that is its
  // default. A number other than zero counts as true, as with LocalNotUse=2. $3C is read as 60,
  // and the negative SNTPTimeOut is kept as it is.
  const TSettingsData d = Read(
      "[Proxy]\nPort=abc\nAlive=yes\nLocalNotUse=2\nRegist=0x1\n"
      "[Option]\nWatchInitTime=$3C\nBiddingInitTime=\nSellingInitTime=0x10\nConnectCheck=off\n"
      "BiddingCountDown=0\nSNTPTimeOut=-3\nwatchdetailinittime=120\n"
      "[Window]\nColumns0=12x\nColumns1=-$1\n");
  EXPECT_EQ(d.Port, 80);
  EXPECT_FALSE(d.Alive);
  EXPECT_TRUE(d.LocalNotUse);
  EXPECT_TRUE(d.Regist);
  EXPECT_EQ(d.WatchInitTime, 60);
  EXPECT_EQ(d.BiddingInitTime, 900);
  EXPECT_EQ(d.SellingInitTime, 16);
  EXPECT_TRUE(d.ConnectCheck);
  EXPECT_FALSE(d.BiddingCountDown);
  EXPECT_EQ(d.SNTPTimeOut, -3);
  EXPECT_EQ(d.WatchDetailInitTime, 120);  // key names ignore case, as the profile functions do
  EXPECT_EQ(d.Columns0, 300);
  EXPECT_EQ(d.Columns1, -1);

  TIniFile ini;
  ini.Load("[Proxy]\nPort=abc\n");
  TSettingsData data;
  ReadSettings(ini, data);
  // Writing back replaces the unreadable text by the default that was used, so abc is gone after
  // one read and save.
  WriteSettings(ini, data);
  EXPECT_EQ(ini.Get("Proxy", "Port"), "80");
}

TEST(SettingsFile, TextLimits) {
  const std::string a = Sj("あ");  // two bytes
  std::string a200;
  for (int i = 0; i < 200; ++i) a200 += a;
  const std::string id63(63, 'i'), id64(64, 'i');
  // a200 is 400 bytes. Name stops at 129 whole characters, 258 bytes, while Title takes all 400.
  // An ID that is too long is dropped, not shortened like the others.
  const TSettingsData d = Read("[Proxy]\nName=" + a200 + "\nBypass=" + std::string(300, 'b') +
                               "\n[Option]\nSendAddress=" + std::string(3000, 's') +
                               "\n[Find]\nTitle=" + a200 + "\n[Regist]\nID=" + id64 + "\n");
  EXPECT_EQ(d.Name.size(), 258u);  // 259 would split a character
  EXPECT_EQ(d.Name, a200.substr(0, 258));
  EXPECT_EQ(d.Bypass, std::string(259, 'b'));
  EXPECT_EQ(d.SendAddress, std::string(2047, 's'));
  EXPECT_EQ(d.Title, a200);
  EXPECT_EQ(d.ID, "");  // over 63 bytes: not taken at all
  EXPECT_EQ(Read("[Regist]\nID=" + id63 + "\n").ID, id63);
}

TEST(SettingsFile, UnknownKeysAndSectionsStay) {
  TIniFile ini;
  ini.Load("; kept comment\n[Extra]\nA=b\n[Option]\nMine=1\nWatchInitTime=60\n[Window]\nleft=5\n");
  TSettingsData data;
  ReadSettings(ini, data);
  EXPECT_EQ(data.Left, 5);
  data.WatchInitTime = 120;
  // Writing into the TIniFile that was loaded, not a new one, is what keeps the comment, [Extra]
  // and Mine.
  WriteSettings(ini, data);
  const std::string out = ini.Save();
  EXPECT_NE(out.find("; kept comment"), std::string::npos);
  EXPECT_EQ(ini.Get("Extra", "A"), "b");
  EXPECT_EQ(ini.Get("Option", "Mine"), "1");
  EXPECT_EQ(ini.Get("Option", "WatchInitTime"), "120");
  // The known key is replaced where it stands, not written twice.
  EXPECT_EQ(out.find("WatchInitTime="), out.rfind("WatchInitTime="));
  EXPECT_LT(out.find("[Extra]"), out.find("[Option]"));
}

TEST(SettingsFile, LineBreakInAValueCannotAddAKey) {
  TIniFile ini;
  TSettingsData data;
  // Written as it stands, this title would open a [Regist] section with another ID. Only the text
  // before the break, shoes, may come back as the title.
  data.Title = "shoes\r\n[Regist]\nID=evil";
  data.ID = "me";
  WriteSettings(ini, data);
  TIniFile back;
  back.Load(ini.Save());
  EXPECT_EQ(back.Get("Find", "Title"), "shoes");
  EXPECT_EQ(back.Get("Regist", "ID"), "me");
}

}  // namespace
}  // namespace bw
