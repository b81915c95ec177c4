#pragma once
// The title of an AVM2 object: a class object by its class's qualified
// name, any other object by its class's local name and its address.
#include <string>

#include "core/avm2/object.hpp"

namespace pennon_debug_ui::avm2 {

std::string object_name(pennon_gc::Mutation& mc, pennon_core::avm2::Object object);

}  // namespace pennon_debug_ui::avm2
