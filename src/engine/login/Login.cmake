# Login and logout.
bw_sources(ENGINE SignIn.h SignIn.cpp)
