# What the desktop gives the window: one copy per user, the tray icon, the
# signals that end the program.
bw_sources(
  APP SingleInstance.h SingleInstance.cpp Tray.h Tray.cpp CloseSignals.h CloseSignals.cpp
)
