# The real binary in a temporary program folder.
bw_add_test(test_e2e_start_stop SOURCES ${CMAKE_CURRENT_LIST_DIR}/StartStopTest.cpp)
add_dependencies(test_e2e_start_stop bidwarden)
target_compile_definitions(test_e2e_start_stop PRIVATE BW_BIDWARDEN="$<TARGET_FILE:bidwarden>")
