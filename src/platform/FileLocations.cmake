# Where the settings file, the data folder, the help page and the category file live.
if(NOT BW_CORE_ONLY)
  target_sources(bwapp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/FileLocations.h
    ${CMAKE_CURRENT_LIST_DIR}/FileLocations.cpp
  )
endif()
