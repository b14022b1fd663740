# The main window's handler of the options dialog.
bw_sources(APP Options.cpp)
