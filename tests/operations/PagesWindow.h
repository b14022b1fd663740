#pragma once
// The window with the in-process stand-in of the service, for the item menu,
// the browser pages, mail and watch-list editing: time stands still unless a
// test ticks, transfers are real, the outside world is the fake.
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Sim.h"
#include "ground/ListRow.h"
#include "support/SimWindow.h"

namespace bw::test {

class TPagesWindow : public TSimWindowTest {
protected:
  void SetUp() override;

  // Signed in as far as the program and the service know (alice, pw123).
  void SignIn();
  // An auction of the sim, ending `minutesLeft` from now (negative: ended).
  sim::Auction Auction(const std::string& id, int minutesLeft, const std::string& seller = "bob");
  // No transfer running any more (mail chains and list chains included).
  bool Settle();
  // The tick of the next second, and what it started read.
  void Tick();

  // Row `row` of list `list` selected, with that list's tab in front.
  void Select(int list, int row) { window->SelectRow(list, row); }
  void AddRow(int list, ListRow row);
  std::vector<std::string> Ids(int list) const;
  // Requests the sim got from the `from`-th on.
  std::vector<sim::LoggedRequest> RequestsFrom(std::size_t from) const;
  std::vector<std::string> Targets(std::size_t from) const;  // "path?query"
  std::vector<QString> Opened() const;                       // shell targets
  QString LogText() const { return window->LogText(); }
  // Opens a menu, as a click on it does, so its items take their states, and
  // closes it again.
  void OpenMenu(const char* menuName);
  // The stop button pressed, the question answered yes.
  void PressStop();
};

}  // namespace bw::test
