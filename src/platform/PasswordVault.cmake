if(NOT BW_CORE_ONLY)
  target_sources(bwapp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PasswordVault.h
    ${CMAKE_CURRENT_LIST_DIR}/PasswordVault.cpp
  )
endif()
