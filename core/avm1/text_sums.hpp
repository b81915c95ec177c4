#pragma once
// Add2 whose sum the next Add2 adds to a text (`s + ("x" + i)`, `s += " " +
// name`, on a local, a register or a member alike): the inner sum's parts
// appended to the text at once, never made as a string of their own.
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

}  // namespace detail

}  // namespace pennon_core::avm1
