// One value pushed onto an array, or its last popped, by the native method
// entry.
#include "core/avm1/array_ends.hpp"

#include <cstdint>
#include <optional>

#include "core/avm1/activation.hpp"
#include "core/avm1/object_data.hpp"
#include "core/scripting/ecma_conversions.hpp"
#include "core/scripting/stack_guard.hpp"

namespace pennon_core::avm1::detail {

namespace {

// The array's length where both ends may be taken here: an array whose
// length entry holds a number, with the stack above the guard's line (the
// general call meets the guard before the native runs); none otherwise.
std::optional<int32_t> numeric_length(Activation& a, Object o) {
    if (o.ptr()->native.kind != NativeObject::Kind::Array) return std::nullopt;
    if (stack_guard::below_soft_line(stack_guard::position())) [[unlikely]]
        return std::nullopt;
    const auto stored = o.length_data(a.swf_version());
    if (!stored || !stored->is_number()) return std::nullopt;
    return pennon_core::ecma_conversions::f64_to_wrapping_i32(stored->get_number());
}

}  // namespace

std::optional<double> push_one(Activation& a, Object o, Value v) {
    const std::optional<int32_t> length = numeric_length(a, o);
    if (!length || *length < 0 || *length == INT32_MAX) return std::nullopt;
    const int32_t len = *length;
    const uint8_t version = a.swf_version();
    o.store_element(a, len, v);
    const double total = static_cast<double>(len) + 1;
    o.set_length_data(a.common().str_length, Value::number(total), a.gc(), version);
    return total;
}

std::optional<Value> pop_one(Activation& a, Object o) {
    const std::optional<int32_t> length = numeric_length(a, o);
    if (!length || *length < 1) return std::nullopt;
    const int32_t len = *length;
    const uint8_t version = a.swf_version();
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
