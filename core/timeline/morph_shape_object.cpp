#include "core/timeline/morph_shape_object.hpp"

#include "base/log.hpp"
#include "core/display/interactive.hpp"
#include "core/display/ops.hpp"
#include "core/update_context.hpp"

namespace pennon_timeline {

namespace {

constexpr const char* kTarget = "pennon::timeline::morph";

using pennon_display::DisplayObject;
using pennon_display::Kind;

MorphShapeRecord& record_mut(const DisplayObject& o) {
    // Only plain fields change here; the record holds no arena handles of its own.
    return const_cast<MorphShapeRecord&>(*o.as<MorphShapeRecord>());
}

void refresh_bounds(const DisplayObject& o) {
    auto& r = record_mut(o);
    r.bounds = r.shared->get_frame(o.base().ratio)->shape.shape_bounds;
}

bool local_hit(const DisplayObject& o, pennon_display::Point local, const pennon_render::Matrix& inv) {
    const auto& r = *o.as<MorphShapeRecord>();
    return morph_local_hit(*r.shared, o.base().ratio, {local.x.get(), local.y.get()}, inv);
}

}  // namespace

DisplayObject make_morph_shape(pennon_gc::Mutation& mc, pennon_display::SwfMovie movie,
                               std::shared_ptr<MorphShapeShared> shared) {
    DisplayObject o(Kind::MorphShape, mc.alloc<MorphShapeRecord>(movie, std::move(shared)));
    refresh_bounds(o);
    return o;
}

DisplayObject instantiate_morph_shape(pennon_gc::Mutation& mc, const DisplayObject& tmpl) {
    const auto& from = *tmpl.as<MorphShapeRecord>();
    auto made = mc.alloc<MorphShapeRecord>(tmpl.base().movie, from.shared);
    auto& to = made.write(mc);
    pennon_display::clone_base(to, from);
    to.bounds = from.bounds;
    to.last_scale = from.last_scale;
    return DisplayObject(Kind::MorphShape, made);
}

void set_morph_ratio(const DisplayObject& morph, std::uint16_t ratio) {
    morph.base_mut().ratio = ratio;
    refresh_bounds(morph);
}

void replace_morph_with(pennon_core::UpdateContext&, const DisplayObject& morph, std::uint16_t id,
                        const std::optional<DisplayObject>& entry) {
    if (entry && entry->kind() == Kind::MorphShape) {
        auto& r = record_mut(morph);
        r.shared = entry->as<MorphShapeRecord>()->shared;
        r.last_scale = 0.0f;
        refresh_bounds(morph);
    } else {
        PENNON_WARN(kTarget, "PlaceObject: expected morph shape at character ID {}", id);
    }
    pennon_display::invalidate_cached_bitmap(morph);
}

pennon_render::ShapeHandle morph_draw_handle(const DisplayObject& morph, pennon_render::RenderBackend& backend,
                                             pennon_render::BitmapSource& bitmaps, float scale, std::uint64_t clock) {
    auto& r = record_mut(morph);
    auto frame = r.shared->get_frame(morph.base().ratio);
    r.last_scale = scale;
    return r.shared->draw_handle(backend, bitmaps, *frame, scale, clock);
}

void install_morph_shapes() { pennon_display::interactive_handlers().morph_shape_local_hit = &local_hit; }

}  // namespace pennon_timeline
