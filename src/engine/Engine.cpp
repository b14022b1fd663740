// The engine's parts wired to each other, and the run's start and close.
#include "engine/Engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "engine/bidding/MissedReservations.h"
#include "engine/run/Face.h"
#include "ground/ListIndex.h"
#include "ground/ListModel.h"
#include "ground/OwnFiles.h"
#include "ground/QtText.h"
#include "ground/SettingsFile.h"
#include "platform/Outside.h"

namespace bw {

TEngine::TEngine(TOutside& outside, const TFileLocations& files, TFace& face)
    : corrected(outside),
      run(corrected, files),
      face(face),
      lists(run, face),
      settingsFile(run, lists),
      transfers(run, face),
      pages(run, lists, face),
      services{run, face, lists, transfers, pages},
      browser(services),
      notices(services, browser),
      mail(services),
      refresh(services, mail, browser, notices),
      signIn(services, refresh),
      clock(services, corrected, notices),
      bidding(services, refresh, browser, notices),
      reservations(services, bidding, mail),
      keepAwake(services),
      quiet(run, keepAwake, bidding),
      countdown(services, keepAwake),
      rehearsal(services, keepAwake, clock, notices),
      ratings(services, browser),
      watchEdit(services, refresh, ratings),
      search(services),
      tick(services, refresh, reservations, keepAwake, mail, browser, notices) {
  transfers.SetQuietGate(quiet);
  transfers.SetWorkAhead(refresh);
  bidding.ReportResultsTo(reservations);
  tick.EachSecond = [this](const QDateTime& now) {
    countdown.Tick(now);
    rehearsal.Tick(now);
  };
  reservations.Timer().UseIndex(keepAwake.Index());
  corrected.CorrectionChanged = [this] { reservations.Timer().Reaim(); };
}

TEngine::~TEngine() = default;

bool TEngine::ReadSettings(TSettingsData& window) {
  const bool placed = settingsFile.Load(window);
  lists.SetupColumns();
  face.ShowSignedIn(run.Session().LoginID);
  return placed;
}

void TEngine::Start() {
  mail.ClearMailSending();
  // Readable by the user alone; a failure is not fatal (the list files then
  // cannot be written, which the close reports). Beside the program it is
  // one level; in the XDG folders the Bidwarden folders above it and the
  // settings file's folder are made too.
  const TFileLocations& files = run.Files();
  const auto userOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
  if (!files.BesideProgram) {
    for (const QString& own :
         {QFileInfo(files.DataFolder).path(), QFileInfo(files.SettingsFile).path()})
      if (!QDir(own).exists() && QDir().mkpath(own)) QFile::setPermissions(own, userOnly);
  }
  // One that exists is closed to others too; one of someone else is not used.
  lists.SetDataFolderOwn(ClaimOwnFolder(QFile::encodeName(files.DataFolder).toStdString()) ==
                         TOwnership::Own);
  for (int i = 0; i < ListIndex::Count; ++i) lists.LoadListFile(i);
  bidding.Record().Load();
  // Before anything can fire: what passed while the program was not running
  // is reported, never fired; the trigger takes over from this second.
  startedAt = run.World().Now();
  ReportMissedReservations(services, notices, startedAt);
  for (int i = 0; i < ListIndex::Count; ++i)
    if (lists.FileKept(i))
      face.ShowWarningInTurn(SjWithPath("ﾌｧｲﾙ %s は開けません", lists.ListFilePath(i)));
  keepAwake.Start();
  clock.StartUp();
  // Only a transfer a test started can be running here; the first
  // transfer's worker waits ready, as every later one's does.
  transfers.StartUp();
  refresh.StartUp(!transfers.AnyTransferRunning());
}

void TEngine::StopAll() {
  refresh.Stop();
  mail.Stop();
  search.Stop();
  ratings.Stop();
  transfers.StopAll();
}

std::vector<std::string> TEngine::Close(const TSettingsData& window) {
  std::vector<std::string> unsaved;
  if (run.IsClosing()) return unsaved;
  run.BeginClosing();
  tick.Timer1.stop();
  keepAwake.Stop();
  // A settings file that cannot be written must not cost the lists: they
  // are written anyway, and one message names every file left as it was.
  if (const TWriteResult written = settingsFile.Save(window); !written) {
    const QString path = run.Files().SettingsFile;
    unsaved.push_back(settingsFile.FileKept()
                          ? SjWithPath("ﾌｧｲﾙ %s は開けなかったため保存していません", path)
                          : WithReason(SjWithPath("%s に書き込めません", path), written.Error));
  }
  // A change's write still on its way lands first, so it cannot replace
  // the one below.
  lists.FlushWrites();
  for (std::string& line : lists.SaveListFiles()) unsaved.push_back(std::move(line));
  return unsaved;
}

}  // namespace bw
