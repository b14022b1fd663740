# Results and alerts on the desktop.
bw_sources(ENGINE DesktopNotices.h DesktopNotices.cpp)
