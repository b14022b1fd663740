# The scripts' usage and their refusal without a desktop (nothing is built).
add_test(NAME Scripts.HelpAndNoDisplay
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/ScriptsTest.sh ${CMAKE_SOURCE_DIR})
