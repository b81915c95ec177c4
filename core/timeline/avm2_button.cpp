/*
 * Builds ActionScript 3 buttons from their tag records, links the state being shown to the button,
 * and turns mouse events and picks into answers. Creation is deferred: reading the tag stores only
 * the records, and the first frame construction with `needs_construction` set makes the four
 * states, sends their events and, for a button that had no script object yet, runs the
 * constructor. From then on the button's record holds the state objects and the current state, and
 * showing a state means giving it the button as parent and taking that link from the others.
 * Building can run scripts and nested buttons that come back into this code, so thread-local
 * counters bound the recursion, and flags are cleared before scripts get a chance to run.
 */
#include "core/timeline/avm2_button.hpp"

#include <mutex>

#include "base/log.hpp"
#include "core/display/avm2_pick.hpp"
#include "core/display/frame_phases.hpp"
#include "core/display/interactive.hpp"
#include "core/display/ops.hpp"
#include "core/library/movie_library.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stack_guard.hpp"
#include "core/seams/load_service.hpp"
#include "core/seams/script_seams.hpp"
#include "core/timeline/as3_defaults.hpp"
#include "core/timeline/library_access.hpp"
#include "core/timeline/movie_clip.hpp"
#include "render/matrix.hpp"

namespace pennon_timeline {

using pennon_display::Avm2ButtonRecord;
using pennon_display::ClipEventKind;
using pennon_display::Kind;
namespace flag = pennon_display::flag;

namespace {

constexpr const char* kAvm2ButtonTarget = "pennon_core::display_object::avm2_button";
// These are slot indexes into the record's `states` and the values of `current_state`; they are
// not the bit flags that button records carry. Slot 3, the hit area, can be filled but never
// shown.
constexpr std::uint8_t kUp = 0, kOver = 1, kDown = 2;
constexpr std::size_t kHitSlot = 3;

// How many state-building calls are active on this thread. Zero marks the outermost call, which
// resets the two totals below.
thread_local std::uint32_t nesting = 0;
// States built since the outermost one began: a button reached again in
// several of its states multiplies its copies at each level.
thread_local std::uint32_t built = 0;
// Their nesting levels added up: each level walks the states built below it
// once more as it constructs them, so deep chains cost depth times size.
thread_local std::uint64_t built_levels = 0;

// A scope guard, so that each way out of state building, an exception included, lowers the count
// again.
struct Nested {
    Nested() { ++nesting; }
    ~Nested() { --nesting; }
};

// Callers use the result unchecked, so pass only objects of kind Avm2Button.
pennon_gc::Gc<Avm2ButtonRecord> record(const DisplayObject& b) { return b.as<Avm2ButtonRecord>(); }

// The slot of a single state flag; none for a value with several bits.
std::optional<std::size_t> slot_of(std::uint8_t f) {
    switch (f) {
        case kUpFlag: return 0;
        case kOverFlag: return 1;
        case kDownFlag: return 2;
        case kHitTestFlag: return 3;
        default: return std::nullopt;
    }
}

// Parent links of states are the button's own business: no orphan list, no focus rules.
void set_state_parent(UpdateContext& ctx, const DisplayObject& o, std::optional<DisplayObject> parent) {
    o.base_write(ctx.mc).parent = parent;
    if (!parent) ctx.root.orphans.note_parent_lost();
    pennon_display::carry_stage_listeners_up(o);
}

// A state a script has since put into a container is that container's child:
// the button lets go only of a link it still holds, and shows a state only
// while no container holds it (else one object would sit in two lists).
bool held_by(const DisplayObject& button, const DisplayObject& o) {
    const auto p = o.base().parent;
    return p && *p == button;
}
// Tells whether a link was really dropped. Callers send Removed on that answer, so a state that a
// script has moved elsewhere gets no false event.
bool let_go(UpdateContext& ctx, const DisplayObject& button, const DisplayObject& o) {
    if (!held_by(button, o)) return false;
    set_state_parent(ctx, o, std::nullopt);
    return true;
}
bool in_a_container(const DisplayObject& o) {
    const auto p = o.base().parent;
    return p && p->is_container();
}

// Expects a child that has just been instantiated. Hit-test children take just the matrix and the
// depth; colour, blend mode and filters stay as they were instantiated.
void apply_record(const DisplayObject& child, const swf::types::ButtonRecord& rec, bool hit_test) {
    pennon_display::set_matrix(child, pennon_render::Matrix::from_swf(rec.matrix));
    child.base_mut().depth = rec.depth;
    if (hit_test) return;
    child.base_mut().color_transform = rec.color_transform;
    const auto n = static_cast<std::uint8_t>(rec.blend_mode);
    // The values 0 and 1 both mean normal blending in a SWF, so both become 0 and the rest move
    // down by one: 2 becomes 1, 3 becomes 2.
    child.base_mut().blend_mode = n == 0 ? 0 : static_cast<std::uint8_t>(n - 1);
    std::vector<pennon_render::Filter> filters;
    filters.reserve(rec.filters.size());
    for (const auto& f : rec.filters) filters.push_back(pennon_render::Filter::from_swf(f));
    pennon_display::set_filters(child, std::move(filters));
}

// Objects of ActionScript 3 movies run the frame's phases so far.
void catch_up(UpdateContext& ctx, const DisplayObject& o) {
    if (!o.base().is_action_script_3()) return;
    pennon_display::enter_frame(ctx, o);
    // During the Enter phase the construct step is still ahead, so the object waits for it; in any
    // other phase that step would be missed and is run here.
    if (pennon_display::DisplayPhases(ctx).phase() != pennon_core::FramePhase::Enter)
        pennon_display::construct_frame(ctx, o);
}

bool on_stage(const DisplayObject& o) { return pennon_display::is_on_stage(o); }

// A movie-clip up state (in a fresh sprite: a movie-clip child) of a movie
// of SWF 10 or later gets its first frame at once.
bool up_needs_inner_frame(const DisplayObject& button, const std::pair<std::optional<DisplayObject>, bool>& up) {
    if (!up.first || button.base().swf_version() < 10) return false;
    // The second half of the pair says that the state is a wrapping sprite. That sprite is itself
    // made as a movie clip, so testing its own kind would always succeed; its children are looked
    // at instead.
    if (!up.second) return up.first->kind() == Kind::MovieClip;
    const auto* c = pennon_display::container_of(*up.first);
    if (!c) return false;
    for (const auto& child : *c->render_list())
        if (child.kind() == Kind::MovieClip) return true;
    return false;
}

// An inner frame as a goto in frame scripts runs one, with up shown again
// between its construct and frame-script phases. The clips already waiting
// for their frame scripts keep their turn for the outer frame.
void run_inner_up_frame(UpdateContext& ctx, const DisplayObject& button) {
    using pennon_core::FramePhase;
    record(button).write(ctx.mc).up_first_order = true;
    pennon_display::DisplayPhases s(ctx);
    // This runs in the middle of an outer frame, so the phase is kept and put back at the end;
    // otherwise the outer frame would go on in the Exit phase.
    const FramePhase old = s.phase();
    const auto stage = pennon_display::stage_record(ctx);
    std::vector<DisplayObject> waiting;
    if (stage) waiting = std::exchange(stage.write(ctx.mc).frame_script_queue, {});

    s.set_phase(FramePhase::Construct);
    for (auto child : s.stage_children())
        if (s.has_construct_mark(child)) s.construct_frame(child);
    if (s.avm2_set_up()) s.broadcast("frameConstructed");
    avm2_button_set_state(ctx, button, kUp);

    s.set_phase(FramePhase::FrameScripts);
    s.bump_picture_counter();
    for (auto child : s.stage_children()) s.run_frame_scripts_if_changed(child);
    while (auto clip = s.pop_local_script_clip()) s.run_local_frame_scripts(*clip);

    s.set_phase(FramePhase::Exit);
    if (s.avm2_set_up()) s.broadcast("exitFrame");
    s.run_exit_frame_loads();

    if (stage && !waiting.empty()) {
        auto& queue = stage.write(ctx.mc).frame_script_queue;
        // Inserted at the front, so clips that were waiting before the inner frame come ahead of
        // those it may have left in the queue.
        queue.insert(queue.begin(), waiting.begin(), waiting.end());
    }
    s.set_phase(old);
}

// An object without an ActionScript 3 object gets no event; the same holds for `removed`.
void added(UpdateContext& ctx, const DisplayObject& o) {
    if (pennon_display::avm2_object(o))
        pennon_display::dispatch_display_event(ctx, o, pennon_display::DisplayEvent::Added);
}
void removed(UpdateContext& ctx, const DisplayObject& o) {
    if (pennon_display::avm2_object(o))
        pennon_display::dispatch_display_event(ctx, o, pennon_display::DisplayEvent::Removed);
}

}  // namespace

// Counts only for the calling thread; zero means no button state is being built there.
std::uint32_t avm2_button_state_nesting() noexcept { return nesting; }

// Makes no states. A null tag gives a button without records, and `needs_construction` decides
// whether the next frame construction builds it.
DisplayObject avm2_button_from_swf_tag(pennon_gc::Mutation& mc, pennon_display::SwfMovie movie,
                                       const swf::types::Button* tag, bool needs_construction) {
    auto o = pennon_display::make_object(mc, Kind::Avm2Button, movie);
    auto& r = o.as<Avm2ButtonRecord>().write(mc);
    auto shared = std::make_shared<pennon_display::Avm2ButtonShared>();
    if (tag) {
        shared->id = tag->id;
        shared->records = tag->records;
        r.track_as_menu = tag->is_track_as_menu;
    }
    r.shared = std::move(shared);
    r.needs_construction = needs_construction;
    return o;
}

// Gives the state and whether it is a fresh sprite. A single child becomes the state itself and is
// fully constructed here; no child or several give a sprite, for which the caller still has to run
// the post-instantiation and send the children's Added events.
std::pair<std::optional<DisplayObject>, bool> avm2_button_create_state(UpdateContext& ctx, const DisplayObject& button,
                                                                       std::uint8_t state_flag) {
    const auto shared = record(button)->shared;
    const bool hit_test = state_flag == kHitTestFlag;
    // A button whose states name the button again would build them without end.
    if (nesting == 0) {
        built = 0;
        built_levels = 0;
    }
    // Reaching a limit does not abort: each matching record is logged and skipped, and an empty
    // sprite comes back, so the caller gets an object either way.
    const bool too_deep = nesting >= kMaxButtonStateNesting || built >= kMaxButtonStatesBuilt ||
                          built_levels >= kMaxButtonStateLevelsBuilt ||
                          pennon_core::stack_guard::below_soft_line(pennon_core::stack_guard::position());
    ++built;
    // Added before the level rises. A state built at the outermost level adds 1, one built inside
    // it 2, and one inside that 3, so this chain of three costs 6 while `built` counts 3.
    built_levels += nesting + 1;
    // Has to live until the function returns, since constructing the children further down can
    // enter this function again for nested buttons.
    Nested nested;
    std::vector<DisplayObject> children;
    if (shared) {
        for (const auto& rec : shared->records) {
            // A record flagged for both up and over is instantiated in each of the two calls, so
            // the two states get objects of their own.
            if (!(rec.states & state_flag)) continue;
            std::optional<DisplayObject> child;
            if (!too_deep) child = instantiate_by_id(ctx, button, rec.id);
            if (!child) {
                PENNON_ERROR(kAvm2ButtonTarget, "Button ID {}: could not instantiate child ID {}", shared->id, rec.id);
                continue;
            }
            apply_record(*child, rec, hit_test);
            children.push_back(*child);
        }
    }
    pennon_display::invalidate_cached_bitmap(button);
    if (children.size() == 1) {
        const DisplayObject child = children[0];
        // Linked before it is constructed, so that its constructor already finds the way up to the
        // stage.
        set_state_parent(ctx, child, button);
        pennon_display::post_instantiation(ctx, child, pennon_display::Instantiator::Timeline);
        catch_up(ctx, child);
        pennon_display::construct_frame(ctx, child);
        return {child, false};
    }
    // Reached with no children or with at least two. The wrapper is a movie clip internally, but
    // its symbol class is set to plain Sprite.
    const DisplayObject sprite = new_movie_clip(ctx, button.base().movie);
    clip_data_mut(sprite).shared->symbol_class = "flash.display.Sprite";
    set_state_parent(ctx, sprite, button);
    catch_up(ctx, sprite);
    for (const auto& child : children) {
        const std::int32_t depth = child.base().depth;
        pennon_display::replace_at_depth(ctx, sprite, child, depth);
        // While it is constructed its parent is the button: `parent` is no container, `stage` resolves.
        set_state_parent(ctx, child, button);
        pennon_display::post_instantiation(ctx, child, pennon_display::Instantiator::Timeline);
        catch_up(ctx, child);
        // If the constructor left the link alone, the sprite now becomes the parent. A child
        // already linked to the sprite stays as it is; one with another parent, or with none, is
        // taken out of the sprite's lists.
        if (held_by(button, child)) {
            set_state_parent(ctx, child, sprite);
        } else if (const auto p = child.base().parent; !(p && *p == sprite)) {
            // Its constructor put it elsewhere: the sprite gives it up.
            pennon_display::container_write(ctx.mc, sprite).remove_from_render_list(child);
            pennon_display::remove_child_from_depth_list(ctx, sprite, child);
        }
    }
    // Comes last, when the sprite's list holds just the children that stayed.
    pennon_display::construct_frame(ctx, sprite);
    return {sprite, true};
}

// Called for each frame: the states that exist are constructed every time, while everything after
// the `needs_construction` test runs once for each time the flag is set.
void avm2_button_construct_frame(UpdateContext& ctx, const DisplayObject& button) {
    {
        // A copy, because constructing a state can run scripts that replace entries of the
        // record's own array.
        const auto states = record(button)->states;
        for (std::size_t i : {std::size_t{3}, std::size_t{0}, std::size_t{2}, std::size_t{1}})
            if (states[i]) pennon_display::construct_frame(ctx, *states[i]);
    }
    if (!record(button)->needs_construction) return;
    // True when the button already has its script object. Such a button only gets its states built
    // and their events sent; the initial up state, the inner frame and the constructor call are
    // skipped.
    const bool existed = static_cast<bool>(pennon_display::avm2_object(button));
    if (!existed) {
        const auto shared = record(button)->shared;
        const std::string cls = shared && shared->symbol_class ? *shared->symbol_class : "flash.display.SimpleButton";
        if (auto obj = as3_of(ctx).allocate(ctx, button, cls)) pennon_display::set_avm2_object(ctx, button, *obj);
        if (!button.base().has(flag::PLACED_BY_SCRIPT)) pennon_display::set_on_parent_field(ctx, button);
    }
    // Cleared before any state is built: scripts run by the building can come back here, and a
    // second pass would otherwise make all four states again.
    record(button).write(ctx.mc).needs_construction = false;
    std::array<std::pair<std::optional<DisplayObject>, bool>, 4> made;
    const std::uint8_t flags[4] = {kUpFlag, kOverFlag, kDownFlag, kHitTestFlag};
    for (std::size_t i = 0; i < 4; ++i) made[i] = avm2_button_create_state(ctx, button, flags[i]);
    {
        // The record is written only after all four are built, so no write access is held while
        // child constructors run.
        auto& w = record(button).write(ctx.mc);
        for (std::size_t i = 0; i < 4; ++i) w.states[i] = made[i].first;
        w.states_made = true;
    }
    for (const auto& [state, fresh] : made) {
        // A state made of a single child has been through post-instantiation already; doing it
        // again here would repeat it.
        if (!state || !fresh) continue;
        pennon_display::post_instantiation(ctx, *state, pennon_display::Instantiator::Timeline);
        if (const auto* c = pennon_display::container_of(*state)) {
            const auto parent = state->base().parent;
            // While its children's Added events go out, the sprite has no parent, so nothing leads
            // from them up to the button. The link is put back afterwards.
            set_state_parent(ctx, *state, std::nullopt);
            const auto children = c->render_list();
            for (const auto& child : *children) added(ctx, child);
            // Unless a listener has given it a parent meanwhile.
            if (!state->base().parent) set_state_parent(ctx, *state, parent);
        }
    }
    // Of the four states only up gets Added itself, as it is the one about to be shown.
    if (made[0].first) added(ctx, *made[0].first);
    if (on_stage(button)) pennon_display::dispatch_added_to_stage_event(ctx, button);
    if (existed) return;
    // Until now each state still carries the parent link it got while being built. This call drops
    // those links and leaves only up attached.
    avm2_button_set_state(ctx, button, kUp);
    if (up_needs_inner_frame(button, made[0])) run_inner_up_frame(ctx, button);
    if (!ctx.avm2.is_set_up()) ctx.avm2.set_up_globals(ctx);
    // A failing constructor is reported and does not stop the rest: the button keeps its states
    // and still gets its events below.
    if (auto r = as3_of(ctx).construct(ctx, button); !r)
        as3_of(ctx).uncaught_error(ctx, button, "Error running AVM2 construction for button", r.error().text);
    const auto parent = button.base().parent;
    // A button that is directly a state of another button has that button as its parent. It sends
    // nothing here; the outer button sends Added for its own up state.
    if (!button.base().has(flag::PLACED_BY_SCRIPT) && !(parent && parent->kind() == Kind::Avm2Button)) {
        added(ctx, button);
        // Asked again after Added, since a listener may have taken the button off the stage.
        if (on_stage(button) && pennon_display::avm2_object(button))
            pennon_display::dispatch_display_event(ctx, button, pennon_display::DisplayEvent::AddedToStage);
    }
}

// Also does its work when the state is unchanged: the initial display and the inner frame call it
// with up already current to renew the links.
void avm2_button_set_state(UpdateContext& ctx, const DisplayObject& button, std::uint8_t state) {
    pennon_display::invalidate_cached_bitmap(button);
    {
        auto& w = record(button).write(ctx.mc);
        w.current_state = state;
        w.state_changed = true;
    }
    pennon_display::set_flag_upwards(button, flag::FRAME_WORK);
    const auto states = record(button)->states;
    // All links go before the new one is made. If one object fills both up and over, linking it
    // first and clearing the other slots afterwards would detach it again. The hit area loses its
    // link too, which the mouse pick relies on.
    for (std::size_t i : {std::size_t{3}, std::size_t{0}, std::size_t{2}, std::size_t{1}})
        if (states[i]) let_go(ctx, button, *states[i]);
    // An empty slot leaves the button showing nothing, and a state that sits in a container stays
    // there.
    if (state < kHitSlot && states[state] && !in_a_container(*states[state]))
        set_state_parent(ctx, *states[state], button);
}

void avm2_button_set_state_child(UpdateContext& ctx, const DisplayObject& button, std::uint8_t state_flag,
                                 std::optional<DisplayObject> child) {
    // Read before the child leaves its old container, because that removal can change the answer.
    // It decides whether an added-to-stage event is due.
    const bool was_on_stage = child && on_stage(*child);
    std::optional<DisplayObject> old;
    const auto slot = slot_of(state_flag);
    if (slot) {
        old = record(button)->states[*slot];
        record(button).write(ctx.mc).states[*slot] = child;
    }
    pennon_display::set_flag_upwards(button, flag::FRAME_WORK);
    const std::uint8_t shown = record(button)->current_state;
    const bool is_shown = slot && *slot == shown;
    if (!child) {
        // The old state is let go whether or not its slot is shown; Removed is sent only when it
        // was both linked to the button and on show.
        if (old && let_go(ctx, button, *old) && is_shown) removed(ctx, *old);
        pennon_display::invalidate_cached_bitmap(button);
        return;
    }
    if (auto parent = child->base().parent; parent && parent->is_container())
        pennon_display::remove_child(ctx, *parent, *child);
    // A state that is not on show is stored without a parent; `avm2_button_set_state` links it
    // once its turn comes. No events are sent.
    if (!is_shown) {
        if (old && !(*old == *child)) let_go(ctx, button, *old);
        if (old && *old == *child) set_state_parent(ctx, *child, std::nullopt);
        return;
    }
    // The old link goes first, so that assigning the same object again ends with it attached. In
    // that case Added is sent once more but Removed is not, as nothing has left.
    const bool old_left = old && let_go(ctx, button, *old);
    set_state_parent(ctx, *child, button);
    pennon_display::invalidate_cached_bitmap(button);
    added(ctx, *child);
    if (!was_on_stage && on_stage(*child)) pennon_display::dispatch_added_to_stage_event(ctx, *child);
    if (old_left && !(*old == *child)) removed(ctx, *old);
    // A small frame for the new object.
    const bool globals = ctx.avm2.is_set_up();
    if (globals) ctx.avm2.broadcast_frame_event(ctx, "frameConstructed");
    pennon_display::run_frame_scripts(ctx, *child);
    if (globals) ctx.avm2.broadcast_frame_event(ctx, "exitFrame");
    if (ctx.loads) ctx.loads->run_exit_frame(ctx);
}

// True means the event belongs to the button, even if the state stays the same. Pressing inside,
// dragging out and releasing outside goes from down to over to up, with sound 1 at the press and
// sound 3 at the end; the drag itself is silent.
bool avm2_button_event_dispatch(UpdateContext& ctx, const DisplayObject& button,
                                const pennon_display::ClipEvent& event) {
    std::uint8_t next;
    std::optional<std::size_t> sound;
    switch (event.kind) {
        case ClipEventKind::RollOver: next = kOver, sound = 0; break;
        case ClipEventKind::DragOut: next = kOver; break;
        case ClipEventKind::Release: next = kOver, sound = 2; break;
        case ClipEventKind::Press: next = kDown, sound = 1; break;
        case ClipEventKind::DragOver: next = kDown; break;
        // MouseUpInside comes with every Release inside: it is no state change here.
        case ClipEventKind::RollOut:
        case ClipEventKind::ReleaseOutside: next = kUp, sound = 3; break;
        default: return false;
    }
    if (sound) {
        const auto sounds = record(button)->sounds;
        // An id of 0 counts as no sound. An id that names something other than a sound plays
        // nothing, and the state change below still happens.
        if (sounds && (*sounds)[*sound] && (*sounds)[*sound]->id != 0) {
            const auto& s = *(*sounds)[*sound];
            auto library = movie_library(ctx, button);
            const auto* c = library ? (*library)->character_by_id(s.id) : nullptr;
            if (const auto* snd = c ? std::get_if<pennon_display::character::Sound>(c) : nullptr)
                ctx.root.audio_manager.perform_sound_event(ctx.audio, ctx.sound_owners(), button.erase(), snd->handle,
                                                           s.sound_info.value_or(swf::types::SoundInfo{}));
        }
    }
    // The test avoids relinking the states and dropping the cached bitmap for events that lead to
    // the state already shown.
    if (next != record(button)->current_state) avm2_button_set_state(ctx, button, next);
    return true;
}

// Answers with the button itself or a miss, never with one of its children. The shown state is
// tried first, then the hit area.
pennon_display::Avm2MousePick avm2_button_mouse_pick(UpdateContext& ctx, const DisplayObject& button,
                                                     pennon_display::Point point, bool require_button_mode) {
    using pennon_display::Avm2MousePick;
    const auto io = pennon_display::InteractiveObject::from(button);
    if (!io || !button.base().has(flag::VISIBLE) ||
        !io->base().has_interactive(pennon_display::interactive_flag::MOUSE_ENABLED))
        return Avm2MousePick::miss();
    const auto& b = button.base();
    if (b.rare && b.rare->scroll_rect) {
        // A scroll rectangle moves its corner to the button's origin, so the local point is held
        // against 0 to width and 0 to height, not against the rectangle's own edges: with x from
        // 100 to 300, local x from 0 to 200 passes. A point that cannot be converted is a miss.
        const auto local = pennon_display::global_to_local(button, point);
        const auto& r = *b.rare->scroll_rect;
        const auto w = r.x_max.get() - r.x_min.get(), h = r.y_max.get() - r.y_min.get();
        if (!local || local->x.get() < 0 || local->y.get() < 0 || local->x.get() > w || local->y.get() > h)
            return Avm2MousePick::miss();
    }
    const auto rec = record(button);
    if (auto shown = rec->current(); shown && shown->is_interactive()) {
        if (auto sio = pennon_display::InteractiveObject::from(*shown)) {
            const auto r = pennon_display::mouse_pick_avm2(ctx, *sio, point, require_button_mode);
            // Whatever the child answers other than a miss counts as a hit on the button.
            if (r.kind != Avm2MousePick::Kind::Miss) return Avm2MousePick::hit(*io);
        }
    }
    const auto hit = rec->states[kHitSlot];
    if (!hit) return Avm2MousePick::miss();
    pennon_display::Point at = point;
    // Without a parent the hit area knows nothing of the button's transform, so the point is first
    // brought into the button's space: for an unscaled button at x 50 on the stage, a global x of
    // 60 becomes 10. With a parent, the global point is used as it is.
    if (!hit->base().parent) {
        const auto local = pennon_display::global_to_local(button, point);
        if (!local) return Avm2MousePick::miss();
        at = *local;
    }
    return pennon_display::hit_test_shape(ctx, *hit, at, pennon_display::hit::MOUSE_PICK) ? Avm2MousePick::hit(*io)
                                                                                          : Avm2MousePick::miss();
}

namespace {

// Holds no state of its own; each call forwards to the functions above or reads the button's
// record, so one instance can serve all buttons.
class Avm2ButtonRules final : public pennon_core::Avm2ButtonRules {
public:
    bool dispatch(UpdateContext& ctx, const DisplayObject& b, const pennon_display::ClipEvent& e) override {
        return avm2_button_event_dispatch(ctx, b, e);
    }
    bool enabled(const DisplayObject& b) override { return record(b)->enabled; }
    bool use_hand_cursor(const DisplayObject& b) override { return record(b)->use_hand_cursor; }
    void construct_frame(UpdateContext& ctx, const DisplayObject& b) override { avm2_button_construct_frame(ctx, b); }
    pennon_display::Avm2MousePick mouse_pick_avm2(UpdateContext& ctx, const DisplayObject& b, pennon_display::Point p,
                                                  bool require) override {
        return avm2_button_mouse_pick(ctx, b, p, require);
    }
};

}  // namespace

std::unique_ptr<pennon_core::Avm2ButtonRules> make_avm2_button_rules() { return std::make_unique<Avm2ButtonRules>(); }

}  // namespace pennon_timeline
