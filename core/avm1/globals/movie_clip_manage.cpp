// MovieClip: attaching, duplicating, creating and removing clips, depths,
// point mapping, hit tests, bounds and drags.
#include <cmath>

#include "base/log.hpp"
#include "core/audio/backend.hpp"
#include "core/avm1/display_access.hpp"
#include "core/avm1/globals/bitmap_data.hpp"
#include "core/avm1/globals/movie_clip_members.hpp"
#include "core/avm1/object_data.hpp"
#include "core/display/bitmap_object.hpp"
#include "core/display/child_container.hpp"
#include "core/display/drawing.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/input/input_intake.hpp"
#include "core/library/layout_fonts.hpp"
#include "core/library/library.hpp"
#include "core/library/movie_library.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/text/edit_text.hpp"
#include "core/timeline/library_access.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/pointer.hpp"
#include "render/matrix.hpp"

namespace pennon_core::avm1::globals::movie_clip {

namespace {

namespace dops = pennon_display;
using pennon_display::Kind;
using pennon_display::Point;
using pennon_display::Rect;
constexpr std::string_view kManageTarget = "pennon_core::avm1::globals::movie_clip";
// Script depths are stored with this added, so script depth 0 is internal depth 16384 and script
// depth -16384 is internal depth 0. Depths held by display objects and their lists are internal
// ones.
constexpr int32_t kDepthBias = 16384;
// This is an internal depth; for a script the highest is 2130706428 - 16384 = 2130690044.
constexpr int32_t kMaxDepth = 2130706428;

// The sum is taken unsigned because signed overflow is undefined. Script depth 2147483647 wraps to
// -2147467265, which depth_in_range then refuses.
int32_t script_to_internal(int32_t depth) {
    return static_cast<int32_t>(static_cast<uint32_t>(depth) + static_cast<uint32_t>(kDepthBias));
}
Result<int32_t> depth_arg(Activation& a, Value v) { return f64_to_i32(PENNON_TRY(v.coerce_to_f64(a))); }
bool depth_in_range(int32_t internal) { return internal >= 0 && internal <= kMaxDepth; }

// An AVM1 parent: a movie clip of an AVM1 movie.
std::optional<DisplayObject> avm1_clip_parent(const DisplayObject& d) {
    // Clones, removals and depth swaps go through this, so they do nothing for an object without
    // such a parent, or one inside a button.
    const auto p = dops::avm1_parent(d);
    if (!p || p->kind() != Kind::MovieClip || p->base().is_action_script_3()) return std::nullopt;
    return p;
}

// A script-made text field of `movie` at (x, y) with a size, in pixels.
DisplayObject new_text_field(UpdateContext& ctx, const pennon_common::tag_utils::SwfMovie& movie, int32_t x, int32_t y,
                             int32_t width, int32_t height) {
    // The field is only built here; the caller names it, puts it at a depth and runs its
    // post-instantiation.
    auto o = dops::make_object(ctx.mc, Kind::EditText, movie);
    pennon_text::EditTextMovie m;
    m.swf_version = movie->version();
    m.is_avm2 = movie->is_action_script_3();
    pennon_library::Library library(ctx);
    const auto lib = library.library_for_movie(movie);
    // The text is laid out with the fonts of the movie's library, or with no library when the
    // movie has none registered.
    pennon_library::LibraryLayoutContext fonts(library, lib ? lib->get() : nullptr, ctx);
    auto data = std::make_shared<pennon_text::EditTextData>(
        pennon_text::EditTextData::from_swf_tag(fonts, pennon_text::EditTextData::script_tag(width, height), m));
    auto& leaf = o.as<dops::LeafRecord>().write(ctx.mc);
    const auto& b = data->bounds();
    // The record keeps its own copy of the laid-out box, in the order left, right, top, bottom.
    leaf.bounds = {swf::Twips{b.x_min}, swf::Twips{b.x_max}, swf::Twips{b.y_min}, swf::Twips{b.y_max}};
    leaf.edit_text = std::move(data);
    // The position goes into the matrix alone; the size was already given to the tag the text data
    // was made from.
    const auto [tx, ty] = pennon_text::EditTextData::script_translation(x, y);
    auto matrix = o.base().matrix;
    matrix.tx = decltype(matrix.tx){tx};
    matrix.ty = decltype(matrix.ty){ty};
    dops::set_matrix(o, matrix);
    o.base_mut().set(dops::flag::AVM1_SCRIPT_CREATED, true);
    return o;
}

// Assigns the init object's properties (last key first) onto an object that
// is no movie clip; a clip takes them in its post-instantiation.
Result<void> apply_init_object(Activation& a, const DisplayObject& d, std::optional<Object> init) {
    if (!init) return {};
    const auto target = script_object_of(d);
    if (!target) return {};
    // The keys are gathered before anything is assigned, so a setter that changes the init object
    // can't disturb the loop. The first error ends it, and the properties set until then remain.
    const std::vector<AvmString> keys = init->get_keys(a, false);
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        const Value v = PENNON_TRY(init->get(*key, a));
        PENNON_TRY_VOID(target->set_internal(*key, v, a));
    }
    return {};
}

// A movie clip is constructed (init object, registered class) in its
// post-instantiation; other kinds take the init object after it.
Result<void> post_instantiate(Activation& a, UpdateContext& ctx, const DisplayObject& d, std::optional<Object> init) {
    // The object must already have its name and its place in the parent when this is called, as
    // construction may run script that looks at them. For a clip this reports no error; for other
    // kinds an error from the init object is passed on.
    if (d.kind() == Kind::MovieClip) {
        std::optional<pennon_gc::GcErased> erased;
        // The timeline code takes the init object as an untyped collected pointer.
        if (init) erased = init->ptr().erase();
        pennon_timeline::post_instantiation(ctx, d, true, true, erased);
        return {};
    }
    dops::post_instantiation(ctx, d, dops::Instantiator::Avm1);
    return apply_init_object(a, d, init);
}

// A pixel is 20 twips, so 30 twips read as 1.5.
Value pixels(int32_t twips) { return num(swf::Twips{twips}.to_pixels()); }

// Without a running player the mouse counts as being at the default point.
pennon_core::TwipsPoint mouse_now(UpdateContext& ctx) {
    const auto handle = ctx.player_handle();
    if (handle && handle->player) return handle->player->input_intake().mouse_position;
    return {};
}

}  // namespace

// The depth is an internal one, already biased by the caller. Nothing is made when the context or
// a fitting parent is missing or the depth is out of range.
std::optional<DisplayObject> clone_sprite(Activation& a, const DisplayObject& source, AvmString name, int32_t depth,
                                          std::optional<Object> init) {
    auto* ctx = update_of(a);
    if (!ctx) return std::nullopt;
    const auto parent = avm1_clip_parent(source);
    if (!parent || !depth_in_range(depth)) return std::nullopt;
    std::optional<DisplayObject> made;
    // Zero stands for no library character, as with clips made by script. Such a clip is cloned as
    // a new empty one, while an object of another kind without a character can't be cloned.
    const uint16_t id = pennon_timeline::character_id(source).value_or(0);
    if (id != 0) made = pennon_timeline::instantiate_by_id(*ctx, *parent, id);
    else if (source.kind() == Kind::MovieClip) made = pennon_timeline::new_movie_clip(*ctx, parent->base().movie);
    if (!made) return std::nullopt;
    const DisplayObject o = *made;
    // Flag and name are set before the clone joins the parent, so it is never listed there
    // unnamed.
    o.base_mut().set(dops::flag::AVM1_SCRIPT_CREATED, true);
    o.base_write(ctx->mc).name = name;
    dops::replace_at_depth(*ctx, *parent, o, depth);
    // The clone starts with the position, scale and tint the source has now, not those it was
    // first placed with.
    dops::set_matrix(o, source.base().matrix);
    o.base_mut().color_transform = source.base().color_transform;
    if (o.kind() == Kind::MovieClip && source.kind() == Kind::MovieClip) {
        const auto& handlers = pennon_timeline::clip_event_handlers(source);
        const auto* src_data = pennon_timeline::clip_data(source);
        // Handlers the clone already has are kept. Copying comes before post-instantiation, so
        // that they are in place when the clone is constructed.
        if (!handlers.empty() && src_data && !pennon_timeline::clip_data(o)->clip_event_handlers)
            pennon_timeline::init_clip_event_handlers(o, src_data->handled_events, handlers);
        const auto& src_rec = *source.as<dops::MovieClipRecord>();
        if (src_rec.drawing) {
            auto& rec = const_cast<dops::MovieClipRecord&>(*o.as<dops::MovieClipRecord>());
            // Shapes drawn by script are not part of the library character, so they are copied
            // separately. The clone gets a drawing of its own, and later drawing in one clip
            // leaves the other alone.
            rec.drawing = dops::DrawingCell(new dops::Drawing(*src_rec.drawing));
        }
    }
    (void)post_instantiate(a, *ctx, o, init);
    // The clone is returned even if applying the init object failed, since it is already in the
    // parent's list.
    return o;
}

void remove_display_object(Activation& a, const DisplayObject& d) {
    auto* ctx = update_of(a);
    if (!ctx) return;
    const int32_t depth = d.base().depth;
    // Only internal depths 16384 to 2130706415, script depths 0 to 2130690031, may be removed. An
    // object at a negative script depth stays until swapDepths brings it into that range.
    if (depth < kDepthBias || depth >= 2130706416 || d.base().has(dops::flag::AVM1_REMOVED)) return;
    if (const auto parent = avm1_clip_parent(d)) dops::remove_child(*ctx, *parent, d);
}

void start_drag_impl(Activation& a, const DisplayObject& d, bool lock_center,
                     std::optional<std::array<double, 4>> bounds) {
    auto* ctx = update_of(a);
    if (!ctx) return;
    // An invalid rectangle is passed on when the script gave no bounds.
    Rect r = dops::invalid_rect();
    if (bounds) {
        // A side that is not finite becomes 0, so a left of -Infinity with a right of 100 gives 0
        // to 100.
        auto tw = [](double px) { return std::isfinite(px) ? swf::Twips::from_pixels(px) : swf::Twips{0}; };
        const auto [l, t, rt, b] = *bounds;
        // Sides given in the wrong order are exchanged: left 100 and right 20 become 20 to 100.
        // The rectangle takes both x values first, then both y values, while the script gives
        // left, top, right, bottom.
        r = Rect{tw(std::min(l, rt)), tw(std::max(l, rt)), tw(std::min(t, b)), tw(std::max(t, b))};
    }
    // The mouse position of this moment is handed over as the start of the drag.
    pennon_timeline::start_drag(*ctx, d, mouse_now(*ctx), lock_center, r);
}

void stop_drag(Activation& a) {
    auto* ctx = update_of(a);
    if (!ctx) return;
    // The drag is brought up to the current mouse position before it ends; otherwise the clip
    // would stay where the last update left it.
    pennon_timeline::update_drag(*ctx, pennon_core::PointerFacts{mouse_now(*ctx), true, 0});
    pennon_timeline::stop_drag(*ctx);
}

Result<Value> attach_movie(Activation& activation, Object this_obj, std::span<const Value> args) {
    const auto c = clip_of(this_obj);
    auto* ctx = update_of(activation);
    if (!c || !ctx) return Value();
    if (args.size() < 3) {
        PENNON_ERROR(kManageTarget, "MovieClip.attachMovie: Too few parameters");
        return Value();
    }
    // Each coercion may run script and may fail, so all of them come before anything is created.
    const AvmString export_name = PENNON_TRY(args[0].coerce_to_string(activation));
    const AvmString new_name = PENNON_TRY(args[1].coerce_to_string(activation));
    const int32_t depth = script_to_internal(PENNON_TRY(depth_arg(activation, args[2])));
    // Checked before the instance is made, so a bad depth leaves the display list untouched.
    if (!depth_in_range(depth)) return Value();
    const std::optional<DisplayObject> made =
        pennon_timeline::instantiate_by_export_name(*ctx, *c, pennon_wstr::WString::from_wstr(export_name.as_wstr()));
    if (!made) {
        PENNON_WARN(kManageTarget, "Unable to attach '{}'", export_name);
        return Value();
    }
    made->base_mut().set(dops::flag::AVM1_SCRIPT_CREATED, true);
    made->base_write(ctx->mc).name = new_name;
    dops::replace_at_depth(*ctx, *c, *made, depth);
    std::optional<Object> init;
    // Only a true object serves as init object; other values, a movie clip among them, are ignored
    // here, while duplicateMovieClip coerces its third argument.
    if (args.size() > 3 && args[3].is_object()) init = args[3].get_object();
    // An error from here reaches the script although the new instance is already attached.
    PENNON_TRY_VOID(post_instantiate(activation, *ctx, *made, init));
    return object_or_undef(*made);
}

Result<Value> attach_bitmap(Activation& activation, Object this_obj, std::span<const Value> args) {
    const auto c = clip_of(this_obj);
    auto* ctx = update_of(activation);
    if (!c || !ctx || args.size() < 2 || !args[0].is_object()) return Value();
    const auto data = bitmap_data::bitmap_of(args[0].get_object());
    // The first argument must be an object that holds a bitmap; otherwise nothing is attached.
    if (!data) return Value();
    const int32_t depth = script_to_internal(PENNON_TRY(depth_arg(activation, args[1])));
    // Smoothing is the fourth argument and is off when missing.
    const bool smoothing = args.size() > 3 && args[3].as_bool(activation.swf_version());
    const DisplayObject made = dops::new_bitmap_with_bitmap_data(ctx->mc, 0, *data, smoothing, c->base().movie);
    dops::replace_at_depth(*ctx, *c, made, depth);
    // The bitmap is put at its depth before this runs, as with attached clips. The script gets no
    // reference to it, as the method returns undefined either way.
    dops::post_instantiation(*ctx, made, dops::Instantiator::Avm1);
    return Value();
}

Result<Value> duplicate_movie_clip(Activation& activation, Object this_obj, std::span<const Value> args) {
    const auto c = clip_of(this_obj);
    if (!c) return Value();
    if (args.empty()) {
        PENNON_ERROR(kManageTarget, "MovieClip.duplicateMovieClip: Too few parameters");
        return Value();
    }
    const AvmString name = PENNON_TRY(args[0].coerce_to_string(activation));
    // Without a depth argument the copy goes to script depth 0, which is the bias itself.
    int32_t depth = kDepthBias;
    std::optional<Object> init;
    if (args.size() > 1) {
        depth = script_to_internal(PENNON_TRY(depth_arg(activation, args[1])));
        if (args.size() > 2) init = PENNON_TRY(args[2].coerce_to_object_or_bare(activation));
    }
    // The range check is left to clone_sprite, which returns nothing for a bad depth.
    const auto made = clone_sprite(activation, *c, name, depth, init);
    // Below SWF 6 the copy is made all the same, but the script gets undefined and must reach it
    // by name.
    if (activation.swf_version() < 6 || !made) return Value();
    return object_or_undef(*made);
}

Result<Value> remove_movie_clip(Activation& activation, Object this_obj, std::span<const Value> args) {
    (void)args;
    // display_of accepts display objects of other kinds too, while most methods here insist on a
    // clip. The depth limits are applied in remove_display_object.
    if (const auto d = display_of(this_obj)) remove_display_object(activation, *d);
    return Value();
}

Result<Value> create_empty_movie_clip(Activation& activation, Object this_obj, std::span<const Value> args) {
    const auto c = clip_of(this_obj);
    auto* ctx = update_of(activation);
    if (!c || !ctx) return Value();
    if (args.size() < 2) {
        PENNON_ERROR(kManageTarget, "MovieClip.createEmptyMovieClip: Too few parameters");
        return Value();
    }
    const AvmString name = PENNON_TRY(args[0].coerce_to_string(activation));
    const int32_t depth = script_to_internal(PENNON_TRY(depth_arg(activation, args[1])));
    const DisplayObject made = pennon_timeline::new_movie_clip(*ctx, c->base().movie);
    made.base_mut().set(dops::flag::AVM1_SCRIPT_CREATED, true);
    made.base_write(ctx->mc).name = name;
    dops::replace_at_depth(*ctx, *c, made, depth);
    pennon_timeline::post_instantiation(*ctx, made, true, true);
    // The script object is looked up only after post-instantiation; without one there is nothing
    // to call onConstruct on and the result is undefined.
    const auto obj = script_object_of(made);
    if (!obj) return Value();
    // The handler runs under the version of the movie that owns the new clip, which may differ
    // from the caller's.
    const uint8_t version = made.base().swf_version();
    Activation act(activation.context(), version);
    act.avm1 = activation.avm1;
    act.id.name = "[onConstruct]";
    // The new clip is both the scope and `this`, so bare names in onConstruct resolve on it and
    // not in the function that called createEmptyMovieClip.
    act.scope = Scope::make(activation.gc(), activation.avm1->env_for(version).global_scope, ScopeKind::Target, *obj);
    act.constant_pool = activation.avm1->constant_pool;
    act.this_value = Value::object(*obj);
    act.base_object = *obj;
    const AvmString on_construct = AvmString::new_ascii_static(activation.gc(), "onConstruct");
    if (obj->has_property(act, on_construct)) {
        auto r = obj->call_method(on_construct, {}, act, CallReason::Special);
        // An error in onConstruct is dealt with here, so the caller still receives its clip.
        if (!r) activation.avm1->handle_error(act, r.error());
    }
    return Value::object(*obj);
}

Result<Value> create_text_field(Activation& activation, Object this_obj, std::span<const Value> args) {
    const auto c = clip_of(this_obj);
    auto* ctx = update_of(activation);
    if (!c || !ctx) return Value();
    // Depth and box are coerced first and the name last, after the field is built; scripts with
    // conversion methods can observe this order.
    const double depth = PENNON_TRY(arg(args, 1).coerce_to_f64(activation));
    int32_t box[4];
    for (size_t i = 0; i < 4; ++i) box[i] = PENNON_TRY(arg(args, 2 + i).coerce_to_i32(activation));
    // The field belongs to the movie of the running code, and so takes its version and fonts from
    // there. The clip's own movie is used only when no code clip is known.
    const auto base = base_clip(activation);
    const auto movie = base ? base->base().movie : c->base().movie;
    const DisplayObject field = new_text_field(*ctx, movie, box[0], box[1], box[2], box[3]);
    const AvmString name = PENNON_TRY(arg(args, 0).coerce_to_string(activation));
    field.base_write(ctx->mc).name = name;
    // The depth is clamped, as a cast outside the range would be undefined: 3e9 becomes INT32_MAX
    // and NaN becomes 0.
    const int32_t saturated = std::isnan(depth)        ? 0
                              : depth >= 2147483647.0  ? INT32_MAX
                              : depth <= -2147483648.0 ? INT32_MIN
                                                       : static_cast<int32_t>(depth);
    dops::replace_at_depth(*ctx, *c, field, script_to_internal(saturated));
    dops::post_instantiation(*ctx, field, dops::Instantiator::Avm1);
    // Below SWF 8 the field exists but is not returned, so scripts find it by name.
    if (activation.swf_version() < 8) return Value();
    return object_or_undef(field);
}

Result<Value> swap_depths(Activation& activation, Object this_obj, std::span<const Value> args) {
    const auto c = clip_of(this_obj);
    auto* ctx = update_of(activation);
    if (!c || !ctx || c->base().has(dops::flag::AVM1_REMOVED)) return Value();
    const auto parent = avm1_clip_parent(*c);
    if (!parent) return Value();
    const Value v = arg(args, 0);
    int32_t depth;
    if (v.is_number()) {
        // A number is a script depth and needs the bias; the depth read from a target further down
        // is internal already.
        depth = script_to_internal(f64_to_i32(v.get_number()));
    } else {
        const auto target = PENNON_TRY(resolve_target_display_object(activation, *c, v, false));
        if (!target) {
            PENNON_WARN(kManageTarget, "MovieClip.swapDepths: Invalid target");
            return Value();
        }
        // The target may be of a kind other than a clip, but it must share this clip's parent,
        // since the swap happens within one child list.
        const auto tp = dops::avm1_parent(*target);
        if (!tp || tp->base().is_action_script_3()) return Value();
        if (!(*tp == *parent) || target->base().has(dops::flag::AVM1_REMOVED)) {
            PENNON_WARN(kManageTarget, "MovieClip.swapDepths: Objects do not have the same parent");
            return Value();
        }
        depth = target->base().depth;
    }
    // Nothing happens when the clip is already at that depth, which also covers a clip given
    // itself as target.
    if (!depth_in_range(depth) || depth == c->base().depth) return Value();
    dops::swap_at_depth(*ctx, *parent, *c, depth);
    // Only the clip the method was called on is marked, not the object it changed places with.
    c->base_mut().set(dops::flag::TRANSFORMED_BY_SCRIPT, true);
    return Value();
}

Result<Value> get_next_highest_depth(Activation& activation, Object this_obj, std::span<const Value> args) {
    (void)args;
    (void)activation;
    const auto c = clip_of(this_obj);
    if (!c) return Value();
    int32_t h = 0;
    // The list is ordered by depth, so its last entry is the highest.
    if (const auto* list = dops::container_of(*c); list && !list->depth_list.empty())
        h = std::max(0, list->depth_list.rbegin()->first);
    // This removes the bias and adds one in a single step: a highest internal depth of 16389 is
    // script depth 5 and gives 16389 - 16383 = 6. An empty clip, or one with children only below
    // script depth 0, gives 0.
    return Value::number(h >= kDepthBias ? h - (kDepthBias - 1) : 0);
}

Result<Value> get_instance_at_depth(Activation& activation, Object this_obj, std::span<const Value> args) {
    const auto c = clip_of(this_obj);
    if (!c) return Value();
    if (args.empty()) {
        PENNON_ERROR(kManageTarget, "MovieClip.get_instance_at_depth: Too few parameters");
        return Value();
    }
    const int32_t depth = script_to_internal(PENNON_TRY(depth_arg(activation, args[0])));
    const auto* list = dops::container_of(*c);
    const auto child = list ? list->child_at_depth(depth) : std::nullopt;
    if (!child) return Value();
    const Kind k = child->kind();
    // Only these kinds are handed to the script as themselves.
    if (k == Kind::MovieClip || k == Kind::Avm1Button || k == Kind::EditText || k == Kind::Video)
        if (auto o = script_object_of(*child)) return Value::object(*o);
    // The depth is taken, but by something without a script object of its own, such as a shape;
    // the script then gets the clip that holds it. An empty depth has already returned undefined.
    return object_or_undef(*c);
}

namespace {

// The point object is changed in place and the method returns undefined. A missing or malformed
// point is logged and left as it was.
Result<Value> map_point(Activation& a, Object self, std::span<const Value> args, bool to_global) {
    const auto c = clip_of(self);
    if (!c) return Value();
    const char* which = to_global ? "localToGlobal" : "globalToLocal";
    if (args.empty() || !args[0].is_object()) {
        PENNON_WARN(kManageTarget, "MovieClip.{}: Missing point parameter", which);
        return Value();
    }
    const Object point = args[0].get_object();
    const auto x = point.get_local_stored(WStr::from_latin1("x"), a);
    const auto y = point.get_local_stored(WStr::from_latin1("y"), a);
    // Both must be numbers already; a string such as "5" is refused, not converted.
    if (!x || !y || !x->is_number() || !y->is_number()) {
        PENNON_WARN(kManageTarget, "MovieClip.{}: Invalid x and y properties", which);
        return Value();
    }
    const Point p{swf::Twips::from_pixels(x->get_number()), swf::Twips::from_pixels(y->get_number())};
    Point out = p;
    if (to_global) {
        // The clip's own scroll rectangle is left out of this matrix, so its offset is added by
        // hand below.
        const pennon_render::Matrix m = dops::local_to_global_matrix_without_own_scroll_rect(*c);
        float ox = 0, oy = 0;
        if (const auto* rare = c->base().rare_or_null(); rare && rare->scroll_rect) {
            ox = static_cast<float>(-rare->scroll_rect->x_min.get());
            oy = static_cast<float>(-rare->scroll_rect->y_min.get());
        }
        const float px = static_cast<float>(p.x.get()), py = static_cast<float>(p.y.get());
        auto r = pennon_render::twips_from_f32;
        auto add = [](int32_t l, int32_t rr) {
            return static_cast<int32_t>(static_cast<uint32_t>(l) + static_cast<uint32_t>(rr));
        };
        // The offset and the point are rounded to twips separately and then added with wrapping.
        // With no scaling, a tx of 200, a scroll rectangle starting at 100 and a point at 40, x
        // becomes 200 - 100 + 40 = 140 twips, or 7 pixels.
        out.x = swf::Twips{add(add(m.tx.get(), r(m.a * ox + m.c * oy)), r(m.a * px + m.c * py))};
        out.y = swf::Twips{add(add(m.ty.get(), r(m.b * ox + m.d * oy)), r(m.b * px + m.d * py))};
    } else if (auto local = dops::global_to_local(*c, p)) {
        // When there is no local point, as for a clip that can't be mapped back, the input
        // coordinates remain.
        out = *local;
    }
    // The coordinates are written back in either case, so even an unmapped point comes out rounded
    // to whole twips.
    PENNON_TRY_VOID(point.set_internal(AvmString::new_ascii_static(a.gc(), "x"), pixels(out.x.get()), a));
    PENNON_TRY_VOID(point.set_internal(AvmString::new_ascii_static(a.gc(), "y"), pixels(out.y.get()), a));
    return Value();
}

}  // namespace

Result<Value> local_to_global(Activation& activation, Object this_obj, std::span<const Value> args) {
    return map_point(activation, this_obj, args, true);
}
Result<Value> global_to_local(Activation& activation, Object this_obj, std::span<const Value> args) {
    return map_point(activation, this_obj, args, false);
}

Result<Value> hit_test(Activation& activation, Object this_obj, std::span<const Value> args) {
    const auto c = clip_of(this_obj);
    auto* ctx = update_of(activation);
    if (!c || !ctx) return Value();
    if (args.empty()) return Value::boolean(false);
    // One argument asks whether two objects' boxes overlap; two or more ask whether a point lies
    // on this clip.
    if (args.size() == 1) {
        const auto target = PENNON_TRY(resolve_target_display_object(activation, *c, args[0], false));
        if (!target) return Value::boolean(false);
        // Both boxes are brought into global space, so the two clips may have different parents
        // and scales.
        const Rect mine = dops::bounds_with_transform(*c, dops::local_to_global_matrix_without_own_scroll_rect(*c),
                                                      dops::BoundsMode::Content);
        const Rect theirs = dops::bounds_with_transform(
            *target, dops::local_to_global_matrix_without_own_scroll_rect(*target), dops::BoundsMode::Content);
        // A clip without content has no valid box and hits nothing.
        if (!dops::is_valid(mine)) return Value::boolean(false);
        // Edges count as inside: a box ending at x 100 hits one that starts at x 100.
        return Value::boolean(mine.x_min <= theirs.x_max && theirs.x_min <= mine.x_max && mine.y_min <= theirs.y_max &&
                              theirs.y_min <= mine.y_max);
    }
    const double x = PENNON_TRY(args[0].coerce_to_f64(activation));
    const double y = PENNON_TRY(args[1].coerce_to_f64(activation));
    const bool shape = args.size() > 2 && args[2].as_bool(activation.swf_version());
    if (!std::isfinite(x) || !std::isfinite(y)) return Value::boolean(false);
    const DisplayObject root = dops::avm1_root_no_lock(*c);
    // The script gives the point in the root's coordinates, so it goes through the root's matrix
    // before being compared with global shapes and boxes.
    const Point global =
        dops::local_to_global_matrix(root) * Point{swf::Twips::from_pixels(x), swf::Twips::from_pixels(y)};
    // The shape test looks at what is drawn, so a point in an empty corner of the box can miss
    // here and hit below.
    if (shape) return Value::boolean(dops::hit_test_shape(*ctx, *c, global, 1));
    const Rect b = dops::bounds_with_transform(*c, dops::local_to_global_matrix(*c), dops::BoundsMode::Content);
    return Value::boolean(dops::rect_contains(b, global));
}

Result<Value> get_bounds(Activation& activation, Object this_obj, std::span<const Value> args) {
    const auto c = clip_of(this_obj);
    if (!c) return Value();
    // Without an argument the bounds are given in the clip's own coordinates.
    DisplayObject target = *c;
    if (!args.empty()) {
        const auto t = PENNON_TRY(resolve_target_display_object(activation, *c, args[0], false));
        if (!t) return Value();
        target = *t;
    }
    auto& state = activation.avm1->display_state;
    // Once set, this stays set for the whole AVM1 state: one call from SWF 8 code, or a root movie
    // of version 8 or later, changes the answer for later calls from older code too.
    if (!state.swf8_bounds) {
        bool root8 = false;
        if (auto* ctx = update_of(activation); ctx && ctx->root.root_movie.gc())
            root8 = ctx->root.root_movie->header.header.version >= 8;
        if (activation.swf_version() >= 8 || root8) state.swf8_bounds = true;
    }
    // The identity matrix gives the box in the clip's own space, from which it is then carried
    // over to the target's.
    const Rect b = dops::bounds_with_transform(*c, pennon_render::Matrix::identity(), dops::BoundsMode::Content);
    Rect r = b;
    if (!(target == *c)) {
        r = dops::bounds_in_space_of(b, *c, target);
        // For an empty clip seen from another one, all four sides become 134217728 twips, which is
        // 6710886.4 pixels. Seen from itself, or while the SWF 8 rule is off, the invalid
        // rectangle is reported unchanged.
        if (state.swf8_bounds && !dops::is_valid(b) && !dops::is_valid(r)) {
            const swf::Twips big{134217728};
            r = Rect{big, big, big, big};
        }
    }
    const GlobalEnv& env = activation.avm1->env_for(activation.swf_version());
    // The result inherits from Object as the running code's version knows it.
    const Object out = Object::new_plain(activation.gc(), Value::object(env.object_proto));
    auto set = [&](const char* n, swf::Twips v) {
        return out.set_internal(AvmString::new_ascii_static(activation.gc(), n), pixels(v.get()), activation);
    };
    PENNON_TRY_VOID(set("xMin", r.x_min));
    PENNON_TRY_VOID(set("xMax", r.x_max));
    PENNON_TRY_VOID(set("yMin", r.y_min));
    PENNON_TRY_VOID(set("yMax", r.y_max));
    return Value::object(out);
}

Result<Value> start_drag(Activation& activation, Object this_obj, std::span<const Value> args) {
    const auto c = clip_of(this_obj);
    if (!c) return Value();
    const bool lock = !args.empty() && args[0].as_bool(activation.swf_version());
    std::optional<std::array<double, 4>> bounds;
    // Two arguments are enough to set bounds: the missing sides are coerced as well, and
    // start_drag_impl turns any that are not finite into 0.
    if (args.size() >= 2) {
        std::array<double, 4> e{};
        for (size_t i = 0; i < 4; ++i) e[i] = PENNON_TRY(arg(args, i + 1).coerce_to_f64(activation));
        bounds = e;
    }
    start_drag_impl(activation, *c, lock, bounds);
    return Value();
}

Result<Value> stop_drag_method(Activation& activation, Object this_obj, std::span<const Value> args) {
    (void)this_obj;
    (void)args;
    // The clip it is called on plays no part: whichever drag is running ends.
    stop_drag(activation);
    return Value();
}

}  // namespace pennon_core::avm1::globals::movie_clip
