bw_add_test(test_bid_shot SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/BidShotTest.cpp
)
