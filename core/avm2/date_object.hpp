#pragma once
// Date objects and their time arithmetic: an optional UTC instant (days since
// 1970-01-01, seconds of the day, nanoseconds) in the proleptic Gregorian
// calendar with a year 0, valid for the years -262143 to 262142, and the
// adjustment that rebuilds an instant from components, carrying
// out-of-range ones into the larger units.
#include <cstdint>
#include <optional>

#include "core/avm2/class_object.hpp"
#include "core/avm2/script_object.hpp"

namespace pennon_core::avm2 {

struct DateTime {
    int64_t days = 0;      // since 1970-01-01
    uint32_t seconds = 0;  // of the day, 0..86399
    uint32_t nanos = 0;    // 0..999999999

    friend bool operator==(const DateTime&, const DateTime&) = default;
};

inline constexpr int64_t kMinDateYear = -262143;
inline constexpr int64_t kMaxDateYear = 262142;

// Days from 1970-01-01 to the civil date (month 1..12).
int64_t days_from_civil(int64_t year, unsigned month, unsigned day) noexcept;
// Whole milliseconds: what getTime gives.
double time_value(const DateTime& dt) noexcept;
// A finite number truncated to whole milliseconds (saturating), split by
// floor division; nothing when not finite or out of range.
std::optional<DateTime> date_time_from_time_value(double t) noexcept;

// An instant broken down with an offset (seconds east of UTC).
struct DateParts {
    int64_t year;
    uint32_t month;  // 0..11
    uint32_t day;    // 1..31
    uint32_t hour, minute, second, millisecond;
    uint32_t weekday;  // 0: Sunday
};
DateParts break_down(const DateTime& dt, int32_t offset_seconds) noexcept;

class DateZoneRules;

// The zone of an adjustment: UTC, a fixed offset (seconds east), or the
// local zone's rules.
struct DateZone {
    int32_t offset_seconds = 0;
    DateZoneRules* rules = nullptr;
};

// Seconds since the epoch (floor).
inline int64_t instant_seconds(const DateTime& dt) noexcept { return dt.days * 86'400 + dt.seconds; }
// The offset of the zone at an instant.
int32_t zone_offset_at(const DateZone& zone, const DateTime& dt) noexcept;

struct DateAdjustment {
    std::optional<double> year, month, day, hour, minute, second, millisecond;
    DateZone zone;

    // The adjusted instant in UTC, or nothing (invalid).
    std::optional<DateTime> calculate(const DateTime& current) const noexcept;
};

// The instant of local fields (year, month from 0, day, hour, minute,
// second, millisecond; each carried into the next larger), or nothing
// (invalid): calculate with every field given.
std::optional<DateTime> date_from_fields(const int64_t (&fields)[7], const DateZone& zone) noexcept;

// Date.UTC: the seven components (the two-digit-year rule applied) from the
// epoch; NaN when invalid.
double date_utc(double year, double month, double day, double hour, double minute, double second,
                double millisecond) noexcept;

struct DateObjectData : ScriptObjectData {
    using ScriptObjectData::ScriptObjectData;
    std::optional<DateTime> date_time;  // absent: an invalid date
};
using DateObject = pennon_gc::Gc<DateObjectData>;

inline const DateObjectData& date_data(Object o) { return static_cast<const DateObjectData&>(*o.ptr); }

// No instant: the constructor sets one.
Result<Object> date_allocator(Context& cx, ClassObject cls);
// A date of the class holding the instant.
Object date_from_date_time(Context& cx, ClassObject cls, DateTime dt);
void date_set(pennon_gc::Mutation& mc, Object o, std::optional<DateTime> dt);

}  // namespace pennon_core::avm2
