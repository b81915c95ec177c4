// Date: every member is ASnative(103, n). The calendar is the ECMA-262 day
// and year model in double precision with Flash's two-digit years; local time
// comes from the locale backend's zone at each call (nothing is cached, so a
// change of the host's zone shows at once).
#include <chrono>
#include <cmath>
#include <limits>

#include "core/avm1/globals/classes.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/services.hpp"
#include "core/avm1/object_data.hpp"
#include "core/backend/locale.hpp"
#include "fmt/format.h"

namespace pennon_core::avm1::globals::date {

namespace {

constexpr double kMsPerDay = 86400000.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Seconds beyond which the host calendar gives no answer.
constexpr double kCalendarLimit = 6.7e16;

constexpr int kMonthStart[2][13] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
                                    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};
constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int32_t int32(double x) {
    if (std::isnan(x)) return 0;
    if (x <= -2147483648.0) return INT32_MIN;
    if (x >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(x);
}

int32_t wrap(double x, int32_t k) {
    const int32_t r = int32(std::fmod(x, k));
    return r < 0 ? r + k : r;
}

bool is_leap(double y) { return (std::fmod(y, 4) == 0 && std::fmod(y, 100) != 0) || std::fmod(y, 400) == 0; }

double day_from_year(double y) {
    return 365 * (y - 1970) + std::floor((y - 1969) / 4) - std::floor((y - 1901) / 100) + std::floor((y - 1601) / 400);
}

double make_day(double year, double month, double date) {
    const double fm = std::floor(month);
    double m = std::fmod(fm, 12);
    if (m < 0) m += 12;
    const int32_t mi = int32(m);
    const int32_t y = int32(std::floor(fm / 12) + std::floor(year));
    return kMonthStart[is_leap(y)][mi] + day_from_year(y) + std::floor(date) - 1;
}

double make_local(double year, double month, double date, double h, double min, double s, double ms) {
    if (year < 100) year += 1900;
    return make_day(year, month, date) * kMsPerDay + std::floor(h) * 3600000 + std::floor(min) * 60000 +
           std::floor(s) * 1000 + std::floor(ms);
}

double time_clip(double v) {
    if (!std::isfinite(v) || std::fabs(v) > 8.64e15) return kNaN;
    return std::floor(v);
}

double year_from_time(double t) {
    const double day = std::floor(t / kMsPerDay);
    double lo = std::floor(day / (day < 0 ? 365 : 366)) + 1970;
    double hi = std::ceil(day / (day < 0 ? 366 : 365)) + 1970;
    // Halving; at magnitudes where the bounds stop moving the search ends.
    while (lo < hi) {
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

Fields fields_of(double t) {
    const double y = year_from_time(t);
    const double d = std::floor(t / kMsPerDay) - day_from_year(y);
    const int leap = is_leap(y) ? 1 : 0;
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
int32_t weekday_of(double t) { return wrap(std::floor(t / kMsPerDay) + 4, 7); }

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
    if (std::isfinite(t) && std::fabs(t / 1000) < kCalendarLimit)
        if (auto o = zone.offset_at_utc(static_cast<int64_t>(std::floor(t / 1000)))) return *o;
    return zone.is_host() ? l.get_timezone() : zone.standard_offset();
}

double local_of(Activation& a, double t) { return t + offset_at(a, t) * 1000.0; }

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
    const int32_t o = offset < 0 ? -offset : offset;
    return fmt::format("{} {} {} {:02}:{:02}:{:02} GMT{}{:02}{:02} {}", kDays[weekday_of(v)], kMonths[f.month], f.date,
                       hours_of(v), minutes_of(v), seconds_of(v), offset < 0 ? "-" : "+", o / 3600, (o % 3600) / 60,
                       f.year);
}

Value getter(double v, int index) {
    if (std::isnan(v)) return Value::number(kNaN);
    switch (index) {
        case 0: return num(year_from_time(v));
        case 1: return num(year_from_time(v) - 1900);
        case 2: return num(fields_of(v).month);
        case 3: return num(fields_of(v).date);
        case 4: return num(weekday_of(v));
        case 5: return num(hours_of(v));
        case 6: return num(minutes_of(v));
        case 7: return num(seconds_of(v));
        default: return num(ms_of(v));
    }
}

double setter(Activation& a, double t, int index, const double* n, size_t count, bool utc) {
    const double l = utc ? t : local_of(a, t);
    const bool invalid = std::isnan(l);
    auto year = [&] { return invalid ? 1970.0 : year_from_time(l); };
    auto month = [&] { return invalid ? 0.0 : static_cast<double>(fields_of(l).month); };
    auto date = [&] { return invalid ? 1.0 : fields_of(l).date; };
    auto at = [&](size_t i) { return i < count ? n[i] : kNaN; };
    double value;
    if (index <= 11 || index == 20) {
        double y, m, d;
        switch (index) {
            case 9:
            case 20:
                y = at(0);
                if (index == 20 && y >= 0 && y <= 99) y += 1900;
                m = count > 1 ? n[1] : month();
                d = count > 2 ? n[2] : date();
                break;
            case 10:
                y = year();
                m = at(0);
                if (std::isnan(m)) m = 0;
                d = count > 1 ? n[1] : date();
                break;
            default:
                y = year();
                m = month();
                d = at(0);
                break;
        }
        double time = std::fmod(l, kMsPerDay);
        if (time < 0 && a.swf_version() >= 8) time += kMsPerDay;
        value = make_day(y, m, d) * kMsPerDay + time;
    } else {
        double h = hours_of(l), mi = minutes_of(l), s = seconds_of(l), ms = ms_of(l);
        switch (index) {
            case 12:
                h = std::floor(at(0));
                if (count > 1) mi = n[1];
                if (count > 2) s = n[2];
                if (count > 3) ms = n[3];
                break;
            case 13:
                mi = at(0);
                if (count > 1) s = n[1];
                if (count > 2) ms = n[2];
                mi = int32(mi);
                s = int32(s);
                ms = int32(ms);
                break;
            case 14:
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

void store(Activation& a, Object o, double v) { o.ptr().write(a.gc()).native.n = v; }

}  // namespace

Result<Value> method(Activation& a, Object this_obj, std::span<const Value> args, uint16_t index) {
    double n[7];
    size_t count = 0;
    for (; count < args.size() && count < 7; ++count) {
        if (args[count].is_undefined()) break;
        n[count] = PENNON_TRY(args[count].coerce_to_f64(a));
    }
    auto field = [&](size_t i, double fallback) { return i < count ? n[i] : fallback; };
    if (index == 256) {
        double v;
        if (count == 0) v = now_ms(a);
        else if (count == 1) v = n[0];
        else
            v = utc_of_local(a,
                             make_local(n[0], n[1], field(2, 1), field(3, 0), field(4, 0), field(5, 0), field(6, 0)));
        this_obj.set_native(a.gc(), NativeObject::date(v));
        return Value::object(this_obj);
    }
    if (index == 257) {
        if (count < 2) return Value();
        return num(make_local(n[0], n[1], field(2, 1), field(3, 0), field(4, 0), field(5, 0), field(6, 0)));
    }
    if (this_obj.native().kind != NativeObject::Kind::Date) return Value();
    const double t = this_obj.native().n;
    const bool utc = index >= 128 && index < 256;
    const uint16_t member = utc ? static_cast<uint16_t>(index - 128) : index;
    if (member <= 8) return getter(utc ? t : (std::isnan(t) ? t : local_of(a, t)), member);
    if ((member >= 9 && member <= 15) || member == 20) {
        const double v = setter(a, t, member, n, count, utc);
        store(a, this_obj, v);
        return num(v);
    }
    if (utc) {
        if (member == 19) return Value::string(AvmString::new_utf8(a.gc(), text_of(a, t, true)));
        return Value();
    }
    switch (member) {
        case 16: return num(t);
        case 17: {
            const double v = time_clip(count > 0 ? n[0] : kNaN);
            store(a, this_obj, v);
            return num(v);
        }
        case 18:
            if (std::isnan(t)) return Value::number(kNaN);
            return num(-offset_at(a, t) / 60.0);
        case 19: return Value::string(AvmString::new_utf8(a.gc(), text_of(a, t, false)));
        default: return Value();
    }
}

Result<Value> constructor(Activation& a, Object this_obj, std::span<const Value> args) {
    return method(a, this_obj, args, 256);
}

Result<Value> function(Activation& a, Object, std::span<const Value>) {
    return Value::string(AvmString::new_utf8(a.gc(), text_of(a, now_ms(a), false)));
}

}  // namespace pennon_core::avm1::globals::date
