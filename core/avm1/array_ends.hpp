#pragma once
// `a.push(v)` of one value and `a.pop()`, the commonest calls of a game's
// loops, taken by the native method entry of CallMethod without the
// argument list and the general call.
#include <cstdint>
#include <optional>

#include "core/avm1/activation.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/property_name.hpp"
#include "core/avm1/value.hpp"
#include "core/scripting/ecma_conversions.hpp"
#include "core/scripting/stack_guard.hpp"

namespace pennon_core::avm1 {

namespace detail {

// The array's length entry where both ends may be taken here: an array
// whose length entry holds a number, with the stack above the guard's line
// (the general call meets the guard before the native runs); its position
// and the length, none otherwise. (Inline: out of line, the optional is
// written to memory and read back at every push and pop.)
struct ArrayLength {
    uint32_t at;
    int32_t len;
};
[[gnu::always_inline]] inline std::optional<ArrayLength> numeric_length(Activation& a, Object o) {
    constexpr uint64_t kLengthHash = folded_name_hash("length");
    const ObjectData& data = *o.ptr();
    if (data.native.kind != NativeObject::Kind::Array) return std::nullopt;
    if (stack_guard::below_soft_line(stack_guard::position())) [[unlikely]]
        return std::nullopt;
    const uint32_t at = data.properties.find_length(a.common().str_length, kLengthHash, a.is_case_sensitive());
    if (at == PropertyMap<Property>::NONE) return std::nullopt;
    const Value& stored = data.properties.value(at).value;
    if (!stored.is_number()) return std::nullopt;
    return ArrayLength{at, pennon_core::ecma_conversions::f64_to_wrapping_i32(stored.get_number())};
}

// Array.prototype.push of `v` onto the array `o` whose `length` is a
// number below the largest: the element stored and the length written as
// the native writes them, and the new length. None, nothing changed, for
// anything else (the native then runs, and decides).
std::optional<double> push_one(Activation& a, Object o, Value v);
// push_one where the element continues the run in the room its block
// holds: nothing grows and nothing is asked of the memory admission (which
// writes the action count), so the caller may keep its count to itself.
// True with the new length in `total`; false, nothing changed, otherwise.
// (Inline: the native method entry's number path takes it in its own frame.)
[[gnu::always_inline]] inline bool push_one_in_room(Activation& a, Object o, const Value& v, double& total) {
    const std::optional<ArrayLength> length = numeric_length(a, o);
    if (!length || length->len < 0 || length->len == INT32_MAX) return false;
    const auto len = static_cast<uint32_t>(length->len);
    const auto& held = o.ptr()->properties;
    if (held.may_hold_hashed_elements() || !held.has_room() || !held.extends_run(len)) return false;
    auto& props = o.ptr().write(a.gc()).properties;
    props.append_to_run_in_room(Property{v, {}, {}, next_property_id(), 0});
    total = static_cast<double>(len) + 1;
    Property& p = props.value_mut_quiet(length->at);
    // Without version bits, store_value's store is the value alone (the
    // entry is no prototype link).
    if ((p.attributes & ~(attr::DONT_ENUM | attr::DONT_DELETE)) == 0) p.value = Value::number(total);
    else if ((p.attributes & attr::READ_ONLY) == 0) store_value(props, length->at, p, Value::number(total));
    return true;
}
// Array.prototype.pop of the array `o` whose `length` is a number from 1 up
// and whose last element is a deletable entry of its run: the element
// removed and the length written as the native does, and its value. None,
// nothing changed, for anything else.
std::optional<Value> pop_one(Activation& a, Object o);
// pop_one where that element is a number: true with it in `out`; false,
// nothing changed, otherwise. (Nothing it does asks the memory admission.)
bool pop_number(Activation& a, Object o, double& out);

}  // namespace detail

}  // namespace pennon_core::avm1
