#pragma once
// Button, Video and MovieClipLoader: the prototypes' members, and the size
// getters Video's prototype gets when the first video object is made.
#include "core/avm1/globals/classes.hpp"

namespace pennon_core::avm1::globals {

namespace video {
// Defines `width` and `height` on a Video prototype (once per prototype).
void define_lazy_proto_properties(pennon_gc::Mutation& mc, Object proto, Object fn_proto);
}  // namespace video

}  // namespace pennon_core::avm1::globals
