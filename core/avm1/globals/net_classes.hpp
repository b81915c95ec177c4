#pragma once
// The network classes over the player's tables: XMLSocket (sockets),
// NetConnection (connections and remoting), NetStream (streams) and
// LocalConnection (the bus).
#include "core/avm1/globals/classes.hpp"

namespace pennon_core::avm1::globals {}  // namespace pennon_core::avm1::globals
