// Host functions of Date: the constructor body, Date.UTC and Date.parse, the
// getters and setters in local time and UTC, and the text forms.
#include "core/avm2/run/date_natives.hpp"

#include <fmt/format.h>

#include <cmath>
#include <string>

#include "core/avm2/array_object.hpp"
#include "core/avm2/date_parse.hpp"
#include "core/avm2/date_zone.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/object_calls.hpp"

namespace pennon_core::avm2 {

namespace {

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

Avm2& machine(Context& cx) { return *cx.machine; }

DateZoneRules& rules(Context& cx) {
    return cx.machine && cx.machine->date_zone ? *cx.machine->date_zone : host_date_zone();
}

DateZone local_zone(Context& cx) { return DateZone{0, &rules(cx)}; }

Value time_or_nan(const std::optional<DateTime>& dt) { return Value::number(dt ? time_value(*dt) : std::nan("")); }

Result<Object> receiver(Value self) {
    if (!self.is_object() || self.as_object().kind != ObjectKind::DateObject) return fail(type_error(1034, {}));
    return self.as_object();
}

Result<double> number_of(Context& cx, Value v) { return to_number_full(machine(cx), v); }

// Midnight of 1 January of year 0 in the zone: where a date made from
// components starts.
std::optional<DateTime> year_zero(const DateZone& zone) {
    return DateAdjustment{0, 0, 1, 0, 0, 0, 0, zone}.calculate(DateTime{});
}

void two_digit_year(std::optional<double>& year) {
    if (year && *year < 100) *year += 1900;
}

// --- the constructor and the statics ---

Result<Value> date_init(Context& cx, Value self, std::span<const Value> args) {
    auto o = receiver(self);
    if (!o) return fail(std::move(o.error()));
    std::vector<Value> given;
    if (!args.empty() && args[0].is_object() && args[0].as_object().kind == ObjectKind::ArrayObject) {
        const auto storage = array_data(args[0].as_object()).array.borrow();
        for (uint64_t i = 0; i < storage->length() && i < 7; ++i)
            given.push_back(storage->get(i).value_or(Value::undefined()));
    }
    if (given.empty() || given[0].is_undefined()) {
        date_set(cx.mc(), *o, rules(cx).now());
        return Value::undefined();
    }
    if (given.size() == 1) {
        if (given[0].is_string()) {
            const auto t = parse_date_text(given[0].as_string().as_wstr(), local_zone(cx));
            date_set(cx.mc(), *o, t ? date_time_from_time_value(*t) : std::nullopt);
            return Value::undefined();
        }
        auto t = number_of(cx, given[0]);
        if (!t) return fail(std::move(t.error()));
        date_set(cx.mc(), *o, date_time_from_time_value(*t));
        return Value::undefined();
    }
    DateAdjustment adj;
    adj.zone = local_zone(cx);
    std::optional<double>* parts[7] = {&adj.year,   &adj.month,  &adj.day,        &adj.hour,
                                       &adj.minute, &adj.second, &adj.millisecond};
    for (size_t i = 0; i < given.size(); ++i) {
        auto n = number_of(cx, given[i]);
        if (!n) return fail(std::move(n.error()));
        *parts[i] = *n;
    }
    two_digit_year(adj.year);
    const auto base = year_zero(adj.zone);
    date_set(cx.mc(), *o, base ? adj.calculate(*base) : std::nullopt);
    return Value::undefined();
}

Result<Value> date_utc_native(Context& cx, Value, std::span<const Value> args) {
    double c[7] = {std::nan(""), std::nan(""), 1, 0, 0, 0, 0};
    for (size_t i = 0; i < args.size() && i < 7; ++i) {
        auto n = number_of(cx, args[i]);
        if (!n) return fail(std::move(n.error()));
        c[i] = *n;
    }
    return Value::number(date_utc(c[0], c[1], c[2], c[3], c[4], c[5], c[6]));
}

Result<Value> date_parse_native(Context& cx, Value, std::span<const Value> args) {
    auto s = to_string_full(machine(cx), args.empty() ? Value::undefined() : args[0]);
    if (!s) return fail(std::move(s.error()));
    return Value::number(parse_date_text(s->as_wstr(), local_zone(cx)).value_or(std::nan("")));
}

// --- getters ---

enum class Field : uint8_t { Year, Month, Day, Weekday, Hour, Minute, Second, Millisecond };

template <Field F, bool Utc>
Result<Value> date_get(Context& cx, Value self, std::span<const Value>) {
    auto o = receiver(self);
    if (!o) return fail(std::move(o.error()));
    const auto& dt = date_data(*o).date_time;
    if (!dt) return Value::number(std::nan(""));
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
    auto o = receiver(self);
    if (!o) return fail(std::move(o.error()));
    return time_or_nan(date_data(*o).date_time);
}

Result<Value> date_timezone_offset(Context& cx, Value self, std::span<const Value>) {
    auto o = receiver(self);
    if (!o) return fail(std::move(o.error()));
    const auto& dt = date_data(*o).date_time;
    if (!dt) return Value::number(std::nan(""));
    return Value::number(-static_cast<double>(zone_offset_at(local_zone(cx), *dt)) / 60.0);
}

// --- setters ---

Result<Value> date_set_time(Context& cx, Value self, std::span<const Value> args) {
    auto o = receiver(self);
    if (!o) return fail(std::move(o.error()));
    double t = std::nan("");
    if (!args.empty()) {
        auto n = number_of(cx, args[0]);
        if (!n) return fail(std::move(n.error()));
        t = *n;
    }
    const auto dt = date_time_from_time_value(t);
    date_set(cx.mc(), *o, dt);
    return time_or_nan(dt);
}

// The setter filling components from `First` on (0: year ... 6: millisecond)
// with at most `Count` arguments.
template <int First, int Count, bool Utc>
Result<Value> date_setter(Context& cx, Value self, std::span<const Value> args) {
    auto o = receiver(self);
    if (!o) return fail(std::move(o.error()));
    DateAdjustment adj;
    if (!Utc) adj.zone = local_zone(cx);
    if (First == 0 && !date_data(*o).date_time) date_set(cx.mc(), *o, year_zero(adj.zone));
    std::optional<double>* parts[7] = {&adj.year,   &adj.month,  &adj.day,        &adj.hour,
                                       &adj.minute, &adj.second, &adj.millisecond};
    for (size_t i = 0; i < args.size() && i < static_cast<size_t>(Count); ++i) {
        auto n = number_of(cx, args[i]);
        if (!n) return fail(std::move(n.error()));
        *parts[First + i] = *n;
    }
    const auto& current = date_data(*o).date_time;
    if (!current) return Value::number(std::nan(""));
    const auto dt = adj.calculate(*current);
    date_set(cx.mc(), *o, dt);
    return time_or_nan(dt);
}

// --- text forms ---

std::string year_text(int64_t y) {
    if (y >= 10000) return fmt::format("+{}", y);
    if (y >= 1000) return fmt::format("{:04}", y);
    return fmt::format("{}", y);
}

std::string offset_text(int32_t offset_seconds) {
    const int32_t minutes = static_cast<int32_t>(std::lround(std::abs(offset_seconds) / 60.0));
    return fmt::format("{}{:02}{:02}", offset_seconds < 0 ? '-' : '+', minutes / 60, minutes % 60);
}

enum class Form : uint8_t { Full, DateOnly, TimeOnly, Locale, LocaleTime, Utc };

template <Form F>
Result<Value> date_text(Context& cx, Value self, std::span<const Value>) {
    auto o = receiver(self);
    if (!o) return fail(std::move(o.error()));
    const auto& dt = date_data(*o).date_time;
    std::string out;
    if (!dt) {
        out = "Invalid Date";
    } else {
        const int32_t off = F == Form::Utc ? 0 : zone_offset_at(local_zone(cx), *dt);
        const DateParts p = break_down(*dt, off);
        const std::string t24 = fmt::format("{:02}:{:02}:{:02}", p.hour, p.minute, p.second);
        const std::string t12 = fmt::format("{:02}:{:02}:{:02} {}", p.hour % 12 == 0 ? 12 : p.hour % 12, p.minute,
                                            p.second, p.hour < 12 ? "AM" : "PM");
        const std::string day = fmt::format("{} {} {}", kWeekdays[p.weekday], kMonths[p.month], p.day);
        switch (F) {
            case Form::Full: out = fmt::format("{} {} GMT{} {}", day, t24, offset_text(off), year_text(p.year)); break;
            case Form::DateOnly: out = fmt::format("{} {}", day, year_text(p.year)); break;
            case Form::TimeOnly: out = fmt::format("{} GMT{}", t24, offset_text(off)); break;
            case Form::Locale: out = fmt::format("{} {} {}", day, year_text(p.year), t12); break;
            case Form::LocaleTime: out = t12; break;
            case Form::Utc: out = fmt::format("{} {} {} UTC", day, t24, year_text(p.year)); break;
        }
    }
    return Value::string(AvmString::make(cx.mc(), WString::from_utf8(out)));
}

// Date(...) called as a function: a new Date of the current time, whatever
// the arguments.
Result<Value> date_call(Context& cx, Value self, std::span<const Value>) {
    return construct_value(*cx.machine, self, {});
}

#define AS3 "Date/http://adobe.com/AS3/2006/builtin::"

constexpr HostMethod kDateHosts[] = {
    {"Date/private::init", &date_init},
    {"Date/private::_setTime", &date_set_time},
    {"Date$/UTC", &date_utc_native},
    {"Date$/parse", &date_parse_native},
    {AS3 "getTime", &date_get_time},
    {AS3 "getTimezoneOffset", &date_timezone_offset},
    {AS3 "getFullYear", &date_get<Field::Year, false>},
    {AS3 "getMonth", &date_get<Field::Month, false>},
    {AS3 "getDate", &date_get<Field::Day, false>},
    {AS3 "getDay", &date_get<Field::Weekday, false>},
    {AS3 "getHours", &date_get<Field::Hour, false>},
    {AS3 "getMinutes", &date_get<Field::Minute, false>},
    {AS3 "getSeconds", &date_get<Field::Second, false>},
    {AS3 "getMilliseconds", &date_get<Field::Millisecond, false>},
    {AS3 "getUTCFullYear", &date_get<Field::Year, true>},
    {AS3 "getUTCMonth", &date_get<Field::Month, true>},
    {AS3 "getUTCDate", &date_get<Field::Day, true>},
    {AS3 "getUTCDay", &date_get<Field::Weekday, true>},
    {AS3 "getUTCHours", &date_get<Field::Hour, true>},
    {AS3 "getUTCMinutes", &date_get<Field::Minute, true>},
    {AS3 "getUTCSeconds", &date_get<Field::Second, true>},
    {AS3 "getUTCMilliseconds", &date_get<Field::Millisecond, true>},
    {AS3 "setFullYear", &date_setter<0, 3, false>},
    {AS3 "setMonth", &date_setter<1, 2, false>},
    {AS3 "setDate", &date_setter<2, 1, false>},
    {AS3 "setHours", &date_setter<3, 4, false>},
    {AS3 "setMinutes", &date_setter<4, 3, false>},
    {AS3 "setSeconds", &date_setter<5, 2, false>},
    {AS3 "setMilliseconds", &date_setter<6, 1, false>},
    {AS3 "setUTCFullYear", &date_setter<0, 3, true>},
    {AS3 "setUTCMonth", &date_setter<1, 2, true>},
    {AS3 "setUTCDate", &date_setter<2, 1, true>},
    {AS3 "setUTCHours", &date_setter<3, 4, true>},
    {AS3 "setUTCMinutes", &date_setter<4, 3, true>},
    {AS3 "setUTCSeconds", &date_setter<5, 2, true>},
    {AS3 "setUTCMilliseconds", &date_setter<6, 1, true>},
    {AS3 "toString", &date_text<Form::Full>},
    {AS3 "toDateString", &date_text<Form::DateOnly>},
    {AS3 "toTimeString", &date_text<Form::TimeOnly>},
    {AS3 "toLocaleString", &date_text<Form::Locale>},
    {AS3 "toLocaleTimeString", &date_text<Form::LocaleTime>},
    {AS3 "toUTCString", &date_text<Form::Utc>},
};

#undef AS3

}  // namespace

std::span<const HostMethod> date_host_methods() noexcept { return kDateHosts; }

NativeCallHandler date_call_handler() noexcept { return &date_call; }

}  // namespace pennon_core::avm2
