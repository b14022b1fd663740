#include "operations/PagesWindow.h"

#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeView>

#include "ground/ListModel.h"
#include "support/SimWindow.h"

namespace bw::test {

using namespace std::chrono_literals;

void TPagesWindow::SetUp() {
  StartFrozenSim(service, fake.now);
  form = MakeSimWindow(fake, folder.path(), service);
  form->AppSettings.NoDetailCheck = true;
}

void TPagesWindow::TearDown() {
  form.reset();
  service.Stop();
}

void TPagesWindow::SignIn() {
  service.SignInBrowser("alice");
  form->SessionRecord.LoginID = "alice";
  form->SessionRecord.Password = "pw123";
}

sim::Auction TPagesWindow::Auction(const std::string& id, int minutesLeft,
                                   const std::string& seller) {
  sim::Auction a;
  a.id = id;
  a.title = "item " + id;
  a.seller = seller;
  a.start = service.Clock().Now() - 24h;
  a.end = service.Clock().Now() + std::chrono::minutes(minutesLeft);
  return a;
}

bool TPagesWindow::Settle() {
  return QTest::qWaitFor([&] { return !form->AnyTransferRunning(); }, 15000);
}

void TPagesWindow::Tick() {
  fake.now = fake.now.addSecs(1);
  service.Clock().Set(sim::FromUnixSeconds(fake.now.toSecsSinceEpoch()));
  form->Tick.Timer1Timer();
  EXPECT_TRUE(Settle());
}

void TPagesWindow::Select(int list, int row) {
  form->PageControl1->setCurrentIndex(list);
  QTreeView* view = form->ListViewByIndex(list);
  view->setCurrentIndex(view->model()->index(row, 0));
}

void TPagesWindow::AddRow(int list, ListRow row) {
  form->ListModel(list)->AppendRow(std::move(row));
}

std::vector<std::string> TPagesWindow::Ids(int list) const {
  std::vector<std::string> ids;
  for (const ListRow& r : form->ListModel(list)->Rows()) ids.push_back(r.SubItems.at(0));
  return ids;
}

std::vector<sim::LoggedRequest> TPagesWindow::RequestsFrom(std::size_t from) const {
  const auto all = service.Requests();
  return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
}

std::vector<std::string> TPagesWindow::Targets(std::size_t from) const {
  std::vector<std::string> seen;
  for (const auto& r : RequestsFrom(from))
    seen.push_back(r.path + (r.query.empty() ? "" : "?" + r.query));
  return seen;
}

std::vector<QString> TPagesWindow::Opened() const {
  std::vector<QString> targets;
  for (const auto& c : fake.shellCalls) targets.push_back(c.target);
  return targets;
}

QString TPagesWindow::LogText() const { return form->Log->toPlainText(); }

}  // namespace bw::test
