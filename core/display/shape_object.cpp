// Shapes: instancing, definition swaps, bounds and point tests, and the
// drawings that shapes and clips own.
#include "core/display/shape_object.hpp"

#include "base/log.hpp"
#include "core/display/bitmap_cache.hpp"
#include "core/display/drawing.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"
#include "render/hit_test.hpp"

namespace pennon_display {

namespace {
constexpr const char* kShapeObjectTarget = "pennon_display::shape";

DrawPoint draw_point(Point p) { return {p.x.get(), p.y.get()}; }
}  // namespace

// Deleting needs the complete type, which is known here through drawing.hpp.
void DrawingDelete::operator()(Drawing* d) const noexcept { delete d; }
void DrawingDelete::operator()(SlicedEntry* e) const noexcept { delete e; }

// Copies field by field, so a field added to the base must be added here too or copies will keep
// its default. The movie is not among them: instantiate_graphic passes it to the new record's
// constructor.
void clone_base(DisplayObjectBase& to, const DisplayObjectBase& from) {
    to.filters = from.filters;
    to.parent = from.parent;
    to.color_transform = from.color_transform;
    to.masker = from.masker;
    to.maskee = from.maskee;
    to.meta_data = from.meta_data;
    to.name = from.name;
    to.avm1_object = from.avm1_object;
    to.avm2_object = from.avm2_object;
    to.matrix = from.matrix;
    to.rotation = from.rotation;
    to.scale_x = from.scale_x;
    to.scale_y = from.scale_y;
    to.skew = from.skew;
    // Held by a unique_ptr, so the copy gets its own source; changing one later does not touch the
    // other. The same goes for `rare` below.
    to.interpolation_source =
        from.interpolation_source ? std::make_unique<InterpolationSource>(*from.interpolation_source) : nullptr;
    to.rare = from.rare ? std::make_unique<RareBase>(*from.rare) : nullptr;
    // Only the fact that there is a cache carries over: the copy starts with a fresh one and takes
    // none of the original's contents.
    if (from.bitmap_cache) to.bitmap_cache.reset(new BitmapCache());
    to.depth = from.depth;
    to.clip_depth = from.clip_depth;
    to.capture_word = from.capture_word;
    to.render_stamp = from.render_stamp;
    to.attached_serial = from.attached_serial;
    to.child_replaced_serial = from.child_replaced_serial;
    to.placed_generation = from.placed_generation;
    to.flags = from.flags;
    if (to.avm2_object) keep_stage_listeners_of_copy(to);
    to.place_frame = from.place_frame;
    to.ratio = from.ratio;
    to.capture_state = from.capture_state;
    to.timeline_jumped = from.timeline_jumped;
    to.blend_mode = from.blend_mode;
}

DisplayObject make_static_text(pennon_gc::Mutation& mc, SwfMovie movie, std::shared_ptr<const TextShared> shared) {
    return DisplayObject(Kind::Text, mc.alloc<StaticTextRecord>(movie, std::move(shared)));
}

DisplayObject instantiate_graphic(pennon_gc::Mutation& mc, const DisplayObject& tmpl) {
    const auto& from = *tmpl.as<GraphicRecord>();
    // Both records point to the same GraphicShared, so its records are parsed once and its meshes
    // serve all the instances.
    auto made = mc.alloc<GraphicRecord>(tmpl.base().movie, from.shared);
    auto& to = made.write(mc);
    clone_base(to, from);
    to.as3_class = from.as3_class;
    if (from.drawing) to.drawing = DrawingCell(new Drawing(*from.drawing));
    if (from.nine_slice) to.nine_slice = SlicedCell(new SlicedEntry(*from.nine_slice));
    // replace_with resets draw_value32 and mesh_choice when the definition changes. Here the
    // definition stays the same, so they are taken over.
    to.draw_value32 = from.draw_value32;
    to.draw_value64 = from.draw_value64;
    to.mesh_choice = from.mesh_choice;
    return DisplayObject(Kind::Graphic, made);
}

void replace_with(UpdateContext& ctx, const DisplayObject& o, std::uint16_t id,
                  const std::optional<DisplayObject>& entry) {
    if (o.kind() == Kind::Graphic) {
        if (entry && entry->kind() == Kind::Graphic) {
            auto& r = o.as<GraphicRecord>().write(ctx.mc);
            // Only the definition is swapped; the matrix, name and script objects stay. A shape
            // that has a drawing keeps it, and graphic_bounds and graphic_local_hit go on
            // answering from that drawing.
            r.shared = entry->as<GraphicRecord>()->shared;
            r.draw_value32 = 0;
            r.mesh_choice = MeshChoice{};
            // The nine-slice record itself stays; only its handle is dropped together with the old
            // definition.
            if (r.nine_slice) r.nine_slice->handle.reset();
        } else {
            PENNON_WARN(kShapeObjectTarget, "PlaceObject: expected Graphic at character ID {}", id);
        }
    } else if (o.kind() == Kind::Text) {
        if (entry && entry->kind() == Kind::Text) {
            o.as<StaticTextRecord>().write(ctx.mc).shared = entry->as<StaticTextRecord>()->shared;
        } else {
            PENNON_WARN(kShapeObjectTarget, "PlaceObject: expected text at character ID {}", id);
        }
    } else {
        // Other kinds leave before the invalidation below, while a mismatch in the two branches
        // above still reaches it.
        return;
    }
    invalidate_cached_bitmap(o);
}

// Asking has a side effect: once a Graphic has a drawing, even an empty one, its bounds and hit
// tests use that instead of the definition. Call drawing_of to look without creating one.
Drawing* as_drawing(const DisplayObject& o) {
    switch (o.kind()) {
        case Kind::Graphic: {
            auto& cell = const_cast<GraphicRecord&>(*o.as<GraphicRecord>()).drawing;
            if (!cell) cell = DrawingCell(new Drawing());
            return cell.get();
        }
        case Kind::MovieClip: {
            auto& cell = const_cast<MovieClipRecord&>(*o.as<MovieClipRecord>()).drawing;
            if (!cell) {
                invalidate_cached_bitmap(o);
                cell = DrawingCell(new Drawing());
            }
            return cell.get();
        }
        default: return nullptr;
    }
}

const Drawing* drawing_of(const DisplayObject& o) {
    switch (o.kind()) {
        case Kind::Graphic: return o.as<GraphicRecord>()->drawing.get();
        case Kind::MovieClip: return o.as<MovieClipRecord>()->drawing.get();
        default: return nullptr;
    }
}

Rect graphic_bounds(const DisplayObject& graphic, BoundsMode mode) {
    const auto& r = *graphic.as<GraphicRecord>();
    bool edges = mode == BoundsMode::Edges;
    if (r.drawing) return edges ? r.drawing->edge_bounds() : r.drawing->shape_bounds();
    return edges ? r.shared->edge_bounds : r.shared->bounds;
}

bool graphic_local_hit(const DisplayObject& graphic, Point local_point, const pennon_render::Matrix& local) {
    const auto& r = *graphic.as<GraphicRecord>();
    if (r.drawing) return r.drawing->hit_test(draw_point(local_point), local);
    // May parse the definition's tag on the first test, unlike graphic_bounds, which needs just
    // the header's rectangles.
    return pennon_render::shape_hit_test(r.shared->shape.get(), draw_point(local_point), local);
}

bool drawing_hit_under(const Drawing& drawing, Point p, const pennon_render::Matrix& m) {
    // A cheap test against the transformed bounds comes first. With an `m` that scales by 2 and
    // bounds from 0 to 100, a point at 150 lies within 0 to 200 and goes on to be tested at 75 in
    // the drawing's own space. Invalid bounds are not multiplied but replaced by the invalid
    // rectangle.
    if (!rect_contains(is_valid(drawing.shape_bounds()) ? m * drawing.shape_bounds() : invalid_rect(), p)) return false;
    auto inv = invert(m);
    // A matrix without an inverse, such as one with a scale of 0, hits nothing.
    if (!inv) return false;
    return drawing.hit_test(draw_point(*inv * p), *inv);
}

}  // namespace pennon_display
