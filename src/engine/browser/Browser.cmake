# The service's pages in the browser.
bw_sources(CORE BrowserRules.h BrowserRules.cpp ENGINE BrowserPages.h BrowserPages.cpp)
