# Setting the clock through systemd-timedated where the process may not itself.
bw_sources(ENGINE Timedated.h Timedated.cpp)
if(NOT BW_CORE_ONLY)
  target_link_libraries(bwengine PUBLIC Qt6::DBus)
endif()
