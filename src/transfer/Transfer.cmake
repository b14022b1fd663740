# Endpoints are pure; the worker and the slots need Qt and libcurl.
bw_sources(
  CORE Endpoints.h Endpoints.cpp RequestForm.h RequestForm.cpp
  APP HttpThread.h HttpThread.cpp TransferSlots.h TransferSlots.cpp
)
