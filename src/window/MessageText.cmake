# How a message box's text is laid out.
bw_sources(WINDOW MessageText.h MessageText.cpp)
