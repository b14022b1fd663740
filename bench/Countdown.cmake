# The next bid's countdown and the rehearsal's look for due rows, per tick.
bw_add_bench(bench_countdown ${CMAKE_CURRENT_LIST_DIR}/CountdownBench.cpp)
target_include_directories(bench_countdown PRIVATE ${CMAKE_SOURCE_DIR}/tests)
