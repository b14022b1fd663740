# The help page (share/index.html) goes beside the executable, in the build tree
# as in the program folder, where the help command opens it.
if(NOT BW_CORE_ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/share/index.html ${CMAKE_CURRENT_BINARY_DIR}/index.html COPYONLY)
endif()
