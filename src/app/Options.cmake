# The main window's handler of the options dialog.
if(NOT BW_CORE_ONLY)
  target_sources(bwapp PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Options.cpp)
endif()
