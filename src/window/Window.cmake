# The main window: its layout, menus, log pane, start-up and shutdown, the
# version box, Qt's own texts in Japanese, the program's pictures and help page.
bw_sources(
  CORE CommandLine.h CommandLine.cpp
  WINDOW Main.h Main.cpp MainLayout.cpp Settings.cpp Lists.cpp
         ListCommands.cpp ItemMenus.cpp Options.cpp LogPane.h LogPane.cpp QtJapanese.h QtJapanese.cpp
         About.h About.cpp
)
if(NOT BW_CORE_ONLY)
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/About.cpp PROPERTIES
    COMPILE_DEFINITIONS BW_VERSION="${PROJECT_VERSION}")
  qt_add_resources(bwwindow bwicons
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
  configure_file(${PROJECT_SOURCE_DIR}/share/index.html ${CMAKE_CURRENT_BINARY_DIR}/index.html COPYONLY)
endif()
