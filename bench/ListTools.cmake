bw_add_bench(bench_list_tools ${CMAKE_CURRENT_LIST_DIR}/ListToolsBench.cpp)
