#include "platform/PasswordVault.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include "support/TestFiles.h"

namespace bw {
namespace {

// A store in memory that can be told to refuse or to be out of reach.
class TMemoryKeys final : public TKeyStore {
public:
  TKeyStatus status = TKeyStatus::None;
  QByteArray key;
  bool refuse = false;
  int loads = 0, stores = 0;
  TLoadedKey LoadKey() override {
    ++loads;
    return {status, status == TKeyStatus::Found ? key : QByteArray()};
  }
  bool StoreKey(const QByteArray& k) override {
    ++stores;
    if (refuse) return false;
    key = k;
    status = TKeyStatus::Found;
    return true;
  }
};

TEST(PasswordVault, ProtectsAndOpens) {
  TMemoryKeys keys;
  TPasswordVault vault(keys);
  const std::string stored = vault.Protect("secret pass");
  EXPECT_EQ(stored.substr(0, 5), "BWP1:");
  EXPECT_EQ(stored.find("secret"), std::string::npos);
  EXPECT_EQ(keys.key.size(), kPasswordKeyBytes);
  EXPECT_NE(vault.Protect("secret pass"), stored);  // a fresh nonce each time
  const TUnprotected back = vault.Unprotect(stored);
  EXPECT_EQ(back.Password, "secret pass");
  EXPECT_FALSE(back.WasPlain);

  EXPECT_EQ(vault.Protect(""), "");
  EXPECT_EQ(vault.Unprotect("").Password, "");
}

TEST(PasswordVault, PlainValueFromAnOlderFileIsTaken) {
  TMemoryKeys keys;
  TPasswordVault vault(keys);
  const TUnprotected plain = vault.Unprotect("oldpass");
  EXPECT_EQ(plain.Password, "oldpass");
  EXPECT_TRUE(plain.WasPlain);
  EXPECT_EQ(keys.stores, 0);  // reading never makes a key
}

TEST(PasswordVault, ValuesThatCannotBeOpenedGiveNoPassword) {
  TMemoryKeys keys;
  TPasswordVault vault(keys);
  const std::string stored = vault.Protect("secret");
  std::string tampered = stored;
  tampered[10] = tampered[10] == 'A' ? 'B' : 'A';
  TMemoryKeys otherKeys;
  TPasswordVault other(otherKeys);
  other.Protect("x");  // gives it a key of its own
  TMemoryKeys noKeys;
  TPasswordVault none(noKeys);

  const struct {
    const char* name;
    TPasswordVault& vault;
    std::string value;
  } cases[] = {
      {"tampered", vault, tampered},      {"cut short", vault, stored.substr(0, stored.size() - 8)},
      {"not base64", vault, "BWP1:%%%%"}, {"prefix only", vault, "BWP1:"},
      {"another key", other, stored},     {"no key at all", none, stored},
  };
  for (const auto& c : cases) {
    const TUnprotected r = c.vault.Unprotect(c.value);
    EXPECT_EQ(r.Password, "") << c.name;
    EXPECT_FALSE(r.WasPlain) << c.name;
  }
}

TEST(PasswordVault, NoPlaceForAKeyMeansNothingStored) {
  TMemoryKeys keys;
  keys.refuse = true;
  EXPECT_EQ(TPasswordVault(keys).Protect("secret"), "");
}

TEST(PasswordVault, WithoutKeyringTheKeyLivesInAUserOnlyFile) {
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/Bidwarden/key");
  auto keyring = std::make_unique<TMemoryKeys>();
  keyring->status = TKeyStatus::Unreachable;
  keyring->refuse = true;
  TMemoryKeys* ring = keyring.get();
  TSystemKeyStore store(std::move(keyring), std::make_unique<TFileKeyStore>(path));
  const std::string stored = TPasswordVault(store).Protect("secret");
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(QFileInfo(path).size(), kPasswordKeyBytes);
  EXPECT_EQ(FileMode(path), 0600u);
  EXPECT_EQ(FileMode(dir.path() + QStringLiteral("/Bidwarden")), 0700u);
  EXPECT_EQ(ring->loads, 1);  // an unreachable keyring is asked once a run

  // The next run: the keyring answers but has no key; the file's stays in use.
  auto ring2 = std::make_unique<TMemoryKeys>();
  TSystemKeyStore next(std::move(ring2), std::make_unique<TFileKeyStore>(path));
  EXPECT_EQ(TPasswordVault(next).Unprotect(stored).Password, "secret");
}

TEST(PasswordVault, KeyringKeyWinsOverTheFile) {
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/key");
  auto ring = std::make_unique<TMemoryKeys>();
  TMemoryKeys* r = ring.get();
  TSystemKeyStore store(std::move(ring), std::make_unique<TFileKeyStore>(path));
  const std::string stored = TPasswordVault(store).Protect("secret");
  EXPECT_EQ(r->status, TKeyStatus::Found);
  EXPECT_FALSE(QFileInfo::exists(path));  // the keyring took it
  EXPECT_EQ(TPasswordVault(store).Unprotect(stored).Password, "secret");
}

TEST(PasswordVault, APasswordSealedWhileTheKeyringWasAwayOpensWhenItIsBack) {
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/key");
  // An earlier run put a key in the keyring.
  auto ring = std::make_unique<TMemoryKeys>();
  TMemoryKeys keyringContents;
  TPasswordVault(keyringContents).Protect("first");
  ring->status = TKeyStatus::Found;
  ring->key = keyringContents.key;

  // A run without the keyring seals with a key of the file's.
  auto away = std::make_unique<TMemoryKeys>();
  away->status = TKeyStatus::Unreachable;
  away->refuse = true;
  TSystemKeyStore offline(std::move(away), std::make_unique<TFileKeyStore>(path));
  const std::string stored = TPasswordVault(offline).Protect("secret");
  ASSERT_FALSE(stored.empty());

  // The keyring is back with its own key: the file's still opens the value,
  // and saving seals it again with the keyring's.
  TMemoryKeys* r = ring.get();
  TSystemKeyStore online(std::move(ring), std::make_unique<TFileKeyStore>(path));
  TPasswordVault vault(online);
  EXPECT_EQ(vault.Unprotect(stored).Password, "secret");
  const std::string resealed = vault.Protect("secret");
  TMemoryKeys keyringOnly;
  keyringOnly.status = TKeyStatus::Found;
  keyringOnly.key = r->key;
  EXPECT_EQ(TPasswordVault(keyringOnly).Unprotect(resealed).Password, "secret");
  EXPECT_EQ(TPasswordVault(keyringOnly).Unprotect(stored).Password, "");
}

TEST(PasswordVault, NoSessionBusMeansNoKeyring) {
  // Tests run without a session bus: the real keyring store must say so at
  // once instead of reaching for the user's keyring.
  TKeyringKeyStore keyring(100);
  EXPECT_EQ(keyring.LoadKey().Status, TKeyStatus::Unreachable);
  EXPECT_FALSE(keyring.StoreKey(QByteArray(kPasswordKeyBytes, 'k')));
}

}  // namespace
}  // namespace bw
