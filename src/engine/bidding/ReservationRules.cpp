/*
 * Turns yearless clock texts into a count of local seconds and back, so that lead times are plain
 * subtraction, and picks the reservation rows a tick has to fire. Reading needs a year from
 * outside: ReadClockSeconds is given one, while NearestClockSeconds tries neighbouring years and
 * keeps the closest moment. Writing goes the other way, through whole days and the second of the
 * day. Row matching compares clock texts character by character instead of converting them, so a
 * row's time must be spelled exactly like the due text. Nothing is kept between calls.
 */
#include "engine/bidding/ReservationRules.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/readers/ItemPage.h"
#include "engine/refresh/RefreshRules.h"

namespace bw {

namespace {

constexpr std::int64_t kDay = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's rule).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // January and February count as the end of the previous year, which puts the leap day last,
  // where it shifts no other month.
  y -= m <= 2;
  // Division truncates toward zero, so a negative year is moved down by 399 first to land in the
  // right 400-year era.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Day of a year that starts on 1 March: 03/01 gives 0 and 01/01 gives 306.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 the era is 4 and doe is 135080; 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

struct TCivilDate {
  std::int64_t Year;
  int Month, Day;
};

TCivilDate CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // Months are counted from March here, so 10 and 11 are January and February, and the next line
  // gives them back their calendar year.
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (m <= 2), m, d};
}

bool IsLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(std::int64_t y, int m) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// One field of one or two digits, then `sep` unless it is the last.
bool ReadField(std::string_view& text, int& value) {
  // At most two digits are taken. A third stays in the text, where the separator or end check that
  // follows rejects it.
  std::size_t n = 0;
  value = 0;
  while (n < text.size() && n < 2 && text[n] >= '0' && text[n] <= '9')
    value = value * 10 + (text[n++] - '0');
  text.remove_prefix(n);
  return n > 0;
}
// On a mismatch the text is left untouched, which lets a caller treat the character as optional.
bool Skip(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

// Rounds down for negative values too: -1 second is day -1, leaving 86399 as the second of that
// day, never a negative time.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

}  // namespace

std::optional<std::int64_t> ReadClockSeconds(std::string_view text, int year) {
  int month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!ReadField(text, month) || !Skip(text, kDateSeparator) || !ReadField(text, day))
    return std::nullopt;
  if (!Skip(text, ' ')) return std::nullopt;
  while (Skip(text, ' ')) {
  }
  if (!ReadField(text, hour) || !Skip(text, kTimeSeparator) || !ReadField(text, minute))
    return std::nullopt;
  // Without a second separator the seconds stay 0, but a separator with no digits after it is
  // refused.
  if (Skip(text, kTimeSeparator) && !ReadField(text, second)) return std::nullopt;
  if (!text.empty()) return std::nullopt;
  // The month is tested first because DaysInMonth uses it as an array index.
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59)
    return std::nullopt;
  return DaysFromCivil(year, month, day) * kDay + hour * 3600 + minute * 60 + second;
}

std::string ClockTextOfSeconds(std::int64_t civilSeconds) {
  const std::int64_t days = FloorDiv(civilSeconds, kDay);
  const auto ofDay = static_cast<int>(civilSeconds - days * kDay);
  const TCivilDate date = CivilFromDays(days);
  return FormatClockText({date.Month, date.Day, ofDay / 3600, ofDay / 60 % 60, ofDay % 60});
}

int CivilYear(std::int64_t civilSeconds) {
  return static_cast<int>(CivilFromDays(FloorDiv(civilSeconds, kDay)).Year);
}

std::optional<std::string> ReservationTime(std::string_view endTime, int year, std::int64_t hours,
                                           std::int64_t minutes, std::int64_t seconds) {
  const auto end = ReadClockSeconds(endTime, year);
  if (!end) return std::nullopt;
  // The fields hold at most three characters each; whole seconds in 64 bits
  // cannot overflow for anything a caller passes from them, and larger
  // values only move the date.
  const auto clamp = [](std::int64_t v) {
    // At this bound the hours term is about 4.0e15, far inside 64 bits.
    return std::clamp<std::int64_t>(v, -(1LL << 40), 1LL << 40);
  };
  return ClockTextOfSeconds(*end - (clamp(hours) * 3600 + clamp(minutes) * 60 + clamp(seconds)));
}

std::optional<std::int64_t> NearestClockSeconds(std::string_view text, std::int64_t aroundCivil) {
  const int year = CivilYear(aroundCivil);
  std::optional<std::int64_t> best;
  for (int y : {year - 1, year, year + 1}) {
    const auto t = ReadClockSeconds(text, y);
    // The strict comparison keeps the earlier year on a tie. A 02/29 reads only in leap years, so
    // around 2026 it gives nothing.
    if (t && (!best || std::llabs(*t - aroundCivil) < std::llabs(*best - aroundCivil))) best = t;
  }
  return best;
}

std::optional<TLeadTime> LeadTimeOf(std::string_view endTime, std::string_view reservationTime,
                                    int year) {
  const auto end = ReadClockSeconds(endTime, year);
  if (!end) return std::nullopt;
  // Measured from the end time, not from now. A difference of 900 becomes 0, 15, 0, and -900
  // becomes 0, -15, 0.
  const auto reservation = NearestClockSeconds(reservationTime, *end);
  if (!reservation) return std::nullopt;
  const std::int64_t d = *end - *reservation;
  // Division toward zero, as the fields were filled: a reservation after
  // the end shows as negative fields.
  return TLeadTime{d / 3600, d % 3600 / 60, d % 60};
}

std::vector<int> DueReservationRows(const std::vector<ListRow>& rows,
                                    const std::vector<std::string>& dueTexts,
                                    std::string_view waitingState) {
  std::vector<int> due;
  if (dueTexts.empty()) return due;
  constexpr std::size_t kTime = TReservationColumn::kTime, kState = TReservationColumn::kState;
  if (dueTexts.size() == 1) {
    // The usual tick: one second, one comparison a row.
    const std::string& text = dueTexts.front();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto& s = rows[i].SubItems;
      // The size check on the state column also covers the time column, which comes before it.
      if (s.size() > kState && s[kTime] == text && s[kState] == waitingState)
        due.push_back(static_cast<int>(i));
    }
    return due;
  }
  // A late tick or a forward step: up to a minute of seconds, searched in
  // sorted order, then fired by second and position.
  std::vector<std::pair<std::string_view, int>> sorted;
  // Each text keeps its place in dueTexts, since text order is not time order over New Year: 01/01
  // 00:00:00 sorts before 12/31 23:59:59.
  for (std::size_t k = 0; k < dueTexts.size(); ++k)
    sorted.emplace_back(dueTexts[k], static_cast<int>(k));
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::pair<int, int>> hits;  // second's place, row
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& s = rows[i].SubItems;
    if (s.size() <= kState || s[kState] != waitingState) continue;
    const std::string_view text = s[kTime];
    auto it = std::lower_bound(sorted.begin(), sorted.end(), text,
                               [](const auto& e, std::string_view t) { return e.first < t; });
    // If a due text occurs twice, the search stops at its earliest place, so a row is added only
    // once.
    if (it != sorted.end() && it->first == text) hits.emplace_back(it->second, static_cast<int>(i));
  }
  // Row 5 due at place 0 goes before row 2 due at place 1.
  std::sort(hits.begin(), hits.end());
  for (const auto& h : hits) due.push_back(h.second);
  return due;
}

bool AnyReservationWaiting(const std::vector<ListRow>& rows, std::string_view waitingState,
                           std::int64_t nowCivil) {
  constexpr std::size_t kTime = TReservationColumn::kTime, kState = TReservationColumn::kState;
  for (const ListRow& r : rows) {
    const auto& s = r.SubItems;
    if (s.size() <= kState || s[kState] != waitingState) continue;
    // A second equal to now no longer counts as ahead, and a row whose time cannot be read is
    // passed over.
    if (const auto t = NearestClockSeconds(s[kTime], nowCivil); t && *t > nowCivil) return true;
  }
  return false;
}

}  // namespace bw
