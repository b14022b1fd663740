# The transfer service: addresses and request forms (pure), the download
# worker and the slots.
bw_sources(
  CORE Endpoints.h Endpoints.cpp RequestForm.h RequestForm.cpp
  ENGINE TransferTypes.h HttpThread.h HttpThread.cpp TlsTrust.h TlsTrust.cpp TransferSlots.h
         TransferSlots.cpp TransferService.h TransferService.cpp
)
