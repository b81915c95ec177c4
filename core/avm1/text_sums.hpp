#pragma once
// Add2 of texts on the decoded path, out of the action loop: a sum the next
// Add2 adds to a text (`s + ("x" + i)`, `s += " " + name`, on a local, a
// register or a member alike) has its parts appended to the text at once,
// never made as a string of its own.
#include <optional>

#include "core/avm1/value.hpp"

namespace pennon_core::avm1 {

class Activation;

namespace detail {

// outer + (l + r) where outer is a text, one of l and r a text and the other
// a narrow text or an integer of the 32-bit range (so that no script runs and
// no number needs more than its digits), together short: the joined text;
// none for anything else or a join that fails (the two actions then run).
std::optional<Value> append_sum(Activation& a, const Value& outer, const Value& l, const Value& r);

// Add2 of the operand stack's top two (at least two) where one is a text:
// with `sum_follows` (the next op is an Add2), the sum appended to a text
// below them as append_sum does; else two texts joined, or a text and an
// integer as text_with_index joins them. 2: both Add2 done, 1: this one,
// 0: nothing done (the generic action then runs).
uint32_t text_add(Activation& a, bool sum_follows);

}  // namespace detail

}  // namespace pennon_core::avm1
