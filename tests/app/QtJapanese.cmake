bw_add_test(test_qt_japanese SOURCES ${CMAKE_CURRENT_LIST_DIR}/QtJapaneseTest.cpp)
