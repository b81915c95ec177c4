#pragma once
// The timeline's replace of a placed object's character at the same depth:
// shapes take the new shape definition, morph shapes the new morph. Smooth
// Motion keeps a note of the old picture, so that a new occupant placed near
// the old one's spot is not slid across from where the old matrix would put it.
#include <cstdint>

#include "core/timeline/movie_clip.hpp"

namespace pennon_timeline {

void swap_character(UpdateContext& ctx, const DisplayObject& clip, const DisplayObject& child, std::uint16_t id);

// The id two occupants of a depth are compared by.
std::uint16_t swap_character_id(const DisplayObject& o);

// The picture at a depth before a replace.
struct SwapBefore {
    std::uint16_t id = 0;
    pennon_display::Rect bounds;
    pennon_render::Matrix matrix;

    static SwapBefore of(const DisplayObject& child);
    // The new occupant `x` stands nearer the old content than the old matrix
    // would put it: interpolating from the old picture would slide it across.
    bool slides(const DisplayObject& x) const;
};

}  // namespace pennon_timeline
