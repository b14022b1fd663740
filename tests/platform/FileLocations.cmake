bw_add_test(test_file_locations SOURCES ${CMAKE_CURRENT_LIST_DIR}/FileLocationsTest.cpp)
bw_add_test(test_own_folders SOURCES ${CMAKE_CURRENT_LIST_DIR}/OwnFoldersTest.cpp)
