# What the desktop gives the window: one copy per user, the tray icon, the
# signals that end the program.
if(NOT BW_CORE_ONLY)
  target_sources(bwapp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SingleInstance.h
    ${CMAKE_CURRENT_LIST_DIR}/SingleInstance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Tray.h
    ${CMAKE_CURRENT_LIST_DIR}/Tray.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CloseSignals.h
    ${CMAKE_CURRENT_LIST_DIR}/CloseSignals.cpp
  )
endif()
