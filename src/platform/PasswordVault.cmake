# The stored password: protected with a per-user key from the keyring.
bw_sources(
  APP PasswordVault.h PasswordVault.cpp
)
