/*
 * Converts between UTC instants, millisecond time values and calendar fields, and creates the date
 * objects that hold the result. Fields go through date_from_fields, which carries excess into
 * larger units, applies the zone and checks the range; time values go through from_total_ms, which
 * also does the final split for fields. Sums are kept in 128 bits until they are known to fit, and
 * an empty optional stands for an invalid date throughout.
 */
#include "core/avm2/date_object.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "core/avm2/allocators.hpp"
#include "core/avm2/date_zone.hpp"

namespace pennon_core::avm2 {

namespace {

using i128 = __int128;

constexpr int64_t kSecondsPerDay = 86'400;
// The largest duration in seconds whose milliseconds fit in 64 bits.
constexpr i128 kMaxDurationSeconds = 9'223'372'036'854'775;

// C++ division truncates toward zero, which would put instants before 1970 on the wrong day: -1 /
// 86400 is 0, but the day wanted is -1. The divisor must not be zero.
int64_t floor_div(int64_t a, int64_t b) noexcept {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int64_t min_day() noexcept { return days_from_civil(kMinDateYear, 1, 1); }
int64_t max_day() noexcept { return days_from_civil(kMaxDateYear, 12, 31); }

// Truncation toward zero, saturating at +-2^63.
int64_t truncate_saturating(double x) noexcept {
    if (x >= 0x1p63) return INT64_MAX;
    if (x <= -0x1p63) return INT64_MIN;
    // The bounds are tested first because casting a double outside the 64-bit range is undefined.
    // NaN passes both tests, so callers must reject it beforehand.
    return static_cast<int64_t>(x);
}

// Whether ms / 1000 (toward zero) is within the duration bound, without a
// 128-bit division.
bool within_duration(i128 ms) noexcept {
    // The limit is one second past the bound and exclusive, so the last whole second keeps its 999
    // extra milliseconds.
    constexpr i128 kLimit = (kMaxDurationSeconds + 1) * 1000;
    return ms > -kLimit && ms < kLimit;
}

std::optional<DateTime> from_total_ms(i128 ms) noexcept {
    constexpr int64_t kPerDay = kSecondsPerDay * 1000;
    // Dates in range fit 64 bits, where the division is the processor's.
    if (ms < INT64_MIN / 2 || ms > INT64_MAX / 2) return std::nullopt;
    const auto narrow = static_cast<int64_t>(ms);
    // Flooring keeps the rest non-negative: -1 ms becomes day -1, second 86399 and 999000000
    // nanoseconds.
    const int64_t days = floor_div(narrow, kPerDay);
    const int64_t rest = narrow - days * kPerDay;
    if (days < min_day() || days > max_day()) return std::nullopt;
    return DateTime{days, static_cast<uint32_t>(rest / 1000), static_cast<uint32_t>(rest % 1000) * 1'000'000u};
}

// Nanoseconds below a whole millisecond are dropped.
i128 total_ms(const DateTime& dt) noexcept {
    return static_cast<i128>(dt.days) * kSecondsPerDay * 1000 + static_cast<i128>(dt.seconds) * 1000 +
           dt.nanos / 1'000'000;
}

}  // namespace

int64_t days_from_civil(int64_t y, unsigned m, unsigned d) noexcept {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    const int64_t era = floor_div(y, 400);
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the year is 1969, so era is 4, yoe 369, doy 306 and doe 135080. Then 4 *
    // 146097 + 135080 - 719468 = 0.
    return era * 146'097 + static_cast<int64_t>(doe) - 719'468;
}

double time_value(const DateTime& dt) noexcept {
    // A date in range has its milliseconds within 64 bits, converted without
    // the 128-bit routine.
    const i128 ms = total_ms(dt);
    if (ms >= INT64_MIN && ms <= INT64_MAX) return static_cast<double>(static_cast<int64_t>(ms));
    return static_cast<double>(ms);
}

std::optional<DateTime> date_time_from_time_value(double t) noexcept {
    if (!std::isfinite(t)) return std::nullopt;
    // Truncation is toward zero but the split floors: -1.5 becomes -1 ms, which is 23:59:59.999 on
    // 1969-12-31.
    return from_total_ms(truncate_saturating(t));
}

DateParts break_down(const DateTime& dt, int32_t offset_seconds) noexcept {
    int64_t secs = static_cast<int64_t>(dt.seconds) + offset_seconds;
    // The offset may cross midnight either way: second 3600 with an offset of -7200 gives -3600,
    // which is 23:00 of the day before.
    const int64_t days = dt.days + floor_div(secs, kSecondsPerDay);
    secs -= floor_div(secs, kSecondsPerDay) * kSecondsPerDay;
    // Civil from days (the inverse of days_from_civil).
    const int64_t z = days + 719'468;
    const int64_t era = floor_div(z, 146'097);
    const auto doe = static_cast<unsigned>(z - era * 146'097);
    // The last term matters on the final day of a 400-year block: for doe 146096 the sum is
    // 145999, giving year 399, where without it the result would be 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March, so 0 is March and 10 is January, which belongs to the next
    // calendar year.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
    DateParts p{};
    p.year = y;
    p.month = m - 1;
    p.day = d;
    p.hour = static_cast<uint32_t>(secs / 3600);
    p.minute = static_cast<uint32_t>(secs / 60 % 60);
    p.second = static_cast<uint32_t>(secs % 60);
    p.millisecond = dt.nanos / 1'000'000;
    // 1970-01-01 was a Thursday.
    p.weekday = static_cast<uint32_t>(floor_div(days + 4, 7) * -7 + days + 4);
    return p;
}

int32_t zone_offset_at(const DateZone& zone, const DateTime& dt) noexcept {
    // When rules are present they decide, and the fixed offset is ignored.
    return zone.rules ? zone.rules->offset_at_utc(instant_seconds(dt)) : zone.offset_seconds;
}

std::optional<DateTime> DateAdjustment::calculate(const DateTime& current) const noexcept {
    // The order must match parts below and the field order that date_from_fields expects, since
    // all are paired by index.
    const std::optional<double>* given[7] = {&year, &month, &day, &hour, &minute, &second, &millisecond};
    int64_t c[7] = {};
    // With every field given the current instant is not read: its zone
    // offset is a host lookup.
    if (!std::all_of(std::begin(given), std::end(given),
                     [](const std::optional<double>* g) { return g->has_value(); })) {
        const DateParts now = break_down(current, zone_offset_at(zone, current));
        const int64_t parts[7] = {now.year, now.month, now.day, now.hour, now.minute, now.second, now.millisecond};
        std::copy(std::begin(parts), std::end(parts), std::begin(c));
    }
    for (int i = 0; i < 7; ++i) {
        if (!*given[i]) continue;
        const double x = **given[i];
        // One given NaN or infinite component makes the whole date invalid.
        if (!std::isfinite(x)) return std::nullopt;
        c[i] = truncate_saturating(x);
    }
    // Fields left out keep their local values, and the carry happens afterwards: setting the month
    // of 31 January 2023 to 1 gives 3 March.
    return date_from_fields(c, zone);
}

std::optional<DateTime> date_from_fields(const int64_t (&c)[7], const DateZone& zone) noexcept {
    // Month carry, without wrap-around.
    const i128 y = static_cast<i128>(c[0]) + floor_div(c[1], 12);
    // The remainder taken apart from the quotient: a saturated month times
    // 12 would overflow.
    const int64_t m = (c[1] % 12 + 12) % 12;
    if (y < kMinDateYear || y > kMaxDateYear) return std::nullopt;
    // The offset within the month: each term and each partial sum within the
    // duration bound.
    if (c[6] == INT64_MIN) return std::nullopt;
    // Days count from 1 and the time fields from 0, so day 0 is the last day of the previous
    // month. The products need 128 bits because a field may be saturated.
    const i128 terms_seconds[4] = {(static_cast<i128>(c[2]) - 1) * kSecondsPerDay, static_cast<i128>(c[3]) * 3600,
                                   static_cast<i128>(c[4]) * 60, static_cast<i128>(c[5])};
    i128 sum_ms = 0;
    for (const i128 t : terms_seconds) {
        if (t > kMaxDurationSeconds || t < -kMaxDurationSeconds) return std::nullopt;
        sum_ms += t * 1000;
        // Partial sums are tested as well, so a huge day is rejected even if a negative hour would
        // have brought the total back into range.
        if (!within_duration(sum_ms)) return std::nullopt;
    }
    sum_ms += c[6];
    if (!within_duration(sum_ms)) return std::nullopt;
    const int64_t first = days_from_civil(static_cast<int64_t>(y), static_cast<unsigned>(m + 1), 1);
    const i128 local_ms = static_cast<i128>(first) * kSecondsPerDay * 1000 + sum_ms;
    // The local date-time must be in range, then the instant after the offset.
    if (!from_total_ms(local_ms)) return std::nullopt;
    // In range, so within 64 bits.
    const int64_t local_seconds = floor_div(static_cast<int64_t>(local_ms), 1000);
    // The rules are asked by local time here, unlike zone_offset_at, because the UTC instant is
    // not known yet.
    const int32_t offset = zone.rules ? zone.rules->offset_at_local(local_seconds) : zone.offset_seconds;
    // Offsets are positive to the east, so they are subtracted: 12:00 local at 3600 is 11:00 UTC.
    return from_total_ms(local_ms - static_cast<i128>(offset) * 1000);
}

double date_utc(double year, double month, double day, double hour, double minute, double second,
                double millisecond) noexcept {
    // Applied before truncation, so 99.5 becomes 1999.5 and then 1999. NaN fails the comparison
    // and is rejected by calculate.
    if (year < 100) year += 1900;
    const DateAdjustment a{year, month, day, hour, minute, second, millisecond, DateZone{}};
    // All seven fields are given, so the default instant passed here is never read.
    const auto dt = a.calculate(DateTime{});
    return dt ? time_value(*dt) : std::nan("");
}

Result<Object> date_allocator(Context& cx, ClassObject cls) {
    BaseParts b = base_parts(cls);
    const DateObject d = DateObject::make(cx.mc(), std::move(b.slots), b.instance_class, b.proto, b.vtable);
    return Object{ObjectKind::DateObject, d};
}

Object date_from_date_time(Context& cx, ClassObject cls, DateTime dt) {
    // The result is dereferenced without a test because date_allocator has no failing path.
    Object o = *date_allocator(cx, cls);
    date_set(cx.mc(), o, dt);
    return o;
}

void date_set(pennon_gc::Mutation& mc, Object o, std::optional<DateTime> dt) {
    // The object must have been made by date_allocator, since the cast is unchecked. An empty
    // optional marks the date invalid.
    static_cast<DateObjectData&>(o.ptr.write(mc)).date_time = dt;
}

}  // namespace pennon_core::avm2
