bw_add_test(test_secret_memory SOURCES ${CMAKE_CURRENT_LIST_DIR}/SecretMemoryTest.cpp)
