# Scheduled bids of the real binary against the real bidwarden-sim.
bw_add_test(test_e2e_bidding SOURCES ${CMAKE_CURRENT_LIST_DIR}/BiddingE2ETest.cpp)
add_dependencies(test_e2e_bidding bidwarden bidwarden-sim)
target_compile_definitions(test_e2e_bidding PRIVATE
  BW_BIDWARDEN="$<TARGET_FILE:bidwarden>" BW_SIM="$<TARGET_FILE:bidwarden-sim>")
