#pragma once
// The search tab: the first result page by title words and category, then
// every following page, one after another, until a page links to no next
// one; the category picker puts a category number into the category box.
#include <QString>

#include <cstdint>
#include <string>

#include "engine/OperationHost.h"

class QLineEdit;
class QPushButton;

namespace bw {

// The search tab's own controls, made by the window.
struct TSearchBar {
  QLineEdit* Find = nullptr;  // title words
  QLineEdit* Cate = nullptr;  // category number
  QPushButton* CateNo = nullptr;
  QPushButton* btnFind = nullptr;
  QPushButton* NextPage = nullptr;
  QString CateFile;  // the category file ("cate.log")
};

class TSearch final {
public:
  explicit TSearch(TOperationHost& host);
  TSearch(const TSearch&) = delete;
  TSearch& operator=(const TSearch&) = delete;

  void Attach(const TSearchBar& controls);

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
  void TabSheet6Show();
  void CateNoClick();
  // The stop command: the page in flight is read, no further page is asked for.
  void Stop();

private:
  // Asks for `url` into "find.html" (which the transfer layer empties first,
  // so a page that does not arrive reads as no page).
  bool RequestPage(const std::string& url);
  std::string Words() const;
  std::string Category() const;

  TOperationHost& host;
  TSearchBar bar;
  TState state;
};

}  // namespace bw
