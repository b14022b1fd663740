target_sources(bwsim PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/HttpServer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Pages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Sim.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SimClock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SntpServer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Target.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Text.cpp
)
