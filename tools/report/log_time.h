// Times in request logs: reading the forms web servers and log shippers write, and the calendar
// the report's periods follow. Every time is seconds since 1970-01-01 00:00 UTC, in the
// proleptic Gregorian calendar.
#ifndef QUORVEL_TOOLS_LOG_TIME_H
#define QUORVEL_TOOLS_LOG_TIME_H

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel_tool {

// Years outside this range are refused when read: no log holds them, and the bound keeps every
// sum of seconds far from overflow.
constexpr int kFirstLogYear = 1970;
constexpr int kLastLogYear = 9999;

// Returns the days since 1970-01-01 of a civil date (month 1 to 12, day 1 to 31).
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day);

// Reads "10/Oct/2026:13:55:36 +0000", the time of the combined log format (what stands between
// its brackets). Returns false when `text` is not such a time.
bool readCommonLogTime(std::string_view text, std::int64_t& seconds);

// Reads an ISO 8601 date and time with a UTC offset, as RFC 3339 writes it:
// "2026-10-10T13:55:36Z", "2026-10-10T15:55:36.250+02:00" (a blank may stand for the "T", the
// offset may be written without its colon, fractions of a second are dropped). Returns false
// for anything else, a time without offset included (its zone is unknown).
bool readIsoTime(std::string_view text, std::int64_t& seconds);

// Returns "2026-10-10T13:55:36Z".
std::string isoTime(std::int64_t seconds);

enum class PeriodUnit { kDay, kWeek, kMonth };

// Returns the first second of the period that holds `seconds`: its day, its ISO 8601 week
// (from Monday) or its month, in UTC.
std::int64_t periodStart(std::int64_t seconds, PeriodUnit unit);
// Returns the period's label: "2026-10-10", "2026-W41" (the ISO week-numbering year and week)
// or "2026-10".
std::string periodLabel(std::int64_t start, PeriodUnit unit);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_LOG_TIME_H
