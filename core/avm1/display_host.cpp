// The run-time's display side: display objects behind script objects, the
// activation's target clip, levels, target paths, and the host hooks the
// object layer calls for display-object script objects.
#include <fmt/format.h>

#include "base/log.hpp"
#include "core/avm1/actions.hpp"
#include "core/avm1/display_access.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/script_values.hpp"
#include "core/avm1/text_binding.hpp"
#include "core/display/bitmap_cache.hpp"
#include "core/display/child_container.hpp"
#include "core/display/frame_phases.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/movie_clip.hpp"
#include "render/backend.hpp"
#include "wstr/ops.hpp"
#include "wstr/parse.hpp"

namespace pennon_core::avm1 {

namespace {

namespace dops = pennon_display;
using pennon_display::Kind;

// Existing scopes are left as they are, so whatever holds the old chain keeps the old target. The
// nearest Target link is replaced by a new one on the same parent, and the links in front of it
// are copied with their own values. A chain local, with, Target, Global gets new local, with and
// Target links, while Global is shared.
pennon_gc::Gc<Scope> with_target_link(pennon_gc::Mutation& mc, pennon_gc::Gc<Scope> s, Object values) {
    if (!s) return s;
    if (s->kind == ScopeKind::Target) return Scope::make(mc, s->parent, ScopeKind::Target, values);
    if (s->kind == ScopeKind::Global) return s;
    const auto parent = with_target_link(mc, s->parent, values);
    // An unchanged parent means the walk met Global or the end before a Target link, so the same
    // chain comes back with nothing allocated.
    if (parent == s->parent) return s;
    return Scope::make(mc, parent, s->kind, s->values);
}

// The comparison is case-sensitive. A text shorter than the prefix fails at its end, before it
// would be read out of range.
bool wstr_starts_with(WStr s, const char* prefix) {
    uint32_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= s.len() || s.at(i) != static_cast<uint8_t>(prefix[i])) return false;
    return true;
}

}  // namespace

pennon_core::UpdateContext* update_of(const Activation& a) { return a.avm1 ? a.avm1->host.update : nullptr; }

// None for a null object, for one whose native data is not a display object, and for one whose
// handle is empty. Callers here use this test to tell clips, buttons and fields from ordinary
// objects.
std::optional<DisplayObject> display_of(Object obj) {
    if (!obj) return std::nullopt;
    const NativeObject& n = obj.native();
    if (!n.is_display_object() || !n.handle) return std::nullopt;
    return DisplayObject::from_erased(n.handle);
}

std::optional<Object> script_object_of(const DisplayObject& d) {
    const auto o = dops::avm1_object(d);
    if (!o) return std::nullopt;
    return object_of(o);
}

Object object_or_bare(Activation& a, const DisplayObject& d) {
    if (auto o = script_object_of(d)) return *o;
    // The bare object carries no native data, so display_of gives none for it and it does not lead
    // back to `d`.
    return Object::new_impl(a.gc(), std::nullopt, NativeObject::none());
}

Value object_or_undef(const DisplayObject& d) {
    if (auto o = script_object_of(d)) return Value::object(*o);
    return Value();
}

std::optional<DisplayObject> base_clip(const Activation& a) { return display_of(a.base_object); }

// Once a target has been set, the base clip is no longer a fallback here: a target set to none
// gives none.
std::optional<DisplayObject> target_clip(const Activation& a) {
    return display_of(a.target_set ? a.target_object : a.base_object);
}

std::optional<DisplayObject> target_or_root(const Activation& a) {
    if (auto t = target_clip(a)) return t;
    if (auto b = base_clip(a)) return dops::avm1_root(*b);
    return std::nullopt;
}

// With no `obj` the target counts as set but empty: target_clip then gives none and target_or_root
// the root of the base clip. Both fields must be written before target_or_root is called below,
// since it reads them to choose the scope's values.
void set_target_object(Activation& a, std::optional<Object> obj) {
    a.target_set = true;
    a.target_object = obj ? *obj : Object();
    Object values;
    if (auto t = target_or_root(a)) values = object_or_bare(a, *t);
    else values = a.base_object;
    // The call's waiting variables go below the target's link, where a
    // local scope made at the call would be.
    if (a.deferred_locals) detail::make_deferred_locals(a);
    if (values) a.scope = with_target_link(a.gc(), a.scope, values);
}

// The path starts from the present target, not from the base clip, so successive relative
// SetTargets build on one another. A failed lookup still changes the target: it becomes none, and
// later lookups through target_or_root start at the root.
void set_target_path(Activation& a, AvmString path) {
    const auto base = base_clip(a);
    if (WStr(path).len() == 0) {
        set_target_object(a, base ? script_object_of(*base) : std::nullopt);
        return;
    }
    std::optional<Object> found;
    if (const auto start = target_or_root(a)) {
        auto r = resolve_target_display_object(a, *start, Value::string(path), false);
        // An error from the lookup and a path that names nothing are treated alike: `found` stays
        // empty and the error goes no further.
        if (r && *r) found = script_object_of(**r);
    }
    if (!found) PENNON_WARN(detail::kActivationTarget, "SetTarget failed: {} not found", path);
    set_target_object(a, found);
}

std::optional<DisplayObject> get_level(const Activation& a, int32_t level) {
    auto* ctx = update_of(a);
    if (!ctx) return std::nullopt;
    const auto stage = dops::stage_of(*ctx);
    if (!stage) return std::nullopt;
    // Levels are the stage's direct children, with the level number as their depth.
    const auto* c = dops::container_of(*stage);
    return c ? c->child_at_depth(level) : std::nullopt;
}

// None just when there is no update or no stage; otherwise the level exists on return. A level
// already there is returned untouched.
std::optional<DisplayObject> get_or_create_level(Activation& a, int32_t level) {
    if (auto l = get_level(a, level)) return l;
    auto* ctx = update_of(a);
    if (!ctx) return std::nullopt;
    const auto stage = dops::stage_of(*ctx);
    if (!stage) return std::nullopt;
    // The new level belongs to the movie of the running script's base clip, and to the stage's
    // movie when there is no base clip.
    pennon_display::SwfMovie movie = stage->base().movie;
    if (auto b = base_clip(a)) movie = b->base().movie;
    const DisplayObject clip = pennon_timeline::new_movie_clip(*ctx, movie);
    // The clip is marked as a root before it is placed and instantiated, so both of those steps
    // already see it as one.
    clip.base_mut().set(dops::flag::IS_ROOT, true);
    dops::replace_at_depth(*ctx, *stage, clip, level);
    pennon_timeline::post_instantiation(*ctx, clip, true, false);
    return clip;
}

Result<std::optional<DisplayObject>> resolve_target_display_object(Activation& a, const DisplayObject& start,
                                                                   Value target, bool allow_empty) {
    // An object is not turned into text: one that is no display object gives none, even if its
    // string form would be a valid path.
    if (target.is_object()) return display_of(target.get_object());
    if (target.is_movie_clip()) {
        if (auto r = resolve_reference(a, target.get_movie_clip())) return std::optional<DisplayObject>(r->display);
        return std::optional<DisplayObject>();
    }
    if (target.is_nullish()) return std::optional<DisplayObject>();
    const AvmString text = PENNON_TRY(target.coerce_to_string(a));
    WStr path = text;
    if (path.len() == 0 && !allow_empty) return std::optional<DisplayObject>();
    DisplayObject from = start;
    // A leading slash restarts at the root: "/a/b" looks up "a/b" from there. The empty check
    // comes before this, so "/" alone goes on with an empty path even when empty paths are not
    // allowed.
    if (path.len() > 0 && path.at(0) == u'/') {
        from = dops::avm1_root(start);
        path = path.slice_from(1);
    }
    const Object start_obj = object_or_bare(a, from);
    const auto found = PENNON_TRY(detail::resolve_target_path(a, start_obj, path, true));
    if (!found) return std::optional<DisplayObject>();
    return display_of(*found);
}

namespace {

// The name equals lower-case ASCII `text`, exactly or with ASCII case folded
// (the names here are ASCII, so the Flash folding agrees).
bool ascii_name_is(WStr name, std::string_view text, bool case_sensitive) {
    if (name.len() != text.size()) return false;
    for (uint32_t i = 0; i < name.len(); ++i) {
        uint16_t c = name.at(i);
        if (!case_sensitive && c >= 'A' && c <= 'Z') c = static_cast<uint16_t>(c + 32);
        if (c != static_cast<uint8_t>(text[i])) return false;
    }
    return true;
}

}  // namespace

// No value means the name is not a level name and the caller may look elsewhere. A level name
// whose level does not exist gives undefined instead, which ends the lookup, and no level is made.
std::optional<Value> parse_level(Activation& a, WStr name) {
    if (name.len() < 6) return std::nullopt;
    const WStr prefix = name.slice(0, 6);
    const bool cs = a.swf_version() >= 7;
    if (!ascii_name_is(prefix, "_level", cs) && !ascii_name_is(prefix, "_flash", cs)) return std::nullopt;
    WStr rest = name.slice_from(6);
    bool negative = false;
    if (rest.len() > 0 && rest.at(0) == u'-') {
        negative = true;
        rest = rest.slice_from(1);
    }
    uint32_t n = 0;
    // Reading stops at the first character that is no digit: "_level12" gives 12, "_level2x" gives
    // 2, and "_level" or "_levels" gives 0. Too many digits wrap modulo 2^32, so
    // "_level4294967297" is level 1.
    for (uint32_t i = 0; i < rest.len() && rest.at(i) >= u'0' && rest.at(i) <= u'9'; ++i)
        n = n * 10 + (rest.at(i) - u'0');
    // The sign is applied in unsigned arithmetic, where negation cannot overflow: for "_level-3",
    // 0 - 3 wraps to 4294967293, which converts to -3.
    const int32_t level = static_cast<int32_t>(negative ? 0u - n : n);
    if (auto l = get_level(a, level)) return object_or_undef(*l);
    return Value();
}

Value preload_root(const Activation& a) {
    const auto b = base_clip(a);
    return b ? object_or_undef(dops::avm1_root(*b)) : Value();
}

std::optional<Value> preload_parent(const Activation& a) {
    const auto b = base_clip(a);
    if (!b) return std::nullopt;
    const auto p = dops::avm1_parent(*b);
    if (!p || p->kind() == Kind::Stage || p->base().is_action_script_3()) return std::nullopt;
    return object_or_undef(*p);
}

std::optional<Value> resolve_path_property(Activation& a, const DisplayObject& d, WStr name) {
    const uint8_t v = a.swf_version();
    // Five characters is the length of "_root", the shortest name known here.
    if (v <= 4 || name.len() < 5) return std::nullopt;
    // Names match exactly from SWF 7 on; below that "_ROOT" is "_root" too.
    const bool cs = v >= 7;
    if (ascii_name_is(name, "_root", cs)) return object_or_undef(dops::avm1_root(d));
    if (ascii_name_is(name, "_parent", cs)) {
        const auto p = dops::avm1_parent(d);
        // A missing parent reads as undefined, not as no value, so "_parent" counts as found and
        // is not looked up further.
        if (!p) return Value();
        return Value::object(object_or_bare(a, *p));
    }
    // In SWF 5 "_global" falls through to parse_level, which rejects its prefix, so it stays an
    // ordinary name.
    if (v >= 6 && ascii_name_is(name, "_global", cs) && a.avm1) return Value::object(a.avm1->env_for(v).global);
    return parse_level(a, name);
}

// --- clip references ---

namespace {

// The clip a reference stands for: the clip itself, or below SWF 6 the
// nearest clip above a button, text field or video.
std::optional<DisplayObject> referenced_clip(const DisplayObject& d, uint8_t version) {
    if (d.kind() == Kind::MovieClip) return d;
    // From SWF 6 on a button, text field or video has no clip standing for it, so
    // reference_from_object makes no reference and push_display_object pushes the plain object.
    if (version >= 6) return std::nullopt;
    std::optional<DisplayObject> p = dops::avm1_parent(d);
    while (p) {
        if (p->kind() == Kind::MovieClip) return p;
        p = dops::avm1_parent(*p);
    }
    return std::nullopt;
}

}  // namespace

std::optional<MovieClipReference> reference_from_object(Activation& a, Object obj) {
    const auto d = display_of(obj);
    if (!d) return std::nullopt;
    const auto clip = referenced_clip(*d, a.swf_version());
    if (!clip) return std::nullopt;
    // Path and object both come from the clip that stands for `obj`. For a button below SWF 6 the
    // reference therefore caches its clip's object, not the button's.
    const auto clip_obj = script_object_of(*clip);
    if (!clip_obj) return std::nullopt;
    const auto path = dops::path(*clip);
    return MovieClipReference::make(a.gc(), AvmString::make(a.gc(), path.as_wstr()), *clip_obj);
}

namespace {

// The path walk of a reference: "_levelN", then each name. With `make_level`
// a missing level is made, as scripts resolving a reference do.
std::optional<DisplayObject> walk_reference_path(Activation& a, WStr path, bool make_level) {
    const uint8_t version = a.swf_version();
    constexpr uint16_t path_dot = '.';
    uint32_t dot = 0;
    while (dot < path.len() && path.at(dot) != path_dot) ++dot;
    const WStr level_part = path.slice(0, dot);
    int32_t level = 0;
    // The first part is taken as the level whatever it says: without the "_level" prefix, or with
    // digits that do not parse, it means level 0.
    if (wstr_starts_with(level_part, "_level")) {
        const WStr digits = level_part.slice_from(6);
        auto parsed = pennon_wstr::int_parse::from_wstr_radix<int32_t>(digits, 10);
        if (parsed) level = *parsed;
    }
    std::optional<DisplayObject> current = make_level ? get_or_create_level(a, level) : get_level(a, level);
    uint32_t i = dot < path.len() ? dot + 1 : dot;
    // "_level0" alone has no segments and gives the level itself. For "_level0.a.b" the loop looks
    // up "a" in the level, then "b" in "a".
    const bool has_segments = dot < path.len();
    while (has_segments && current) {
        uint32_t j = i;
        while (j < path.len() && path.at(j) != path_dot) ++j;
        const WStr segment = path.slice(i, j);
        // An object that cannot hold children stays current while the remaining names are passed
        // over; a container without the named child ends the walk with none.
        if (current->is_container()) current = dops::child_by_name(*current, segment, version >= 7);
        if (j >= path.len()) break;
        i = j + 1;
    }
    if (!current) return std::nullopt;
    if (version <= 5 && current->kind() != Kind::MovieClip) return referenced_clip(*current, version);
    return current;
}

// The clip of a reference's cached object while that object's clip is still
// on the display list.
std::optional<std::optional<DisplayObject>> cached_reference_clip(MovieClipReference ref, uint8_t version) {
    // The outer optional tells whether the cache decides the matter. Outer none: no usable object,
    // so the path must be walked. Inner none: the object is still on the display list but no clip
    // stands for it, and that is the final answer.
    const Object cached = ref.cached();
    if (!cached) return std::nullopt;
    const auto d = display_of(cached);
    if (!d || d->base().has(dops::flag::AVM1_REMOVED)) return std::nullopt;
    if (version >= 6 || d->kind() == Kind::MovieClip) return std::make_optional(std::optional<DisplayObject>(*d));
    return std::make_optional(referenced_clip(*d, version));
}

}  // namespace

std::optional<ResolvedClip> resolve_reference(Activation& a, MovieClipReference ref) {
    if (const auto cached = cached_reference_clip(ref, a.swf_version())) {
        if (!*cached) return std::nullopt;
        return ResolvedClip{ref.cached(), true, **cached};
    }
    // The cached object's clip is gone, so it is dropped and later calls go straight to the path.
    // The object found by the walk is not stored back, which lets the path name a different clip
    // each time.
    if (ref.cached()) ref.data().write(a.gc()).cached = Object();
    const auto found = walk_reference_path(a, ref.path(), true);
    if (!found) return std::nullopt;
    return ResolvedClip{object_or_bare(a, *found), false, *found};
}

std::optional<DisplayObject> peek_reference(Activation& a, MovieClipReference ref) {
    if (const auto cached = cached_reference_clip(ref, a.swf_version())) return *cached;
    return walk_reference_path(a, ref.path(), false);
}

void apply_stage_quality(Activation& a, uint8_t quality) {
    auto* ctx = update_of(a);
    if (!ctx) return;
    const auto q = static_cast<StageQuality>(quality);
    auto& settings = ctx->root.stage_settings;
    // Compared before the new quality is stored. Cached bitmaps are invalidated just on a real
    // change, while the renderer is told and a render requested every time.
    const bool changed = settings.quality != q;
    settings.quality = q;
    if (changed)
        if (const auto stage = dops::stage_of(*ctx)) dops::invalidate_bitmap_caches(*stage);
    settings.best_or_finer = q != StageQuality::Low && q != StageQuality::Medium && q != StageQuality::High;
    ctx->renderer.set_quality(q);
    ctx->needs_render = true;
}

namespace detail {

namespace {

// Whether `path` is the dotted path the clip has now (built from the clip up,
// without making the text).
bool has_path(const DisplayObject& clip, WStr path) {
    // `end` is the length of path still to match, consumed from the back. For "_level0.a.b" it
    // goes from 11 to 9 after "b" and to 7 after "a", leaving "_level0" for the root.
    uint32_t end = path.len();
    DisplayObject cur = clip;
    for (std::optional<DisplayObject> p = dops::avm1_parent(cur); p; cur = *p, p = dops::avm1_parent(cur)) {
        const auto& name = cur.base().name;
        const uint32_t n = name ? WStr(*name).len() : 0;
        // The length test must come first: `end` is unsigned, and end - n - 1 would wrap. An
        // unnamed clip has n = 0 and accounts for a lone dot.
        if (end < n + 1 || path.at(end - n - 1) != u'.') return false;
        if (n && !pennon_wstr::ops::str_eq(path.slice(end - n, end), *name)) return false;
        end -= n + 1;
    }
    // "_level" and the root's depth in decimal.
    const WStr level = path.slice(0, end);
    if (level.len() < 7 || !ascii_name_is(level.slice(0, 6), "_level", true)) return false;
    // Held in 64 bits so that the lowest 32-bit depth can be negated.
    int64_t depth = cur.base().depth;
    uint32_t i = 6;
    if (depth < 0) {
        if (level.at(i++) != u'-') return false;
        depth = -depth;
    }
    char digits[12];
    int n = 0;
    // Digits are produced last first, so depth 12 is stored as "2", "1" and compared from the
    // back. The body runs once even for 0, which gives "0".
    do {
        digits[n++] = static_cast<char>('0' + depth % 10);
        depth /= 10;
    } while (depth > 0);
    // The exact length keeps the reads below in range and refuses leading zeros: "_level01" does
    // not match depth 1.
    if (level.len() != i + static_cast<uint32_t>(n)) return false;
    for (int k = n - 1; k >= 0; --k)
        if (level.at(i++) != static_cast<uint16_t>(digits[k])) return false;
    return true;
}

}  // namespace

// `v` must hold a non-null object, since its native data is read at once. One value is pushed on
// every path: a clip reference where one can be made, else `v` itself.
void push_display_object(Activation& a, Value v) {
    const Object obj = v.get_object();
    // A super object answers with its clip's kind but is not the clip: as a
    // reference it would call the clip's own methods and constructor.
    if (obj.ptr()->native.kind == NativeObject::Kind::Super) {
        a.avm1->push(v);
        return;
    }
    // A clip pushed again under the same path reuses the reference it got
    // last: a new one would hold the same path and the same object.
    auto& last = a.avm1->display_state.last_reference(obj);
    const bool modern = a.swf_version() >= 6;
    // The remembered reference must be for this object, made on the same side of SWF 6, and still
    // cache the object itself. The last test fails for a button below SWF 6, whose reference
    // caches the clip above it, and after resolve_reference has cleared the cache.
    if (last.object == obj && last.modern == modern && last.ref.data() && last.ref.cached() == obj) {
        const auto d = display_of(obj);
        // A clip renamed or moved since then has another path, so it gets a new reference.
        if (d && !d->base().has(dops::flag::AVM1_REMOVED) && has_path(*d, last.ref.path())) {
            a.avm1->push(Value::movie_clip(last.ref));
            return;
        }
    }
    if (auto ref = reference_from_object(a, obj)) {
        last = {obj, *ref, modern};
        a.avm1->push(Value::movie_clip(*ref));
    } else {
        a.avm1->push(v);
    }
}

}  // namespace detail

// --- the host hooks ---

std::optional<Object> RuntimeHost::resolve_clip(Activation& activation, MovieClipReference ref) {
    if (auto r = resolve_reference(activation, ref)) return r->object;
    return std::nullopt;
}

std::optional<AvmString> RuntimeHost::display_path(Activation& activation, Object obj) {
    const auto d = display_of(obj);
    if (!d) return std::nullopt;
    return AvmString::make(activation.gc(), dops::path(*d).as_wstr());
}

std::optional<Value> RuntimeHost::display_property(Activation& activation, Object obj, WStr name) {
    const auto d = display_of(obj);
    if (!d) return stage_frame_rate(activation, obj, name);
    return display_get_property(activation, *d, name);
}

std::optional<Result<void>> RuntimeHost::set_display_property(Activation& activation, Object obj, AvmString name,
                                                              Value value, bool has_own) {
    const auto d = display_of(obj);
    if (d) {
        // Text fields bound to the name are updated before `has_own` is looked at, so they follow
        // ordinary variables too. An error there ends the store.
        if (auto bound = update_bound_text_fields(activation, *d, name, value); !bound) return bound;
    }
    // No value tells the caller that the store was not handled here; a Result means it was,
    // whether it succeeded or failed.
    if (has_own) return std::nullopt;
    if (!d) return set_stage_frame_rate(activation, obj, name, value);
    const DisplayProperty* p = avm1_->display_properties.by_name(name);
    if (!p) return std::nullopt;
    // A property without a setter reports success and changes nothing, so the write is absorbed
    // and not passed back as unhandled.
    if (!p->set) return Result<void>{};
    return p->set(activation, *d, value);
}

std::vector<AvmString> RuntimeHost::child_names(Object obj) {
    std::vector<AvmString> out;
    const auto d = display_of(obj);
    if (!d) return out;
    const auto* c = dops::container_of(*d);
    if (!c) return out;
    const auto list = c->render_list();
    // Names come in the reverse of render order, and unnamed children are left out.
    for (auto it = list->rbegin(); it != list->rend(); ++it)
        if (const auto& n = it->base().name) out.push_back(*n);
    return out;
}

std::optional<Object> RuntimeHost::child_object(Object obj, WStr name, bool case_sensitive) {
    const auto d = display_of(obj);
    if (!d || !d->is_container()) return std::nullopt;
    const auto child = dops::child_by_name(*d, name, case_sensitive);
    if (!child) return std::nullopt;
    if (auto o = script_object_of(*child)) return o;
    // A child that has no script object is answered with its parent's object, so the name still
    // counts as found.
    return obj;
}

std::optional<int32_t> RuntimeHost::display_depth(Object obj) {
    const auto d = display_of(obj);
    if (!d) return std::nullopt;
    return d->base().depth;
}

bool RuntimeHost::display_removed(Object obj) {
    const auto d = display_of(obj);
    // False also for an object that is no display object.
    return d && d->base().has(dops::flag::AVM1_REMOVED);
}

void RuntimeHost::update_after_event() {
    if (update) pennon_display::request_update_after_event(*update);
}

}  // namespace pennon_core::avm1
