# The program registered for HTML files (GIO).
if(NOT BW_CORE_ONLY)
  target_sources(bwapp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/HtmlProgram.h
    ${CMAKE_CURRENT_LIST_DIR}/HtmlProgram.cpp
  )
endif()
