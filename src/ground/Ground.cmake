# What everything stands on: Shift-JIS text and its Qt edge, the settings-file
# form, list rows, list files and their models, whole-file bytes.
bw_sources(
  CORE SjisText.h SjisText.cpp SettingsFile.h SettingsFile.cpp AppSettings.h ListRow.h ListIndex.h
       ListFile.h ListFile.cpp FileBytes.h FileBytes.cpp OwnFiles.h OwnFiles.cpp FileDescriptor.h
       ListTools.h ListTools.cpp ServiceHosts.h ServiceHosts.cpp
       Secret.h Secret.cpp
  ENGINE QtText.h QtText.cpp QtFiles.h ListModel.h ListModel.cpp CivilTime.h
)
