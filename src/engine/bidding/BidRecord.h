#pragma once
// The record of every bid, DATA/bids.csv: one line appended per attempt on a
// writer thread of its own, so that no bid waits for the disk; and the last
// attempt of each auction and reservation, read from the record at start-up
// and kept up to date, for the lists' tooltips and the bid dialog.
#include <QObject>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/bidding/BidRecordRules.h"
#include "engine/store/BackgroundWriter.h"

namespace bw {

class TFace;
class TOutside;
class TRun;

class TBidRecord final {
public:
  TBidRecord(TRun& run, TFace& face);
  TBidRecord(const TBidRecord&) = delete;
  TBidRecord& operator=(const TBidRecord&) = delete;

  QString FilePath() const;     // DATA/bids.csv
  QString OldFilePath() const;  // DATA/bids.1.csv, the one rotated out
  // The record's lines, the old file's first, into the last attempts.
  void Load();
  // Where a bid's times count from: now.
  static TBidStart StartNow(TOutside& world, std::string second);
  // Begun from the start taken when it was fired or made.
  static TBidAttempt Begin(std::string_view auctionId, std::string_view amount,
                           const TBidStart& start);
  // The attempt's line handed to the writer, and kept as the last of its
  // auction and reservation.
  void Append(const TBidAttempt& attempt);
  // Every line handed over is on disk (or failed).
  void Flush() { writer.Flush(); }

  const TBidHistory& History() const { return history; }

private:
  void WriteFailed(const std::string& path, TWriteResult result);

  TRun& run;
  TFace& face;
  TBidHistory history;
  QObject context;  // the writer's failures reach the main thread through it
  TBackgroundWriter writer{
      [this](const std::string& path, TWriteResult r) { WriteFailed(path, r); }};
};

// The steady clock that times every bid, in microseconds.
std::int64_t SteadyMicros();

}  // namespace bw
