# Login and logout: the dialog and the window's handlers.
if(NOT BW_CORE_ONLY)
  target_sources(bwapp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Login.h
    ${CMAKE_CURRENT_LIST_DIR}/LoginBox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Login.cpp
  )
endif()
