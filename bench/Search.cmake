bw_add_bench(bench_search ${CMAKE_CURRENT_LIST_DIR}/SearchBench.cpp)
