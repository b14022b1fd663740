# Browser pages and the item menu, mail with its queue, watch-list editing:
# the pure rules in bwcore, the operation objects in bwapp.
bw_sources(
  CORE BrowserRules.h BrowserRules.cpp ItemMenuRules.h ItemMenuRules.cpp MailRules.h
      MailRules.cpp WatchEditRules.h WatchEditRules.cpp
  APP BrowserPages.h BrowserPages.cpp Mail.h Mail.cpp WatchListEdit.h WatchListEdit.cpp
)
