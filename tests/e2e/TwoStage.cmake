# Scheduled bids in two stages, the real binary against the real bidwarden-sim.
bw_add_test(test_e2e_two_stage SOURCES ${CMAKE_CURRENT_LIST_DIR}/TwoStageE2ETest.cpp)
add_dependencies(test_e2e_two_stage bidwarden bidwarden-sim)
target_compile_definitions(test_e2e_two_stage PRIVATE
  BW_BIDWARDEN="$<TARGET_FILE:bidwarden>" BW_SIM="$<TARGET_FILE:bidwarden-sim>")
