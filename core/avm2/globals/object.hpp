#pragma once
// Object's natives: the prototype test, the own-property and enumerability
// tests by object kind, setPropertyIsEnumerable and the object's text.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/value.hpp"

namespace pennon_core::avm2 {
struct Context;
}  // namespace pennon_core::avm2

namespace pennon_core::avm2::globals {

// "[object Name]", "[class Name]" or "[object Function-N]".
Value object_text(Context& cx, Value v);

}  // namespace pennon_core::avm2::globals
