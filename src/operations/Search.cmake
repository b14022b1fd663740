# Search and the category picker: the category file's rules in bwcore, the
# dialog in bwapp.
target_sources(bwcore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CategoryTree.h
  ${CMAKE_CURRENT_LIST_DIR}/CategoryTree.cpp
)
if(NOT BW_CORE_ONLY)
  target_sources(bwapp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Category.h
    ${CMAKE_CURRENT_LIST_DIR}/Category.cpp
  )
endif()
