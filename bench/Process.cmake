# The real binary measured from outside: whole-process start-up on an X
# display, idle CPU and resident memory.
pkg_check_modules(XCB_DAMAGE REQUIRED IMPORTED_TARGET xcb xcb-damage)
bw_add_bench(bench_process ${CMAKE_CURRENT_LIST_DIR}/ProcessBench.cpp)
target_link_libraries(bench_process PRIVATE PkgConfig::XCB_DAMAGE)
target_compile_definitions(bench_process PRIVATE BW_BIDWARDEN="$<TARGET_FILE:bidwarden>")
add_dependencies(bench_process bidwarden)
