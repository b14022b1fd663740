# The real binary on an X display of the test's own, against the real
# bidwarden-sim: its start-up boxes as windows while a bid fires.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
bw_add_test(test_e2e_start_up SOURCES ${CMAKE_CURRENT_LIST_DIR}/StartUpE2ETest.cpp LIBS PkgConfig::XCB)
add_dependencies(test_e2e_start_up bidwarden bidwarden-sim)
target_compile_definitions(test_e2e_start_up PRIVATE
  BW_BIDWARDEN="$<TARGET_FILE:bidwarden>" BW_SIM="$<TARGET_FILE:bidwarden-sim>")
