/*
 * Converts values between the core's variant and the machine's tagged Value, in both directions.
 * The trip is not exact: integers leave as doubles, and strings are re-encoded between UTF-8 and
 * the machine's own form.
 */
#include "core/avm2/flash/script_values.hpp"

#include "core/avm2/context.hpp"
#include "core/avm2/flash/display_link.hpp"
#include "wstr/utf8.hpp"

namespace pennon_avm2_flash {

avm2::Value to_value(avm2::Context& cx, const pennon_core::ScriptValue& v) {
    return std::visit(
        [&](const auto& x) -> avm2::Value {
            using T = std::decay_t<decltype(x)>;
            // The last branch takes whatever type is left as an object handle, with an empty
            // handle becoming null. A new alternative in the variant needs its own branch before
            // it.
            if constexpr (std::is_same_v<T, pennon_core::Undefined>) return avm2::Value::undefined();
            else if constexpr (std::is_same_v<T, pennon_core::Null>) return avm2::Value::null();
            else if constexpr (std::is_same_v<T, bool>) return avm2::Value::boolean(x);
            else if constexpr (std::is_same_v<T, double>) return avm2::Value::number(x);
            else if constexpr (std::is_same_v<T, std::string>)
                return avm2::Value::string(cx.strings.intern_wstr(pennon_wstr::WString::from_utf8(x)).as_string());
            else return x ? avm2::Value::object(object_from_erased(x)) : avm2::Value::null();
        },
        v);
}

std::vector<avm2::Value> to_values(avm2::Context& cx, std::span<const pennon_core::ScriptValue> vs) {
    std::vector<avm2::Value> out;
    out.reserve(vs.size());
    for (const auto& v : vs) out.push_back(to_value(cx, v));
    return out;
}

pennon_core::ScriptValue to_script_value(const avm2::Value& v) {
    switch (v.kind()) {
        case avm2::Value::Kind::Undefined: return pennon_core::Undefined{};
        case avm2::Value::Kind::Null: return pennon_core::Null{};
        case avm2::Value::Kind::Bool: return v.as_bool();
        case avm2::Value::Kind::Number: return v.as_number();
        // The core has one number kind, so Integer 5 goes out as 5.0 and comes back as a Number.
        case avm2::Value::Kind::Integer: return static_cast<double>(v.as_integer());
        case avm2::Value::Kind::String:
            // Lossy: text that has no valid UTF-8 form does not survive a round trip unchanged.
            return pennon_wstr::WStrToUtf8(v.as_string().as_wstr()).to_utf8_lossy().into_string();
        case avm2::Value::Kind::Object: return v.as_object().ptr.erase();
    }
    // Reached only by a kind that has no case above.
    return pennon_core::Undefined{};
}

}  // namespace pennon_avm2_flash
