# The main window, its start-up and shutdown, the version box, the program
# entry's pictures.
bw_sources(
  APP Main.h Main.cpp MainLayout.cpp MainTransfers.cpp MainPages.cpp About.h About.cpp
)
if(NOT BW_CORE_ONLY)
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/About.cpp PROPERTIES
    COMPILE_DEFINITIONS BW_VERSION="${PROJECT_VERSION}")
  qt_add_resources(bwapp bwicons
    PREFIX /icons
    BASE ${CMAKE_CURRENT_LIST_DIR}/icons
    FILES
      ${CMAKE_CURRENT_LIST_DIR}/icons/icon1.svg
      ${CMAKE_CURRENT_LIST_DIR}/icons/icon3.svg
      ${CMAKE_CURRENT_LIST_DIR}/icons/icon4.svg
      ${CMAKE_CURRENT_LIST_DIR}/icons/refresh.svg
      ${CMAKE_CURRENT_LIST_DIR}/icons/stop.svg
      ${CMAKE_CURRENT_LIST_DIR}/icons/reserve.svg
      ${CMAKE_CURRENT_LIST_DIR}/icons/help.svg
  )
endif()
