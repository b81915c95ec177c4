#pragma once
// Upper- and lower-casing of a string, unit by unit through the player's
// one-to-one tables. An 8-bit string that no unit changes comes back as the
// same object; copying starts only at the first changed unit.
#include <cstdint>

#include "core/common/avm_string.hpp"

namespace pennon_core::avm2::globals {

using CaseMapping = uint16_t (*)(uint16_t) noexcept;

pennon_common::avm_string::AvmString map_case(pennon_gc::Mutation& mc, pennon_common::avm_string::AvmString s,
                                              CaseMapping mapping);

}  // namespace pennon_core::avm2::globals
