# Endpoints are pure; the worker and the slots need Qt and libcurl.
target_sources(bwcore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Endpoints.h
  ${CMAKE_CURRENT_LIST_DIR}/Endpoints.cpp
)
target_sources(bwcore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/RequestForm.h
  ${CMAKE_CURRENT_LIST_DIR}/RequestForm.cpp
)
if(NOT BW_CORE_ONLY)
  target_sources(bwapp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/HttpThread.h
    ${CMAKE_CURRENT_LIST_DIR}/HttpThread.cpp
  )
endif()
if(NOT BW_CORE_ONLY)
  target_sources(bwapp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/TransferSlots.h
    ${CMAKE_CURRENT_LIST_DIR}/TransferSlots.cpp
  )
endif()
