# The longest the main thread keeps the event loop waiting, with eight lists of
# 1,000 to 100,000 rows refreshing each minute and reservations firing.
bw_add_bench(bench_main_thread ${CMAKE_CURRENT_LIST_DIR}/MainThreadBench.cpp)
