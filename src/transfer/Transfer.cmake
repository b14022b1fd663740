# Endpoints are pure; the worker and the slots need Qt and libcurl.
target_sources(bwcore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Endpoints.h
  ${CMAKE_CURRENT_LIST_DIR}/Endpoints.cpp
)
