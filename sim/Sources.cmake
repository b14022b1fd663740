# The stand-in of the service: HTTP as a proxy, SNTP, the scenario.
bw_sources(
  SIM HttpServer.cpp Model.cpp Pages.cpp Service.cpp Sim.cpp SimClock.cpp SntpServer.cpp
      Target.cpp Text.cpp Tls.cpp
)
