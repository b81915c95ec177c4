/*
 * Converts a parsed FLV script value into an AS3 value by visiting its variant. flv_to_avm2_value
 * and object_of call each other for nested data, so containers are built from the inside out,
 * while dates go through date_of, which splits the milliseconds into days, seconds and
 * nanoseconds. Failures inside turn into a number or undefined, so callers have no error to
 * handle.
 */
#include "core/avm2/run/flv_value.hpp"

#include <cmath>

#include "core/avm2/date_object.hpp"
#include "core/avm2/domain.hpp"
#include "core/avm2/run/object_calls.hpp"

namespace pennon_core::avm2 {

namespace {

using FlvValue = flv_reader::script::Value;
using AsValue = pennon_core::avm2::Value;

AvmString text(Avm2& m, flv_reader::Bytes bytes) { return AvmString::new_utf8_bytes(m.cx.mc(), bytes); }

AsValue object_of(Avm2& m, const std::vector<flv_reader::script::Variable>& vars) {
    const Object o = new_object(m.cx, m.cx.object_class_object);
    for (const auto& var : vars) {
        const AsValue v = flv_to_avm2_value(m, var.data);
        // Properties are set in file order, so a later variable of the same name overwrites the
        // earlier one.
        set_dynamic_property(m.cx.mc(), o, text(m, var.name), v);
    }
    return AsValue::object(o);
}

AsValue date_of(Avm2& m, double unix_ms) {
    const Namespace ns = Namespace::make_public(m.cx.mc(), m.cx.strings.common().empty(), m.cx.root_version);
    const Class c = domain_get_class(m.cx, m.cx.builtin_domain,
                                     Multiname::plain(ns, m.cx.strings.intern_wstr(WStr::from_latin1("Date"))));
    auto co = c ? class_object_of(m, c) : Result<ClassObject>(fail(Error::host("no Date")));
    // Without a Date class the instant stays a number of milliseconds.
    if (!co || !c->allocator) return AsValue::number(unix_ms);
    // The largest instant a Date holds is 8.64e15 ms either side of 1970.
    if (!std::isfinite(unix_ms) || std::fabs(unix_ms) > 8.64e15) {
        // NaN, infinite and too large values leave here, before the cast to int64_t below, which
        // would be undefined for them. The Date is returned as the allocator made it.
        auto o = date_allocator(m.cx, *co);
        return o ? AsValue::object(*o) : AsValue::undefined();
    }
    // Rounds towards the past on both sides of 1970: -0.5 becomes -1, where a plain cast would
    // give 0.
    const double ms = std::floor(unix_ms);
    const int64_t total = static_cast<int64_t>(ms);
    const int64_t day_ms = 86'400'000;
    // Division truncates towards zero, so instants before 1970 need the correction below. For -1
    // ms it gives day 0 and rest -1, which become day -1 and rest 86,399,999: 86,399 seconds and
    // 999,000,000 nanoseconds.
    int64_t days = total / day_ms, rest = total % day_ms;
    if (rest < 0) {
        rest += day_ms;
        --days;
    }
    DateTime dt;
    dt.days = days;
    dt.seconds = static_cast<uint32_t>(rest / 1000);
    dt.nanos = static_cast<uint32_t>(rest % 1000) * 1'000'000;
    return AsValue::object(date_from_date_time(m.cx, *co, dt));
}

}  // namespace

AsValue flv_to_avm2_value(Avm2& m, const FlvValue& v) {
    return std::visit(
        [&](const auto& k) -> AsValue {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, FlvValue::Number>) {
                return AsValue::number(k.value);
            } else if constexpr (std::is_same_v<K, FlvValue::Boolean>) {
                return AsValue::boolean(k.value);
            } else if constexpr (std::is_same_v<K, FlvValue::String> || std::is_same_v<K, FlvValue::LongString>) {
                return AsValue::string(text(m, k.value));
            } else if constexpr (std::is_same_v<K, FlvValue::Object> || std::is_same_v<K, FlvValue::EcmaArray>) {
                return object_of(m, k.variables);
            } else if constexpr (std::is_same_v<K, FlvValue::StrictArray>) {
                std::vector<AsValue> items;
                items.reserve(k.values.size());
                // Elements keep their order and count; one without an AS3 form stays in place as
                // undefined.
                for (const FlvValue& e : k.values) items.push_back(flv_to_avm2_value(m, e));
                return AsValue::object(new_array(m, std::move(items)));
            } else if constexpr (std::is_same_v<K, FlvValue::Null>) {
                return AsValue::null();
            } else if constexpr (std::is_same_v<K, FlvValue::Date>) {
                return date_of(m, k.unix_time);
            } else {
                return AsValue::undefined();
            }
        },
        v.kind);
}

}  // namespace pennon_core::avm2
