#pragma once
// Held clips: a clip a goto changes between two frames is drawn from a
// snapshot of its children as the last frame left them, until the next frame.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/display/display_object.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_display {

struct HeldChild {
    DisplayObject child;
    // A copy of the child's source when it was usable at hold time.
    std::optional<InterpolationSource> source;
    pennon_render::Matrix matrix;
    swf::ColorTransform color_transform;
    std::int32_t depth = 0;
    std::int32_t clip_depth = 0;
    bool visible = true;
    bool timeline_driven = false;
    void trace(pennon_gc::Tracer& t) const { t.visit(child); }
};

struct HeldClip {
    // Held strongly: while held the clip can't die and another object can't take its place.
    DisplayObject held_object;
    std::shared_ptr<const std::vector<HeldChild>> children;
    // The clip's timeline-placed children snapped at hold time.
    bool jumps = false;
    void trace(pennon_gc::Tracer& t) const {
        t.visit(held_object);
        if (children)
            for (const auto& c : *children) c.trace(t);
    }
};

// Holds `clip` before a goto changes it: only between frames with Smooth
// Motion on, outside frames and renders, for a clip with a parent that is not held yet.
// Whether its children snap is the player's stage renderer's answer (none
// snap without one).
void hold_clip(pennon_core::UpdateContext& ctx, const DisplayObject& clip);
// The held picture of a clip, if any.
std::optional<HeldClip> held(pennon_core::UpdateContext& ctx, const DisplayObject& clip);
std::optional<HeldClip> held_in(const DisplayObject& stage, const DisplayObject& clip);
// Before a goto changes `child` of a held clip in place: the held picture
// draws `copy` (the child as it is now, made by the caller) in its place.
void keep_old_content(pennon_core::UpdateContext& ctx, const DisplayObject& clip, const DisplayObject& child,
                      const DisplayObject& copy);
// Lets every held clip go.
void drop_held_clips(pennon_core::UpdateContext& ctx);

}  // namespace pennon_display
