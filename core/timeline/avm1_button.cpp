// AVM1 buttons: showing a state, the hit area, dispatch and condition actions.
#include "core/timeline/avm1_button.hpp"

#include "core/timeline/qe_stick_game.hpp"

#include <atomic>
#include <mutex>
#include <set>

#include "base/log.hpp"
#include "core/display/focus_tracker.hpp"
#include "core/display/interactive.hpp"
#include "core/display/ops.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stack_guard.hpp"
#include "render/filters.hpp"

namespace pennon_display {

// Keeps each action as a slice of the movie's data with its condition bits, for run_actions to
// match later. The sounds are left empty here; set_sounds fills them.
std::shared_ptr<ButtonShared> ButtonShared::from_tag(const swf::types::Button& button,
                                                     const pennon_common::tag_utils::SwfSlice& movie_data,
                                                     std::shared_ptr<pennon_timeline::CharacterSource> library) {
    auto shared = std::make_shared<ButtonShared>();
    shared->id = button.id;
    shared->track_as_menu = button.is_track_as_menu;
    shared->records = button.records;
    for (const auto& a : button.actions)
        shared->actions.push_back(Action{movie_data.to_subslice(a.action_data), a.conditions});
    shared->library = std::move(library);
    return shared;
}

}  // namespace pennon_display

namespace pennon_timeline {

using namespace pennon_display;

namespace {

constexpr const char* kAvm1ButtonTarget = "pennon_core::display_object::avm1_button";

// A button listed among its own state records (or A naming B naming A) would
// build states without end: past this depth, or the stack guard's soft line,
// records are skipped. Once that is reached, every other nested record is
// skipped too until the outermost button is built: each level builds several
// states, so the tree would otherwise grow with the square of the states at
// every level.
constexpr std::uint32_t kMaxStateNesting = 256;
// Counts the NestedStates guards alive on this thread, which is how many buttons are being built
// inside one another.
thread_local std::uint32_t state_nesting = 0;
thread_local bool nesting_spent = false;

// Going down in the destructor keeps the count right on every way out. When it returns to zero the
// outermost build is over and the next button starts with a fresh allowance.
struct NestedStates {
    NestedStates() { ++state_nesting; }
    ~NestedStates() {
        if (--state_nesting == 0) nesting_spent = false;
    }
};

// Callers ask before they make their own guard, so an outermost button sees a count of 0 and the
// limit is met with 256 guards alive. The guard must follow at once: its end is what clears
// nesting_spent, even when the stack test set it at depth 0.
bool states_too_deep() {
    if (!nesting_spent)
        nesting_spent = state_nesting >= kMaxStateNesting ||
                        pennon_core::stack_guard::below_soft_line(pennon_core::stack_guard::position());
    return nesting_spent;
}

Gc<Avm1ButtonRecord> record(const DisplayObject& b) { return b.as<Avm1ButtonRecord>(); }
// Casts const away without ctx.mc, and is used here for shared, state, initialized and hit_bounds.
// The hit area holds display objects and is changed through write(ctx.mc) instead; keep to that
// for fields that refer to objects.
Avm1ButtonRecord& record_mut(const DisplayObject& b) { return const_cast<Avm1ButtonRecord&>(*record(b)); }

// The id is stamped on the child because set_state compares it with a record's id to decide
// whether the child can be kept.
std::optional<DisplayObject> instantiate(UpdateContext& ctx, const ButtonShared& shared, std::uint16_t id) {
    if (!shared.library) return std::nullopt;
    auto child = shared.library->instantiate_by_id(ctx, id);
    if (child) child->base_mut().character_id = id;
    return child;
}

// A kept child takes the record's placement through the ordinary setters.
void apply_record(const DisplayObject& child, const swf::types::ButtonRecord& rec) {
    set_matrix(child, pennon_render::Matrix::from_swf(rec.matrix));
    invalidate_from_parent(child);
    if (!(child.base().color_transform == rec.color_transform)) {
        child.base_mut().color_transform = rec.color_transform;
        invalidate_from_parent(child);
    }
    // Values 0 and 1 both become 0, and from there each is one lower: 2 becomes 1. Testing for 0
    // first keeps the subtraction from wrapping to 255.
    auto n = static_cast<std::uint8_t>(rec.blend_mode);
    std::uint8_t mode = n == 0 ? 0 : static_cast<std::uint8_t>(n - 1);
    if (mode != child.base().blend_mode) {
        child.base_mut().blend_mode = mode;
        invalidate_from_parent(child);
    }
    // The list is replaced even when the record has no filters, so a kept child does not carry
    // over those of the state before.
    std::vector<pennon_render::Filter> filters;
    filters.reserve(rec.filters.size());
    for (const auto& f : rec.filters) filters.push_back(pennon_render::Filter::from_swf(f));
    set_filters(child, std::move(filters));
}

bool dispatch(UpdateContext& ctx, const DisplayObject& b, const ClipEvent& e) { return event_dispatch(ctx, b, e); }

// The method is queued, not called, so it runs after the dispatch in progress. A button without an
// AVM1 object has nothing to call and is skipped.
void queue_method(UpdateContext& ctx, const DisplayObject& button, const char* name) {
    auto obj = avm1_object(button);
    if (!obj) return;
    ctx.root.actions.queue(2, pennon_core::QueuedAction{pennon_core::MethodAction{obj, name, {}}, button.erase()});
}

// What one event means for a button: the state to show, the condition its actions must carry, the
// sound slot and the script method.
struct Transition {
    std::optional<ButtonState> to;  // none: unchanged
    std::uint16_t condition = 0;
    std::optional<ButtonShared::Sound> sound;
    const char* method = nullptr;
};

// Events outside the table give nullopt, which event_dispatch takes as nothing to do. The key
// events leave the state alone and have condition 0, so they only reach their script method.
std::optional<Transition> transition_of(const ClipEvent& e) {
    using K = pennon_display::ClipEventKind;
    using S = ButtonShared::Sound;
    switch (e.kind) {
        case K::RollOver: return Transition{ButtonState::Over, 0x0001, S::UpToOver, "onRollOver"};
        case K::RollOut: return Transition{ButtonState::Up, 0x0002, S::OverToUp, "onRollOut"};
        case K::Press: return Transition{ButtonState::Down, 0x0004, S::OverToDown, "onPress"};
        case K::Release: return Transition{ButtonState::Over, 0x0008, S::DownToOver, "onRelease"};
        case K::DragOut: return Transition{ButtonState::Over, 0x0010, std::nullopt, "onDragOut"};
        case K::DragOver: return Transition{ButtonState::Down, 0x0020, std::nullopt, "onDragOver"};
        case K::ReleaseOutside: return Transition{ButtonState::Up, 0x0040, S::OverToUp, "onReleaseOutside"};
        case K::KeyUp: return Transition{std::nullopt, 0, std::nullopt, "onKeyUp"};
        case K::KeyDown: return Transition{std::nullopt, 0, std::nullopt, "onKeyDown"};
        default: return std::nullopt;
    }
}

}  // namespace

const char* button_state_name(ButtonState s) noexcept {
    switch (s) {
        case ButtonState::Up: return "Up";
        case ButtonState::Over: return "Over";
        case ButtonState::Down: return "Down";
    }
    // Reached for a value that is none of the three, which the cast in button_state does not rule
    // out.
    return "Up";
}

namespace {

class Avm1ButtonRules final : public pennon_core::Avm1ButtonRules {
public:
    bool dispatch(UpdateContext& ctx, const DisplayObject& b, const ClipEvent& e) override {
        // The qualified name is needed: a plain call would find this member itself and recurse.
        return pennon_timeline::dispatch(ctx, b, e);
    }
    void post_instantiation(UpdateContext& ctx, const DisplayObject& b) override {
        pennon_timeline::post_instantiation(ctx, b);
    }
};

}  // namespace

std::unique_ptr<pennon_core::Avm1ButtonRules> make_avm1_button_rules() { return std::make_unique<Avm1ButtonRules>(); }

// Only sets the record up; children appear once post_instantiation runs. Without a shared record
// the character id is 0. The id has to be read before shared is moved away.
DisplayObject make_avm1_button(UpdateContext& ctx, pennon_common::tag_utils::SwfMovie movie,
                               std::shared_ptr<ButtonShared> shared) {
    auto b = make_object(ctx.mc, Kind::Avm1Button, movie);
    b.base_mut().character_id = shared ? shared->id : 0;
    record_mut(b).shared = std::move(shared);
    return b;
}

ButtonState button_state(const DisplayObject& button) { return static_cast<ButtonState>(record(button)->state); }

// Turns the children into those of the given state. Each depth in use starts in removal, and a
// record of the new state takes its depth off. Say Up has character 5 at depth 1 and 6 at depth 2,
// and Over has 5 and 7: going to Over keeps the child at depth 1, makes a new one at depth 2 and
// removes none. A depth only Up used would stay in removal and be cleared.
void set_state(UpdateContext& ctx, const DisplayObject& button, ButtonState state) {
    auto shared = record(button)->shared;
    std::set<std::int32_t> removal;
    for (const auto& child : container_of(button)->render_list_ref()) removal.insert(child.base().depth);
    record_mut(button).state = static_cast<std::uint8_t>(state);

    // New children wait here until the records are read and the old depths cleared; only then are
    // they set up and put in the list.
    std::vector<std::pair<DisplayObject, std::int32_t>> fresh;
    // Asked once, so the same answer holds for all records of this build. Children that are kept
    // still get their placement when the answer is yes.
    const bool too_deep = states_too_deep();
    // Lives to the end of the function, so a button among the fresh children builds its own states
    // one level deeper.
    NestedStates nested;
    if (shared) {
        for (const auto& rec : shared->records) {
            if (!(rec.states & state_bit(state))) continue;
            std::int32_t depth = rec.depth;
            // Done before the child is made: if that fails, whatever stood at this depth stays.
            removal.erase(depth);
            std::optional<DisplayObject> child;
            auto existing = container_of(button)->child_at_depth(depth);
            // Only a different character makes a new child: a kept one keeps
            // its identity, timeline and script state.
            if (existing && existing->base().character_id == rec.id) {
                child = existing;
            } else {
                if (too_deep) {
                    PENNON_ERROR(kAvm1ButtonTarget, "Button ID {}: could not instantiate child ID {}", shared->id,
                                 rec.id);
                    continue;
                }
                child = instantiate(ctx, *shared, rec.id);
                if (!child) continue;
                set_parent(ctx, *child, button);
                child->base_mut().depth = depth;
                fresh.emplace_back(*child, depth);
            }
            apply_record(*child, rec);
        }
    }
    for (std::int32_t depth : removal)
        if (auto child = container_of(button)->child_at_depth(depth)) remove_child(ctx, button, *child);

    for (const auto& [child, depth] : fresh) {
        // Runs before the child enters the button's list. For a child that is itself a button,
        // this is where the nesting comes from.
        post_instantiation(ctx, child, Instantiator::Timeline);
        // A new clip child's first frame is the timeline's.
        auto displaced = container_of(button)->child_at_depth(depth);
        // The old child is looked up first, since after this call the depth belongs to the new one
        // and its Removed event could not be sent.
        replace_at_depth(ctx, button, child, depth);
        if (avm2_object(child)) {
            dispatch_display_event(ctx, child, DisplayEvent::Added);
            if (is_on_stage(button)) dispatch_added_to_stage_event(ctx, child);
        }
        if (displaced && avm2_object(*displaced)) {
            dispatch_display_event(ctx, *displaced, DisplayEvent::Removed);
            if (is_on_stage(*displaced)) dispatch_removed_from_stage_event(ctx, *displaced);
        }
    }
    invalidate_cached_bitmap(button);
}

// Runs once per button, guarded by initialized: shows the Up state, then builds the hit area from
// the records marked for hit testing. The flag is set before the check for a shared record, so a
// button without one is done as well.
void post_instantiation(UpdateContext& ctx, const DisplayObject& button) {
    if (record(button)->initialized) return;
    set_state(ctx, button, ButtonState::Up);
    record_mut(button).initialized = true;
    auto shared = record(button)->shared;
    if (!shared) return;
    std::vector<std::pair<DisplayObject, std::int32_t>> made;
    const bool too_deep = states_too_deep();
    NestedStates nested;
    for (const auto& rec : shared->records) {
        if (!(rec.states & kHitTestBit)) continue;
        auto child = too_deep ? std::nullopt : instantiate(ctx, *shared, rec.id);
        if (!child) {
            PENNON_ERROR(kAvm1ButtonTarget, "Button ID {}: could not instantiate child ID {}", shared->id, rec.id);
            continue;
        }
        // Hit children take only the record's matrix. They have the button as parent but are kept
        // in hit_area and not in its render list.
        set_matrix(*child, pennon_render::Matrix::from_swf(rec.matrix));
        set_parent(ctx, *child, button);
        child->base_mut().depth = rec.depth;
        made.emplace_back(*child, rec.depth);
    }
    // Starts as an invalid rectangle, so the bounds grow from the hit children alone; with no hit
    // child it stays invalid.
    Rect bounds = invalid_rect();
    for (const auto& [child, depth] : made) {
        pennon_display::post_instantiation(ctx, child, Instantiator::Timeline);
        // Keyed by depth: a later record with the same depth takes the earlier one's place.
        record(button).write(ctx.mc).hit_area.insert_or_assign(depth, child);
        // The child's matrix is applied, so the union is in the button's own coordinates. Children
        // covering x 0 to 100 and 50 to 200 give 0 to 200.
        bounds = rect_union(bounds, bounds_with_transform(child, child.base().matrix, BoundsMode::Content));
    }
    record_mut(button).hit_bounds = bounds;
}

bool get_boolean_property(UpdateContext& ctx, const DisplayObject& button, std::string_view name) {
    return get_avm1_boolean_property(ctx, button, name);
}

// Queues the code of each matching action and tells whether there was one. The code is queued for
// the button's parent, not the button, so a button without a parent runs nothing.
bool run_actions(UpdateContext& ctx, const DisplayObject& button, std::uint16_t condition) {
    auto parent = button.base().parent;
    auto shared = record(button)->shared;
    // A key press with key code 0 names no key: it matches nothing.
    if (!parent || !shared || condition == 0) return false;
    // The low 9 bits are transition conditions and the 7 above them a key code. Key code 13
    // arrives as 13 << 9 = 6656, which gives f = 0 and k = 13; a press arrives as 0x0004, which
    // gives f = 4 and k = 0.
    std::uint16_t f = condition & 0x01FF;
    std::uint16_t k = condition >> 9;
    bool any = false;
    for (const auto& a : shared->actions) {
        // Every bit of f must be set in the action, which holds for any action when f is 0. The
        // key code is then what decides.
        if ((a.conditions & f) != f) continue;
        if (k != 0 && (a.conditions >> 9) != k) continue;
        any = true;
        ctx.root.actions.queue(
            2, pennon_core::QueuedAction{pennon_core::NormalAction{a.code, "[Button event]"}, parent->erase()});
    }
    return any;
}

// Handles one event: key presses go to the actions alone, while the others may queue actions and a
// script method and then change the state. Only a key press that matched an action returns true.
bool event_dispatch(UpdateContext& ctx, const DisplayObject& button, const ClipEvent& event) {
    if (event.kind == pennon_display::ClipEventKind::Press) qe::on_button_press(ctx, button);
    bool enabled = get_boolean_property(ctx, button, "enabled");
    // Comes before the enabled test, so a disabled button still answers its keys. The shift puts
    // the code where run_actions reads it, with room for codes up to 127.
    if (event.kind == pennon_display::ClipEventKind::KeyPress)
        return run_actions(ctx, button, static_cast<std::uint16_t>(event.key_code << 9));
    auto t = transition_of(event);
    if (!t) return false;
    ButtonState current = button_state(button);
    if (enabled) {
        if (t->condition) run_actions(ctx, button, t->condition);
        // Transition sounds start here once the audio manager plays sound events.
        if (button.base().swf_version() >= 6) {
            // Key methods are queued only while the button has the focus; mouse methods need no
            // focus.
            bool key = event.kind == pennon_display::ClipEventKind::KeyUp ||
                       event.kind == pennon_display::ClipEventKind::KeyDown;
            auto io = pennon_display::InteractiveObject::from(button);
            bool focused = io->base().has_interactive(interactive_flag::HAS_FOCUS) &&
                           pennon_display::FocusTracker::of(ctx).get().has_value();
            if (!key || focused) queue_method(ctx, button, t->method);
        }
        // Skipped when the state is already showing, which saves a rebuild. What was queued above
        // runs after this change.
        if (t->to && *t->to != current) set_state(ctx, button, *t->to);
        return false;
    }
    // A disabled button lets go of the mouse, so it no longer counts as hovered or pressed.
    auto& mouse = pennon_display::mouse_state(ctx);
    if (mouse.hovered == button) mouse.hovered.reset();
    if (mouse.pressed == button) mouse.pressed.reset();
    ButtonState target = t->to.value_or(current);
    // Press aims at Down and so shows Up; RollOver and Release aim at Over and leave the state as
    // it is. A key event aims at the current state.
    if (target != ButtonState::Over) set_state(ctx, button, ButtonState::Up);
    return false;
}

// Looks for the object under the mouse: first among the children of the shown state, then in the
// button's own hit area. A nested button, clip or text field that is hit therefore wins over the
// button around it.
std::optional<DisplayObject> mouse_pick_avm1(UpdateContext& ctx, const DisplayObject& button,
                                             pennon_display::Point point, bool require_button_mode) {
    // Buttons nested past the stack guard's soft line are not picked.
    if (pennon_core::stack_guard::below_soft_line(pennon_core::stack_guard::position())) {
        static std::atomic<bool> said{false};
        // exchange lets only the first caller through, so the warning appears once per process.
        if (!said.exchange(true))
            PENNON_WARN(kAvm1ButtonTarget,
                        "Buttons are nested too deeply for the native stack; the mouse pick stops there");
        return std::nullopt;
    }
    auto io = pennon_display::InteractiveObject::from(button);
    if (!button.base().has(flag::VISIBLE) || !io->base().has_interactive(interactive_flag::MOUSE_ENABLED))
        return std::nullopt;
    if (const auto* rare = button.base().rare_or_null(); rare && rare->scroll_rect) {
        auto local = global_to_local(button, point);
        if (!local) return std::nullopt;
        const Rect& r = *rare->scroll_rect;
        // The scroll rectangle's size placed at the origin: x from 100 to 300 becomes 0 to 200. A
        // point outside it misses the button and its children alike.
        Rect area{swf::Twips{0}, swf::Twips{r.x_max.get() - r.x_min.get()}, swf::Twips{0},
                  swf::Twips{r.y_max.get() - r.y_min.get()}};
        if (!rect_contains(area, *local)) return std::nullopt;
    }
    auto list = container_of(button)->render_list();
    auto& k = display_kinds(ctx);
    // Walks from the end of the list, so that of two overlapping children the one later in the
    // list is picked.
    for (auto it = list->rbegin(); it != list->rend(); ++it) {
        std::optional<DisplayObject> hit;
        switch (it->kind()) {
            case Kind::Avm1Button: hit = mouse_pick_avm1(ctx, *it, point, require_button_mode); break;
            case Kind::MovieClip:
                if (k.movie_clip) hit = k.movie_clip->mouse_pick_avm1(ctx, *it, point, require_button_mode);
                break;
            case Kind::EditText:
                // Text fields are asked with false, whatever the caller requires of buttons and
                // clips.
                if (k.edit_text) hit = k.edit_text->mouse_pick_avm1(ctx, *it, point, false);
                break;
            default: break;
        }
        if (hit) return hit;
    }
    auto hit_area = record(button)->hit_area;
    // Hit children only lend their shape: the button is returned, never the child.
    for (const auto& [depth, child] : hit_area)
        if (hit_test_shape(ctx, child, point, hit::MOUSE_PICK)) return button;
    return std::nullopt;
}

// Writes to the shared record, so the sounds apply to every button made from it.
void set_sounds(const DisplayObject& button, const swf::types::ButtonSounds& sounds) {
    auto shared = record(button)->shared;
    if (!shared) return;
    // The tag's order: over-up to idle, idle to over-up, over-up to over-down,
    // over-down to over-up.
    constexpr ButtonShared::Sound slots[4] = {ButtonShared::OverToUp, ButtonShared::UpToOver, ButtonShared::OverToDown,
                                              ButtonShared::DownToOver};
    // The index follows the tag's order and slots[i] gives the place: entry 0 goes to OverToUp,
    // entry 1 to UpToOver. Each slot is cleared first, so a missing entry or id 0 leaves it
    // silent.
    for (std::size_t i = 0; i < 4; ++i) {
        auto& slot = shared->sounds[slots[i]];
        slot.reset();
        const auto& s = sounds.sounds[i];
        if (s && s->id != 0) slot = ButtonSoundSlot{s->id, s->sound_info.value_or(swf::types::SoundInfo{})};
    }
}

}  // namespace pennon_timeline
