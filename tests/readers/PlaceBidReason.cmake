bw_add_test(test_place_bid_reason SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlaceBidReasonTest.cpp)
