#pragma once
// MovieClip: its prototype's members and the routines the timeline actions
// share with them (gotos, clone, removal, drags).
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "core/avm1/result.hpp"
#include "core/avm1/value.hpp"

namespace pennon_display {
class DisplayObject;
}

namespace pennon_core::avm1 {
class Activation;
}

namespace pennon_core::avm1::globals {
struct ClassTables;
}

namespace pennon_core::avm1::globals::movie_clip {

using pennon_display::DisplayObject;

// Puts the prototype's members on MovieClip.prototype.

// gotoAndPlay / gotoAndStop and GotoFrame2: a frame number, a label or a
// path with a frame; the scene offset is GotoFrame2's bias.
Result<Value> goto_frame(Activation& a, const DisplayObject& clip, std::span<const Value> args, bool play,
                         uint16_t scene_offset);
// At most 8 lines a process.
void log_missing_frame_label(const DisplayObject& clip, WStr label);
// How many missing labels this process has met so far.
uint32_t missing_frame_labels_met();

// duplicateMovieClip and CloneSprite; none when nothing was made.
std::optional<DisplayObject> clone_sprite(Activation& a, const DisplayObject& source, AvmString name, int32_t depth,
                                          std::optional<Object> init);
// removeMovieClip and RemoveSprite.
void remove_display_object(Activation& a, const DisplayObject& d);
// startDrag and StartDrag; bounds left, top, right, bottom in pixels.
void start_drag_impl(Activation& a, const DisplayObject& d, bool lock_center,
                     std::optional<std::array<double, 4>> bounds);
// stopDrag and EndDrag.
void stop_drag(Activation& a);

}  // namespace pennon_core::avm1::globals::movie_clip
