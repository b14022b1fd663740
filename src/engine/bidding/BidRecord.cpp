#include "engine/bidding/BidRecord.h"

#include <QDateTime>
#include <QFile>

#include <chrono>

#include "engine/run/Face.h"
#include "engine/run/Run.h"
#include "ground/FileBytes.h"
#include "ground/QtText.h"
#include "platform/Outside.h"

namespace bw {

namespace {

std::string PathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Local civil seconds of a moment, as the reservation rules count.
std::int64_t CivilSecondsAt(std::int64_t wallUs) {
  const QDateTime t = QDateTime::fromMSecsSinceEpoch(wallUs / 1000);
  return QDate(1970, 1, 1).daysTo(t.date()) * 86400 + t.time().msecsSinceStartOfDay() / 1000;
}

}  // namespace

std::int64_t SteadyMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

TBidRecord::TBidRecord(TRun& run, TFace& face) : run(run), face(face) {}

QString TBidRecord::FilePath() const { return run.DataPath(QStringLiteral("bids.csv")); }
QString TBidRecord::OldFilePath() const { return run.DataPath(QStringLiteral("bids.1.csv")); }

void TBidRecord::Load() {
  // Each at most a rotation's size and a line: anything larger is no record
  // of this program's and is left unread.
  constexpr std::size_t bound = kBidRecordRotateBytes + (std::size_t{64} << 10);
  for (const QString& path : {OldFilePath(), FilePath()}) {
    const TFileBytes file = ReadFileBytes(PathBytes(path), bound);
    if (file.State == TFileBytes::Read) history.AddFile(file.Bytes);
  }
}

TBidStart TBidRecord::StartNow(TOutside& world, std::string second) {
  // The steady clock first: it is what the moments are taken by.
  const std::int64_t steady = SteadyMicros();
  return {std::move(second), world.NowMicros().count(), steady};
}

TBidAttempt TBidRecord::Begin(std::string_view auctionId, std::string_view amount,
                              const TBidStart& start) {
  return BeginBidAttempt(auctionId, amount, start, CivilSecondsAt(start.WallUs));
}

void TBidRecord::Append(const TBidAttempt& attempt) {
  history.Add(attempt);
  writer.Append(PathBytes(FilePath()), BidRecordLine(attempt), kBidRecordRotateBytes,
                PathBytes(OldFilePath()), BidRecordHeader());
}

void TBidRecord::WriteFailed(const std::string& path, TWriteResult result) {
  // On the writer's thread: the log hears of it on the main thread.
  QMetaObject::invokeMethod(
      &context,
      [this, path, result] {
        face.AddLog(WithReason(SjWithPath("ﾌｧｲﾙ %s に書き込めません",
                                          QFile::decodeName(QByteArray::fromStdString(path))),
                               result.Error));
      },
      Qt::QueuedConnection);
}

}  // namespace bw
