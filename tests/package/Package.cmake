# The Debian package made from this build: its file list and its dependencies.
add_test(NAME package_deb_contents
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/CheckDeb.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
set_tests_properties(package_deb_contents PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
