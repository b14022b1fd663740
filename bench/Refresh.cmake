bw_add_bench(bench_refresh_cycle ${CMAKE_CURRENT_LIST_DIR}/RefreshCycle.cpp)
target_link_libraries(bench_refresh_cycle PRIVATE Qt6::Test)
