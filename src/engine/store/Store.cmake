# The list store (the eight lists and their files, written on a thread of
# their own) and the settings file.
bw_sources(
  CORE BackgroundWriter.h BackgroundWriter.cpp
  ENGINE ListStore.h ListStore.cpp SettingsStore.h SettingsStore.cpp
)
