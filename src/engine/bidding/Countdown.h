#pragma once
// The next bid to fire, counted down: while a reservation waits, status
// panel 0 (otherwise the menus' hints alone, which come and go) and the tray
// icon's tooltip name it and the time left. Each tick asks the reservation
// list's index for the earliest waiting second, one look-up however long the
// list; the row's title is looked up again only when the next row or the
// list has changed.
#include <QDateTime>

#include <cstdint>
#include <optional>
#include <string>

#include "engine/run/Services.h"

namespace bw {

class TKeepAwake;

class TCountdown final {
public:
  TCountdown(const TServices& s, const TKeepAwake& keepAwake);
  TCountdown(const TCountdown&) = delete;
  TCountdown& operator=(const TCountdown&) = delete;

  // Each tick, after the reservation trigger.
  void Tick(const QDateTime& now);
  // What panel 0 shows for it; empty when no bid waits.
  const std::string& Text() const { return shown; }

private:
  TFace& face;
  TListStore& lists;
  const TKeepAwake& keepAwake;
  // The row last named, by key and the list's generation when its title was read.
  std::optional<std::uint64_t> titleKey;
  std::uint64_t titleGeneration = 0;
  std::string title;
  std::string shown;
};

}  // namespace bw
