# The engine alone: its own main under QCoreApplication, linking the engine's
# library and the sim, never a widget.
add_executable(test_engine ${CMAKE_CURRENT_LIST_DIR}/EngineTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../support/EngineTestMain.cpp)
target_include_directories(test_engine PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(test_engine PRIVATE bwengine bwsim GTest::gtest)
gtest_discover_tests(test_engine DISCOVERY_TIMEOUT 60)
get_target_property(bw_engine_test_links test_engine LINK_LIBRARIES)
foreach(lib Qt6::Widgets Qt6::Gui bwwindow bwtestsupport)
  if(lib IN_LIST bw_engine_test_links)
    message(FATAL_ERROR "test_engine must not link ${lib}")
  endif()
endforeach()
