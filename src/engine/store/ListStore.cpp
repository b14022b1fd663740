// The eight lists' models and columns and their list files.
#include "engine/store/ListStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include "engine/run/Face.h"
#include "engine/run/Run.h"
#include "ground/ListFile.h"
#include "ground/ListIndex.h"
#include "ground/ListModel.h"
#include "ground/QtFiles.h"
#include "ground/QtText.h"
#include "ground/SjisText.h"

namespace bw {
namespace {

constexpr int kListCount = ListIndex::Count;

TListColumn Col(std::string_view utf8Caption, int width, Qt::Alignment align,
                std::string_view utf8Sample = {}) {
  return {Sj(utf8Caption), width, align, Sj(utf8Sample)};
}

// What the ID and price columns must show whole: an auction ID of ten
// characters (the widest letter, nine digits) and the highest price. Their
// widths fit them in the program's font (Noto Sans CJK JP, 12 px).
constexpr std::string_view kIdSample = "m999999999";
constexpr std::string_view kPriceSample = "99,999,999 円";

// ListView1's own columns; the settings then set their widths.
std::vector<TListColumn> DesignColumns() {
  return {
      Col("タイトル", 300, Qt::AlignLeft),
      Col("商品ID", 80, Qt::AlignRight, kIdSample),
      Col("現在の価格", 90, Qt::AlignRight, kPriceSample),
      Col("入札者", 110, Qt::AlignLeft),
      Col("残り時間", 60, Qt::AlignRight),
      Col("終了日時", 90, Qt::AlignRight),
  };
}

// The scheduled bids have columns of their own, whatever the settings say.
std::vector<TListColumn> ReservationColumns() {
  return {
      Col("タイトル", 300, Qt::AlignLeft), Col("商品ID", 80, Qt::AlignRight, kIdSample),
      Col("終了日時", 90, Qt::AlignRight), Col("入札額", 80, Qt::AlignRight),
      Col("予約日時", 90, Qt::AlignRight), Col("結果", 80, Qt::AlignLeft),
      Col("数量", 40, Qt::AlignRight),
  };
}

}  // namespace

TListStore::TListStore(TRun& run, TFace& face) : run(run), face(face) {
  for (auto& model : models) model = std::make_unique<TListModel>();
  models[ListIndex::Watch]->SetColumns(DesignColumns());
}

TListStore::~TListStore() = default;

TListModel* TListStore::Model(int index) const {
  return index >= 0 && index < kListCount ? models[static_cast<size_t>(index)].get() : nullptr;
}

bool TListStore::FileKept(int index) const {
  return index >= 0 && index < kListCount && kept[static_cast<size_t>(index)];
}

void TListStore::SetupColumns() {
  const std::vector<TListColumn> base = models[ListIndex::Watch]->Columns();
  namespace L = ListIndex;
  for (int index : {L::Bidding, L::Selling, L::Won, L::Closed, L::Search, L::ClosedWatch})
    models[static_cast<size_t>(index)]->SetColumns(base);
  TListModel& won = *models[ListIndex::Won];
  TListModel& closed = *models[ListIndex::Closed];
  TListModel& search = *models[ListIndex::Search];
  const int third = ColumnOf(TSubItem::kBidder);
  const int rating = ColumnOf(TSubItem::kRemaining);
  const int last = ColumnOf(TSubItem::kEndTime);
  won.SetColumnCaption(third, Sj("出品者"));
  closed.SetColumnCaption(third, Sj("落札者"));
  // In 64 bits: two widths from the file may each be near the 32-bit limit.
  const int w = static_cast<int>(
      (static_cast<std::int64_t>(won.Columns()[rating].Width) + won.Columns()[last].Width) / 2);
  // Worked out from a width the user set, it is the user's too.
  const bool stored = won.Columns()[rating].Stored || won.Columns()[last].Stored;
  won.SetColumnWidth(rating, w, stored);
  won.SetColumnCaption(rating, Sj("出品者評価"));
  won.SetColumnWidth(last, w, stored);
  closed.SetColumnWidth(rating, w, stored);
  closed.SetColumnCaption(rating, Sj("落札者評価"));
  closed.SetColumnWidth(last, w, stored);
  search.SetColumnCaption(third, Sj("入札数"));
  search.SetColumnAlign(third, Qt::AlignRight);
  search.SetColumnCaption(last, std::string());
  models[ListIndex::Reservations]->SetColumns(ReservationColumns());
}

void TListStore::LoadListFile(int index) {
  TListModel* model = Model(index);
  if (!model) return;
  // In a data folder of someone else every list counts as unreadable: its
  // files could be swapped under the program, or written through a link.
  const TFileBytes file = dataFolderOwn ? ReadOwnFileBytes(ListFilePath(index))
                                        : TFileBytes{TFileBytes::Unreadable, {}, EACCES};
  if (file.State == TFileBytes::Missing) return;
  if (file.State != TFileBytes::Read) {
    // Its rows stay on disk: the close must not replace the file with the
    // empty list of this run. Start-up says so once the tick runs.
    kept[static_cast<size_t>(index)] = true;
    return;
  }
  // One insertion for the whole file; parsing is local work and quick, so no
  // events are pumped meanwhile.
  model->AppendRows(ParseListFile(file.Bytes, index == ListIndex::Reservations
                                                  ? kReservationLineFields
                                                  : kListLineFields));
}

std::string TListStore::ListFileBytes(int index) const {
  const TListModel* model = Model(index);
  std::string bytes;
  if (!model) return bytes;
  size_t estimate = 0;
  for (const ListRow& row : model->Rows()) {
    estimate += row.Title.size() + 8;
    for (const auto& sub : row.SubItems) estimate += sub.size() + 3;
  }
  bytes.reserve(estimate);
  for (const ListRow& row : model->Rows()) AppendListLine(bytes, row);
  return bytes;
}

TWriteResult TListStore::WriteListFile(const QString& path, int index) const {
  if (!Model(index)) return {EINVAL};
  return WriteFileAtomically(path, ListFileBytes(index));
}

std::vector<std::string> TListStore::SaveListFiles() {
  const QString folder = run.Files().DataFolder;
  if (!QFileInfo::exists(folder)) {
    QDir().mkpath(folder);
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  std::vector<std::string> unsaved;
  for (int i = 0; i < kListCount; ++i) {
    const QString path = ListFilePath(i);
    if (kept[static_cast<size_t>(i)]) {
      // See LoadListFile. Rows of this run are lost unless the user hears of it.
      if (Model(i)->RowCount() > 0)
        unsaved.push_back(SjWithPath("ﾌｧｲﾙ %s は開けなかったため保存していません", path));
      continue;
    }
    if (const TWriteResult written = WriteListFile(path, i); !written)
      unsaved.push_back(WithReason(SjWithPath("ﾌｧｲﾙ %s を作成できません", path), written.Error));
  }
  return unsaved;
}

bool TListStore::SaveListFile(int index) {
  if (index < 0 || index >= kListCount) return false;
  const QString path = ListFilePath(index);
  if (kept[static_cast<size_t>(index)]) {
    // See LoadListFile: the unread file is not replaced.
    face.AddLog(SjWithPath("ﾌｧｲﾙ %s は開けなかったため保存していません", path));
    return false;
  }
  // The bytes are taken now; the disk gets them on the writer's thread.
  writer.Write(QFile::encodeName(path).toStdString(), ListFileBytes(index));
  return true;
}

void TListStore::WriteFailed(const std::string& path, TWriteResult result) {
  // On the writer's thread: the log hears of it on the main thread.
  QMetaObject::invokeMethod(
      &context,
      [this, path, result] {
        face.AddLog(WithReason(SjWithPath("ﾌｧｲﾙ %s を作成できません",
                                          QFile::decodeName(QByteArray::fromStdString(path))),
                               result.Error));
      },
      Qt::QueuedConnection);
}

QString TListStore::ListFilePath(int index) const {
  return run.Files().DataFolder + QStringLiteral("/log") + QString::number(index) +
         QStringLiteral(".csv");
}

}  // namespace bw
