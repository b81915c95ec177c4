// Kinds, handles, names and paths, parent links, cache invalidation and the
// script-object slots.
#include <algorithm>
#include <cstdio>

#include "base/panic.hpp"
#include "core/display/bitmap_cache.hpp"
#include "core/display/bitmap_object.hpp"
#include "core/display/child_container.hpp"
#include "core/display/frame_phases.hpp"
#include "core/display/ops.hpp"
#include "core/display/position.hpp"
#include "core/display/stage.hpp"
#include "core/display/video_object.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/script_seams.hpp"
#include "gc/arena.hpp"

namespace pennon_display {

const char* kind_name(Kind k) noexcept {
    // Indexed by the enumerator's value, so the order must follow Kind's. An entry left out at the
    // end would be a null pointer, not "?".
    static constexpr const char* names[kKindCount] = {"Stage",     "Bitmap",   "Avm1Button", "Avm2Button",
                                                      "EditText",  "TextLine", "Graphic",    "MorphShape",
                                                      "MovieClip", "Text",     "Video",      "LoaderDisplay"};
    auto i = static_cast<int>(k);
    return i < kKindCount ? names[i] : "?";
}

Rect rect_union(const Rect& a, const Rect& b) noexcept {
    // An invalid rectangle counts as empty and must not enter the min and max. With both invalid
    // the result is b, still invalid.
    if (!is_valid(a)) return b;
    if (!is_valid(b)) return a;
    return Rect{std::min(a.x_min, b.x_min), std::max(a.x_max, b.x_max), std::min(a.y_min, b.y_min),
                std::max(a.y_max, b.y_max)};
}

// All four edges count as inside, so a valid rectangle of zero width still contains the points on
// its line.
bool rect_contains(const Rect& r, Point p) noexcept {
    return is_valid(r) && r.x_min <= p.x && p.x <= r.x_max && r.y_min <= p.y && p.y <= r.y_max;
}

// The kind is kept beside the weak pointer, so a full handle can be rebuilt from the two; none
// once the object can no longer be reached.
std::optional<DisplayObject> DisplayObjectWeak::upgrade(const pennon_gc::Mutation& mc) const {
    auto g = base.upgrade(mc);
    if (!g) return std::nullopt;
    return DisplayObject(kind, g);
}

DisplayObjectBase::DisplayObjectBase(Kind kind, SwfMovie movie) : kind(kind), movie(movie) {}
DisplayObjectBase::~DisplayObjectBase() = default;

// Installs a fresh RareBase and lets go of one already there, text field bindings included, so it
// is for an object whose rare part is still null.
void DisplayObjectBase::make_rare() { rare = std::make_unique<RareBase>(); }

// A collected reference added to the base must be visited here too, or its target may be freed
// while the object still points at it.
void DisplayObjectBase::trace(pennon_gc::Tracer& t) const {
    t.visit(parent);
    t.visit(masker);
    t.visit(maskee);
    t.visit(meta_data);
    t.visit(name);
    t.visit(avm1_object);
    t.visit(avm2_object);
    t.visit(movie);
    if (rare)
        for (const auto& b : rare->text_field_bindings) t.visit(b.text_field);
}

// The record type allocated here has to fit the kind, because later as<...>() calls pick the
// record from the kind alone. Graphics and texts made this way start with a default shared part;
// make_graphic takes a real one.
DisplayObject make_object(pennon_gc::Mutation& mc, Kind kind, SwfMovie movie) {
    switch (kind) {
        case Kind::Stage: return DisplayObject(kind, mc.alloc<StageRecord>(movie));
        case Kind::MovieClip: return DisplayObject(kind, mc.alloc<MovieClipRecord>(movie));
        case Kind::Avm1Button: return DisplayObject(kind, mc.alloc<Avm1ButtonRecord>(movie));
        case Kind::LoaderDisplay: return DisplayObject(kind, mc.alloc<LoaderDisplayRecord>(movie));
        case Kind::Avm2Button: return DisplayObject(kind, mc.alloc<Avm2ButtonRecord>(movie));
        case Kind::Graphic:
            return DisplayObject(kind, mc.alloc<GraphicRecord>(movie, std::make_shared<const GraphicShared>()));
        case Kind::Text:
            return DisplayObject(kind, mc.alloc<StaticTextRecord>(movie, std::make_shared<const TextShared>()));
        case Kind::Video: return DisplayObject(kind, mc.alloc<VideoRecord>(movie));
        case Kind::Bitmap:
            return new_bitmap_with_bitmap_data(mc, 0, pennon_bitmap::BitmapData::new_with_pixels(0, 0, true, {}), false,
                                               movie);
        // EditText, TextLine and MorphShape have no case of their own and share LeafRecord, which
        // is therefore told its kind.
        default: return DisplayObject(kind, mc.alloc<LeafRecord>(kind, movie));
    }
}

DisplayObject make_graphic(pennon_gc::Mutation& mc, SwfMovie movie, std::shared_ptr<const GraphicShared> shared) {
    return DisplayObject(Kind::Graphic, mc.alloc<GraphicRecord>(movie, std::move(shared)));
}

const ChildContainer* container_of(const DisplayObject& o) noexcept {
    if (!o.is_container()) return nullptr;
    return &o.as<ContainerRecord>()->children;
}

// Asking for write access counts as a change, even if the caller then writes nothing: the quiet
// answers of the container and its ancestors go, and the children mark is set. It panics on other
// kinds, where container_of returns null.
ChildContainer& container_write(pennon_gc::Mutation& mc, const DisplayObject& o) {
    if (!o.is_container()) pennon::panic("not a container");
    break_frame_quiet(o);
    auto& record = o.as<ContainerRecord>().write(mc);
    record.marks |= mark_bit::MAY_HAVE_CHILDREN;
    return record.children;
}

// --- stage ---

DisplayObject create_stage(UpdateContext& ctx) {
    auto stage = make_object(ctx.mc, Kind::Stage, SwfMovie(ctx.root.root_movie));
    // Stored before set_up_stage runs, so that code reached from there already finds the stage
    // through stage_of and stage_record.
    ctx.root.stage_object = stage.as<StageRecord>();
    set_up_stage(ctx, stage);
    return stage;
}

std::optional<DisplayObject> stage_of(const UpdateContext& ctx) {
    if (!ctx.root.stage_object) return std::nullopt;
    return DisplayObject::from_base(ctx.root.stage_object);
}

Gc<StageRecord> stage_record(const UpdateContext& ctx) { return ctx.root.stage_object; }

std::string debug_text(const DisplayObject& o, bool pretty) {
    const char* k = kind_name(o.kind());
    // The longest text is "0x", 16 hex digits and the terminator, 19 bytes.
    char ptr[32];
    std::snprintf(ptr, sizeof ptr, "0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(o.gc().get())));
    std::string inner = std::string(k) + " { ptr: " + ptr + " }";
    return pretty ? std::string(k) + "(\n    " + inner + ",\n)" : std::string(k) + "(" + inner + ")";
}

// --- names and paths ---

std::optional<DisplayObject> avm1_parent(const DisplayObject& o) {
    const auto& parent = o.base().parent;
    if (!parent || parent->kind() == Kind::Stage || parent->base().is_action_script_3()) return std::nullopt;
    return parent;
}

namespace {

// The object and its AVM1 ancestors, the topmost first.
std::vector<DisplayObject> avm1_chain(const DisplayObject& o) {
    std::vector<DisplayObject> chain{o};
    for (auto p = avm1_parent(o); p; p = avm1_parent(*p)) chain.push_back(*p);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

void push_name(pennon_wstr::WString& out, const DisplayObject& o) {
    if (o.base().name) out.push_str(o.base().name->as_wstr());
}

}  // namespace

// The topmost object gives its depth, not its name: a root at depth 0 with child a and grandchild
// b yields "_level0.a.b". An object without a name leaves an empty part, as in "_level0..b".
pennon_wstr::WString path(const DisplayObject& o) {
    auto chain = avm1_chain(o);
    pennon_wstr::WString out;
    out.push_utf8("_level" + std::to_string(chain.front().base().depth));
    for (std::size_t i = 1; i < chain.size(); ++i) {
        out.push_utf8(".");
        push_name(out, chain[i]);
    }
    return out;
}

pennon_wstr::WString slash_path(const DisplayObject& o) {
    pennon_wstr::WString out;
    // An object without an AVM1 parent is "/" at any depth. Below one, the level appears only when
    // it is not 0: "/a/b" under depth 0, "_level2/a/b" under depth 2.
    if (!avm1_parent(o)) {
        out.push_utf8("/");
        return out;
    }
    auto chain = avm1_chain(o);
    if (auto d = chain.front().base().depth; d != 0) out.push_utf8("_level" + std::to_string(d));
    for (std::size_t i = 1; i < chain.size(); ++i) {
        out.push_utf8("/");
        push_name(out, chain[i]);
    }
    return out;
}

DisplayObject avm1_root(const DisplayObject& o) {
    DisplayObject cur = o;
    // The object itself is tested first, so one with LOCK_ROOT is its own root; avm1_root_no_lock
    // climbs past such objects.
    while (!cur.base().has(flag::LOCK_ROOT)) {
        auto p = avm1_parent(cur);
        if (!p) break;
        cur = *p;
    }
    return cur;
}

DisplayObject avm1_root_no_lock(const DisplayObject& o) {
    DisplayObject cur = o;
    while (auto p = avm1_parent(cur)) cur = *p;
    return cur;
}

void set_name(UpdateContext& ctx, const DisplayObject& o, std::string_view name) {
    o.base_write(ctx.mc).name = AvmString::new_utf8(ctx.mc, name);
    note_child_renamed();
}

void set_default_root_name(UpdateContext& ctx, const DisplayObject& o) {
    // Depth 0 gives "root1". The depth is widened before the 1 is added, so the largest 32-bit
    // depth does not overflow.
    if (o.base().is_action_script_3())
        set_name(ctx, o, "root" + std::to_string(static_cast<std::int64_t>(o.base().depth) + 1));
    else set_name(ctx, o, "");
}

bool is_on_stage(const DisplayObject& o) { return topmost_ancestor(o).kind() == Kind::Stage; }

DisplayObject topmost_ancestor(const DisplayObject& o) {
    DisplayObject cur = o;
    while (cur.base().parent) cur = *cur.base().parent;
    return cur;
}

void break_frame_quiet(const DisplayObject& o) {
    // The object's own answer, then its parent's whatever the object held: a
    // child that was not asked (unmarked, or not yet in the list) is read by
    // its parent's answer. Above that, an ancestor's answer asked everything
    // below it that had one.
    o.base_mut().frame_quiet = 0;
    for (auto p = o.base().parent; p && p->base().frame_quiet; p = p->base().parent) p->base_mut().frame_quiet = 0;
}

// The mask keeps the construct answer and clears the rest. The object is cleared unconditionally;
// the climb goes on only while an ancestor still has a kFrameQuietAsked bit.
void break_frame_script_answers(const DisplayObject& o) {
    auto drop = [](const DisplayObject& x) { x.base_mut().frame_quiet &= kConstructQuiet; };
    drop(o);
    for (auto p = o.base().parent; p && (p->base().frame_quiet & kFrameQuietAsked); p = p->base().parent) drop(*p);
}

void note_frame_work(const DisplayObject& o) {
    const auto& parent = o.base().parent;
    if (!parent) return;
    const auto* c = container_of(*parent);
    if (!c) return;
    // A quiet answer given before this child had work no longer holds for the parent or for those
    // above it.
    break_frame_quiet(*parent);
    // The list holds handles: the parent is traced again if already traced.
    if (auto* arena = pennon_gc::entered_arena()) arena->backward_barrier(parent->erase().header());
    // The list is reached through the const view from container_of, not through container_write,
    // which is why the barrier above is raised by hand.
    c->note_frame_work(o);
}

namespace {

void mark_upwards(const DisplayObject& o, std::uint32_t f) {
    // Stops at the first ancestor that has the flag: its ancestors have it too,
    // and each is noted in its parent's list from when it gained it.
    std::optional<DisplayObject> cur = o;
    while (cur) {
        auto& b = cur->base_mut();
        const bool had = b.has(f);
        // The starting object never ends the walk, even when it had the flag: it may have just
        // moved under a parent that lacks it. If the new parent lacks the flag and the grandparent
        // has it, the parent gains it and the walk ends at the grandparent.
        if (had && !(*cur == o)) break;
        b.flags |= f;
        if (f == flag::FRAME_WORK && !had) note_frame_work(*cur);
        cur = b.parent;
    }
}

}  // namespace

void set_flag_upwards(const DisplayObject& o, std::uint32_t f) {
    // Callers mark the object for a change of it: its quiet answer goes (a
    // newly marked ancestor's parent loses its own in note_frame_work).
    if (f == flag::FRAME_WORK) break_frame_quiet(o);
    mark_upwards(o, f);
}

void remark_frame_work_upwards(const DisplayObject& o) { mark_upwards(o, flag::FRAME_WORK); }

void invalidate_cached_bitmap(const DisplayObject& o) {
    std::optional<DisplayObject> cur = o;
    // This relies on a marked object having only marked ancestors. Clearing the flag on an
    // ancestor while a descendant keeps it would make later calls from that descendant stop too
    // early.
    while (cur && !cur->base().has(flag::CACHE_INVALIDATED)) {
        auto& b = cur->base_mut();
        if (b.bitmap_cache) b.bitmap_cache->invalidate();
        b.flags |= flag::CACHE_INVALIDATED;
        cur = b.parent;
    }
}

void invalidate_from_parent(const DisplayObject& o) { invalidate_parent_of(o.base()); }

void set_parent(UpdateContext& ctx, const DisplayObject& o, std::optional<DisplayObject> parent) {
    auto old = o.base().parent;
    o.base_write(ctx.mc).parent = parent;
    // False only when both parents exist and are the same. None to none counts as changed, but has
    // no effect below: one use needs an old parent, the other a new one.
    bool changed = !(old && parent && *old == *parent);
    if (old && old->kind() == Kind::Avm2Button && changed) set_flag_upwards(*old, flag::HAS_ENTER_WORK);
    if (!parent) {
        // Focus is given up only when a parent was really lost, not when an object without one is
        // set to none again.
        if (old && o.is_interactive()) drop_focus(ctx, o);
        // Parentless ActionScript 3 clips still run their frames.
        add_orphan(ctx, o);
        // What follows is for a new parent; on this path REMOVED_FROM_LIST is not cleared.
        return;
    }
    auto stage = stage_record(ctx);
    // Setting the same parent again keeps the generation of the first placement.
    if (!old || changed) o.base_mut().placed_generation = stage ? stage->frame_generation : 0;
    // With interpolation on, an object placed outside a frame run is stamped with the current
    // capture serial and loses its shown and drawn flags, so they do not carry over to the new
    // place. Objects that have an interpolation source, AVM1 objects not created by script and
    // children of buttons are left alone.
    if (stage && stage->frame_interpolation && !stage->in_frame_run && !o.base().interpolation_source) {
        bool qualifies = o.base().is_action_script_3() || o.base().has(flag::AVM1_SCRIPT_CREATED);
        bool button = parent->kind() == Kind::Avm1Button || parent->kind() == Kind::Avm2Button;
        if (qualifies && !button) {
            auto& b = o.base_mut();
            b.attached_serial = stage->capture_serial;
            b.flags &= ~(flag::SHOWN_BY_SCRIPT | flag::DRAWN);
        }
    }
    carry_stage_listeners_up(o);
    // A child that came with its frame work is noted in its new parent.
    const bool came_with_work = o.base().has(flag::FRAME_WORK);
    // The flag had to be read before this call, which sets it. mark_upwards notes an object only
    // when it gains the flag, so one that already had it would be missing from the new parent's
    // list without the explicit note.
    set_flag_upwards(o, flag::FRAME_WORK);
    if (came_with_work) note_frame_work(o);
    set_flag_upwards(o, flag::HAS_ENTER_WORK);
    o.base_mut().flags &= ~flag::REMOVED_FROM_LIST;
}

// --- script objects ---

namespace {
// Kinds that hold one script object at a time: in the setters below, storing one clears the other.
// A MovieClip can keep both.
bool one_slot(Kind k) { return k == Kind::EditText || k == Kind::Video; }
bool may_hold_avm1(Kind k) { return k == Kind::Avm1Button || k == Kind::MovieClip || one_slot(k); }
}  // namespace

GcErased avm1_object(const DisplayObject& o) { return o.base().avm1_object; }
GcErased avm2_object(const DisplayObject& o) { return o.base().avm2_object; }

pennon_core::ScriptValue object1_or_undef(const DisplayObject& o) {
    if (auto obj = avm1_object(o)) return obj;
    return pennon_core::Undefined{};
}

pennon_core::ScriptValue object2_or_null(const DisplayObject& o) {
    if (auto obj = avm2_object(o)) return obj;
    return pennon_core::Null{};
}

void set_avm1_object(UpdateContext& ctx, const DisplayObject& o, GcErased obj) {
    // Other kinds ignore the call without an error, so avm1_object may still be null afterwards.
    if (!may_hold_avm1(o.kind())) return;
    auto& b = o.base_write(ctx.mc);
    b.avm1_object = obj;
    // Storing a null object leaves the AVM2 one in place. Quiet answers are dropped only if an
    // AVM2 object is really taken away.
    if (one_slot(o.kind()) && obj && b.avm2_object) {
        b.avm2_object = GcErased();
        break_frame_quiet(o);
    }
}

void set_avm2_object(UpdateContext& ctx, const DisplayObject& o, GcErased obj) {
    if (o.kind() == Kind::Avm1Button) return;
    auto& b = o.base_write(ctx.mc);
    b.avm2_object = obj;
    // Done for a null object as well, since losing the script object also changes what a frame
    // pass reads.
    break_frame_quiet(o);
    if (one_slot(o.kind()) && obj) b.avm1_object = GcErased();
    note_stage_event_listeners_changed();
    // A script object that came with stage-event listeners, or keeps no summary.
    if (obj) {
        const auto summary = ctx.avm2.display_listener_summary(obj);
        // The mask is 12 + 192 = 204: a summary of 3 shares no bit with it and is not noted, one
        // of 4 is. Without a summary the object is noted in case it listens.
        if (!summary || (*summary & kStageEventListenerBits)) note_stage_event_listener(o);
    }
}

bool get_avm1_boolean_property(UpdateContext& ctx, const DisplayObject& o, std::string_view name) {
    auto obj = avm1_object(o);
    // No script object reads as false, while an object whose property gives no value reads as
    // true, as does a property that is undefined.
    if (!obj) return false;
    auto v = ctx.avm1.get_property(ctx, obj, name);
    if (!v) return true;
    struct Judge {
        std::uint8_t version;
        bool operator()(pennon_core::Undefined) const { return true; }
        bool operator()(pennon_core::Null) const { return false; }
        bool operator()(bool b) const { return b; }
        bool operator()(double d) const { return !(d == 0.0 || std::isnan(d)); }
        bool operator()(const std::string& s) const {
            // From version 7 any non-empty string is true, "0" and "abc" included; in version 6
            // both are false.
            if (version > 6) return !s.empty();
            // Version 6 and below judge the number the string converts to.
            char* end = nullptr;
            double d = std::strtod(s.c_str(), &end);
            // The whole string must be a number: for "12px" the conversion stops after two of four
            // characters, so the result is false.
            if (s.empty() || end != s.c_str() + s.size()) return false;
            return !(d == 0.0 || std::isnan(d));
        }
        bool operator()(GcErased) const { return true; }
    };
    // The version is that of the AVM1 root, which LOCK_ROOT can place below the topmost clip, not
    // of the object's own movie.
    return std::visit(Judge{avm1_root(o).base().swf_version()}, *v);
}

namespace {
bool carries_text_field_bindings(Kind k) noexcept {
    return k == Kind::MovieClip || k == Kind::Avm1Button || k == Kind::EditText || k == Kind::Video;
}
}  // namespace

const std::vector<TextFieldBinding>* avm1_text_field_bindings(const DisplayObject& o) {
    // The mark says only that bindings may exist. Nothing here clears it when the list empties, so
    // the list is still checked below.
    if (!carries_text_field_bindings(o.kind()) || !(o.base().marks & mark_bit::MAY_HAVE_BINDINGS)) return nullptr;
    const auto* rare = o.base().rare_or_null();
    return rare && !rare->text_field_bindings.empty() ? &rare->text_field_bindings : nullptr;
}

std::vector<TextFieldBinding>* avm1_text_field_bindings_mut(pennon_gc::Mutation& mc, const DisplayObject& o) {
    if (!carries_text_field_bindings(o.kind())) return nullptr;
    auto& b = o.base_write(mc);
    // Set before the caller adds anything, because avm1_text_field_bindings reports none for an
    // unmarked object. Unlike that reader, this returns an empty list as well.
    b.marks |= mark_bit::MAY_HAVE_BINDINGS;
    return &b.rare_mut().text_field_bindings;
}

}  // namespace pennon_display
