# Settings file, auction lists and list files.
if(NOT BW_CORE_ONLY)
  target_sources(bwapp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ListModel.h
    ${CMAKE_CURRENT_LIST_DIR}/ListModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Settings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Lists.cpp
  )
endif()
target_sources(bwcore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SettingsFile.h
  ${CMAKE_CURRENT_LIST_DIR}/SettingsFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListRow.h
  ${CMAKE_CURRENT_LIST_DIR}/ListFile.h
  ${CMAKE_CURRENT_LIST_DIR}/ListFile.cpp
)
