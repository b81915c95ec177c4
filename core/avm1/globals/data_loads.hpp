#pragma once
// What LoadVars and XML share for their loads: the loading properties of the
// loader object and the start of the form-loading future.
#include "core/avm1/activation.hpp"
#include "core/avm1/object.hpp"
#include "core/avm1/result.hpp"
#include "core/backend/navigator.hpp"

namespace pennon_core::avm1::globals::data_loads {

// "_bytesLoaded" 0, "_bytesTotal" undefined, "loaded" false: an ordinary
// write where the chain has the property, else a hidden, permanent one.
Result<void> reset_load_state(Activation& activation, Object loader);

// Hands the form-loading future for the target to the navigator; false
// outside a player.
bool start_form_load(Activation& activation, Object target, pennon_core::Request request);

}  // namespace pennon_core::avm1::globals::data_loads
