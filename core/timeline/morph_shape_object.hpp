#pragma once
// The MorphShape display object: a leaf showing its definition's frame at the
// ratio PlaceObject gave it.
#include <cstdint>
#include <memory>
#include <optional>

#include "core/display/kinds.hpp"
#include "core/seams/display_kinds.hpp"
#include "core/timeline/morph_shape.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_timeline {

struct MorphShapeRecord : pennon_display::LeafRecord {
    MorphShapeRecord(pennon_display::SwfMovie movie, std::shared_ptr<MorphShapeShared> shared)
        : LeafRecord(pennon_display::Kind::MorphShape, movie), shared(std::move(shared)) {}
    std::shared_ptr<MorphShapeShared> shared;
    // The scales last drawn; a fresh choice makes the drawing side choose its
    // mesh afresh.
    pennon_display::MeshChoice mesh_choice;
};

// The library's template of a DefineMorphShape character, at ratio 0.
pennon_display::DisplayObject make_morph_shape(pennon_gc::Mutation& mc, pennon_display::SwfMovie movie,
                                               std::shared_ptr<MorphShapeShared> shared);
// A new instance: the template's base, the same definition and mesh choice.
pennon_display::DisplayObject instantiate_morph_shape(pennon_gc::Mutation& mc,
                                                      const pennon_display::DisplayObject& tmpl);
// Shows a ratio: its frame is made when absent and gives the bounds.
void set_morph_ratio(const pennon_display::DisplayObject& morph, std::uint16_t ratio);
// The timeline's replace at the same depth: `entry` is what the library of
// the morph's movie holds under `id`. Anything but a morph shape is logged
// and the definition stays; caches are invalidated either way.
void replace_morph_with(pennon_core::UpdateContext& ctx, const pennon_display::DisplayObject& morph, std::uint16_t id,
                        const std::optional<pennon_display::DisplayObject>& entry);
// The mesh to draw the morph's current frame with: kept in the frame's
// tessellation cache, made anew when it answers so. At the first drawing of a
// second at a settled scale, the morph's other frames whose meshes drifted
// are made again at that scale.
pennon_display::MeshDraw morph_draw_handle(const pennon_display::DisplayObject& morph,
                                           pennon_render::RenderBackend& backend, pennon_render::BitmapSource& bitmaps,
                                           const pennon_display::MeshRequest& request);
// The display list's rules of morph shapes (hit tests, ratio changes), for a
// player's kinds.
std::unique_ptr<pennon_core::MorphShapeRules> make_morph_shape_rules();

}  // namespace pennon_timeline
