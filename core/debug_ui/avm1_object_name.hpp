#pragma once
// The name an AVM1 object goes by in titles and buttons: "Function 0x…" for a
// function object, "Array 0x…" for an array (through a super object's link),
// else "Object 0x…".
#include <string>

#include "core/avm1/object.hpp"

namespace pennon_debug_ui::avm1 {

std::string object_name(pennon_core::avm1::Object object);

}  // namespace pennon_debug_ui::avm1
