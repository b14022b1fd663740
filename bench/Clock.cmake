bw_add_bench(bench_clock ${CMAKE_CURRENT_LIST_DIR}/ClockBench.cpp)
