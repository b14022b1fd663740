bw_add_bench(bench_transfer ${CMAKE_CURRENT_LIST_DIR}/TransferBench.cpp
  ${CMAKE_SOURCE_DIR}/tests/transfer/LoopbackServer.cpp)
