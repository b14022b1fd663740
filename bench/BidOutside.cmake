# A scheduled bid measured from outside: the real binary beside the floor
# program, both through the sim executable; the tests' helpers start them.
bw_add_bench(bench_bid_floor ${CMAKE_CURRENT_LIST_DIR}/BidFloor.cpp)
bw_add_bench(bench_bid_outside ${CMAKE_CURRENT_LIST_DIR}/BidOutsideBench.cpp)
target_link_libraries(bench_bid_outside PRIVATE bwtestsupport)
target_compile_definitions(bench_bid_outside PRIVATE BW_BIDWARDEN="$<TARGET_FILE:bidwarden>"
                           BW_SIM="$<TARGET_FILE:bidwarden-sim>" BW_FLOOR="$<TARGET_FILE:bench_bid_floor>")
add_dependencies(bench_bid_outside bidwarden bidwarden-sim bench_bid_floor)
