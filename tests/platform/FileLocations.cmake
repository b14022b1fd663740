bw_add_test(test_file_locations SOURCES ${CMAKE_CURRENT_LIST_DIR}/FileLocationsTest.cpp)
