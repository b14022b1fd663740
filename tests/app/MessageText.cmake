bw_add_test(test_message_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/MessageTextTest.cpp)
