#pragma once
// FLV script-data values (onMetaData and the like) as AS3 values, for the
// NetStream client calls.
#include "core/avm2/run/machine.hpp"
#include "flv/script.hpp"

namespace pennon_core::avm2 {

// Objects and ECMA arrays become plain objects (names decoded from UTF-8, a
// repeated name keeps the last value), strict arrays Arrays, dates Date
// objects for their UTC instant (the local offset is ignored); MovieClip
// paths and references have no AS3 form and become undefined. Never fails.
Value flv_to_avm2_value(Avm2& m, const flv_reader::script::Value& v);

}  // namespace pennon_core::avm2
