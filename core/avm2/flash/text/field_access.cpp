/*
 * Links a script value to its text field and keeps the display record in step with the field. A
 * native gets a FieldRef from field_receiver, changes the field and then calls field_changed,
 * which copies the bounds and marks the cached drawing stale. Fonts for layout come from a movie's
 * library: the object's own movie in FieldFonts, the root movie in new_script_field.
 */
#include "core/avm2/flash/text/field_access.hpp"

#include <cmath>

#include "core/avm2/flash/player_machine.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/display/stage.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "render/backend.hpp"

namespace pennon_avm2_flash {

using pennon_display::Kind;
using pennon_display::LeafRecord;

std::optional<FieldRef> field_receiver(Value self) {
    auto d = receiver(self);
    if (!d || d->kind() != Kind::EditText) return std::nullopt;
    auto field = d->as<LeafRecord>()->edit_text;
    if (!field) return std::nullopt;
    return FieldRef{*d, std::move(field)};
}

// Members are initialised in the order the class declares them. fonts_ is built from library_ and
// movie_, so both must stay declared before it.
FieldFonts::FieldFonts(Context& cx, const DisplayObject& object)
    : library_(update_context(cx)),
      movie_(library_.library_for_movie(object.base().movie)),
      fonts_(library_, movie_ ? movie_->get() : nullptr, update_context(cx)) {}

void field_changed(Context& cx, const FieldRef& f) {
    const auto& b = f.field->bounds();
    auto& leaf = f.object.as<LeafRecord>().write(cx.mc());
    const pennon_display::Rect r{swf::Twips{b.x_min}, swf::Twips{b.x_max}, swf::Twips{b.y_min}, swf::Twips{b.y_max}};
    if (!(leaf.bounds == r)) leaf.bounds = r;
    pennon_display::invalidate_cached_bitmap(f.object);
}

double field_device_ratio(Context& cx, const FieldRef& f) {
    if (f.field->has_flag(pennon_text::EditTextFlag::USE_OUTLINES)) return 1.0;
    auto& ctx = update_context(cx);
    float scale = static_cast<float>(ctx.renderer.viewport_dimensions().scale_factor);
    if (!(std::isfinite(scale) && scale > 0)) scale = 1.0f;
    const auto& view = ctx.root.stage_settings.view_matrix;
    const float sx = view.a / scale, sy = view.d / scale;
    const auto m = pennon_display::local_to_global_matrix_without_own_scroll_rect(f.object);
    const float a = m.a, b = m.b, c = m.c, d = m.d;
    const float vertical = std::hypot(c * sx, d * sy), horizontal = std::hypot(a * sx, b * sy);
    // With an identity view and scale 1, a field stretched to twice its width has a = 2 and d = 1,
    // giving 0.5. A zero horizontal length gives infinity or NaN, which falls back to 1.
    const double r = static_cast<double>(vertical) / horizontal;
    return std::isfinite(r) && r > 0 ? r : 1.0;
}

DisplayObject new_script_field(pennon_core::UpdateContext& ctx, Context& cx, double width, double height,
                               pennon_display::Kind kind) {
    const auto movie = ctx.root.root_movie;
    auto o = pennon_display::make_object(ctx.mc, kind, movie);
    pennon_text::EditTextMovie m;
    m.swf_version = movie.gc() ? movie->version() : cx.swf_version;
    m.is_avm2 = true;
    pennon_library::Library library(ctx);
    auto lib = library.library_for_movie(movie);
    pennon_library::LibraryLayoutContext fonts(library, lib ? lib->get() : nullptr, ctx);
    auto field = std::make_shared<pennon_text::EditTextData>(
        pennon_text::EditTextData::from_swf_tag(fonts, pennon_text::EditTextData::script_tag(width, height), m));
    auto& leaf = o.as<LeafRecord>().write(ctx.mc);
    // b refers into the field object, not to the pointer, so moving the pointer into the record
    // below leaves that object alive.
    const auto& b = field->bounds();
    leaf.bounds = {swf::Twips{b.x_min}, swf::Twips{b.x_max}, swf::Twips{b.y_min}, swf::Twips{b.y_max}};
    leaf.edit_text = std::move(field);
    return o;
}

}  // namespace pennon_avm2_flash
