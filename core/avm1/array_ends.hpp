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
// push_one where the element continues the run in the room its block
// holds: nothing grows and nothing is asked of the memory admission (which
// writes the action count), so the caller may keep its count to itself.
// True with the new length in `total`; false, nothing changed, otherwise.
bool push_one_in_room(Activation& a, Object o, const Value& v, double& total);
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
