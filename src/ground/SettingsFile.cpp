/*
 * Moves the program's settings between INI bytes and typed fields. A single table, built once,
 * ties each section and key to a member pointer, a form, a default and limits; ReadSettings and
 * WriteSettings walk it and let the form choose the conversion. TIniFile holds the parsed document
 * between Load and Save, so writing into the document that was loaded keeps its foreign keys.
 * ParseIniInteger serves numbers and booleans alike, for file values and for numeric defaults.
 */
#include "ground/SettingsFile.h"

#define SI_IMPLEMENTATION
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <limits>

#include "ground/ServiceHosts.h"
#include "ground/SjisText.h"

namespace bw {
namespace {

using IntField = std::int32_t TSettingsData::*;
using BoolField = bool TSettingsData::*;
using TextField = std::string TSettingsData::*;

// The default is text because ReadSettings sends it through ParseIniInteger like a file value.
// Form and member type must agree: both walks pick the pointer with std::get by form, which throws
// on a mismatch.
TSettingsKey Int(const char* section, const char* key, IntField field, std::string def) {
  return {section, key, TKeyForm::Integer, std::move(def), false, kMaxTextBytes, false, field};
}
// The "0" is never read: DefaultIsCurrent makes ReadSettings leave the field as it was when the
// key is missing or unreadable.
TSettingsKey Bounds(const char* key, IntField field) {
  return {"Window", key, TKeyForm::Integer, "0", true, kMaxTextBytes, false, field};
}
// The default must be exactly "1" or "0", since ReadSettings compares it with "1" instead of
// parsing it.
TSettingsKey Bool(const char* section, const char* key, BoolField field, bool def) {
  return {section, key, TKeyForm::Boolean, def ? "1" : "0", false, kMaxTextBytes, false, field};
}
// maxBytes counts CP932 bytes, not characters. With emptyWhenLonger and a limit of 63, a 64-byte
// value reads as empty, while without it the first 63 bytes or fewer would be kept.
TSettingsKey Text(const char* section, const char* key, TextField field, std::string def,
                  std::size_t maxBytes = kMaxTextBytes, bool emptyWhenLonger = false) {
  return {section, key, TKeyForm::Text, std::move(def), false, maxBytes, emptyWhenLonger, field};
}
// Both walks treat this form just like Integer; the field must be an std::int32_t.
TSettingsKey NumberText(const char* section, const char* key, IntField field, std::string def) {
  return {section, key, TKeyForm::NumberText, std::move(def), false, kMaxTextBytes, false, field};
}

// Many of these members belong to the TAppSettings base; their pointers convert implicitly to
// pointers into TSettingsData, so one field type serves both. A new setting needs a member and a
// row here, and then it is both read and written.
std::vector<TSettingsKey> MakeKeys() {
  using D = TSettingsData;
  const char* W = "Window";
  const char* P = "Proxy";
  const char* O = "Option";
  return {
      Bounds("Left", &D::Left),
      Bounds("Top", &D::Top),
      Bounds("Width", &D::Width),
      Bounds("Height", &D::Height),
      Int(W, "Columns0", &D::Columns0, "300"),
      Int(W, "Columns1", &D::Columns1, "80"),
      Int(W, "Columns2", &D::Columns2, "90"),
      Int(W, "Columns3", &D::Columns3, "110"),
      Int(W, "Columns4", &D::Columns4, "60"),
      Int(W, "Columns5", &D::Columns5, "90"),
      Text(P, "Name", &D::Name, "", kMaxProxyTextBytes),
      Text(P, "Bypass", &D::Bypass, "", kMaxProxyTextBytes),
      NumberText(P, "Port", &D::Port, "80"),
      Bool(P, "Alive", &D::Alive, false),
      Bool(P, "LocalNotUse", &D::LocalNotUse, false),
      Bool(P, "Regist", &D::Regist, false),
      Bool(O, "ConnectCheck", &D::ConnectCheck, true),
      Bool(O, "DefaultBrow", &D::DefaultBrow, false),
      Int(O, "WatchInitTime", &D::WatchInitTime, "900"),
      Int(O, "BiddingInitTime", &D::BiddingInitTime, "900"),
      Int(O, "SellingInitTime", &D::SellingInitTime, "0"),
      Int(O, "WatchDetailInitTime", &D::WatchDetailInitTime, "0"),
      Int(O, "BiddingDetailInitTime", &D::BiddingDetailInitTime, "0"),
      Bool(O, "StartUp1", &D::StartUp1, false),
      Bool(O, "StartUp2", &D::StartUp2, false),
      Bool(O, "StartUp3", &D::StartUp3, false),
      Bool(O, "StartUp4", &D::StartUp4, false),
      Bool(O, "StartUp5", &D::StartUp5, false),
      Int(O, "BiddingCount", &D::BiddingCount, "15"),
      Int(O, "WatchCount", &D::WatchCount, "15"),
      Bool(O, "BiddingCountDown", &D::BiddingCountDown, true),
      Bool(O, "WatchCountDown", &D::WatchCountDown, false),
      Bool(O, "BiddingPrice1", &D::BiddingPrice1, false),
      Bool(O, "BiddingPrice2", &D::BiddingPrice2, true),
      Bool(O, "BiddingOK", &D::BiddingOK, true),
      Bool(O, "NoDetailCheck", &D::NoDetailCheck, false),
      Bool(O, "CacheUse", &D::CacheUse, false),
      Int(O, "BiddingHour", &D::BiddingHour, "0"),
      Int(O, "BiddingMin", &D::BiddingMin, "15"),
      Int(O, "BiddingSec", &D::BiddingSec, "0"),
      Text(O, "SendAddress", &D::SendAddress, ""),
      Text(O, "FromAddress", &D::FromAddress, ""),
      Bool(O, "BidUpdateMail", &D::BidUpdateMail, false),
      Bool(O, "BidResultMail", &D::BidResultMail, false),
      Bool(O, "MobileMail", &D::MobileMail, false),
      Bool(O, "AutoAdjust", &D::AutoAdjust, false),
      Int(O, "SummerTime", &D::SummerTime, "0"),
      Text(O, "HostName", &D::HostName, HostName(THostRole::ItemPage, 1)),
      Text(O, "HostPort", &D::HostPort, "123"),
      Int(O, "SNTPTimeOut", &D::SNTPTimeOut, "5"),
      Bool(O, "LogDisplay", &D::LogDisplay, true),
      Bool(O, "Notify", &D::Notify, true),
      Int(O, "RehearsalMin", &D::RehearsalMin, "3"),
      Int(O, "PreviewLead", &D::PreviewLead, "10"),
      Text("Find", "Title", &D::Title, ""),
      Text("Find", "Cate", &D::Cate, ""),
      Text("Regist", "ID", &D::ID, "", kMaxRegistBytes, true),
      // The stored form is longer than the password; its own 63-byte limit
      // applies once it is unprotected.
      Text("Regist", "Pass", &D::Pass, ""),
  };
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Without a break, find_first_of gives npos and substr keeps the whole text; "a\r\nb" becomes "a".
std::string CutAtLineBreak(std::string_view value) {
  const size_t end = value.find_first_of("\r\n");
  return std::string(value.substr(0, end));
}

}  // namespace

// Built on the first call; the reference stays good for the rest of the program.
const std::vector<TSettingsKey>& SettingsKeys() {
  static const std::vector<TSettingsKey> keys = MakeKeys();
  return keys;
}

std::optional<std::int32_t> ParseIniInteger(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  // One sign at most is taken, and it must touch the number: "+-5" and "- 5" both fail at the
  // digit checks below.
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Blank text or a lone sign ends here, which also makes the front() below valid.
  if (text.empty()) return std::nullopt;

  std::int64_t value = 0;
  if (text.front() == '$' ||
      (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))) {
    text.remove_prefix(text.front() == '$' ? 1 : 2);
    if (text.empty()) return std::nullopt;
    // Leading zeros do not count, so "0x00000000FF" is 255. A ninth significant digit is refused
    // before it is added, so the value always fits 32 bits.
    int significant = 0;
    for (char c : text) {
      const int d = HexDigit(c);
      if (d < 0) return std::nullopt;
      if (value != 0 || d != 0) ++significant;
      if (significant > 8) return std::nullopt;
      value = value * 16 + d;
    }
    std::uint32_t bits = static_cast<std::uint32_t>(value);
    // Unsigned negation wraps modulo 2^32: "-$1" becomes 0xFFFFFFFF, which is returned as -1.
    if (negative) bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
  }

  // The digits are gathered without their sign, so the negative side may go one further:
  // "-2147483648" is read, "2147483648" is not.
  const std::int64_t limit =
      negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
               : std::numeric_limits<std::int32_t>::max();
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
    if (value > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

struct TIniFile::Impl {
  CSimpleIniA ini;
  Impl() {
    // Together with SI_NO_CONVERSION this passes the bytes through as they are, so CP932 text is
    // not taken for UTF-8.
    ini.SetUnicode(false);
    ini.SetSpaces(false);
    // Of several equal keys in a section, the last one read gives the value.
    ini.SetMultiKey(false);
    ini.SetMultiLine(false);
  }
};

TIniFile::TIniFile() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr must be able to delete it.
TIniFile::~TIniFile() = default;

void TIniFile::Load(std::string_view bytes) {
  impl_->ini.Reset();
  // The parser stops at a NUL: a value holding one is cut there, and the
  // lines after it stay.
  std::string cut;
  if (bytes.find('\0') != std::string_view::npos) {
    cut.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
      const size_t nul = bytes.find('\0', i);
      if (nul == std::string_view::npos) {
        cut.append(bytes.substr(i));
        break;
      }
      cut.append(bytes.substr(i, nul - i));
      // Resumes at the line break itself, so the break is copied too: "A=1\0x\r\nB=2" becomes
      // "A=1\r\nB=2". With no break after the NUL, the rest is dropped.
      i = bytes.find_first_of("\r\n", nul);
      if (i == std::string_view::npos) break;
    }
    // `cut` is declared outside this block because the view must last until LoadData has run.
    bytes = cut;
  }
  if (bytes.empty()) return;
  // A failed load (out of memory) leaves the document empty: all defaults.
  if (impl_->ini.LoadData(bytes.data(), bytes.size()) < 0) impl_->ini.Reset();
  impl_->ini.SetUnicode(false);  // a UTF-8 signature would have switched it on
}

std::string TIniFile::Save() const {
  std::string out;
  // The false leaves out the UTF-8 signature, which would be wrong before CP932 bytes.
  impl_->ini.Save(out, false);
  return out;
}

std::optional<std::string> TIniFile::Get(std::string_view section, std::string_view key) const {
  const std::string s(section), k(key);
  // The null default tells a missing key (nullopt) from a key with an empty value (an empty
  // string).
  const char* v = impl_->ini.GetValue(s.c_str(), k.c_str(), nullptr);
  if (!v) return std::nullopt;
  return std::string(v);
}

void TIniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  const std::string s(section), k(key), v = CutAtLineBreak(value);
  // The value goes over as a C string, so it also ends at its first NUL.
  impl_->ini.SetValue(s.c_str(), k.c_str(), v.c_str());
}

void ReadSettings(const TIniFile& ini, TSettingsData& data) {
  for (const TSettingsKey& key : SettingsKeys()) {
    const std::optional<std::string> raw = ini.Get(key.Section, key.Key);
    switch (key.Form) {
      case TKeyForm::Integer:
      case TKeyForm::NumberText: {
        auto field = std::get<IntField>(key.Field);
        // A missing key and an unreadable number are treated alike: both "Port=abc" and no Port at
        // all give 80.
        std::optional<std::int32_t> v = raw ? ParseIniInteger(*raw) : std::nullopt;
        if (!v && !key.DefaultIsCurrent) v = ParseIniInteger(key.Default);
        if (v) data.*field = *v;
        break;
      }
      case TKeyForm::Boolean: {
        auto field = std::get<BoolField>(key.Field);
        std::optional<std::int32_t> v = raw ? ParseIniInteger(*raw) : std::nullopt;
        // "2" is true and "0" is false; "yes" is no number and gives the default.
        data.*field = v ? *v != 0 : key.Default == "1";
        break;
      }
      case TKeyForm::Text: {
        auto field = std::get<TextField>(key.Field);
        // Only a missing key takes the default; a key that is there but empty stays empty.
        const std::string& v = raw ? *raw : key.Default;
        if (key.EmptyWhenLonger && v.size() > key.MaxBytes)
          data.*field = std::string();
        else
          data.*field = CutText(v, key.MaxBytes);
        break;
      }
    }
  }
}

void WriteSettings(TIniFile& ini, const TSettingsData& data) {
  // Every key is written, even one that equals its default, so a later change of a default does
  // not reach files already saved.
  for (const TSettingsKey& key : SettingsKeys()) {
    std::string value;
    switch (key.Form) {
      case TKeyForm::Integer:
      case TKeyForm::NumberText: value = std::to_string(data.*std::get<IntField>(key.Field)); break;
      case TKeyForm::Boolean:
        value.assign(1, data.*std::get<BoolField>(key.Field) ? '1' : '0');
        break;
      case TKeyForm::Text:
        value = CutText(data.*std::get<TextField>(key.Field), key.MaxBytes);
        break;
    }
    ini.Set(key.Section, key.Key, value);
  }
}

}  // namespace bw
