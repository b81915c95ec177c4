#pragma once
// `a.push(v)` of one value and `a.pop()`, the commonest calls of a game's
// loops, taken by the native method entry of CallMethod without the
// argument list and the general call.
#include <optional>

#include "core/avm1/value.hpp"

namespace pennon_core::avm1 {

class Activation;

namespace detail {

// Array.prototype.push of `v` onto the array `o` whose `length` is a
// number below the largest: the element stored and the length written as
// the native writes them, and the new length. None, nothing changed, for
// anything else (the native then runs, and decides).
std::optional<double> push_one(Activation& a, Object o, Value v);
// Array.prototype.pop of the array `o` whose `length` is a number from 1 up
// and whose last element is a deletable entry of its run: the element
// removed and the length written as the native does, and its value. None,
// nothing changed, for anything else.
std::optional<Value> pop_one(Activation& a, Object o);

}  // namespace detail

}  // namespace pennon_core::avm1
