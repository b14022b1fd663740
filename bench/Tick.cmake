bw_add_bench(bench_tick_precision ${CMAKE_CURRENT_LIST_DIR}/TickPrecision.cpp)
