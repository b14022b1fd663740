bw_add_test(test_endpoints SOURCES ${CMAKE_CURRENT_LIST_DIR}/EndpointsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RequestFormTest.cpp)
bw_add_test(test_httpthread SOURCES ${CMAKE_CURRENT_LIST_DIR}/HttpThreadTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LoopbackServer.cpp)
bw_add_test(test_transfer_slots SOURCES ${CMAKE_CURRENT_LIST_DIR}/TransferSlotsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LoopbackServer.cpp)
bw_add_test(test_sim_transfer SOURCES ${CMAKE_CURRENT_LIST_DIR}/SimTransferTest.cpp LIBS bwsim)
