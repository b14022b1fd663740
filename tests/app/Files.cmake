bw_add_test(test_file_bytes SOURCES ${CMAKE_CURRENT_LIST_DIR}/FileBytesTest.cpp)
