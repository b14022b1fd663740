#pragma once
// Protection of the stored login password. A random per-user key, kept in the
// desktop keyring (or, where no keyring answers, in a file only the user can
// read), seals the password with libsodium's secretbox. The stored text is
// kPasswordPrefix + base64(nonce + ciphertext).
#include <QByteArray>
#include <QString>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ground/Secret.h"

namespace bw {

inline constexpr std::string_view kPasswordPrefix = "BWP1:";
inline constexpr int kPasswordKeyBytes = 32;

enum class TKeyStatus { Found, None, Unreachable };

struct TLoadedKey {
  TKeyStatus Status = TKeyStatus::None;
  QByteArray Key;  // kPasswordKeyBytes when Found
};

// Where the key lives. Tests put their own in place of the system's.
class TKeyStore {
public:
  virtual ~TKeyStore() = default;
  virtual TLoadedKey LoadKey() = 0;
  virtual bool StoreKey(const QByteArray& key) = 0;
  // Keys besides LoadKey's that may have sealed a value of an earlier run;
  // tried only to open one.
  virtual std::vector<QByteArray> OlderKeys() { return {}; }
};

// A file readable by the user alone (0600, its folder 0700).
class TFileKeyStore final : public TKeyStore {
public:
  explicit TFileKeyStore(QString path);
  // $XDG_DATA_HOME/Bidwarden/key
  static QString DefaultPath();
  TLoadedKey LoadKey() override;
  bool StoreKey(const QByteArray& key) override;

private:
  QString path_;
};

// The desktop keyring through QtKeychain, service "Bidwarden". A keyring that
// does not answer within `timeoutMs` counts as unreachable.
class TKeyringKeyStore final : public TKeyStore {
public:
  explicit TKeyringKeyStore(int timeoutMs = 3000);
  TLoadedKey LoadKey() override;
  bool StoreKey(const QByteArray& key) override;

private:
  int timeoutMs_;
};

// The keyring first; the file where the keyring is unreachable or refuses
// the key, and also where the keyring has none (a key put in the file on an
// earlier run without a keyring stays in use). Remembers the key and an
// unreachable keyring for the run, so the keyring is asked once.
class TSystemKeyStore final : public TKeyStore {
public:
  TSystemKeyStore();
  TSystemKeyStore(std::unique_ptr<TKeyStore> keyring, std::unique_ptr<TKeyStore> file);
  ~TSystemKeyStore() override;
  TLoadedKey LoadKey() override;
  bool StoreKey(const QByteArray& key) override;
  // The file's key when the keyring's is in use: a run without a keyring
  // sealed the password with it.
  std::vector<QByteArray> OlderKeys() override;

private:
  std::unique_ptr<TKeyStore> keyring_;
  std::unique_ptr<TKeyStore> file_;
  bool keyringUnreachable_ = false;
  TLoadedKey cached_;
};

struct TUnprotected {
  TSecret Password;
  // True for a value without the prefix: a plain password from an older
  // file, to be written back protected.
  bool WasPlain = false;
};

class TPasswordVault final {
public:
  explicit TPasswordVault(TKeyStore& keys);

  // Empty for an empty password, and also when no key can be kept anywhere
  // (the password is then not stored rather than stored in the clear).
  std::string Protect(std::string_view password);
  // A value with the prefix that cannot be opened (no key, wrong key,
  // tampered, cut) gives an empty password.
  TUnprotected Unprotect(std::string_view stored);

private:
  TKeyStore& keys_;
};

}  // namespace bw
