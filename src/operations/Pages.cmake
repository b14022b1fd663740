# Browser pages and the item menu, mail with its queue, watch-list editing:
# the pure rules in bwcore.
target_sources(bwcore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BrowserRules.h
  ${CMAKE_CURRENT_LIST_DIR}/BrowserRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ItemMenuRules.h
  ${CMAKE_CURRENT_LIST_DIR}/ItemMenuRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MailRules.h
  ${CMAKE_CURRENT_LIST_DIR}/MailRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WatchEditRules.h
  ${CMAKE_CURRENT_LIST_DIR}/WatchEditRules.cpp
)
