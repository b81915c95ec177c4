#pragma once
// Movies and variables loaded into clips and levels: the loads go to the
// loading library, and the navigator runs them.
#include "core/avm1/display_access.hpp"
#include "core/backend/navigator.hpp"

namespace pennon_core::avm1 {

// A movie into a clip or a level; the running clip hears the load's events.
void load_movie(Activation& a, const DisplayObject& target, pennon_core::Request request);
// The answer's form variables into the clip's script object (a new bare one
// when it has none).
void load_variables(Activation& a, const DisplayObject& target, pennon_core::Request request);

}  // namespace pennon_core::avm1
