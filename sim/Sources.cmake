target_sources(bwsim PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Placeholder.cpp
)
