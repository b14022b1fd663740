#pragma once
// The settings file's form, without Qt: one table of keys, in file order,
// that reading and writing both walk, over an INI document that keeps keys and
// sections it does not know. Values are CP932 bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ground/AppSettings.h"
#include "ground/SjisText.h"  // CutText

namespace bw {

// Everything the settings file holds, as read or to be written. The Proxy and
// Option keys are the TAppSettings base, so those fields keep their key names.
struct TSettingsData : TAppSettings {
  // [Window]; the bounds have no fixed default: the caller fills in the
  // window's own before reading.
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t Columns0 = 300;
  std::int32_t Columns1 = 80;
  std::int32_t Columns2 = 90;
  std::int32_t Columns3 = 110;
  std::int32_t Columns4 = 60;
  std::int32_t Columns5 = 90;
  // [Find]
  std::string Title;
  std::string Cate;
  // [Regist]
  std::string ID;    // empty when the file's value passes 63 bytes
  std::string Pass;  // the stored (protected) form, not the password
};

enum class TKeyForm {
  Integer,     // signed 32-bit; decimal, "0x" or "$" hexadecimal
  Boolean,     // read as an integer, non-zero is true; written "1" / "0"
  Text,        // as it stands, cut at MaxBytes
  NumberText,  // a text key holding a decimal number, kept as an integer (Port)
};

struct TSettingsKey {
  const char* Section;
  const char* Key;
  TKeyForm Form;
  std::string Default;  // as the file would hold it
  // Left, Top, Width, Height: the value held before reading is the default.
  bool DefaultIsCurrent = false;
  std::size_t MaxBytes = 2047;  // Text: longer values are cut to this
  // Text: a longer value is not taken at all and the field becomes empty.
  bool EmptyWhenLonger = false;
  std::variant<std::int32_t TSettingsData::*, bool TSettingsData::*, std::string TSettingsData::*>
      Field;
};

// Every key of the file, in file order.
const std::vector<TSettingsKey>& SettingsKeys();

constexpr std::size_t kMaxTextBytes = 2047;
constexpr std::size_t kMaxProxyTextBytes = 259;
constexpr std::size_t kMaxRegistBytes = 63;

// A whole number as the profile functions take it: optional blanks and sign,
// then decimal digits, or hexadecimal after "0x" / "$" (up to 8 digits, taken
// as a 32-bit pattern, so "$FFFFFFFF" is -1). Anything else, or a decimal
// value outside 32 bits, is nullopt.
std::optional<std::int32_t> ParseIniInteger(std::string_view text);

// An INI document read and written byte-wise. Section and key names compare
// without regard to case; keys the program does not know, and their order,
// are kept; a new key goes to the end of its section.
class TIniFile final {
public:
  TIniFile();
  ~TIniFile();
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  // Replaces the content with what `bytes` holds; lines that are not a
  // section or a key are ignored.
  void Load(std::string_view bytes);
  std::string Save() const;

  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // A line break would end the value early and start a line of its own, so a
  // value is cut at its first CR or LF.
  void Set(std::string_view section, std::string_view key, std::string_view value);

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Walks the table: each key's value, read in its form, or its default.
void ReadSettings(const TIniFile& ini, TSettingsData& data);
// Walks the table: every key written in its form, in order.
void WriteSettings(TIniFile& ini, const TSettingsData& data);

}  // namespace bw
