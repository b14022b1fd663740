/*
 * Drives the window against the simulated service while time is held still. The fake outside world
 * and the service each keep a clock; Tick moves both to the same second, lets the window work and
 * waits until its transfers are done. A request count noted before an action lets RequestsFrom and
 * Targets show only what came after it.
 */
#include "operations/PagesWindow.h"

#include <QMenu>
#include <QMessageBox>

#include "ground/ListModel.h"

namespace bw::test {

using namespace std::chrono_literals;

void TPagesWindow::SetUp() {
  TSimWindowTest::SetUp();
  window->Settings().NoDetailCheck = true;
}

void TPagesWindow::SignIn() {
  service.SignInBrowser("alice");
  window->Session().LoginID = "alice";
  window->Session().Password = "pw123";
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
  // qWaitFor keeps the event loop running meanwhile; after 15 seconds it gives up and the result
  // is false.
  return QTest::qWaitFor([&] { return !window->Engine().Transfers().AnyTransferRunning(); }, 15000);
}

void TPagesWindow::Tick() {
  fake.now = fake.now.addSecs(1);
  service.Clock().Set(sim::FromUnixSeconds(fake.now.toSecsSinceEpoch()));
  window->Tick();
  EXPECT_TRUE(Settle());
}

void TPagesWindow::AddRow(int list, ListRow row) { window->List(list).AppendRow(std::move(row)); }

std::vector<std::string> TPagesWindow::Ids(int list) const {
  std::vector<std::string> ids;
  for (const ListRow& r : window->List(list).Rows()) ids.push_back(r.SubItems.at(0));
  return ids;
}

std::vector<sim::LoggedRequest> TPagesWindow::RequestsFrom(std::size_t from) const {
  const auto all = service.Requests();
  // A start beyond the log is cut to its size and gives an empty list, not an invalid range.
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

void TPagesWindow::OpenMenu(const char* menuName) {
  auto& menu = window->Find<QMenu>(menuName);
  // popup returns at once, where exec would block the test until the menu closed.
  menu.popup(QPoint(10, 10));
  menu.hide();
}

void TPagesWindow::PressStop() {
  // Set before the click, because the question comes up during it; cleared below so that no later
  // dialog gets this yes.
  fake.answer = [](QDialog&) { return int(QMessageBox::Yes); };
  EXPECT_TRUE(window->Click("btnStop"));
  fake.answer = {};
}

}  // namespace bw::test
