// Date: every member is ASnative(103, n). The calendar is the ECMA-262 day
// and year model in double precision with Flash's two-digit years; local time
// comes from the locale backend's zone at each call (nothing is cached, so a
// change of the host's zone shows at once).
#include <chrono>
#include <cmath>
#include <limits>

#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/services.hpp"
#include "core/avm1/object_data.hpp"
#include "core/backend/locale.hpp"
#include "fmt/format.h"

namespace pennon_core::avm1::globals::date {

namespace {

constexpr double kMsPerDay = 86400000.0;
// The value of an invalid date. Arithmetic carries it along, so most steps need no test for it,
// but the helpers that return an integer turn it into 0 and have to be guarded.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Seconds beyond which the host calendar gives no answer.
constexpr double kCalendarLimit = 6.7e16;

// Zero-based day of the year on which each month starts; the first index is 1 for a leap year.
// March starts on day 59 in a common year and on day 60 in a leap year.
constexpr int kMonthStart[2][13] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
                                    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};
// Indexed by weekday_of, where 0 is Sunday, so the order must not change.
constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Cuts toward zero, gives 0 for NaN and stops at the ends of the 32-bit range. The tests come
// before the cast because C++ leaves the cast of an out-of-range double undefined.
int32_t int32(double x) {
    if (std::isnan(x)) return 0;
    if (x <= -2147483648.0) return INT32_MIN;
    if (x >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(x);
}

// The remainder brought into 0 to k - 1 for negative x too: fmod(-1, 24) is -1, which becomes 23.
// The remainder is smaller than k, so int32 never has to limit it. NaN gives 0.
int32_t wrap(double x, int32_t k) {
    const int32_t r = int32(std::fmod(x, k));
    return r < 0 ? r + k : r;
}

bool is_leap(double y) { return (std::fmod(y, 4) == 0 && std::fmod(y, 100) != 0) || std::fmod(y, 400) == 0; }

// Days from 1 January 1970 to 1 January of y: 365 per year plus the leap days that fall between.
// For 1973 that is 1095 + floor(4 / 4) = 1096, which counts 29 February 1972; for 1972 it is 730.
double day_from_year(double y) {
    return 365 * (y - 1970) + std::floor((y - 1969) / 4) - std::floor((y - 1901) / 100) + std::floor((y - 1601) / 400);
}

// Month and date may lie outside their ranges and carry over. Month 12 of 2000 gives fm / 12 = 1
// and m = 0, so January 2001; month -1 gives December of the year before. Date 32 of January 1970
// gives 0 + 0 + 32 - 1 = 31, which is 1 February.
double make_day(double year, double month, double date) {
    const double fm = std::floor(month);
    double m = std::fmod(fm, 12);
    // fmod keeps the sign of its first operand, and a negative m would index before the table.
    if (m < 0) m += 12;
    const int32_t mi = int32(m);
    const int32_t y = int32(std::floor(fm / 12) + std::floor(year));
    return kMonthStart[is_leap(y)][mi] + day_from_year(y) + std::floor(date) - 1;
}

double make_local(double year, double month, double date, double h, double min, double s, double ms) {
    // Every year below 100 is moved, negative ones included: 99 becomes 1999 and -1 becomes 1899,
    // while 100 stays. The setters don't pass through here; set_fields has its own, narrower rule
    // for setYear.
    if (year < 100) year += 1900;
    return make_day(year, month, date) * kMsPerDay + std::floor(h) * 3600000 + std::floor(min) * 60000 +
           std::floor(s) * 1000 + std::floor(ms);
}

// The limit is 100 million days either side of 1970, as in ECMA-262; anything beyond it becomes an
// invalid date. A fraction goes down, not toward zero, so -0.5 becomes -1.
double time_clip(double v) {
    if (!std::isfinite(v) || std::fabs(v) > 8.64e15) return kNaN;
    return std::floor(v);
}

// Finds the last year whose first millisecond is not after t. The bounds come from dividing the
// day number by the longest and the shortest year. Day 365 gives lo 1970 and hi 1971; mid is 1971,
// which starts on day 365, so lo moves up and 1971 is the answer. NaN skips the loop and comes
// back as NaN.
double year_from_time(double t) {
    const double day = std::floor(t / kMsPerDay);
    // The divisors swap for days before 1970: there the shorter year gives the earlier bound. Day
    // -1 gives lo 1969 and hi 1970.
    double lo = std::floor(day / (day < 0 ? 365 : 366)) + 1970;
    double hi = std::ceil(day / (day < 0 ? 366 : 365)) + 1970;
    // Halving; at magnitudes where the bounds stop moving the search ends.
    while (lo < hi) {
        // The + 1 rounds mid up. With hi = lo + 1, rounding down would give mid = lo again and the
        // search would not advance.
        const double mid = std::floor((lo + hi + 1) / 2);
        const double new_lo = day_from_year(mid) * kMsPerDay <= t ? mid : lo;
        const double new_hi = new_lo == mid ? hi : mid - 1;
        if (new_lo == lo && new_hi == hi) break;
        lo = new_lo;
        hi = new_hi;
    }
    return lo;
}

struct Fields {
    double year;
    int month;
    double date;
};

// Takes a value already shifted to the wanted zone. d is the zero-based day of the year: d = 59 in
// a leap year is below 60, so m = 1 and the date is 59 + 1 - 31 = 29 February; in a common year
// the same d is 1 March.
Fields fields_of(double t) {
    const double y = year_from_time(t);
    const double d = std::floor(t / kMsPerDay) - day_from_year(y);
    const int leap = is_leap(y) ? 1 : 0;
    // December is the answer when d reaches the start of no later month, so the loop has to test
    // only the starts of February to December.
    int m = 11;
    for (int k = 1; k <= 11; ++k) {
        if (d < kMonthStart[leap][k]) {
            m = k - 1;
            break;
        }
    }
    return {y, m, d + 1 - kMonthStart[leap][m]};
}

int32_t hours_of(double t) { return wrap(std::floor((t + 0.5) / 3600000), 24); }
int32_t minutes_of(double t) { return wrap(std::floor(t / 60000), 60); }
int32_t seconds_of(double t) { return wrap(std::floor(t / 1000), 60); }
int32_t ms_of(double t) { return wrap(t, 1000); }
// Day 0, 1 January 1970, was a Thursday, hence the 4. Day -1 gives 3, Wednesday.
int32_t weekday_of(double t) { return wrap(std::floor(t / kMsPerDay) + 4, 7); }

// The host's backend when the context has services and they have a locale, else one default
// backend shared by all callers and made on first use.
LocaleBackend& locale(Activation& a) {
    if (auto* s = a.context().services)
        if (auto* l = s->locale()) return *l;
    static DefaultLocaleBackend fallback;
    return fallback;
}

// The local offset in seconds at a UTC value.
int32_t offset_at(Activation& a, double t) {
    LocaleBackend& l = locale(a);
    const LocalTimeZone zone = l.local_time_zone();
    // The finite and range tests keep the cast to int64_t defined. Flooring puts -1 ms into second
    // -1, not second 0. When the zone has no answer, or t is out of range, the fallback below is
    // used, so NaN too gets an offset.
    if (std::isfinite(t) && std::fabs(t / 1000) < kCalendarLimit)
        if (auto o = zone.offset_at_utc(static_cast<int64_t>(std::floor(t / 1000)))) return *o;
    return zone.is_host() ? l.get_timezone() : zone.standard_offset();
}

double local_of(Activation& a, double t) { return t + offset_at(a, t) * 1000.0; }

// The inverse of local_of, but the offset has to be looked up by local time, because the UTC value
// is not known yet. At an offset of 7200 s, local 7200000 gives 0.
double utc_of_local(Activation& a, double local) {
    LocaleBackend& l = locale(a);
    const LocalTimeZone zone = l.local_time_zone();
    int32_t offset;
    if (std::isfinite(local) && std::fabs(local / 1000) < kCalendarLimit)
        offset = zone.offset_at_local(static_cast<int64_t>(std::floor(local / 1000)));
    else offset = zone.is_host() ? l.get_timezone() : zone.standard_offset();
    return local - offset * 1000.0;
}

double now_ms(Activation& a) {
    const auto now = locale(a).get_current_date_time();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
}

// The text of a value; `fields_value` is the value whose fields are printed.
std::string text_of(Activation& a, double t, bool utc_fields) {
    if (!std::isfinite(t)) return "Invalid Date";
    const int32_t offset = offset_at(a, t);
    const double v = utc_fields ? t : t + offset * 1000.0;
    const Fields f = fields_of(v);
    // Hours and minutes are taken from the magnitude and the sign is printed apart, since / and %
    // on a negative offset would give negative parts. An offset of -12600 s prints as -0330.
    const int32_t o = offset < 0 ? -offset : offset;
    return fmt::format("{} {} {} {:02}:{:02}:{:02} GMT{}{:02}{:02} {}", kDays[weekday_of(v)], kMonths[f.month], f.date,
                       hours_of(v), minutes_of(v), seconds_of(v), offset < 0 ? "-" : "+", o / 3600, (o % 3600) / 60,
                       f.year);
}

enum class Field : uint8_t { FullYear, Year, Month, Date, Day, Hours, Minutes, Seconds, Milliseconds };

Value field_value(double v, Field field) {
    // Needed before the switch: hours_of and its siblings would turn NaN into 0, so an invalid
    // date would seem to have real fields.
    if (std::isnan(v)) return Value::number(kNaN);
    switch (field) {
        case Field::FullYear: return num(year_from_time(v));
        case Field::Year: return num(year_from_time(v) - 1900);
        case Field::Month: return num(fields_of(v).month);
        case Field::Date: return num(fields_of(v).date);
        case Field::Day: return num(weekday_of(v));
        case Field::Hours: return num(hours_of(v));
        case Field::Minutes: return num(minutes_of(v));
        case Field::Seconds: return num(seconds_of(v));
        case Field::Milliseconds: return num(ms_of(v));
    }
    return num(ms_of(v));
}

// The setters; Year is setYear, whose years 0 to 99 are 1900 to 1999.
enum class Setter : uint8_t { FullYear, Month, Date, Hours, Minutes, Seconds, Milliseconds, Year };

// Splits the date into its fields, in local time unless utc is set, puts the arguments in place of
// some of them, joins them again and converts back to UTC. n holds count converted arguments, and
// fields without an argument keep their present value.
double set_fields(Activation& a, double t, Setter which, const double* n, size_t count, bool utc) {
    const double l = utc ? t : local_of(a, t);
    const bool invalid = std::isnan(l);
    auto year = [&] { return invalid ? 1970.0 : year_from_time(l); };
    auto month = [&] { return invalid ? 0.0 : static_cast<double>(fields_of(l).month); };
    auto date = [&] { return invalid ? 1.0 : fields_of(l).date; };
    auto at = [&](size_t i) { return i < count ? n[i] : kNaN; };
    double value;
    // The comparison relies on the order in Setter: FullYear, Month and Date must stay ahead of
    // the time setters. Year stands last and is therefore tested by itself.
    if (which <= Setter::Date || which == Setter::Year) {
        double y, m, d;
        switch (which) {
            case Setter::FullYear:
            case Setter::Year:
                y = at(0);
                if (which == Setter::Year && y >= 0 && y <= 99) y += 1900;
                m = count > 1 ? n[1] : month();
                d = count > 2 ? n[2] : date();
                break;
            case Setter::Month:
                y = year();
                m = at(0);
                if (std::isnan(m)) m = 0;
                // The old date is kept even when the new month is shorter, and make_day carries it
                // over: 31 January 1970 with month 1 gives 31 + 31 - 1 = day 61, which is 3 March.
                d = count > 1 ? n[1] : date();
                break;
            default:
                y = year();
                m = month();
                d = at(0);
                break;
        }
        // The time of day is carried over unchanged. For an invalid date it is NaN, which makes
        // the whole sum NaN, so the date stays invalid.
        double time = std::fmod(l, kMsPerDay);
        // Before 1970 fmod gives a negative time. From SWF 8 on it is made positive: -3600000
        // becomes 82800000, which is 23:00 of the chosen day. Older movies keep the negative time
        // and so land one day earlier.
        if (time < 0 && a.swf_version() >= 8) time += kMsPerDay;
        value = make_day(y, m, d) * kMsPerDay + time;
    } else {
        double h = hours_of(l), mi = minutes_of(l), s = seconds_of(l), ms = ms_of(l);
        switch (which) {
            case Setter::Hours:
                h = std::floor(at(0));
                if (count > 1) mi = n[1];
                if (count > 2) s = n[2];
                if (count > 3) ms = n[3];
                break;
            case Setter::Minutes:
                mi = at(0);
                if (count > 1) s = n[1];
                if (count > 2) ms = n[2];
                // Only this setter cuts its parts with int32, so a missing or NaN minute becomes 0
                // and -0.5 becomes 0; setSeconds leaves -0.5 to the floor below, which makes it
                // -1.
                mi = int32(mi);
                s = int32(s);
                ms = int32(ms);
                break;
            case Setter::Seconds:
                s = at(0);
                if (count > 1) ms = n[1];
                break;
            default: ms = at(0); break;
        }
        value = std::floor(l / kMsPerDay) * kMsPerDay + h * 3600000 + std::floor(mi) * 60000 + std::floor(s) * 1000 +
                std::floor(ms);
    }
    if (!utc) value = utc_of_local(a, value);
    return time_clip(value);
}

// Overwrites the number in the object's existing payload. The callers, set and set_time, check
// is_date first.
void store(Activation& a, Object o, double v) { o.ptr().write(a.gc()).native.n = v; }

// The arguments up to the first undefined one (at most seven), each made a
// Number first, whatever the member.
struct Numbers {
    // Not initialised: entries from count on hold nothing usable, so read through at or compare
    // with count first.
    double n[7];
    size_t count = 0;
    double at(size_t i, double fallback) const { return i < count ? n[i] : fallback; }
};

// Converts from left to right, and a failed conversion leaves before the caller has touched the
// date. Since undefined ends the list, new Date(2000, undefined, 5) has count 1 and is read as
// 2000 milliseconds, not as a year.
Result<Numbers> numbers(Activation& a, std::span<const Value> args) {
    Numbers r;
    for (; r.count < args.size() && r.count < 7; ++r.count) {
        if (args[r.count].is_undefined()) break;
        r.n[r.count] = PENNON_TRY(args[r.count].coerce_to_f64(a));
    }
    return r;
}

// Needs at least two numbers, because year and month are read without a fallback; both callers
// check this. The date defaults to 1 and the rest to 0.
double local_time(const Numbers& n) {
    return make_local(n.n[0], n.n[1], n.at(2, 1), n.at(3, 0), n.at(4, 0), n.at(5, 0), n.at(6, 0));
}

bool is_date(Object o) { return o.native().kind == NativeObject::Kind::Date; }

// No argument means now, one is a UTC value in milliseconds stored just as given, and two or more
// are local fields that have to be converted to UTC.
Result<Value> construct(Activation& a, Object this_obj, std::span<const Value> args) {
    const Numbers n = PENNON_TRY(numbers(a, args));
    double v;
    if (n.count == 0) v = now_ms(a);
    else if (n.count == 1) v = n.n[0];
    else v = utc_of_local(a, local_time(n));
    this_obj.set_native(a.gc(), NativeObject::date(v));
    return Value::object(this_obj);
}

Result<Value> utc(Activation& a, Object, std::span<const Value> args) {
    const Numbers n = PENNON_TRY(numbers(a, args));
    if (n.count < 2) return Value();
    return num(local_time(n));
}

template <Field F, bool Utc>
Result<Value> get(Activation& a, Object this_obj, std::span<const Value> args) {
    PENNON_TRY_VOID(numbers(a, args));
    if (!is_date(this_obj)) return Value();
    const double t = this_obj.native().n;
    // Local getters shift the value first and then read it with the same field code as the UTC
    // ones; NaN needs no zone lookup.
    return field_value(Utc || std::isnan(t) ? t : local_of(a, t), F);
}

template <Setter S, bool Utc>
Result<Value> set(Activation& a, Object this_obj, std::span<const Value> args) {
    const Numbers n = PENNON_TRY(numbers(a, args));
    if (!is_date(this_obj)) return Value();
    const double v = set_fields(a, this_obj.native().n, S, n.n, n.count, Utc);
    store(a, this_obj, v);
    return num(v);
}

Result<Value> get_time(Activation& a, Object this_obj, std::span<const Value> args) {
    PENNON_TRY_VOID(numbers(a, args));
    if (!is_date(this_obj)) return Value();
    return num(this_obj.native().n);
}

Result<Value> set_time(Activation& a, Object this_obj, std::span<const Value> args) {
    const Numbers n = PENNON_TRY(numbers(a, args));
    if (!is_date(this_obj)) return Value();
    const double v = time_clip(n.at(0, kNaN));
    store(a, this_obj, v);
    return num(v);
}

Result<Value> get_timezone_offset(Activation& a, Object this_obj, std::span<const Value> args) {
    PENNON_TRY_VOID(numbers(a, args));
    if (!is_date(this_obj)) return Value();
    const double t = this_obj.native().n;
    // offset_at gives an offset even for NaN, so an invalid date has to be caught here.
    if (std::isnan(t)) return Value::number(kNaN);
    // The sign is reversed: zones ahead of UTC give negative minutes, so an offset of 3600 s gives
    // -60.
    return num(-offset_at(a, t) / 60.0);
}

template <bool Utc>
Result<Value> to_string(Activation& a, Object this_obj, std::span<const Value> args) {
    PENNON_TRY_VOID(numbers(a, args));
    if (!is_date(this_obj)) return Value();
    return Value::string(AvmString::new_utf8(a.gc(), text_of(a, this_obj.native().n, Utc)));
}

// An index without a member converts the arguments all the same.
Result<Value> unknown(Activation& a, Object, std::span<const Value> args) {
    PENNON_TRY_VOID(numbers(a, args));
    return Value();
}

// Date called without new ignores its arguments and gives the current time as text.
Result<Value> function(Activation& a, Object, std::span<const Value>) {
    return Value::string(AvmString::new_utf8(a.gc(), text_of(a, now_ms(a), false)));
}

constexpr uint16_t kHidden = attr::DONT_ENUM | attr::DONT_DELETE;
constexpr uint16_t kConstant = kHidden | attr::READ_ONLY;
// The UTC members are their local twins' indexes plus 128.
constexpr int32_t kUtc = 128;

// The number is the ASnative index and must stay fixed for scripts that use it. Local and UTC
// forms share one template and differ only in the bool; valueOf shares index 16 with getTime.
constexpr Member kMembers[] = {
    method("getFullYear", get<Field::FullYear, false>, kHidden, 0),
    method("getYear", get<Field::Year, false>, kHidden, 1),
    method("getMonth", get<Field::Month, false>, kHidden, 2),
    method("getDate", get<Field::Date, false>, kHidden, 3),
    method("getDay", get<Field::Day, false>, kHidden, 4),
    method("getHours", get<Field::Hours, false>, kHidden, 5),
    method("getMinutes", get<Field::Minutes, false>, kHidden, 6),
    method("getSeconds", get<Field::Seconds, false>, kHidden, 7),
    method("getMilliseconds", get<Field::Milliseconds, false>, kHidden, 8),
    method("setFullYear", set<Setter::FullYear, false>, kHidden, 9),
    method("setMonth", set<Setter::Month, false>, kHidden, 10),
    method("setDate", set<Setter::Date, false>, kHidden, 11),
    method("setHours", set<Setter::Hours, false>, kHidden, 12),
    method("setMinutes", set<Setter::Minutes, false>, kHidden, 13),
    method("setSeconds", set<Setter::Seconds, false>, kHidden, 14),
    method("setMilliseconds", set<Setter::Milliseconds, false>, kHidden, 15),
    method("getTime", get_time, kHidden, 16),
    method("valueOf", get_time, kHidden, 16),
    method("setTime", set_time, kHidden, 17),
    method("getTimezoneOffset", get_timezone_offset, kHidden, 18),
    method("toString", to_string<false>, kHidden, 19),
    method("setYear", set<Setter::Year, false>, kHidden, 20),
    method("getUTCFullYear", get<Field::FullYear, true>, kHidden, kUtc + 0),
    method("getUTCYear", get<Field::Year, true>, kHidden, kUtc + 1),
    method("getUTCMonth", get<Field::Month, true>, kHidden, kUtc + 2),
    method("getUTCDate", get<Field::Date, true>, kHidden, kUtc + 3),
    method("getUTCDay", get<Field::Day, true>, kHidden, kUtc + 4),
    method("getUTCHours", get<Field::Hours, true>, kHidden, kUtc + 5),
    method("getUTCMinutes", get<Field::Minutes, true>, kHidden, kUtc + 6),
    method("getUTCSeconds", get<Field::Seconds, true>, kHidden, kUtc + 7),
    method("getUTCMilliseconds", get<Field::Milliseconds, true>, kHidden, kUtc + 8),
    method("setUTCFullYear", set<Setter::FullYear, true>, kHidden, kUtc + 9),
    method("setUTCMonth", set<Setter::Month, true>, kHidden, kUtc + 10),
    method("setUTCDate", set<Setter::Date, true>, kHidden, kUtc + 11),
    method("setUTCHours", set<Setter::Hours, true>, kHidden, kUtc + 12),
    method("setUTCMinutes", set<Setter::Minutes, true>, kHidden, kUtc + 13),
    method("setUTCSeconds", set<Setter::Seconds, true>, kHidden, kUtc + 14),
    method("setUTCMilliseconds", set<Setter::Milliseconds, true>, kHidden, kUtc + 15),
    native_only("toUTCString", to_string<true>, kUtc + 19),
    native_only("setUTCYear", set<Setter::Year, true>, kUtc + 20),
    native_only("Date", construct, 256),
};

constexpr Member kStatics[] = {method("UTC", utc, kConstant, 257)};

}  // namespace

constexpr ClassBinding binding{.name = "Date",
                               .native_class = 103,
                               .unknown_index = unknown,
                               .call = function,
                               .construct = construct,
                               .prototype = kMembers,
                               .statics = kStatics};

}  // namespace pennon_core::avm1::globals::date
