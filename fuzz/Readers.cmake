# One target per page reader; seeds in corpus/<name without fuzz_>/.
bw_add_fuzzer(fuzz_euc_text ${CMAKE_CURRENT_LIST_DIR}/EucTextFuzz.cpp)
bw_add_fuzzer(fuzz_status_page ${CMAKE_CURRENT_LIST_DIR}/StatusPageFuzz.cpp)
bw_add_fuzzer(fuzz_item_page ${CMAKE_CURRENT_LIST_DIR}/ItemPageFuzz.cpp)
bw_add_fuzzer(fuzz_bid_preview ${CMAKE_CURRENT_LIST_DIR}/BidPreviewFuzz.cpp)
bw_add_fuzzer(fuzz_place_bid ${CMAKE_CURRENT_LIST_DIR}/PlaceBidFuzz.cpp)
bw_add_fuzzer(fuzz_mobile_confirm ${CMAKE_CURRENT_LIST_DIR}/MobileConfirmFuzz.cpp)
bw_add_fuzzer(fuzz_rating ${CMAKE_CURRENT_LIST_DIR}/RatingFuzz.cpp)
