bw_add_test(test_file_bytes SOURCES ${CMAKE_CURRENT_LIST_DIR}/FileBytesTest.cpp)
bw_add_test(test_saved_page_memo SOURCES ${CMAKE_CURRENT_LIST_DIR}/SavedPageMemoTest.cpp)
