#pragma once
// The login password in memory. Its bytes live in libsodium's guarded
// allocation: locked out of swap, left out of core dumps, with guard pages
// around them, and wiped when freed. Move-only, so a copy is always a
// visible choice (Copy, or assigning from View()).
#include <cstddef>
#include <string_view>

namespace bw {

class TSecret final {
public:
  TSecret() = default;
  explicit TSecret(std::string_view text);
  // `size` zero bytes, to be filled through Data() (a password opened in place).
  static TSecret Zeroed(std::size_t size);
  TSecret(TSecret&& other) noexcept;
  TSecret& operator=(TSecret&& other) noexcept;
  TSecret(const TSecret&) = delete;
  TSecret& operator=(const TSecret&) = delete;
  ~TSecret();

  // Replaces the bytes held (the old ones are wiped).
  TSecret& operator=(std::string_view text);
  TSecret Copy() const { return TSecret(View()); }
  void clear();

  std::string_view View() const { return {bytes, length}; }
  char* Data() { return bytes; }
  std::size_t size() const { return length; }
  bool empty() const { return length == 0; }

  friend bool operator==(const TSecret& a, std::string_view b) { return a.View() == b; }

private:
  char* bytes = nullptr;
  std::size_t length = 0;
};

}  // namespace bw
