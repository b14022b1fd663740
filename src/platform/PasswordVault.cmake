# The stored password: protected with a per-user key from the keyring.
bw_sources(
  ENGINE PasswordVault.h PasswordVault.cpp
)
