# The real binary, unable to set the clock, against the real bidwarden-sim's time server.
bw_add_test(test_e2e_clock SOURCES ${CMAKE_CURRENT_LIST_DIR}/ClockE2ETest.cpp)
add_dependencies(test_e2e_clock bidwarden bidwarden-sim)
target_compile_definitions(test_e2e_clock PRIVATE
  BW_BIDWARDEN="$<TARGET_FILE:bidwarden>" BW_SIM="$<TARGET_FILE:bidwarden-sim>")
