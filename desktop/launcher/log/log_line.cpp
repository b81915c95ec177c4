/*
 * Builds one finished log line from a Unix time, a process id and a message. log_line splits the
 * time into whole days and a rest in seconds, has civil_from_days_for_log turn the days into a
 * date, and formats everything in UTC. It reads no clock and no global state, so equal arguments
 * give equal lines.
 */
#include "desktop/launcher/log/log.hpp"

#include <fmt/format.h>

namespace pennon_launcher {

namespace {

// Days since 1970-01-01 to (year, month, day), proleptic Gregorian.
void civil_from_days_for_log(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    // Moves day 0 from 1970-01-01 to 0000-03-01. With years starting in March the leap day comes
    // last, so it doesn't shift the months before it.
    z += 719468;
    // An era is 400 years, or 146097 days. Division truncates toward zero, so negative days are
    // lowered first to round down, which keeps doe in 0 to 146096.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Year of the era, 0 to 399. The terms take out the leap days before dividing by 365; without
    // them the last days of some years would land in the next one.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    // Day of the year counted from 1 March, starting at 0.
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month counted from March, 0 to 11; 153 is the number of days in five months from March. Day
    // 0 of 1970 gives doe 135080, yoe 369, doy 306 and mp 10, so d is 1 and m is 1.
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February end a March-based year, so they belong to the next calendar year: 1969
    // becomes 1970 in the example above.
    if (m <= 2) ++y;
}

}  // namespace

// The result ends in a line break, so lines can be written one after another as they are.
std::string log_line(std::int64_t unix_seconds, long pid, std::string_view message) {
    // A time before 1970 is shown as 1970-01-01 00:00:00; otherwise the remainder would be
    // negative and print as a negative clock time.
    if (unix_seconds < 0) unix_seconds = 0;
    // For 90061 seconds, days is 1 and rest is 3661, which prints as 1970-01-02 01:01:01Z.
    std::int64_t days = unix_seconds / 86400, rest = unix_seconds % 86400;
    std::int64_t year = 0;
    unsigned month = 0, day = 0;
    civil_from_days_for_log(days, year, month, day);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}Z [{}] {}\n", year, month, day, rest / 3600, rest / 60 % 60,
                       rest % 60, pid, message);
}

}  // namespace pennon_launcher
