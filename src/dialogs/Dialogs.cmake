# The options dialog.
bw_sources(APP OptionBox.h OptionBox.cpp)
