#pragma once
// What the engine gives every operation, wired once at start: the run, the
// face, the list store, the transfer service and the page reader. Each
// operation keeps the ones it uses.
namespace bw {

class TFace;
class TListStore;
class TPageReader;
class TRun;
class TTransferService;

struct TServices {
  TRun& run;
  TFace& face;
  TListStore& lists;
  TTransferService& transfers;
  TPageReader& pages;
};

}  // namespace bw
