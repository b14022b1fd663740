# A simulated day of the real window against the in-process sim: reservations,
# refreshes, faults and crashes.
bw_add_bench(bench_day_long ${CMAKE_CURRENT_LIST_DIR}/DayLongBench.cpp ${CMAKE_SOURCE_DIR}/tests/support/TestFiles.cpp)
target_include_directories(bench_day_long PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(bench_day_long PRIVATE Qt6::Test)
