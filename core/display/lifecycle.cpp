// The steps between an object's creation and its removal: post-instantiation,
// the three frame phases with their work flags, construction completion,
// PlaceObject records for existing objects, and AVM1 unloading.
#include <fmt/core.h>

#include <atomic>
#include <cstdlib>
#include <string_view>

#include "base/log.hpp"
#include "base/switches.hpp"
#include "core/display/avm1_exec_list.hpp"
#include "core/display/bitmap_cache.hpp"
#include "core/display/bitmap_object.hpp"
#include "core/display/frame_phases.hpp"
#include "core/display/frame_work_walk.hpp"
#include "core/display/interactive.hpp"
#include "core/display/ops.hpp"
#include "core/display/stage.hpp"
#include "core/display/video_object.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stack_guard.hpp"
#include "core/seams/display_list_service.hpp"
#include "core/seams/script_seams.hpp"
#include "gc/arena.hpp"
#include "wstr/ops.hpp"

namespace pennon_display {
namespace {

constexpr const char* kLifecycleTarget = "pennon_display::lifecycle";

// The phases follow the tree by native recursion; past the stack guard's soft
// line they stop descending (said once per process).
bool too_deep() {
    if (!pennon_core::stack_guard::below_soft_line(pennon_core::stack_guard::position())) return false;
    static std::atomic<bool> said{false};
    if (!said.exchange(true))
        PENNON_WARN(kLifecycleTarget,
                    "The display list is nested too deeply for the native stack; the frame phase stops there");
    return true;
}

void automatic_name(UpdateContext& ctx, const DisplayObject& o) {
    if (o.base().name) return;
    std::uint32_t n = 0;
    if (auto stage = stage_record(ctx)) n = stage.write(ctx.mc).instance_counter++;
    set_name(ctx, o, "instance" + std::to_string(n));
}

void construct_avm1(UpdateContext& ctx, const DisplayObject& o) {
    if (!avm1_object(o)) set_avm1_object(ctx, o, ctx.avm1.construct_script_object(ctx, o.erase()));
}

void unlink_masks(UpdateContext& ctx, const DisplayObject& o) {
    if (auto maskee = o.base().maskee) set_masker(ctx, *maskee, std::nullopt), o.base_write(ctx.mc).maskee.reset();
    else if (auto masker = o.base().masker) set_maskee(ctx, *masker, std::nullopt), o.base_write(ctx.mc).masker.reset();
}

// Visits the children (over the render list as it was) that carry one of the flags.
template <class F>
void each_flagged_child(const DisplayObject& o, std::uint32_t flags, F&& f) {
    const auto* c = container_of(o);
    if (!c) return;
    auto list = c->render_list();
    for (const auto& child : *list)
        if (child.base().flags & flags) f(child);
}

// The children with frame work or in a pass, without a scan of the others.
template <class F>
void frame_work_children(const DisplayObject& o, F&& f) {
    if (const auto* c = container_of(o)) each_frame_work_child(*c, std::forward<F>(f));
}

thread_local std::uint64_t g_frame_script_visits = 0;
thread_local std::uint64_t g_quiet_asks = 0;
thread_local std::uint64_t g_construct_visits = 0;

// Objects asked before a pass visits one: enough for a clip and a few marked
// children, little beside a visit when the first answer is no.
constexpr int kKeptMarksBudget = 16;

// A pass over the object would run nothing and end with it, and every marked
// child under it, marked as before: a clip that runs nothing and is marked
// again, by the rule or by a marked child, or a shape, text, bitmap or video
// still without its script object. Asked of at most `budget` objects. A
// copied container's walk scans its list, so it is not asked. A yes is kept
// on the object with the number of objects asked (frame_quiet), so that
// later passes take it at once and spend the same budget; `kept` false
// walks everything again, for the check.
bool pass_keeps_marks(const DisplayObject& o, int& budget, bool kept = true) {
    if (const int asked = o.base().frame_quiet & kFrameQuietAsked; kept && asked) {
        budget -= asked;
        return budget >= 0;
    }
    const int before = budget;
    if (--budget < 0) return false;
    ++g_quiet_asks;
    const auto& b = o.base();
    if (b.has(flag::IN_FRAME_SCRIPTS) || !b.is_action_script_3()) return false;
    auto yes = [&] {
        auto& q = o.base_mut().frame_quiet;
        q = static_cast<std::uint8_t>((q & kConstructQuiet) | (before - budget));
        return true;
    };
    switch (o.kind()) {
        case Kind::MovieClip: break;
        // No frame scripts, and marked again while without its object.
        case Kind::Bitmap:
        case Kind::EditText:
        case Kind::TextLine:
        case Kind::Graphic:
        case Kind::MorphShape:
        case Kind::Text:
        case Kind::Video:
            if (!b.has(flag::FRAME_SCRIPTS_SETTLED) && !avm2_object(o)) return yes();
            return false;
        default: return false;
    }
    if (!b.has(flag::FRAME_SCRIPTS_SETTLED)) return false;
    const auto* t = o.as<MovieClipRecord>()->timeline.get();
    const auto* c = container_of(o);
    if (!t || !c || c->holds_copied_children() || !t->pass_runs_nothing()) return false;
    const auto& list = c->render_list_ref();
    bool marked_child = false;
    for (const auto& child : c->noted_frame_work()) {
        const auto& cb = child.base();
        if (!(cb.flags & (flag::FRAME_WORK | flag::IN_FRAME_SCRIPTS))) continue;
        // One the walk would not find where it was put is left to the walk.
        if (cb.render_slot >= list.size() || !(list[cb.render_slot] == child)) return false;
        if (!pass_keeps_marks(child, budget, kept)) return false;
        marked_child = true;
    }
    if (marked_child || t->frame_script_waits()) return yes();
    return false;
}

// PENNON_CHECK_FRAME_QUIET=1: every answer a pass takes is asked again of
// the whole subtree without the kept ones, and a difference ends the process
// (a writer that did not drop the answers its change made untrue).
std::atomic<int> g_check_mode{-1};

bool checks_kept_answers() {
    int mode = g_check_mode.load(std::memory_order_relaxed);
    if (mode < 0) {
        const char* v = pennon::read_switch("PENNON_CHECK_FRAME_QUIET");
        mode = v && *v && std::string_view(v) != "0" ? 1 : 0;
        g_check_mode.store(mode, std::memory_order_relaxed);
    }
    return mode == 1;
}

std::atomic<std::uint64_t> g_kept_answers_checked{0};

void check_kept_answer(const DisplayObject& o, bool keeps, int budget_left) {
    int again = kKeptMarksBudget;
    const bool walked = pass_keeps_marks(o, again, false);
    g_kept_answers_checked.fetch_add(1, std::memory_order_relaxed);
    if (walked == keeps && (!keeps || again == budget_left)) return;
    pennon::panic(
        fmt::format("A kept frame-pass answer hid a change: kind {}, depth {}: kept {} ({} left), "
                    "walked {} ({} left)",
                    static_cast<int>(o.kind()), o.base().depth, keeps, budget_left, walked, again));
}

void check_kept_construct_answer(const DisplayObject& o) {
    g_kept_answers_checked.fetch_add(1, std::memory_order_relaxed);
    if (construct_does_nothing(o, false)) return;
    pennon::panic(fmt::format("A kept construct-pass answer hid a change: kind {}, depth {}",
                              static_cast<int>(o.kind()), o.base().depth));
}

void enter_children(UpdateContext& ctx, const DisplayObject& o, bool pass_skip) {
    each_flagged_child(o, flag::HAS_ENTER_WORK, [&](const DisplayObject& child) {
        child.base_mut().flags &= ~flag::HAS_ENTER_WORK;
        if (pass_skip) child.base_mut().flags |= flag::SKIP_NEXT_ENTER_FRAME;
        enter_frame(ctx, child);
    });
}

bool any_child_has(const DisplayObject& o, std::uint32_t f) {
    const auto* c = container_of(o);
    if (!c) return false;
    for (const auto& child : c->render_list_ref())
        if (child.base().has(f)) return true;
    return false;
}

}  // namespace

std::uint64_t frame_script_visits() noexcept { return g_frame_script_visits; }

std::uint64_t kept_frame_answers_checked() noexcept { return g_kept_answers_checked; }

std::uint64_t frame_quiet_asks() noexcept { return g_quiet_asks; }

std::uint64_t construct_frame_visits() noexcept { return g_construct_visits; }

void check_kept_frame_answers(bool on) noexcept { g_check_mode.store(on ? 1 : 0, std::memory_order_relaxed); }

bool kept_frame_answers_check_on() noexcept { return checks_kept_answers(); }

void note_kept_frame_answer_checked() noexcept { g_kept_answers_checked.fetch_add(1, std::memory_order_relaxed); }

void post_instantiation(UpdateContext& ctx, const DisplayObject& o, Instantiator by) {
    bool as3 = o.base().is_action_script_3();
    switch (o.kind()) {
        case Kind::Stage:
            if (ctx.avm2.is_set_up())
                if (auto obj = ctx.avm2.construct_script_object(ctx, o.erase())) set_avm2_object(ctx, o, *obj);
            break;
        case Kind::Bitmap:
            if (as3) automatic_name(ctx, o);
            bitmap_post_instantiation(ctx, o, by);
            break;
        case Kind::Avm1Button:
            automatic_name(ctx, o);
            construct_avm1(ctx, o);
            if (auto* rules = display_kinds(ctx).avm1_button.get()) rules->post_instantiation(ctx, o);
            break;
        case Kind::Avm2Button:
        case Kind::TextLine:
        case Kind::LoaderDisplay: automatic_name(ctx, o); break;
        case Kind::EditText:
            automatic_name(ctx, o);
            if (!as3) {
                construct_avm1(ctx, o);
                ctx.avm1.text_field_placed(ctx, o.erase());
            }
            break;
        case Kind::Graphic:
        case Kind::MorphShape:
        case Kind::Text:
            if (as3) automatic_name(ctx, o);
            break;
        case Kind::MovieClip:
            if (auto* t = o.as<MovieClipRecord>()->timeline.get()) {
                t->post_instantiation(ctx, o, by != Instantiator::Timeline);
                break;
            }
            automatic_name(ctx, o);
            if (!as3) construct_avm1(ctx, o);
            break;
        case Kind::Video:
            instantiate_video_stream(o, VideoDecoding{ctx.video, ctx.renderer});
            if (as3) automatic_name(ctx, o);
            else construct_avm1(ctx, o);
            break;
    }
}

void enter_frame(UpdateContext& ctx, const DisplayObject& o) {
    if (too_deep()) return;
    switch (o.kind()) {
        case Kind::Stage:
            enter_children(ctx, o, false);
            // The "enterFrame" broadcast joins with the AVM2 side's broadcast list.
            break;
        case Kind::Avm2Button: {
            auto rec = o.as<Avm2ButtonRecord>();
            bool again = false;
            for (const auto& s : rec->states) {
                if (!s || !s->base().has(flag::HAS_ENTER_WORK)) continue;
                s->base_mut().flags &= ~flag::HAS_ENTER_WORK;
                enter_frame(ctx, *s);
                bool clip_like =
                    s->kind() == Kind::Avm2Button || s->kind() == Kind::MovieClip || s->kind() == Kind::LoaderDisplay;
                bool foreign = !(s->base().parent && *s->base().parent == o);
                if (s->base().has(flag::HAS_ENTER_WORK) || (clip_like && foreign)) again = true;
            }
            if (again) o.base_mut().flags |= flag::HAS_ENTER_WORK;
            break;
        }
        case Kind::MovieClip:
            if (auto* t = o.as<MovieClipRecord>()->timeline.get()) t->enter_frame(ctx, o);
            else enter_children(ctx, o, false);
            break;
        case Kind::LoaderDisplay: {
            enter_children(ctx, o, o.base().has(flag::SKIP_NEXT_ENTER_FRAME));
            o.base_mut().flags &= ~flag::SKIP_NEXT_ENTER_FRAME;
            if (any_child_has(o, flag::HAS_ENTER_WORK)) o.base_mut().flags |= flag::HAS_ENTER_WORK;
            break;
        }
        default: break;
    }
}

bool construct_does_nothing(const DisplayObject& o, bool kept) {
    const auto& b = o.base();
    if (kept && (b.frame_quiet & kConstructQuiet)) return true;
    switch (o.kind()) {
        case Kind::Avm1Button:
        case Kind::Bitmap:
        case Kind::TextLine: return true;
        case Kind::EditText:
        case Kind::Graphic:
        case Kind::MorphShape:
        case Kind::Text:
        case Kind::Video: return !b.is_action_script_3() || static_cast<bool>(avm2_object(o));
        case Kind::MovieClip: {
            const auto* t = o.as<MovieClipRecord>()->timeline.get();
            if (!t || !t->construct_does_nothing(o, kept)) return false;
            // Kept on every clip a kept answer asked, so that a change below
            // reaches it up the chain (break_frame_quiet).
            if (kept) o.base_mut().frame_quiet |= kConstructQuiet;
            return true;
        }
        default: return false;
    }
}

void construct_frame(UpdateContext& ctx, const DisplayObject& o) {
    if (too_deep()) return;
    // Each inner goto's construct pass comes back to the same settled clips.
    if (o.base().frame_quiet & kConstructQuiet) {
        if (checks_kept_answers()) check_kept_construct_answer(o);
        return;
    }
    ++g_construct_visits;
    bool as3 = o.base().is_action_script_3();
    switch (o.kind()) {
        case Kind::MovieClip:
            if (auto* t = o.as<MovieClipRecord>()->timeline.get()) {
                t->construct_frame(ctx, o);
                break;
            }
            [[fallthrough]];
        case Kind::Stage:
        case Kind::LoaderDisplay:
            frame_work_children(o, [&](const DisplayObject& child) { construct_frame(ctx, child); });
            break;
        case Kind::EditText:
        case Kind::Graphic:
            if (as3 && !avm2_object(o)) {
                if (ctx.avm2.set_up_globals(ctx)) {
                    if (auto obj = ctx.avm2.construct_script_object(ctx, o.erase())) set_avm2_object(ctx, o, *obj);
                    else
                        PENNON_ERROR(kLifecycleTarget, "{}",
                                     o.kind() == Kind::Graphic ? "Error running AVM2 construction for shape"
                                                               : "Error running AVM2 construction for dynamic text");
                }
                on_construction_complete(ctx, o);
            }
            break;
        case Kind::Avm2Button:
            if (auto* rules = display_kinds(ctx).avm2_button.get()) rules->construct_frame(ctx, o);
            break;
        case Kind::MorphShape:
        case Kind::Text:
        case Kind::Video:
            if (as3 && !avm2_object(o)) {
                if (auto obj = ctx.avm2.construct_script_object(ctx, o.erase())) set_avm2_object(ctx, o, *obj);
                on_construction_complete(ctx, o);
            }
            break;
        default: break;
    }
}

void run_frame_scripts_if_changed(UpdateContext& ctx, const DisplayObject& o) {
    auto& b = o.base_mut();
    if (!b.has(flag::FRAME_WORK) && !b.has(flag::IN_FRAME_SCRIPTS)) return;
    // Inner gotos run a pass each, and a clip that owes nothing stays marked
    // through all of them: the visit would end where it began, with the clip
    // and its ancestors marked.
    if (b.has(flag::FRAME_WORK)) {
        int budget = kKeptMarksBudget;
        const bool keeps = pass_keeps_marks(o, budget);
        if (checks_kept_answers()) check_kept_answer(o, keeps, budget);
        if (keeps && !too_deep()) {
            remark_frame_work_upwards(o);
            return;
        }
    }
    ++g_frame_script_visits;
    bool was_in = b.has(flag::IN_FRAME_SCRIPTS);
    b.flags &= ~(flag::FRAME_WORK | flag::IN_FRAME_SCRIPTS);
    b.flags |= flag::IN_FRAME_SCRIPTS;
    run_frame_scripts(ctx, o);
    o.base_mut().set(flag::IN_FRAME_SCRIPTS, was_in);
    const auto& after = o.base();
    if (o.kind() != Kind::MovieClip && !after.has(flag::FRAME_SCRIPTS_SETTLED) && !avm2_object(o) &&
        after.is_action_script_3())
        set_flag_upwards(o, flag::FRAME_WORK);
}

void run_frame_scripts(UpdateContext& ctx, const DisplayObject& o) {
    // A visit may change anything below the object that the frame-script
    // question reads. What the construct question reads is changed only
    // through writers that drop its answer themselves.
    break_frame_script_answers(o);
    if (too_deep()) return;
    switch (o.kind()) {
        case Kind::Stage:
        case Kind::Avm1Button:
        case Kind::LoaderDisplay:
            frame_work_children(o, [&](const DisplayObject& child) { run_frame_scripts_if_changed(ctx, child); });
            break;
        case Kind::Avm2Button: {
            auto rec = o.as<Avm2ButtonRecord>();
            auto& w = rec.write(ctx.mc);
            w.state_changed = false;
            auto states = rec->states;
            // Hit test, up, down, over; up first once after a construction's inner frame.
            static constexpr std::size_t kUsual[] = {3, 0, 2, 1};
            static constexpr std::size_t kUpFirst[] = {0, 1, 2, 3};
            const auto* order = w.up_first_order ? kUpFirst : kUsual;
            w.up_first_order = false;
            for (std::size_t i = 0; i < 4; ++i)
                if (const auto& s = states[order[i]]) run_frame_scripts(ctx, *s);
            break;
        }
        case Kind::MovieClip: {
            if (auto* t = o.as<MovieClipRecord>()->timeline.get()) t->run_frame_scripts(ctx, o);
            frame_work_children(o, [&](const DisplayObject& child) { run_frame_scripts_if_changed(ctx, child); });
            if (!o.base().is_action_script_3()) break;
            // Read from the timeline after its pass: a clip without one has
            // no frames and no scripts.
            const auto* t = o.as<MovieClipRecord>()->timeline.get();
            const auto facts = t ? t->remark_facts() : ClipTimeline::RemarkFacts{};
            bool P = facts.several_frames_loaded, T = facts.has_frames, S = facts.has_frame_scripts;
            bool F = o.base().has(flag::FRAME_SCRIPTS_SETTLED);
            bool C = facts.script_for_current_frame, R = facts.current_frame_script_ran;
            if (((P || !T) && !S && !F) || facts.pending_frame || facts.goto_flag || (S && C && !R))
                set_flag_upwards(o, flag::FRAME_WORK);
            break;
        }
        default: break;
    }
}

void on_construction_complete(UpdateContext& ctx, const DisplayObject& o) {
    if (!o.base().has(flag::PLACED_BY_SCRIPT)) {
        auto parent = o.base().parent;
        if (!(parent && parent->kind() == Kind::Avm2Button)) {
            dispatch_display_event(ctx, o, DisplayEvent::Added);
            if (is_on_stage(o)) dispatch_display_event(ctx, o, DisplayEvent::AddedToStage);
        }
        set_on_parent_field(ctx, o);
    }
    if (o.kind() == Kind::MovieClip) {
        // The AS3 MovieClip class test joins with the AVM2 object model.
        set_flag_upwards(o, flag::FRAME_WORK);
    }
}

void set_on_parent_field(UpdateContext& ctx, const DisplayObject& o) {
    const auto& b = o.base();
    if (!b.has(flag::HAS_EXPLICIT_NAME) || !b.parent || !b.name) return;
    auto obj = avm2_object(o);
    auto parent_obj = avm2_object(*b.parent);
    if (!obj || !parent_obj) return;
    if (!ctx.avm2.set_up_globals(ctx)) return;
    std::string name = pennon_wstr::WStrToUtf8(b.name->as_wstr()).to_utf8_lossy().into_string();
    if (auto r = ctx.avm2.set_public_property(ctx, parent_obj, name, obj); !r)
        PENNON_ERROR(kLifecycleTarget, "Error setting AVM2 child named \"{}\": {}", name, r.error().message);
}

void apply_place_object(UpdateContext& ctx, const DisplayObject& o, const swf::types::PlaceObject& place) {
    if (o.base().has(flag::TRANSFORMED_BY_SCRIPT)) return;
    if (place.matrix) {
        auto& b = o.base_mut();
        b.matrix.a = static_cast<float>(place.matrix->a.get()) / 65536.0f;
        b.matrix.b = static_cast<float>(place.matrix->b.get()) / 65536.0f;
        b.matrix.c = static_cast<float>(place.matrix->c.get()) / 65536.0f;
        b.matrix.d = static_cast<float>(place.matrix->d.get()) / 65536.0f;
        b.matrix.tx = place.matrix->tx;
        b.matrix.ty = place.matrix->ty;
        b.flags &= ~(flag::SCALE_ROTATION_CACHED | flag::TRANSFORMED_BY_SCRIPT);
        if (o.kind() == Kind::EditText) invalidate_cached_bitmap(o);
        invalidate_from_parent(o);
    }
    if (place.color_transform) {
        o.base_mut().color_transform = *place.color_transform;
        invalidate_from_parent(o);
    }
    if (place.ratio) {
        o.base_mut().ratio = *place.ratio;
        if (auto* morph = display_kinds(ctx).morph_shape.get(); morph && o.kind() == Kind::MorphShape)
            morph->set_ratio(o, *place.ratio);
        invalidate_cached_bitmap(o);
        if (o.kind() == Kind::Video) seek_video(ctx, o, *place.ratio);
    }
    if (place.is_bitmap_cached) {
        o.base_mut().set(flag::CACHE_AS_BITMAP, *place.is_bitmap_cached);
        recheck_cache_as_bitmap(o);
    }
    if (place.blend_mode) {
        auto n = static_cast<std::uint8_t>(*place.blend_mode);
        std::uint8_t mode = n == 0 ? 0 : static_cast<std::uint8_t>(n - 1);
        if (mode != o.base().blend_mode) {
            o.base_mut().blend_mode = mode;
            invalidate_from_parent(o);
        }
    }
    if (o.base().swf_version() >= 11) {
        if (place.is_visible) {
            bool was = o.base().has(flag::VISIBLE);
            o.base_mut().set(flag::VISIBLE, *place.is_visible);
            if (was != *place.is_visible) {
                invalidate_from_parent(o);
                if (!*place.is_visible && o.is_interactive()) drop_focus(ctx, o);
            }
        }
        if (place.background_color) {
            auto c = *place.background_color;
            set_opaque_background(o,
                                  c.a == 0 ? std::nullopt : std::optional<swf::Color>(swf::Color::rgb(c.r, c.g, c.b)));
        }
    }
    if (place.filters) {
        std::vector<pennon_render::Filter> list;
        list.reserve(place.filters->size());
        for (const auto& f : *place.filters) list.push_back(pennon_render::Filter::from_swf(f));
        set_filters(o, std::move(list));
    }
}

void avm1_unload(UpdateContext& ctx, const DisplayObject& o) {
    // Children first, in render order; kept on an explicit stack.
    struct Frame {
        DisplayObject obj;
        std::shared_ptr<const RenderList> children;
        std::size_t next = 0;
    };
    std::vector<Frame> stack;
    auto enter = [&](const DisplayObject& d) {
        const auto* c = container_of(d);
        stack.push_back(Frame{d, c ? c->render_list() : nullptr});
    };
    enter(o);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.children && f.next < f.children->size()) {
            DisplayObject c = (*f.children)[f.next++];
            enter(c);
            continue;
        }
        DisplayObject d = f.obj;
        stack.pop_back();
        if (d.kind() == Kind::Avm1Button || d.kind() == Kind::EditText) drop_focus(ctx, d);
        unlink_masks(ctx, d);
        if (d.kind() == Kind::MovieClip)
            if (auto* clip = display_kinds(ctx).movie_clip.get()) clip->avm1_unload(ctx, d);
        ctx.avm1.text_binding_unloaded(ctx, d.erase());
        d.base_mut().flags |= flag::AVM1_REMOVED;
    }
}

// --- phases from the stage ---

void run_enter_frame_phase(UpdateContext& ctx) {
    auto stage = stage_of(ctx);
    if (!stage) return;
    stage->base_mut().flags &= ~flag::HAS_ENTER_WORK;
    enter_frame(ctx, *stage);
}

void run_construct_frame_phase(UpdateContext& ctx) {
    if (auto stage = stage_of(ctx)) construct_frame(ctx, *stage);
}

void run_frame_scripts_phase(UpdateContext& ctx) {
    if (auto stage = stage_of(ctx)) run_frame_scripts_if_changed(ctx, *stage);
}

void finish_pending_removals(UpdateContext& ctx) {
    auto pending = std::move(ctx.root.avm1_unload_queue);
    ctx.root.avm1_unload_queue.clear();
    // A container is queued before the waiting clips inside it: taking the
    // list from its end removes those first, so each unload walk finds only
    // what no later entry removes, and a deep chain of waiting clips costs
    // its length instead of its square.
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        auto o = DisplayObject::from_erased(*it);
        if (o.base().has(flag::AVM1_PENDING_REMOVAL)) remove_child_directly(ctx, o);
    }
}

namespace {
// Sound owners: the transforms up the parent chain, and the owner test of
// stopping sounds by name and target path.
class DisplaySoundOwners final : public pennon_core::SoundOwners {
public:
    std::vector<SoundTransform> sound_transform_chain(GcErased object) override {
        std::vector<SoundTransform> chain;
        for (std::optional<DisplayObject> o = DisplayObject::from_erased(object); o; o = o->base().parent) {
            const auto& b = o->base();
            chain.push_back(b.rare ? b.rare->sound_transform : SoundTransform{});
        }
        return chain;
    }
    bool same_sound_owner(GcErased listed, GcErased object) override {
        if (listed == object) return true;
        const auto a = DisplayObject::from_erased(listed);
        const auto b = DisplayObject::from_erased(object);
        const auto& na = a.base().name;
        const auto& nb = b.base().name;
        if (na.has_value() != nb.has_value()) return false;
        if (na && !(na->as_wstr() == nb->as_wstr())) return false;
        return path(a) == path(b);
    }
};

class DisplayListServiceImpl final : public pennon_core::DisplayListService {
public:
    pennon_core::SoundOwners* sound_owners() override { return &owners_; }
    std::optional<GcErased> level0_clip(UpdateContext& ctx) override {
        if (auto root = root_clip_timeline(ctx)) return root->erase();
        return std::nullopt;
    }
    void finish_pending_removals(UpdateContext& ctx) override { pennon_display::finish_pending_removals(ctx); }
    void run_avm1_frame(UpdateContext& ctx) override { pennon_display::run_avm1_frame(ctx); }
    bool clip_is_avm2(GcErased c) override { return DisplayObject::from_erased(c).base().is_action_script_3(); }
    bool clip_unloaded(GcErased c) override { return DisplayObject::from_erased(c).base().has(flag::AVM1_REMOVED); }
    bool clip_pending_unload(GcErased c) override {
        return DisplayObject::from_erased(c).base().has(flag::AVM1_PENDING_REMOVAL);
    }
    void enter_frame(UpdateContext& ctx) override { run_enter_frame_phase(ctx); }
    void construct_frame(UpdateContext& ctx) override { run_construct_frame_phase(ctx); }
    void run_frame_scripts(UpdateContext& ctx) override { run_frame_scripts_phase(ctx); }
    void begin_frame(UpdateContext& ctx, bool smooth_motion) override { begin_stage_frame(ctx, smooth_motion); }
    void run_avm2_phases(UpdateContext& ctx) override { pennon_display::run_avm2_phases(ctx); }
    void end_frame(UpdateContext& ctx) override { end_stage_frame(ctx); }
    bool render_requested(UpdateContext& ctx) override { return stage_render_requested(ctx); }
    void answer_render_request(UpdateContext& ctx) override { answer_stage_render_request(ctx); }
    void set_smooth_motion(UpdateContext& ctx, bool on) override { set_stage_smooth_motion(ctx, on); }
    void stage_resized(UpdateContext& ctx) override { notify_stage_resized(ctx); }
    void fullscreen_changed(UpdateContext& ctx) override { fire_stage_fullscreen_event(ctx); }
    bool has_root_clip(UpdateContext& ctx) override { return root_clip_timeline(ctx).has_value(); }
    bool preload_root(UpdateContext& ctx, pennon_core::ExecutionLimit& limit) override {
        return preload_root_clip(ctx, limit);
    }
    void root_bytes(UpdateContext& ctx, pennon_core::RootBytes& out) override { root_clip_bytes(ctx, out); }

private:
    DisplaySoundOwners owners_;
};
}  // namespace

std::unique_ptr<pennon_core::DisplayListService> make_display_list_service() {
    return std::make_unique<DisplayListServiceImpl>();
}

}  // namespace pennon_display
