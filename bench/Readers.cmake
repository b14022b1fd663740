pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET gumbo)
bw_add_bench(bench_readers ${CMAKE_CURRENT_LIST_DIR}/ReadersBench.cpp)
target_link_libraries(bench_readers PRIVATE PkgConfig::GUMBO)
