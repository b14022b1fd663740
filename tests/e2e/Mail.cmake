# The result mail of a scheduled bid, the real binary against the real bidwarden-sim.
bw_add_test(test_e2e_mail SOURCES ${CMAKE_CURRENT_LIST_DIR}/MailE2ETest.cpp)
add_dependencies(test_e2e_mail bidwarden bidwarden-sim)
target_compile_definitions(test_e2e_mail PRIVATE
  BW_BIDWARDEN="$<TARGET_FILE:bidwarden>" BW_SIM="$<TARGET_FILE:bidwarden-sim>")
