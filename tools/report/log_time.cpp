/*
 * Turns two written forms of log times into seconds since the epoch, and turns seconds back into
 * ISO text, period starts and period labels. The readers move one position through the text with
 * small helpers, give up at the first mismatch, and leave the range checks and the sum to
 * combine(). The other way round, seconds are split into a day number and a remainder, and
 * civilFromDays() gives the date. Divisions that may meet a negative value go through floorDiv(),
 * so times before 1970 land on the right day.
 */
#include "report/log_time.h"

#include <cstdio>

namespace quorvel_tool {
namespace {

struct Civil {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// Rounds toward minus infinity where plain division rounds toward zero; b must be positive. Second
// -1 lies in day (-1 - 86400 + 1) / 86400 = -1, not in day 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : (a - b + 1) / b; }

// The inverse of daysFromCivil (H. Hinnant's civil_from_days): eras of 400 years, each 146 097
// days long, counted from 0000-03-01.
Civil civilFromDays(std::int64_t days) {
  const std::int64_t z = days + 719468;
  const std::int64_t era = floorDiv(z, 146097);
  const std::int64_t dayOfEra = z - era * 146097;
  // Takes the leap days out before dividing by 365. The last term matters only on the era's final
  // day: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months count from March as 0, and 153 is the length of the five months from March to July. For
  // day 0, dayOfYear is 306: shifted is 1532 / 153 = 10, the day 306 - 306 + 1 = 1 and the month
  // 10 - 9 = 1.
  const std::int64_t shifted = (5 * dayOfYear + 2) / 153;
  const auto day = static_cast<unsigned>(dayOfYear - (153 * shifted + 2) / 5 + 1);
  const auto month = static_cast<unsigned>(shifted < 10 ? shifted + 3 : shifted - 9);
  return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

bool isLeap(std::int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

unsigned daysInMonth(std::int64_t year, unsigned month) {
  static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

// Reads exactly `count` digits at `at` into `value`, and moves past them.
bool readDigits(std::string_view text, std::size_t& at, std::size_t count, unsigned& value) {
  // On failure `at` stays where it was, though `value` may already hold part of the number.
  if (at + count > text.size()) return false;
  value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[at + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  at += count;
  return true;
}

bool readChar(std::string_view text, std::size_t& at, char expected) {
  if (at >= text.size() || text[at] != expected) return false;
  ++at;
  return true;
}

// The seconds of a civil date and time less an offset east of UTC, when every field is in range.
bool combine(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute,
             unsigned second, int offsetMinutes, std::int64_t& seconds) {
  // The month is tested before daysInMonth() uses it as an index. Second 60 passes in any minute,
  // not just at 23:59.
  if (year < kFirstLogYear || year > kLastLogYear || month < 1 || month > 12 || day < 1 ||
      day > daysInMonth(year, month) || hour > 23 || minute > 59 || second > 60) {
    return false;
  }
  // A leap second is the last second of its minute.
  if (second == 60) second = 59;
  // Local time less its offset is UTC: 15:55:36 at +120 minutes gives 13:55:36. Early on
  // 1970-01-01 with an eastern offset the result is negative.
  seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second -
            std::int64_t{offsetMinutes} * 60;
  return true;
}

// Reads "+hhmm", "+hh:mm", "-hhmm", "-hh:mm" into minutes east of UTC.
bool readOffset(std::string_view text, std::size_t& at, bool colonAllowed, int& minutes) {
  if (at >= text.size() || (text[at] != '+' && text[at] != '-')) return false;
  // The sign is kept apart from the hours because "-0030" has hours of 0, which could not carry
  // it; the result is -30.
  const bool west = text[at] == '-';
  ++at;
  unsigned hours = 0;
  unsigned mins = 0;
  if (!readDigits(text, at, 2, hours)) return false;
  if (colonAllowed && at < text.size() && text[at] == ':') ++at;
  if (!readDigits(text, at, 2, mins) || hours > 23 || mins > 59) return false;
  minutes = static_cast<int>(hours * 60 + mins) * (west ? -1 : 1);
  return true;
}

}  // namespace

std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = floorDiv(year, 400);
  const std::int64_t yearOfEra = year - era * 400;
  // Counting from March puts a leap day last in its year, where it shifts no month. For 2026-10-10
  // this is (153 * 7 + 2) / 5 + 10 - 1 = 223, and the final sum is 730485 + 9719 - 719468 = 20736.
  const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

bool readCommonLogTime(std::string_view text, std::int64_t& seconds) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::size_t at = 0;
  unsigned day = 0;
  unsigned year = 0;
  unsigned hour = 0;
  unsigned minute = 0;
  unsigned second = 0;
  int offset = 0;
  if (!readDigits(text, at, 2, day) || !readChar(text, at, '/') || at + 3 > text.size()) {
    return false;
  }
  unsigned month = 0;
  for (unsigned m = 0; m < 12; ++m) {
    if (text.substr(at, 3) == kMonths[m]) month = m + 1;
  }
  at += 3;
  // A month of 0 means that no name matched, and case counts: "oct" is refused. The offset takes
  // no colon here, and text left after it refuses the whole.
  if (month == 0 || !readChar(text, at, '/') || !readDigits(text, at, 4, year) ||
      !readChar(text, at, ':') || !readDigits(text, at, 2, hour) || !readChar(text, at, ':') ||
      !readDigits(text, at, 2, minute) || !readChar(text, at, ':') ||
      !readDigits(text, at, 2, second) || !readChar(text, at, ' ') ||
      !readOffset(text, at, false, offset) || at != text.size()) {
    return false;
  }
  return combine(year, month, day, hour, minute, second, offset, seconds);
}

bool readIsoTime(std::string_view text, std::int64_t& seconds) {
  std::size_t at = 0;
  unsigned year = 0;
  unsigned month = 0;
  unsigned day = 0;
  unsigned hour = 0;
  unsigned minute = 0;
  unsigned second = 0;
  if (!readDigits(text, at, 4, year) || !readChar(text, at, '-') ||
      !readDigits(text, at, 2, month) || !readChar(text, at, '-') ||
      !readDigits(text, at, 2, day) || at >= text.size() ||
      (text[at] != 'T' && text[at] != 't' && text[at] != ' ')) {
    return false;
  }
  ++at;
  if (!readDigits(text, at, 2, hour) || !readChar(text, at, ':') ||
      !readDigits(text, at, 2, minute) || !readChar(text, at, ':') ||
      !readDigits(text, at, 2, second)) {
    return false;
  }
  if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
    const std::size_t digits = ++at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == digits) return false;
  }
  int offset = 0;
  if (at < text.size() && (text[at] == 'Z' || text[at] == 'z')) {
    ++at;
  } else if (!readOffset(text, at, true, offset)) {
    return false;
  }
  // Since combine() runs last and writes only on success, `seconds` is left untouched by every
  // failure.
  return at == text.size() && combine(year, month, day, hour, minute, second, offset, seconds);
}

std::string isoTime(std::int64_t seconds) {
  const std::int64_t days = floorDiv(seconds, 86400);
  const std::int64_t second = seconds - days * 86400;
  const Civil date = civilFromDays(days);
  char text[48];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ",
                static_cast<long long>(date.year), date.month, date.day,
                static_cast<long long>(second / 3600), static_cast<long long>(second / 60 % 60),
                static_cast<long long>(second % 60));
  return text;
}

std::int64_t periodStart(std::int64_t seconds, PeriodUnit unit) {
  const std::int64_t days = floorDiv(seconds, 86400);
  switch (unit) {
    case PeriodUnit::kDay:
      return days * 86400;
    case PeriodUnit::kWeek: {
      // 1970-01-01 was a Thursday: day 0 is day 3 of its week, counted from Monday.
      const std::int64_t weekday = days + 3 - floorDiv(days + 3, 7) * 7;
      // Day 20736 (2026-10-10) has weekday 20739 - 20734 = 5, a Saturday, so its week starts on
      // day 20731, 2026-10-05.
      return (days - weekday) * 86400;
    }
    case PeriodUnit::kMonth: {
      const Civil date = civilFromDays(days);
      return daysFromCivil(date.year, date.month, 1) * 86400;
    }
  }
  return days * 86400;
}

// For a week, `start` must be the Monday that periodStart() returns, because the Thursday is found
// by adding 3 days.
std::string periodLabel(std::int64_t start, PeriodUnit unit) {
  const std::int64_t days = floorDiv(start, 86400);
  const Civil date = civilFromDays(days);
  char text[32];
  switch (unit) {
    case PeriodUnit::kDay:
      std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(date.year),
                    date.month, date.day);
      break;
    case PeriodUnit::kWeek: {
      // The ISO week-numbering year is the year of the week's Thursday.
      const Civil thursday = civilFromDays(days + 3);
      const std::int64_t firstDay = daysFromCivil(thursday.year, 1, 1);
      // Weeks are counted by their Thursdays. The week from 2025-12-29 has its Thursday on
      // 2026-01-01, so this is 0 / 7 + 1 and the label 2026-W01, though its Monday is in 2025.
      const std::int64_t week = (days + 3 - firstDay) / 7 + 1;
      std::snprintf(text, sizeof text, "%04lld-W%02lld", static_cast<long long>(thursday.year),
                    static_cast<long long>(week));
      break;
    }
    case PeriodUnit::kMonth:
      std::snprintf(text, sizeof text, "%04lld-%02u", static_cast<long long>(date.year),
                    date.month);
      break;
  }
  return text;
}

}  // namespace quorvel_tool
