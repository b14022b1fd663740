#pragma once
// The search tab: the first result page by title words and category, then
// every following page, one after another, until a page links to no next
// one.
#include <QString>

#include <cstdint>
#include <string>

#include "engine/run/Services.h"
#include "engine/transfer/TransferTypes.h"

namespace bw {

class TSearch final {
public:
  explicit TSearch(const TServices& s);
  TSearch(const TSearch&) = delete;
  TSearch& operator=(const TSearch&) = delete;

  struct TState {
    int FindPage = 0;            // the result page last asked for; 1 the first
    bool Running = false;        // a page of the search is in flight
    bool Stopped = false;        // stop was pressed: no further page
    std::uint64_t Requests = 0;  // result pages asked for by the last search
  };
  const TState& State() const { return state; }

  void btnFindClick();  // also Enter in the search boxes
  void FindDone(const TTransferOutcome& outcome);
  void NextPageClick();
  // The stop command: the page in flight is read, no further page is asked for.
  void Stop();

private:
  // Asks for `url` into "find.html" (which the transfer layer empties first,
  // so a page that does not arrive reads as no page).
  bool RequestPage(const std::string& url);
  std::string Words() const;
  std::string Category() const;

  TRun& run;
  TFace& face;
  TTransferService& transfers;
  TPageReader& pages;
  TState state;
};

}  // namespace bw
