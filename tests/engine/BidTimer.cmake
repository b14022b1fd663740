# A reservation's own timer in the engine, against the in-process sim.
bw_add_test(test_bid_timer SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/BidTimerTest.cpp
  LIBS bwsim
)
