#include "ground/Secret.h"

#include <sodium.h>

#include <cstring>
#include <new>
#include <utility>

namespace bw {

namespace {

char* Allocate(std::size_t size) {
  if (size == 0) return nullptr;
  // sodium_malloc needs the library's page size, which sodium_init finds.
  static const bool ready = sodium_init() >= 0;
  void* p = ready ? sodium_malloc(size) : nullptr;
  if (!p) throw std::bad_alloc();
  return static_cast<char*>(p);
}

}  // namespace

TSecret::TSecret(std::string_view text) : bytes(Allocate(text.size())), length(text.size()) {
  if (length) std::memcpy(bytes, text.data(), length);
}

TSecret TSecret::Zeroed(std::size_t size) {
  TSecret s;
  s.bytes = Allocate(size);
  s.length = size;
  if (size) sodium_memzero(s.bytes, size);
  return s;
}

TSecret::TSecret(TSecret&& other) noexcept
    : bytes(std::exchange(other.bytes, nullptr)), length(std::exchange(other.length, 0)) {}

TSecret& TSecret::operator=(TSecret&& other) noexcept {
  if (this != &other) {
    clear();
    bytes = std::exchange(other.bytes, nullptr);
    length = std::exchange(other.length, 0);
  }
  return *this;
}

TSecret::~TSecret() { clear(); }

TSecret& TSecret::operator=(std::string_view text) {
  // Built first: `text` may be a view of these very bytes.
  TSecret next(text);
  return *this = std::move(next);
}

void TSecret::clear() {
  // sodium_free wipes the bytes before it gives the pages back.
  if (bytes) sodium_free(bytes);
  bytes = nullptr;
  length = 0;
}

}  // namespace bw
