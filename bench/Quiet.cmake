bw_add_bench(bench_quiet_window ${CMAKE_CURRENT_LIST_DIR}/QuietBench.cpp)
