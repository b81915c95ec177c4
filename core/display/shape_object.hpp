#pragma once
// Shapes (Graphic): instances of a DefineShape character or AS3 Shapes, and
// the way into the drawing of a shape or a clip.
#include <cstdint>
#include <optional>

#include "core/display/kinds.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_display {

// A new shape from the library's template: its base, its definition (shared),
// a deep copy of its drawing and a copy of its nine-slice record.
DisplayObject instantiate_graphic(pennon_gc::Mutation& mc, const DisplayObject& tmpl);

// A timeline morph or swap: `entry` is what the library of the object's movie
// holds under `id` (the template object of a display character, none for any
// other character). A Graphic takes a shape's definition, static text a
// text's; a mismatch is logged and the definition stays. Caches are
// invalidated either way.
void replace_with(pennon_core::UpdateContext& ctx, const DisplayObject& o, std::uint16_t id,
                  const std::optional<DisplayObject>& entry);

// The drawing of a shape or a clip, made empty on first use; null for the
// other kinds. A clip's new drawing first invalidates its cached bitmaps.
Drawing* as_drawing(const DisplayObject& o);
// The drawing when there is one (shapes and clips only).
const Drawing* drawing_of(const DisplayObject& o);

// A shape's own bounds: the drawing's when it has one, else the definition's.
Rect graphic_bounds(const DisplayObject& graphic, BoundsMode mode);
// The shape test at a point of the shape's space; `local` maps stage space
// into it.
bool graphic_local_hit(const DisplayObject& graphic, Point local_point, const pennon_render::Matrix& local);
// A clip's drawing tested at a stage point under the clip's matrix `m`.
bool drawing_hit_under(const Drawing& drawing, Point p, const pennon_render::Matrix& m);

}  // namespace pennon_display
