#pragma once
// Call points of operations that are not built yet, as the refresh cycle and
// the tick reach them through the window. Each member is the one place its
// operation's object takes over: the owner moves the call to its own object
// and deletes the member here (and its observer, where it has one).
#include <QString>

#include <functional>
#include <string>
#include <string_view>

namespace bw {

class TOperationHost;
struct ListRow;

class TLaterOperations final {
public:
  explicit TLaterOperations(TOperationHost& host) : host(host) {}
  TLaterOperations(const TLaterOperations&) = delete;
  TLaterOperations& operator=(const TLaterOperations&) = delete;

  // Browser pages: opens the page built from `urlTemplate` and `key`.
  void OpenInBrowser(std::string_view urlTemplate, std::string_view key);
  // Mail: the row's information with `message` (percent-encoded EUC-JP).
  void SendItemMail(const ListRow& row, std::string_view message);
  // Ratings: the rating text of a saved feedback page, "-" when none.
  std::string ReadRating(const QString& fileName);

  // Until mail exists its calls have no effect in the world to be seen by;
  // this sees each call instead.
  std::function<void(const ListRow& row, std::string_view message)> SendItemMailSeen;

private:
  TOperationHost& host;
};

}  // namespace bw
