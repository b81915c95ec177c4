#pragma once
// A clip given a loaded movie in place of its timeline: the content of a
// load into a clip or a level.
#include <optional>

#include "core/display/display_object.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_timeline {

// Removes the clip's children, gives it a fresh timeline of the movie
// (playing, frame state reset, nothing preloaded: its loaded-frame count
// reads 0), resets its flags, tab index and focus rectangle as on a new
// clip, and makes it a root (with the root's default projection) when asked.
// Without a movie it gets an empty one of its own version.
void replace_with_movie(pennon_core::UpdateContext& ctx, const pennon_display::DisplayObject& clip,
                        std::optional<pennon_display::SwfMovie> movie, bool is_root);
void replace_with_movie(pennon_core::UpdateContext& ctx, const pennon_display::DisplayObject& clip,
                        pennon_display::SwfMovie movie, bool is_root);

// Sets the preload frame counter: 0 makes the loaded-frame count read -1.
void set_preload_frame(const pennon_display::DisplayObject& clip, std::uint16_t frame);

}  // namespace pennon_timeline
