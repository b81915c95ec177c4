/*
 * Keeps a morph shape's record in step with the definition it shares and finds the mesh it is
 * drawn with. Setting the ratio or swapping the definition also refreshes the stored bounds from
 * the frame at the current ratio. Drawing asks that frame's mesh cache first, tessellates when the
 * cache declines, and now and then remakes the meshes of other ratios. The rules class at the end
 * passes the display list's hit tests and ratio changes to these functions.
 */
#include "core/timeline/morph_shape_object.hpp"

#include "base/log.hpp"
#include "core/display/interactive.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"

namespace pennon_timeline {

namespace {

constexpr const char* kMorphShapeObjectTarget = "pennon::timeline::morph";

using pennon_display::DisplayObject;
using pennon_display::Kind;

// No Mutation is taken, so a write through this reference passes no write barrier. A field holding
// an arena handle would have to be set through write(mc) instead.
MorphShapeRecord& record_mut(const DisplayObject& o) {
    // Only plain fields change here; the record holds no arena handles of its own.
    return const_cast<MorphShapeRecord&>(*o.as<MorphShapeRecord>());
}

// Reads both the base's ratio and the record's definition, so it must run after either of them
// changes, not before.
void refresh_bounds(const DisplayObject& o) {
    auto& r = record_mut(o);
    r.bounds = r.shared->get_frame(o.base().ratio)->shape.shape_bounds;
}

bool morph_hit(const DisplayObject& o, pennon_display::Point local, const pennon_render::Matrix& inv) {
    const auto& r = *o.as<MorphShapeRecord>();
    return morph_local_hit(*r.shared, o.base().ratio, {local.x.get(), local.y.get()}, inv);
}

}  // namespace

DisplayObject make_morph_shape(pennon_gc::Mutation& mc, pennon_display::SwfMovie movie,
                               std::shared_ptr<MorphShapeShared> shared) {
    DisplayObject o(Kind::MorphShape, mc.alloc<MorphShapeRecord>(movie, std::move(shared)));
    // Done at once because instantiate_morph_shape copies the template's bounds instead of
    // computing them.
    refresh_bounds(o);
    return o;
}

DisplayObject instantiate_morph_shape(pennon_gc::Mutation& mc, const DisplayObject& tmpl) {
    const auto& from = *tmpl.as<MorphShapeRecord>();
    auto made = mc.alloc<MorphShapeRecord>(tmpl.base().movie, from.shared);
    auto& to = made.write(mc);
    pennon_display::clone_base(to, from);
    // Copying suffices here: the definition is shared and the base comes from the same template.
    to.bounds = from.bounds;
    to.mesh_choice = from.mesh_choice;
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
        // The held scale was reached with the old definition's meshes, so it is dropped together
        // with them. The ratio stays: a morph at 30000 shows the new definition at 30000.
        r.mesh_choice = pennon_display::MeshChoice{};
        refresh_bounds(morph);
    } else {
        PENNON_WARN(kMorphShapeObjectTarget, "PlaceObject: expected morph shape at character ID {}", id);
    }
    pennon_display::invalidate_cached_bitmap(morph);
}

pennon_display::MeshDraw morph_draw_handle(const DisplayObject& morph, pennon_render::RenderBackend& backend,
                                           pennon_render::BitmapSource& bitmaps,
                                           const pennon_display::MeshRequest& request) {
    using pennon_display::MeshAnswer;
    using pennon_display::MeshMode;
    auto& r = record_mut(morph);
    const std::uint16_t ratio = morph.base().ratio;
    auto frame = r.shared->get_frame(ratio);
    const float s = request.scale;
    const auto found = frame->meshes.find_for_object(r.mesh_choice, request.mode, request.now, request.frame, s,
                                                     request.second_started);
    pennon_display::MeshDraw out;
    if (found.answer == MeshAnswer::Use) {
        out.handle = found.handle;
        // In the other modes strokes_off keeps its default.
        out.strokes_off = (request.mode == MeshMode::Stage || request.mode == MeshMode::ForceStrokes) &&
                          frame->meshes.strokes_off(request.now, s);
    } else {
        if (found.answer == MeshAnswer::TessellateForQuality) backend.note_meshes_remade();
        // Drawing into a draw target leaves the held scale alone, so it cannot unsettle the scale
        // kept for the other modes.
        if (request.mode != MeshMode::DrawTarget) r.mesh_choice.held = s;
        out.handle = r.shared->make(backend, bitmaps, *frame, s, request.now);
    }
    // Held scale: once a second, the other kept frames catch up with it.
    const bool settled = request.mode == MeshMode::ForceStrokes || r.mesh_choice.settled();
    // ForceStrokes counts as settled whatever the choice says; Stage has to wait for it.
    if ((request.mode == MeshMode::Stage || request.mode == MeshMode::ForceStrokes) && request.second_started &&
        settled) {
        std::size_t remade = 0;
        // The current ratio is left out because it was answered above. With ratios 0, 100 and 200
        // kept and 100 showing, 0 and 200 are tested; if just 200 has drifted, remade ends at 1.
        // The backend is told once, however many were remade.
        r.shared->for_each_other_frame(ratio, [&](const MorphFrame& other) {
            if (!other.meshes.strokes_off(request.now, s)) return;
            r.shared->make(backend, bitmaps, other, s, request.now);
            ++remade;
        });
        if (remade > 0) {
            backend.note_meshes_remade();
            PENNON_DEBUG("pennon_core::display_object::morph_shape",
                         "MorphShape id={} made again for a held scale {:.2f}: {} ratios besides {}", r.shared->id(), s,
                         remade, ratio);
        }
    }
    return out;
}

namespace {

class MorphShapeRules final : public pennon_core::MorphShapeRules {
public:
    bool local_hit(const DisplayObject& o, pennon_display::Point p, const pennon_render::Matrix& inv) override {
        return morph_hit(o, p, inv);
    }
    void set_ratio(const DisplayObject& o, std::uint16_t ratio) override { set_morph_ratio(o, ratio); }
};

}  // namespace

std::unique_ptr<pennon_core::MorphShapeRules> make_morph_shape_rules() { return std::make_unique<MorphShapeRules>(); }

}  // namespace pennon_timeline
