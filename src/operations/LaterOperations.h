#pragma once
// Call points of operations that are not built yet, as the refresh cycle and
// the tick reach them through the window. Each member is the one place its
// operation's object takes over: the owner moves the call to its own object
// and deletes the member here (and its observer, where it has one).
#include <QString>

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

  // Ratings: the rating text of a saved feedback page, "-" when none.
  std::string ReadRating(const QString& fileName);
  // Ratings: a batch rating fetch goes on to no further row (none runs yet).
  void EndRatingBatch() {}

private:
  TOperationHost& host;
};

}  // namespace bw
