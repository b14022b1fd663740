# The real binary as `cmake --install` lays it out, and from a folder it cannot write.
bw_add_test(test_e2e_installed_layout SOURCES ${CMAKE_CURRENT_LIST_DIR}/InstalledLayoutTest.cpp)
add_dependencies(test_e2e_installed_layout bidwarden bw_icons)
target_compile_definitions(test_e2e_installed_layout PRIVATE
  BW_BIDWARDEN="$<TARGET_FILE:bidwarden>" BW_CMAKE="${CMAKE_COMMAND}")
