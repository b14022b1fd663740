# Whole files in and out: bounded reads of regular files, checked atomic
# replacement.
target_sources(bwcore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FileBytes.h
  ${CMAKE_CURRENT_LIST_DIR}/FileBytes.cpp
)
if(NOT BW_CORE_ONLY)
  target_sources(bwapp PRIVATE ${CMAKE_CURRENT_LIST_DIR}/QtFiles.h)
endif()
