#pragma once
// Firing of the script timers setInterval and setTimeout registered.
#include "core/scripting/timers.hpp"

namespace pennon_core::avm1 {

class Activation;

// Runs one AVM1 timer callback; true when the timer ends uncalled (its
// object is a removed clip). Errors of the callback are logged.
bool fire_timer(Activation& activation, const TimerCallback& callback);

}  // namespace pennon_core::avm1
