#pragma once
// Math's static functions, also bound as Number's private statics.
#include <span>

#include "core/avm2/native_tables.hpp"

namespace pennon_core::avm2::globals {

// The power function with its own rules for integral exponents and the
// infinities (see math.cpp); exposed for tests.
double math_pow(double x, double y) noexcept;
// floor(x + 0.5) with the addition rounded as a double.
double math_round(double x) noexcept;

}  // namespace pennon_core::avm2::globals
