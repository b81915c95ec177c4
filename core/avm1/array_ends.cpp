// One value pushed onto an array, or its last popped, by the native method
// entry.
#include "core/avm1/array_ends.hpp"

#include <cstdint>

#include "core/avm1/activation.hpp"
#include "core/avm1/object_data.hpp"
#include "core/scripting/ecma_conversions.hpp"
#include "core/scripting/stack_guard.hpp"

namespace pennon_core::avm1::detail {

std::optional<double> push_one(Activation& a, Object o, Value v) {
    if (o.ptr()->native.kind != NativeObject::Kind::Array) return std::nullopt;
    // The general call meets the stack guard before the native runs.
    if (stack_guard::below_soft_line(stack_guard::position())) [[unlikely]]
        return std::nullopt;
    const uint8_t version = a.swf_version();
    const auto stored = o.length_data(version);
    if (!stored || !stored->is_number()) return std::nullopt;
    const int32_t len = pennon_core::ecma_conversions::f64_to_wrapping_i32(stored->get_number());
    if (len < 0 || len == INT32_MAX) return std::nullopt;
    o.store_element(a, len, v);
    const double total = static_cast<double>(len) + 1;
    o.set_length_data(a.common().str_length, Value::number(total), a.gc(), version);
    return total;
}

std::optional<Value> pop_one(Activation& a, Object o) {
    if (o.ptr()->native.kind != NativeObject::Kind::Array) return std::nullopt;
    if (stack_guard::below_soft_line(stack_guard::position())) [[unlikely]]
        return std::nullopt;
    const uint8_t version = a.swf_version();
    const auto stored = o.length_data(version);
    if (!stored || !stored->is_number()) return std::nullopt;
    const int32_t len = pennon_core::ecma_conversions::f64_to_wrapping_i32(stored->get_number());
    if (len < 1) return std::nullopt;
    // The run holds the last element (a map holds one entry of a decimal
    // name, so the general steps' finds by name meet this one alone).
    const auto& held = o.ptr()->properties;
    const uint32_t at = held.run_element(len - 1);
    if (at == PropertyMap<Property>::NONE || (held.value(at).attributes & attr::DONT_DELETE) != 0) return std::nullopt;
    const Value v = held.value(at).value;
    o.ptr().write(a.gc()).properties.remove_at(at);
    o.set_length_data(a.common().str_length, Value::number(static_cast<double>(len - 1)), a.gc(), version);
    return v;
}

}  // namespace pennon_core::avm1::detail
