# The enabled states of the item menu and the menu "一括(&L)".
bw_sources(APP ItemMenus.cpp)
