/*
 * Seals the login password with a per-user key and opens it again. TPasswordVault does the
 * cryptography and asks a TKeyStore for the key; TSystemKeyStore answers from its cache, then the
 * keyring, then the file. Keyring jobs are asynchronous, so RunJob waits for them in a local event
 * loop with a time limit. The status of a load matters as much as the key: None means that no
 * usable key is kept, Unreachable that the store could not tell.
 */
#include "platform/PasswordVault.h"

#include <qt6keychain/keychain.h>
#include <sodium.h>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <cstdlib>

#include "ground/QtFiles.h"

namespace bw {
namespace {

const QString kService = QStringLiteral("Bidwarden");
const QString kKeyName = QStringLiteral("password-key");

constexpr QFileDevice::Permissions kUserOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kUserOnlyDir =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Without a session bus no keyring can answer; asking anyway could start a
// bus of its own.
bool SessionBusPresent() {
  // An empty variable counts as unset. The second place to look is the usual socket, for example
  // "/run/user/1000/bus".
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && *runtime &&
         QFileInfo::exists(QFile::decodeName(runtime) + QStringLiteral("/bus"));
}

// Runs a keychain job to its end or until the time-out; false on time-out.
// The caller deletes a finished job; one that timed out deletes itself when
// it ends, so nothing of it is touched after this returns false.
bool RunJob(QKeychain::Job& job, int timeoutMs) {
  // A job normally deletes itself once finished; switched off so that the caller can still read
  // its error and data.
  job.setAutoDelete(false);
  QEventLoop loop;
  bool finished = false;
  // The loop is the context of the connection, so a job that ends after the time-out no longer
  // reaches these locals, which are gone by then.
  QObject::connect(&job, &QKeychain::Job::finished, &loop, [&finished, &loop] {
    finished = true;
    loop.quit();
  });
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  job.start();
  // A job that already finished inside start() must not enter the loop: its quit() came too early
  // to count, and exec() would wait for the timer.
  if (!finished) loop.exec();
  if (!finished) job.setAutoDelete(true);
  return finished;
}

std::string Base64(const unsigned char* data, size_t size) {
  std::string out(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

bool FromBase64(std::string_view text, std::string& out) {
  // Decoded bytes never outnumber the characters (4 give at most 3), so the text's size is room
  // enough; the real length is set at the end.
  out.assign(text.size(), '\0');
  size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0)
    return false;
  // Given an end pointer, libsodium stops at the first character that is not base64 and still
  // reports success, so text left over has to be refused here.
  if (end != text.data() + text.size()) return false;
  out.resize(length);
  return true;
}

}  // namespace

// ---- file ----

TFileKeyStore::TFileKeyStore(QString path) : path_(std::move(path)) {}

QString TFileKeyStore::DefaultPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         QStringLiteral("/Bidwarden/key");
}

TLoadedKey TFileKeyStore::LoadKey() {
  QFile file(path_);
  if (!file.exists()) return {TKeyStatus::None, {}};
  if (!file.open(QIODevice::ReadOnly)) return {TKeyStatus::Unreachable, {}};
  // One byte more than a key is asked for, so a file that is too long shows as 33 bytes and is
  // refused like one that is too short, without reading all of it.
  const QByteArray key = file.read(kPasswordKeyBytes + 1);
  if (key.size() != kPasswordKeyBytes) return {TKeyStatus::None, {}};
  // Someone loosened it: the key is only as safe as this file.
  constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                              QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                              QFileDevice::WriteOther | QFileDevice::ExeOther;
  if (file.permissions() & others) file.setPermissions(kUserOnlyFile);
  return {TKeyStatus::Found, key};
}

bool TFileKeyStore::StoreKey(const QByteArray& key) {
  const QFileInfo info(path_);
  QDir dir = info.absoluteDir();
  if (!dir.exists() && !dir.mkpath(QStringLiteral("."))) return false;
  // Done before the key is written and also for a folder that already existed, so its mode is
  // narrowed first.
  QFile::setPermissions(dir.absolutePath(), kUserOnlyDir);
  return static_cast<bool>(
      WriteFileAtomically(path_,
                          std::string_view(key.constData(), static_cast<size_t>(key.size()))));
}

// ---- keyring ----

TKeyringKeyStore::TKeyringKeyStore(int timeoutMs) : timeoutMs_(timeoutMs) {}

TLoadedKey TKeyringKeyStore::LoadKey() {
  if (!SessionBusPresent()) return {TKeyStatus::Unreachable, {}};
  auto* job = new QKeychain::ReadPasswordJob(kService);
  // QtKeychain must fail here rather than fall back to unencrypted settings; the fallback is the
  // file store's task.
  job->setInsecureFallback(false);
  job->setKey(kKeyName);
  if (!RunJob(*job, timeoutMs_)) return {TKeyStatus::Unreachable, {}};
  // Owned only from here on: after a time-out the job deletes itself, and an earlier owner would
  // delete it a second time.
  const std::unique_ptr<QKeychain::ReadPasswordJob> done(job);
  // Only a missing entry means None. Other errors, such as a refused access, say nothing about
  // whether a key exists.
  if (job->error() == QKeychain::EntryNotFound) return {TKeyStatus::None, {}};
  if (job->error() != QKeychain::NoError) return {TKeyStatus::Unreachable, {}};
  const QByteArray key = job->binaryData();
  if (key.size() != kPasswordKeyBytes) return {TKeyStatus::None, {}};
  return {TKeyStatus::Found, key};
}

bool TKeyringKeyStore::StoreKey(const QByteArray& key) {
  if (!SessionBusPresent()) return false;
  auto* job = new QKeychain::WritePasswordJob(kService);
  job->setInsecureFallback(false);
  job->setKey(kKeyName);
  job->setBinaryData(key);
  // As in LoadKey, the job may not be touched after a time-out, and ownership begins only once it
  // has finished.
  if (!RunJob(*job, timeoutMs_)) return false;
  const std::unique_ptr<QKeychain::WritePasswordJob> done(job);
  return job->error() == QKeychain::NoError;
}

// ---- keyring, else file ----

TSystemKeyStore::TSystemKeyStore()
    : TSystemKeyStore(std::make_unique<TKeyringKeyStore>(),
                      std::make_unique<TFileKeyStore>(TFileKeyStore::DefaultPath())) {}

TSystemKeyStore::TSystemKeyStore(std::unique_ptr<TKeyStore> keyring,
                                 std::unique_ptr<TKeyStore> file)
    : keyring_(std::move(keyring)), file_(std::move(file)) {}

TSystemKeyStore::~TSystemKeyStore() {
  if (!cached_.Key.isEmpty())
    sodium_memzero(cached_.Key.data(), static_cast<size_t>(cached_.Key.size()));
}

// Only a found key is cached. A keyring that answers None is asked again on the next call, while
// an unreachable one is skipped for the rest of the run.
TLoadedKey TSystemKeyStore::LoadKey() {
  if (cached_.Status == TKeyStatus::Found) return cached_;
  if (!keyringUnreachable_) {
    TLoadedKey k = keyring_->LoadKey();
    if (k.Status == TKeyStatus::Found) return cached_ = k;
    keyringUnreachable_ = k.Status == TKeyStatus::Unreachable;
  }
  TLoadedKey f = file_->LoadKey();
  if (f.Status == TKeyStatus::Found) cached_ = f;
  return f;
}

bool TSystemKeyStore::StoreKey(const QByteArray& key) {
  bool stored = false;
  if (!keyringUnreachable_) {
    stored = keyring_->StoreKey(key);
    // A refused key marks the keyring as unreachable, so later calls go straight to the file.
    if (!stored) keyringUnreachable_ = true;
  }
  if (!stored) stored = file_->StoreKey(key);
  // Cached only once a store has taken it, so LoadKey never hands out a key that would be lost at
  // exit through a failed store.
  if (stored) cached_ = {TKeyStatus::Found, key};
  return stored;
}

std::vector<QByteArray> TSystemKeyStore::OlderKeys() {
  const TLoadedKey current = LoadKey();
  if (current.Status != TKeyStatus::Found) return {};
  TLoadedKey f = file_->LoadKey();
  // Equal keys mean that the file's key is the one in use already, and trying it twice would gain
  // nothing.
  if (f.Status != TKeyStatus::Found || f.Key == current.Key) return {};
  return {f.Key};
}

// ---- vault ----

TPasswordVault::TPasswordVault(TKeyStore& keys) : keys_(keys) {
  // Safe to call more than once; after it randombytes never fails.
  if (sodium_init() < 0) std::abort();
}

std::string TPasswordVault::Protect(std::string_view password) {
  if (password.empty()) return {};
  TLoadedKey key = keys_.LoadKey();
  if (key.Status != TKeyStatus::Found) {
    // A new key only where none is kept; an unreachable store's key may
    // still seal values of earlier runs.
    if (key.Status == TKeyStatus::Unreachable) key = keys_.LoadKey();
    if (key.Status != TKeyStatus::Found) {
      QByteArray fresh(kPasswordKeyBytes, '\0');
      randombytes_buf(fresh.data(), static_cast<size_t>(fresh.size()));
      // Stored before anything is sealed: a text sealed with a key that was not kept could not be
      // opened in the next run.
      if (!keys_.StoreKey(fresh)) return {};
      key = {TKeyStatus::Found, fresh};
    }
  }
  // The layout is nonce, MAC, ciphertext. A password of 5 bytes takes 24 + 16 + 5 = 45 bytes,
  // which become 60 base64 characters, or 65 with the prefix.
  std::string sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + password.size(),
                     '\0');
  auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
  // A fresh nonce for each call, because secretbox must not see the same nonce twice under one
  // key. The same password therefore gives a different text each time.
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(password.data()), password.size(),
                        nonce, reinterpret_cast<const unsigned char*>(key.Key.constData()));
  return std::string(kPasswordPrefix) + Base64(nonce, sealed.size());
}

TUnprotected TPasswordVault::Unprotect(std::string_view stored) {
  if (stored.empty()) return {};
  // substr() cuts at the end of a shorter text, so a plain password of fewer characters than the
  // prefix simply compares unequal.
  if (stored.substr(0, kPasswordPrefix.size()) != kPasswordPrefix) return {TSecret(stored), true};
  std::string sealed;
  if (!FromBase64(stored.substr(kPasswordPrefix.size()), sealed)) return {};
  // Must come before the subtractions below, which would wrap around for a shorter value. Exactly
  // 40 bytes pass and stand for an empty password.
  if (sealed.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return {};
  const TLoadedKey key = keys_.LoadKey();
  if (key.Status != TKeyStatus::Found) return {};
  const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.data());
  // MAC and ciphertext together: of 45 sealed bytes 21 remain, and taking off the MAC's 16 leaves
  // the 5 of the password.
  const size_t cipherSize = sealed.size() - crypto_secretbox_NONCEBYTES;
  // Opened straight into guarded memory: no other copy of the password is made.
  TSecret plain = TSecret::Zeroed(cipherSize - crypto_secretbox_MACBYTES);
  // The MAC check fails for a wrong key as well as for altered data, so keys can be tried in turn
  // on the same buffer. The call reads kPasswordKeyBytes bytes from k, whatever its size, so k
  // must hold that many.
  const auto opens = [&](const QByteArray& k) {
    return crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.Data()),
                                      nonce + crypto_secretbox_NONCEBYTES, cipherSize, nonce,
                                      reinterpret_cast<const unsigned char*>(k.constData())) == 0;
  };
  if (opens(key.Key)) return {std::move(plain), false};
  // Sealed in a run that kept its key elsewhere; the next save seals it
  // again with the key in use now.
  for (const QByteArray& older : keys_.OlderKeys())
    if (older.size() == kPasswordKeyBytes && opens(older)) return {std::move(plain), false};
  return {};
}

}  // namespace bw
