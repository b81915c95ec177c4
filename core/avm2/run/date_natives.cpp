// Host functions of Date: the constructor body, Date.UTC and Date.parse, the
// getters and setters in local time and UTC, and the text forms.
#include "core/avm2/run/date_natives.hpp"

#include <fmt/format.h>

#include <cmath>
#include <string>

#include "core/avm2/array_object.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/date_parse.hpp"
#include "core/avm2/date_zone.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/native_args.hpp"
#include "core/avm2/run/object_calls.hpp"

namespace pennon_core::avm2 {

namespace {

// Indexed straight from DateParts, so weekday 0 has to be Sunday and month 0 January.
constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Zone rules set on the machine win over the host's. The reference is handed on as a pointer
// inside DateZone, so the rules must outlive each zone made from them.
DateZoneRules& rules(Context& cx) {
    return cx.machine && cx.machine->date_zone ? *cx.machine->date_zone : host_date_zone();
}

DateZone local_zone(Context& cx) { return DateZone{0, &rules(cx)}; }

// An invalid date is kept as an empty optional and reaches script as NaN.
Value time_or_nan(const std::optional<DateTime>& dt) { return Value::number(dt ? time_value(*dt) : std::nan("")); }

// Callers run this before converting arguments, so a receiver that is not a Date fails with error
// 1034 before an argument conversion can fail or have effects.
Result<Object> receiver(Value self) {
    if (!self.is_object() || self.as_object().kind != ObjectKind::DateObject) return fail(type_error(1034, {}));
    return self.as_object();
}

Result<double> number_of(Context& cx, Value v) { return to_number_full(machine(cx), v); }

// Midnight of 1 January of year 0 in the zone: where a date made from
// components starts.
std::optional<DateTime> year_zero(const DateZone& zone) {
    // Every component is given, so the default DateTime is only a formal starting point. The
    // result can be empty, and callers must handle that.
    return DateAdjustment{0, 0, 1, 0, 0, 0, 0, zone}.calculate(DateTime{});
}

// Applies to any year below 100, negative ones too: 98 becomes 1998 and -5 becomes 1895, while 100
// stays. The constructor uses it; the setters leave the year as given.
void two_digit_year(std::optional<double>& year) {
    if (year && *year < 100) *year += 1900;
}

// --- the constructor and the statics ---

Result<Value> date_init(Context& cx, Value self, std::span<const Value> args) {
    auto o = PENNON_TRY(receiver(self));
    // The script arguments arrive packed in one Array as the first argument. Without such an Array
    // the list stays empty and the date becomes the current time.
    std::vector<Value> given;
    if (!args.empty() && args[0].is_object() && args[0].as_object().kind == ObjectKind::ArrayObject) {
        // The elements are copied out so that the borrow ends with this block, before any
        // conversion below. Holes become undefined, and elements past the seventh are ignored.
        const auto storage = array_data(args[0].as_object()).array.borrow();
        for (uint64_t i = 0; i < storage->length() && i < 7; ++i)
            given.push_back(storage->get(i).value_or(Value::undefined()));
    }
    // An undefined first element means the current time even when more elements follow it.
    if (given.empty() || given[0].is_undefined()) {
        date_set(cx.mc(), o, rules(cx).now());
        return Value::undefined();
    }
    // A single value is a whole point in time, never a year: the number 2020 is 2.02 seconds after
    // the start of 1970. Text that cannot be parsed makes the date invalid instead of raising an
    // error.
    if (given.size() == 1) {
        if (given[0].is_string()) {
            const auto t = parse_date_text(given[0].as_string().as_wstr(), local_zone(cx));
            date_set(cx.mc(), o, t ? date_time_from_time_value(*t) : std::nullopt);
            return Value::undefined();
        }
        auto t = PENNON_TRY(number_of(cx, given[0]));
        date_set(cx.mc(), o, date_time_from_time_value(t));
        return Value::undefined();
    }
    // With two or more values, the components not given stay unset and come from the year-zero
    // base: year 2020 and month 5 give 1 June 2020, 00:00 local time.
    DateAdjustment adj;
    adj.zone = local_zone(cx);
    std::optional<double>* parts[7] = {&adj.year,   &adj.month,  &adj.day,        &adj.hour,
                                       &adj.minute, &adj.second, &adj.millisecond};
    // The list holds at most seven values, so the index stays inside parts. A failed conversion
    // returns before date_set, leaving the date as it was.
    for (size_t i = 0; i < given.size(); ++i) {
        auto n = PENNON_TRY(number_of(cx, given[i]));
        *parts[i] = n;
    }
    // Must follow the conversions, which fill the year, and precede calculate, which uses it.
    two_digit_year(adj.year);
    const auto base = year_zero(adj.zone);
    date_set(cx.mc(), o, base ? adj.calculate(*base) : std::nullopt);
    return Value::undefined();
}

Result<Value> date_utc_native(Context& cx, Value, std::span<const Value> args) {
    // Year and month have no usable default and stay NaN when omitted; the day defaults to 1 and
    // the time to midnight. An argument that is passed replaces its default even if it converts to
    // NaN.
    double c[7] = {std::nan(""), std::nan(""), 1, 0, 0, 0, 0};
    for (size_t i = 0; i < args.size() && i < 7; ++i) {
        auto n = PENNON_TRY(number_of(cx, args[i]));
        c[i] = n;
    }
    return Value::number(date_utc(c[0], c[1], c[2], c[3], c[4], c[5], c[6]));
}

Result<Value> date_parse_native(Context& cx, Value, std::span<const Value> args) {
    // With no argument, the text parsed is that of undefined. Text that cannot be parsed gives
    // NaN, not an error.
    auto s = PENNON_TRY(to_string_full(machine(cx), args.empty() ? Value::undefined() : args[0]));
    return Value::number(parse_date_text(s.as_wstr(), local_zone(cx)).value_or(std::nan("")));
}

// --- getters ---

enum class Field : uint8_t { Year, Month, Day, Weekday, Hour, Minute, Second, Millisecond };

// Field and zone are template parameters, so each instantiation has the plain native signature and
// can be put directly in the table at the end.
template <Field F, bool Utc>
Result<Value> date_get(Context& cx, Value self, std::span<const Value>) {
    auto o = PENNON_TRY(receiver(self));
    const auto& dt = date_data(o).date_time;
    if (!dt) return Value::number(std::nan(""));
    // The local offset is looked up for this very instant, not for now, so a summer and a winter
    // date can use different offsets.
    const DateParts p = break_down(*dt, Utc ? 0 : zone_offset_at(local_zone(cx), *dt));
    double v = 0;
    switch (F) {
        case Field::Year: v = static_cast<double>(p.year); break;
        case Field::Month: v = p.month; break;
        case Field::Day: v = p.day; break;
        case Field::Weekday: v = p.weekday; break;
        case Field::Hour: v = p.hour; break;
        case Field::Minute: v = p.minute; break;
        case Field::Second: v = p.second; break;
        case Field::Millisecond: v = p.millisecond; break;
    }
    return Value::number(v);
}

Result<Value> date_get_time(Context&, Value self, std::span<const Value>) {
    auto o = PENNON_TRY(receiver(self));
    return time_or_nan(date_data(o).date_time);
}

Result<Value> date_timezone_offset(Context& cx, Value self, std::span<const Value>) {
    auto o = PENNON_TRY(receiver(self));
    const auto& dt = date_data(o).date_time;
    if (!dt) return Value::number(std::nan(""));
    // The offset is in seconds, positive ahead of UTC, while script expects minutes with the
    // opposite sign: 3600 gives -60.
    return Value::number(-static_cast<double>(zone_offset_at(local_zone(cx), *dt)) / 60.0);
}

// --- setters ---

Result<Value> date_set_time(Context& cx, Value self, std::span<const Value> args) {
    auto o = PENNON_TRY(receiver(self));
    // Without an argument the time is NaN, not zero.
    double t = std::nan("");
    if (!args.empty()) {
        auto n = PENNON_TRY(number_of(cx, args[0]));
        t = n;
    }
    const auto dt = date_time_from_time_value(t);
    date_set(cx.mc(), o, dt);
    return time_or_nan(dt);
}

// The setter filling components from `First` on (0: year ... 6: millisecond)
// with at most `Count` arguments.
template <int First, int Count, bool Utc>
Result<Value> date_setter(Context& cx, Value self, std::span<const Value> args) {
    auto o = PENNON_TRY(receiver(self));
    DateAdjustment adj;
    // The UTC setters leave the zone at the default of DateAdjustment.
    if (!Utc) adj.zone = local_zone(cx);
    // Setting the year brings an invalid date back, starting from year zero. The other setters
    // return NaN for an invalid date and leave it invalid.
    if (First == 0 && !date_data(o).date_time) date_set(cx.mc(), o, year_zero(adj.zone));
    std::optional<double>* parts[7] = {&adj.year,   &adj.month,  &adj.day,        &adj.hour,
                                       &adj.minute, &adj.second, &adj.millisecond};
    // First plus Count is at most 7 in every instantiation below, which keeps the index in range.
    // With First 3, the arguments 5 and 30 fill hour and minute. Arguments beyond Count are not
    // converted.
    for (size_t i = 0; i < args.size() && i < static_cast<size_t>(Count); ++i) {
        auto n = PENNON_TRY(number_of(cx, args[i]));
        *parts[First + i] = n;
    }
    // Looked up after the conversions, since converting an object may run script that changes this
    // same date.
    const auto& current = date_data(o).date_time;
    if (!current) return Value::number(std::nan(""));
    // Calculated in full before date_set, because current refers to the field that date_set
    // replaces.
    const auto dt = adj.calculate(*current);
    date_set(cx.mc(), o, dt);
    return time_or_nan(dt);
}

// --- text forms ---

// The text forms are written by hand: each toString would otherwise run
// several formatters.
struct Text {
    // put checks no bound, so each form must fit in these 96 bytes. The full form with a
    // four-digit year takes at most 33.
    char buf[96];
    size_t n = 0;

    void put(char c) { buf[n++] = c; }
    void put(std::string_view s) {
        for (char c : s) put(c);
    }
    // Writes just the last two decimal digits, zero-padded: 7 gives 07.
    void two(uint32_t v) {
        put(static_cast<char>('0' + v / 10 % 10));
        put(static_cast<char>('0' + v % 10));
    }
    // Digits come out lowest first and are then put in reverse. The do loop runs at least once, so
    // zero still prints a digit.
    void number(int64_t v) {
        if (v < 0) {
            put('-');
            v = -v;
        }
        char digits[24];
        size_t k = 0;
        do {
            digits[k++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        while (k) put(digits[--k]);
    }
    // 2024 is written as the halves 20 and 24. Years from 10000 up get a plus sign, and those
    // below 1000 are not padded: 987 stays 987.
    void year(int64_t y) {
        if (y >= 10000) put('+');
        if (y >= 1000 && y < 10000) {
            two(static_cast<uint32_t>(y / 100));
            two(static_cast<uint32_t>(y % 100));
        } else {
            number(y);
        }
    }
    void offset(int32_t seconds) {
        // Works on the magnitude, with the sign written separately: -12600 seconds is 210 minutes
        // and prints as -0330.
        const int32_t minutes = static_cast<int32_t>(std::lround(std::abs(seconds) / 60.0));
        put(seconds < 0 ? '-' : '+');
        two(static_cast<uint32_t>(minutes / 60));
        two(static_cast<uint32_t>(minutes % 60));
    }
    void day(const DateParts& p) {
        put(kWeekdays[p.weekday]);
        put(' ');
        put(kMonths[p.month]);
        put(' ');
        number(p.day);
    }
    void t24(const DateParts& p) {
        two(p.hour);
        put(':');
        two(p.minute);
        put(':');
        two(p.second);
    }
    void t12(const DateParts& p) {
        // Hours 0 and 12 both show as 12, and 13 shows as 01; the suffix tells morning from
        // afternoon.
        two(p.hour % 12 == 0 ? 12 : p.hour % 12);
        put(':');
        two(p.minute);
        put(':');
        two(p.second);
        put(p.hour < 12 ? " AM" : " PM");
    }
};

enum class Form : uint8_t { Full, DateOnly, TimeOnly, Locale, LocaleTime, Utc };

template <Form F>
Result<Value> date_text(Context& cx, Value self, std::span<const Value>) {
    auto o = PENNON_TRY(receiver(self));
    const auto& dt = date_data(o).date_time;
    Text t;
    if (!dt) {
        t.put("Invalid Date");
    } else {
        // The same offset breaks the date down and is printed after GMT, so the clock time and the
        // suffix agree.
        const int32_t off = F == Form::Utc ? 0 : zone_offset_at(local_zone(cx), *dt);
        const DateParts p = break_down(*dt, off);
        // The comma operators fix the order of the puts. For 5 March 2022, 14:07:09 at one hour
        // ahead, Full gives Sat Mar 5 14:07:09 GMT+0100 2022 and Locale gives Sat Mar 5 2022
        // 02:07:09 PM.
        switch (F) {
            case Form::Full:
                t.day(p), t.put(' '), t.t24(p), t.put(" GMT"), t.offset(off), t.put(' '), t.year(p.year);
                break;
            case Form::DateOnly: t.day(p), t.put(' '), t.year(p.year); break;
            case Form::TimeOnly: t.t24(p), t.put(" GMT"), t.offset(off); break;
            case Form::Locale: t.day(p), t.put(' '), t.year(p.year), t.put(' '), t.t12(p); break;
            case Form::LocaleTime: t.t12(p); break;
            case Form::Utc: t.day(p), t.put(' '), t.t24(p), t.put(' '), t.year(p.year), t.put(" UTC"); break;
        }
    }
    // The length is passed explicitly because buf has no terminator.
    return Value::string(
        AvmString::make(cx.mc(), WStr::from_bytes(pennon_wstr::Bytes(reinterpret_cast<const uint8_t*>(t.buf), t.n))));
}

// Date(...) called as a function: a new Date of the current time, whatever
// the arguments.
Result<Value> date_call(Context& cx, Value self, std::span<const Value>) {
    // Here self is what gets constructed, not a Date instance, so receiver must not be applied to
    // it.
    return construct_value(*cx.machine, self, {});
}

#define AS3 "Date/http://adobe.com/AS3/2006/builtin::"
#undef AS3

}  // namespace
NativeCallHandler date_call_handler() noexcept { return &date_call; }

}  // namespace pennon_core::avm2

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
const NativeMethod Date::init = &date_init;
const NativeMethod Date::_setTime = &date_set_time;
const NativeMethod Date::UTC = &date_utc_native;
const NativeMethod Date::parse = &date_parse_native;
const NativeMethod Date::AS3_getTime = &date_get_time;
const NativeMethod Date::AS3_getTimezoneOffset = &date_timezone_offset;
const NativeMethod Date::AS3_getFullYear = &date_get<Field::Year, false>;
const NativeMethod Date::AS3_getMonth = &date_get<Field::Month, false>;
// AS3_getDate is the day of the month, and AS3_getDay the weekday.
const NativeMethod Date::AS3_getDate = &date_get<Field::Day, false>;
const NativeMethod Date::AS3_getDay = &date_get<Field::Weekday, false>;
const NativeMethod Date::AS3_getHours = &date_get<Field::Hour, false>;
const NativeMethod Date::AS3_getMinutes = &date_get<Field::Minute, false>;
const NativeMethod Date::AS3_getSeconds = &date_get<Field::Second, false>;
const NativeMethod Date::AS3_getMilliseconds = &date_get<Field::Millisecond, false>;
const NativeMethod Date::AS3_getUTCFullYear = &date_get<Field::Year, true>;
const NativeMethod Date::AS3_getUTCMonth = &date_get<Field::Month, true>;
const NativeMethod Date::AS3_getUTCDate = &date_get<Field::Day, true>;
const NativeMethod Date::AS3_getUTCDay = &date_get<Field::Weekday, true>;
const NativeMethod Date::AS3_getUTCHours = &date_get<Field::Hour, true>;
const NativeMethod Date::AS3_getUTCMinutes = &date_get<Field::Minute, true>;
const NativeMethod Date::AS3_getUTCSeconds = &date_get<Field::Second, true>;
const NativeMethod Date::AS3_getUTCMilliseconds = &date_get<Field::Millisecond, true>;
// The template arguments are the first component, the most arguments taken, and whether the zone
// is UTC.
const NativeMethod Date::AS3_setFullYear = &date_setter<0, 3, false>;
const NativeMethod Date::AS3_setMonth = &date_setter<1, 2, false>;
const NativeMethod Date::AS3_setDate = &date_setter<2, 1, false>;
const NativeMethod Date::AS3_setHours = &date_setter<3, 4, false>;
const NativeMethod Date::AS3_setMinutes = &date_setter<4, 3, false>;
const NativeMethod Date::AS3_setSeconds = &date_setter<5, 2, false>;
const NativeMethod Date::AS3_setMilliseconds = &date_setter<6, 1, false>;
const NativeMethod Date::AS3_setUTCFullYear = &date_setter<0, 3, true>;
const NativeMethod Date::AS3_setUTCMonth = &date_setter<1, 2, true>;
const NativeMethod Date::AS3_setUTCDate = &date_setter<2, 1, true>;
const NativeMethod Date::AS3_setUTCHours = &date_setter<3, 4, true>;
const NativeMethod Date::AS3_setUTCMinutes = &date_setter<4, 3, true>;
const NativeMethod Date::AS3_setUTCSeconds = &date_setter<5, 2, true>;
const NativeMethod Date::AS3_setUTCMilliseconds = &date_setter<6, 1, true>;
const NativeMethod Date::AS3_toString = &date_text<Form::Full>;
const NativeMethod Date::AS3_toDateString = &date_text<Form::DateOnly>;
const NativeMethod Date::AS3_toTimeString = &date_text<Form::TimeOnly>;
const NativeMethod Date::AS3_toLocaleString = &date_text<Form::Locale>;
const NativeMethod Date::AS3_toLocaleTimeString = &date_text<Form::LocaleTime>;
const NativeMethod Date::AS3_toUTCString = &date_text<Form::Utc>;
const NativeCallHandler Date::call_handler = &date_call;
}  // namespace pennon_core::avm2::natives
