# Settings file, auction lists and list files.
bw_sources(
  CORE SettingsFile.h SettingsFile.cpp ListRow.h ListFile.h ListFile.cpp BackgroundWriter.h
       BackgroundWriter.cpp
  APP ListModel.h ListModel.cpp Settings.cpp Lists.cpp
)
