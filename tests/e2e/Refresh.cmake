# The real binary refreshing its lists from the real bidwarden-sim.
bw_add_test(test_e2e_refresh SOURCES ${CMAKE_CURRENT_LIST_DIR}/RefreshE2ETest.cpp)
add_dependencies(test_e2e_refresh bidwarden bidwarden-sim)
target_compile_definitions(test_e2e_refresh PRIVATE
  BW_BIDWARDEN="$<TARGET_FILE:bidwarden>" BW_SIM="$<TARGET_FILE:bidwarden-sim>")
