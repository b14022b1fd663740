bw_add_test(test_html_program SOURCES ${CMAKE_CURRENT_LIST_DIR}/HtmlProgramTest.cpp)
