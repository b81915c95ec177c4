#pragma once
// The timeline's replace of a placed object's character at the same depth:
// shapes take the new shape definition, morph shapes the new morph.
#include <cstdint>

#include "core/timeline/movie_clip.hpp"

namespace pennon_timeline {

void swap_character(UpdateContext& ctx, const DisplayObject& clip, const DisplayObject& child, std::uint16_t id);

}  // namespace pennon_timeline
