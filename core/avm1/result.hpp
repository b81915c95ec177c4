#pragma once
// The result of an AVM1 operation that may run script code.
#include <expected>

#include "base/try.hpp"  // how a Result's failure is passed up

namespace pennon_core::avm1 {

class Error;

template <class T>
using Result = std::expected<T, Error>;

}  // namespace pennon_core::avm1
