# The rehearsal before a scheduled bid, the engine alone against the sim.
add_executable(test_rehearsal ${CMAKE_CURRENT_LIST_DIR}/RehearsalTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../support/EngineTestMain.cpp)
target_include_directories(test_rehearsal PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(test_rehearsal PRIVATE bwengine bwsim GTest::gtest Qt6::Test)
gtest_discover_tests(test_rehearsal DISCOVERY_TIMEOUT 60)
