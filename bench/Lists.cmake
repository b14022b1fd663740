bw_add_bench(bench_lists ${CMAKE_CURRENT_LIST_DIR}/ListsBench.cpp)
