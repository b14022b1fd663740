#pragma once
// Ratings of the won and closed lists: the other party's feedback page
// fetched for one row or for every row of the list, kept in the data folder
// and read for the rating column; the feedback form opened in the browser.
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/run/Services.h"
#include "engine/transfer/TransferTypes.h"

namespace bw {

class TBrowserPages;

// The commands "評価を取得" and "評価取得(&V)" are disabled while they run.
class TRatings final {
public:
  TRatings(const TServices& s, TBrowserPages& browser);
  TRatings(const TRatings&) = delete;
  TRatings& operator=(const TRatings&) = delete;

  struct TState {
    // The row whose page is in flight, found again by list and key (or, when
    // the list was rebuilt meanwhile, by its auction ID); list -1 = none.
    int RatingRowList = -1;
    std::uint64_t RatingRowKey = 0;
    std::string RatingRowID;
    QString RatingFile;  // that row's feedback page file
    // The running batch: its list (3 or 4, -1 none) and the position in it.
    // The batch goes by the auction IDs the list held when it started, so a
    // sort or a refresh meanwhile neither skips a row nor fetches one twice.
    int RatingBatchList = -1;
    int RatingBatchIndex = -1;
    std::vector<std::string> RatingBatchIDs;
  };
  const TState& State() const { return state; }

  void ValueGetClick();
  void LumpValueClick();
  void GoValueClick();
  void RatingDone(const TTransferOutcome& outcome);
  // The rating text of a saved feedback page: the last "「 "…" 」" pair,
  // "なし" without one, "-" when there is no page.
  std::string ReadRating(const QString& fileName) const;
  // The stop command: the batch ends with the row in flight.
  void Stop();

private:
  // Starts the feedback page of the row; false when nothing started.
  bool FetchRating(int list, int row);
  // The next row of the batch that can be fetched; false when none is left.
  bool FetchNextOfBatch();
  void EndBatch();

  TRun& run;
  TFace& face;
  TListStore& lists;
  TTransferService& transfers;
  TBrowserPages& browser;
  TState state;
};

}  // namespace bw
