# What the desktop gives the window: one copy per user, the tray icon, the
# signals that end the program.
bw_sources(
  ENGINE SingleInstance.h SingleInstance.cpp CloseSignals.h CloseSignals.cpp
  WINDOW Tray.h Tray.cpp
)
