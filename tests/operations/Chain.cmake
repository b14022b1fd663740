bw_add_test(test_chain_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChainWindowTest.cpp LIBS bwsim)
