# Login and logout: the dialog and the operation.
if(NOT BW_CORE_ONLY)
  target_sources(bwapp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Login.h
    ${CMAKE_CURRENT_LIST_DIR}/LoginBox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SignIn.h
    ${CMAKE_CURRENT_LIST_DIR}/SignIn.cpp
  )
endif()
