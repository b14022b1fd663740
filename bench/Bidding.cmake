bw_add_bench(bench_bidding ${CMAKE_CURRENT_LIST_DIR}/BiddingBench.cpp)
