# The service's pages in the browser.
bw_sources(CORE BrowserRules.h BrowserRules.cpp ItemMenuRules.h ItemMenuRules.cpp ENGINE BrowserPages.h BrowserPages.cpp)
