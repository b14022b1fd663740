bw_add_test(test_preview_lead_box SOURCES ${CMAKE_CURRENT_LIST_DIR}/PreviewLeadBoxTest.cpp)
