#pragma once
// The equalities and a primitive string's method call on the decoded path
// without the generic action: the compare chains compilers emit for switch
// and the type tests and text work of every game loop.
#include <cmath>
#include <optional>

#include "core/avm1/error.hpp"
#include "core/avm1/result.hpp"
#include "core/avm1/value.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm1 {

class Activation;

namespace detail {

// Equals2 (0x49) or StrictEquals (0x66) of two values when it runs no
// script (neither is an object nor a clip); else none.
inline std::optional<bool> quick_equals(Activation& a, uint8_t opcode, const Value& l, const Value& r) {
    if (l.is_number() && r.is_number()) {
        const double x = l.get_number(), y = r.get_number();
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    if (l.is_string() && r.is_string()) {
        const AvmString x = l.get_string(), y = r.get_string();
        return x.repr().get() == y.repr().get() || pennon_wstr::ops::str_eq(x, y);
    }
    if (opcode == 0x66) return l == r;
    if (!l.is_primitive() || !r.is_primitive()) return std::nullopt;
    auto eq = l.abstract_eq(r, a);
    if (!eq) return std::nullopt;
    return *eq;
}

// Two texts' equality, those that differ in length or in their first unit
// told inline (a switch's cases).
[[gnu::always_inline]] inline bool same_text(pennon_wstr::WStr x, pennon_wstr::WStr y) {
    if (x.len() != y.len() || (x.len() > 0 && x.at(0) != y.at(0))) return false;
    return pennon_wstr::ops::str_eq(x, y);
}

// quick_equals as a switch's compare chain asks it: numbers and texts
// answered inline.
[[gnu::always_inline]] inline std::optional<bool> chain_equals(Activation& a, uint8_t opcode, const Value& l,
                                                               const Value& r) {
    if (l.is_number() && r.is_number()) {
        const double x = l.get_number(), y = r.get_number();
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    if (l.is_string() && r.is_string()) return same_text(l.get_string(), r.get_string());
    return quick_equals(a, opcode, l, r);
}

// CallMethod (its operands on the stack) of a String method on a primitive
// string, through String's work on primitives: the outcome with the
// operands replaced by the result (taken off on a failure), or none with
// the stack as it was.
std::optional<Result<void>> string_method_call(Activation& a);

// Add2 of a text and a whole number from 0 to 1023, either way round (a key
// made from a name and a counter), the number's text taken from the index
// names, or of a text and any integer of the 32-bit range after it, its
// digits joined without a string of their own: the joined text; none for
// anything else or a join that fails (the general action then reports it).
std::optional<Value> text_with_index(Activation& a, const Value& l, const Value& r);

}  // namespace detail

}  // namespace pennon_core::avm1
