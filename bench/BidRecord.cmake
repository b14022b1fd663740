bw_add_bench(bench_bid_record ${CMAKE_CURRENT_LIST_DIR}/BidRecordBench.cpp)
