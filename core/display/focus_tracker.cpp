// The focus change, the tab order and keyboard navigation.
#include "core/display/focus_tracker.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "core/backend/ui.hpp"
#include "core/display/ops.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player_frame.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/script_seams.hpp"

namespace pennon_display {

namespace {

constexpr const char* kFocusTrackerTarget = "pennon_core::focus_tracker";

bool as3(const DisplayObject& o) { return o.base().is_action_script_3(); }

pennon_core::EditTextRules* text_rules(UpdateContext& ctx) { return display_kinds(ctx).edit_text.get(); }

// The flag on the object and the text rules' own focus state change together here, so a text field
// must not have HAS_FOCUS set by another route.
void set_has_focus(UpdateContext& ctx, const InteractiveObject& o, bool on) {
    o.base_mut().set_interactive(interactive_flag::HAS_FOCUS, on);
    if (o.kind() == InteractiveKind::EditText)
        if (auto* text = text_rules(ctx)) text->set_text_focus(o.display(), on);
}

void field_lost_focus(UpdateContext& ctx, const DisplayObject& field) {
    if (auto* text = text_rules(ctx)) text->focus_lost(ctx, field);
}

std::optional<DisplayObject> display_of(const std::optional<InteractiveObject>& o) {
    if (!o) return std::nullopt;
    return o->display();
}

std::string describe(const std::optional<InteractiveObject>& o) {
    return o ? debug_text(o->display(), false) : std::string("None");
}

// Without a stage the setting counts as on.
bool stage_focus_rect(UpdateContext& ctx) {
    auto stage = stage_of(ctx);
    return stage ? stage->as<StageRecord>()->stage_focus_rect : true;
}

// The container must really be one, since the result of container_of is used unchecked. An AS3
// container answers from its own field, an older movie clip through its script-side rule, and
// other older containers let tabbing in.
bool tab_children(UpdateContext& ctx, const DisplayObject& container) {
    const auto* c = container_of(container);
    if (c->is_action_script_3) return c->tab_children;
    return container.kind() == Kind::MovieClip ? movie_clip_tab_children_avm1(ctx, container) : true;
}

}  // namespace

MouseStateData& mouse_state(UpdateContext& ctx) {
    if (!ctx.root.mouse_state) ctx.root.mouse_state = ctx.mc.alloc<MouseStateData>();
    return ctx.root.mouse_state.write(ctx.mc);
}

FocusTracker FocusTracker::of(UpdateContext& ctx) {
    if (!ctx.root.focus_tracker) ctx.root.focus_tracker = ctx.mc.alloc<FocusTrackerData>();
    return FocusTracker(ctx.root.focus_tracker);
}

// The focus is stored as a display object and converted on each read, so callers compare and
// dispatch on the interactive form. Code that has run scripts should read it again, because a
// handler can move the focus.
std::optional<InteractiveObject> FocusTracker::get() const {
    if (!data_->focus) return std::nullopt;
    return InteractiveObject::from(*data_->focus);
}

namespace {

// ImeReady with the caret area, or ImeNotReady for a read-only field.
void field_gained_focus(UpdateContext& ctx, const DisplayObject& field) {
    // With no text rules installed the host still gets an answer, that no text input is ready.
    if (auto* text = text_rules(ctx)) text->focus_gained(ctx, field);
    else ctx.send_notification(pennon_core::player_notification::ImeNotReady{});
}

}  // namespace

// Takes the caret from a field that held it apart from the focus. The slot is emptied even when
// the new focus is that same field, but then the field keeps its flag and gets no loss notice,
// since it is about to hold the ordinary focus.
void FocusTracker::clear_text_focus(UpdateContext& ctx, std::optional<InteractiveObject> new_focus) {
    auto old = data_.write(ctx.mc).text_focus;
    data_.write(ctx.mc).text_focus.reset();
    if (!old || old == display_of(new_focus)) return;
    if (auto io = InteractiveObject::from(*old)) set_has_focus(ctx, *io, false);
    field_lost_focus(ctx, *old);
    ctx.send_notification(pennon_core::player_notification::ImeNotReady{});
}

void FocusTracker::update_highlight(UpdateContext& ctx) {
    auto& d = data_.write(ctx.mc);
    auto focus = get();
    if (!focus) {
        d.highlight = 2;
        return;
    }
    const auto& o = focus->display();
    // The stage, text fields and root objects stay without a highlight whatever the
    // focus-rectangle settings say.
    bool never = o.kind() == Kind::Stage || o.kind() == Kind::EditText || o.base().has(flag::IS_ROOT);
    bool on = false;
    if (!never) {
        bool stage_setting = stage_focus_rect(ctx);
        // Below version 6 the object's own setting is ignored. From 6 on it overrides the stage's,
        // which fills in only when the object has none.
        on = o.base().swf_version() < 6 ? stage_setting : focus->base().focus_rect.value_or(stage_setting);
    }
    if (!on) {
        d.highlight = 1;
        return;
    }
    Rect b = highlight_bounds(*focus);
    // Bounds empty in both directions show nothing, but a line does: x 0 to 0 with y 0 to 200
    // still counts as shown.
    bool shown = is_valid(b) && (b.x_min != b.x_max || b.y_min != b.y_max);
    d.highlight = shown ? 0 : 1;
}

// Moves the focus in a fixed order: rollover events, the stored focus and highlight, AVM1
// handlers, the Selection listeners, then AVM2 handlers. Scripts can run at several of these steps
// and may change the focus again, so the old focus is read after the first step and the current
// one once more before the AVM2 gain.
void FocusTracker::set_internal(UpdateContext& ctx, std::optional<InteractiveObject> focus, bool run_actions) {
    // Rollover emulation for AVM1 content.
    auto& mouse = mouse_state(ctx);
    // No object counts as AVM1 here, so clearing the focus also rolls out of an older object. If
    // either side is AS3, the hovered object is left to the mouse.
    bool focus_avm1 = !focus || !as3(focus->display());
    bool hovered_avm1 = !mouse.hovered || !as3(*mouse.hovered);
    if (focus_avm1 && hovered_avm1) {
        // Copied before the overwrite, because roll_out goes to this object and roll_over names it
        // as the one left.
        auto old_hovered = mouse.hovered;
        mouse_state(ctx).hovered = display_of(focus);
        if (old_hovered)
            if (auto io = InteractiveObject::from(*old_hovered))
                handle_clip_event(ctx, *io, ClipEvent::roll_out(display_of(focus)));
        if (focus) handle_clip_event(ctx, *focus, ClipEvent::roll_over(old_hovered));
    }
    // Draining the queue comes before the old focus is read, so a focus change made by a rollover
    // script is taken as the starting point.
    if (run_actions) pennon_core::run_queued_actions(ctx);

    auto old = get();
    // An unchanged focus runs no handlers and leaves the highlight as it was; only the virtual
    // keyboard is looked at again.
    if (old == focus) {
        update_virtual_keyboard(ctx);
        return;
    }
    clear_text_focus(ctx, focus);
    // Stored before any focus handler runs, so a handler that asks for the focus sees the new one.
    // The highlight is worked out from this stored value and must follow it.
    data_.write(ctx.mc).focus = display_of(focus);
    update_highlight(ctx);

    // Only these three kinds with an AVM1 object take part; anything else gets neither the flag
    // nor a handler call on this side.
    auto avm1_side = [](const std::optional<InteractiveObject>& o) {
        if (!o || !avm1_object(o->display())) return false;
        auto k = o->kind();
        return k == InteractiveKind::Avm1Button || k == InteractiveKind::MovieClip || k == InteractiveKind::EditText;
    };
    if (avm1_side(old)) {
        set_has_focus(ctx, *old, false);
        // On the AVM1 side the script handler runs before the text field is told of the loss. The
        // AVM2 side below does it the other way round.
        call_focus_handler(ctx, *old, false, focus);
        if (old->kind() == InteractiveKind::EditText) {
            field_lost_focus(ctx, old->display());
            ctx.send_notification(pennon_core::player_notification::ImeNotReady{});
        }
    }
    if (avm1_side(focus)) {
        set_has_focus(ctx, *focus, true);
        call_focus_handler(ctx, *focus, true, old);
        if (focus->kind() == InteractiveKind::EditText) field_gained_focus(ctx, focus->display());
    }

    // The broadcast is made only while the stage has a child at depth 0. Listeners get the old
    // object first and the new one second, with undefined for a missing one.
    if (auto stage = stage_of(ctx); stage && container_of(*stage)->child_at_depth(0)) {
        pennon_core::ScriptValue args[2] = {old ? object1_or_undef(old->display()) : pennon_core::Undefined{},
                                            focus ? object1_or_undef(focus->display()) : pennon_core::Undefined{}};
        ctx.avm1.notify_listeners(ctx, "Selection", "onSetFocus", args);
    }

    if (old && avm2_object(old->display())) {
        set_has_focus(ctx, *old, false);
        if (old->kind() == InteractiveKind::EditText) {
            field_lost_focus(ctx, old->display());
            ctx.send_notification(pennon_core::player_notification::ImeNotReady{});
        }
        call_focus_handler(ctx, *old, false, focus);
    }
    auto current = get();
    // The stored focus was set to the new object above and differed from the old one, so equality
    // here means a handler put the old focus back. An AS3 text field that was the target then
    // keeps the caret through text_focus, without being the focus.
    if (current == old && focus && focus->kind() == InteractiveKind::EditText && as3(focus->display())) {
        data_.write(ctx.mc).text_focus = focus->display();
        set_has_focus(ctx, *focus, true);
        field_gained_focus(ctx, focus->display());
    }
    // Works on the focus as it stands now, not on the requested one, so an object that a handler
    // restored gets its flag and its gain handler.
    if (current && avm2_object(current->display())) {
        set_has_focus(ctx, *current, true);
        if (current->kind() == InteractiveKind::EditText) field_gained_focus(ctx, current->display());
        call_focus_handler(ctx, *current, true, old);
    }
    PENNON_INFO(kFocusTrackerTarget, "Focus is now on {}", describe(focus));
    update_virtual_keyboard(ctx);
}

void FocusTracker::update_virtual_keyboard(UpdateContext& ctx) {
    std::optional<DisplayObject> field = data_->text_focus;
    // The field with the separate caret goes first; the focus counts only when there is none and
    // it is a text field.
    if (!field && data_->focus && data_->focus->kind() == Kind::EditText) field = data_->focus;
    auto& d = data_.write(ctx.mc);
    if (!field) {
        d.keyboard = false;
        ctx.ui.close_virtual_keyboard();
        return;
    }
    // Climbs through container parents. Ending at the stage shows that the field is on the display
    // list; a detached field ends elsewhere and gets no keyboard.
    DisplayObject at = *field;
    while (at.base().parent && is_container_kind(at.base().parent->kind())) at = *at.base().parent;
    d.keyboard = at.kind() == Kind::Stage;
    auto* text = text_rules(ctx);
    // The flag can be true while the host keyboard is closed: a read-only field on the stage sets
    // it but opens nothing.
    if (d.keyboard && text && text->is_editable(*field)) ctx.ui.open_virtual_keyboard();
    else ctx.ui.close_virtual_keyboard();
}

// The event goes to the object losing the focus. With none, the stage receives it, unless the new
// target belongs to an older movie. Where there is no AVM2 receiver the result is false, so the
// change goes ahead.
bool FocusTracker::dispatch_focus_change_event(UpdateContext& ctx, std::string_view type,
                                               std::optional<InteractiveObject> current,
                                               std::optional<InteractiveObject> new_target,
                                               std::optional<std::uint32_t> key) {
    std::optional<DisplayObject> receiver;
    if (current) {
        if (current->kind() == InteractiveKind::Avm1Button) return false;
        receiver = current->display();
    } else if (!new_target || as3(new_target->display())) {
        receiver = stage_of(ctx);
    }
    if (!receiver || !avm2_object(*receiver)) return false;
    pennon_core::ScriptEvent e;
    e.family = pennon_core::ScriptEvent::Family::Focus;
    e.type = type;
    e.cancelable = true;
    e.bubbles = true;
    if (new_target) e.related = new_target->display().erase();
    e.key_code = key.value_or(0);
    e.shift = ctx.input.is_key_down(16);
    return ctx.avm2.dispatch_event(ctx, avm2_object(*receiver), receiver->erase(), e).cancelled;
}

void FocusTracker::set_by_key(UpdateContext& ctx, std::optional<InteractiveObject> target, std::uint32_t key_code) {
    // Listeners are asked before anything changes; a cancelled event leaves focus, hover and
    // highlight untouched.
    if (dispatch_focus_change_event(ctx, "keyFocusChange", get(), target, key_code)) return;
    set_internal(ctx, target, true);
    // A field of an older movie tabbed into shows all its text selected.
    if (auto focus = get(); focus && focus->kind() == InteractiveKind::EditText && !as3(focus->display()))
        if (auto* text = text_rules(ctx)) text->select_all(focus->display());
}

// An invisible child, or one that is not interactive, is skipped with its whole subtree. A child
// that merely cannot be tabbed to is still searched for tabbable descendants.
void fill_tab_order(UpdateContext& ctx, const DisplayObject& container, TabOrder& order) {
    if (!tab_children(ctx, container)) return;
    auto list = container_of(container)->render_list();
    for (const auto& child : *list) {
        if (!child.base().has(flag::VISIBLE)) continue;
        auto io = InteractiveObject::from(child);
        if (!io) continue;
        if (is_tabbable(ctx, *io)) {
            bool indexed = io->base().tab_index.has_value();
            // The first object with a tab index switches the list to custom order: those collected
            // without one are dropped, and later ones are not added. The switch lives in the
            // shared order, so it holds across the recursion.
            if (indexed && !order.custom) {
                order.custom = true;
                std::erase_if(order.objects, [](const InteractiveObject& o) { return !o.base().tab_index; });
            }
            if (indexed || !order.custom) order.objects.push_back(*io);
        }
        if (child.is_container()) fill_tab_order(ctx, child, order);
    }
}

TabOrder FocusTracker::tab_order(UpdateContext& ctx) {
    TabOrder order;
    auto stage = stage_of(ctx);
    if (!stage) return order;
    fill_tab_order(ctx, *stage, order);
    auto& objs = order.objects;
    if (order.custom) {
        std::erase_if(objs, [](const InteractiveObject& o) { return !o.base().tab_index; });
        // Stable, so objects with equal tab indexes keep their render order.
        std::stable_sort(objs.begin(), objs.end(), [](const InteractiveObject& a, const InteractiveObject& b) {
            return *a.base().tab_index < *b.base().tab_index;
        });
        return order;
    }
    std::vector<std::pair<std::int64_t, InteractiveObject>> keyed;
    keyed.reserve(objs.size());
    for (const auto& o : objs) {
        Rect b = highlight_bounds(o);
        // One unit down weighs as much as six across. Bounds starting at x 500, y 20 give 620 and
        // come after x 0, y 100, which give 600.
        keyed.emplace_back(std::int64_t{b.y_min.get()} * 6 + b.x_min.get(), o);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    objs.clear();
    std::optional<std::int64_t> last;
    for (const auto& [k, o] : keyed) {
        // Of objects with equal keys only the first in render order stays a tab stop, even at
        // different places: x 600, y 0 and x 0, y 100 both give 600.
        if (last == k) continue;
        last = k;
        objs.push_back(o);
    }
    return order;
}

// Pairs compare by tier first, so a candidate in line with the origin beats a nearer one that is
// not. The focused object itself gets no key, because the direction tests are strict.
std::optional<std::pair<std::uint8_t, std::int64_t>> NavigationOrdering::key(const Rect& b) const {
    // Widened to 64 bits because the squares below outgrow 32: a distance of 50000 already squares
    // to 2500000000.
    const std::int64_t bx0 = b.x_min.get(), bx1 = b.x_max.get(), by0 = b.y_min.get(), by1 = b.y_max.get();
    const std::int64_t ox0 = origin.x_min.get(), ox1 = origin.x_max.get(), oy0 = origin.y_min.get(),
                       oy1 = origin.y_max.get();
    // Ranges that only touch count as overlapping.
    bool overlap_h = bx1 >= ox0 && ox1 >= bx0;
    bool overlap_v = by1 >= oy0 && oy1 >= by0;
    switch (direction) {
        case Up:
            if (!(by1 < oy1)) return std::nullopt;
            if (overlap_h) return std::pair<std::uint8_t, std::int64_t>{0, oy1 - by1};
            break;
        case Down:
            if (!(by1 > oy1)) return std::nullopt;
            if (overlap_h) return std::pair<std::uint8_t, std::int64_t>{0, by0 - oy0};
            // Only Down has this middle tier, for a candidate to the side whose top is no lower
            // than the origin's bottom. From x 0 to 100, y 0 to 50, a box at x 150 to 250, y 20 to
            // 80 gets tier 1 and the joint width 250.
            if (by0 <= oy1) return std::pair<std::uint8_t, std::int64_t>{1, std::max(ox1 - bx0, bx1 - ox0)};
            break;
        case Left:
            if (!(bx0 < ox0)) return std::nullopt;
            if (overlap_v) return std::pair<std::uint8_t, std::int64_t>{0, ox1 - bx1};
            break;
        case Right:
            if (!(bx1 > ox1)) return std::nullopt;
            if (overlap_v) return std::pair<std::uint8_t, std::int64_t>{0, bx0 - ox0};
            break;
    }
    // Out of line, the reach across both boxes counts, not the gap. From x 0 to 100, y 0 to 50,
    // Down to x 200 to 300, y 100 to 150 gives 300 and 150, so 90000 + 22500 = 112500.
    std::int64_t dx = std::max(ox1 - bx0, bx1 - ox0);
    std::int64_t dy = std::max(oy1 - by0, by1 - oy0);
    return std::pair<std::uint8_t, std::int64_t>{2, dx * dx + dy * dy};
}

void FocusTracker::tab(UpdateContext& ctx, bool reverse) {
    auto order = tab_order(ctx);
    const auto& objs = order.objects;
    if (objs.empty()) return;
    auto focus = get();
    // A focus outside the order is treated like none: forward starts at the first object and
    // reverse at the last.
    auto it = focus ? std::find(objs.begin(), objs.end(), *focus) : objs.end();
    std::optional<InteractiveObject> target;
    if (it == objs.end()) {
        target = reverse ? objs.back() : objs.front();
    } else if (reverse) {
        target = it == objs.begin() ? objs.back() : *(it - 1);
    } else {
        target = it + 1 == objs.end() ? objs.front() : *(it + 1);
    }
    set_by_key(ctx, target, 9);
    // Needed when the focus did not move. With a single tab stop whose highlight the mouse hid,
    // the focus change returns early, and this call brings the highlight back.
    update_highlight(ctx);
}

bool FocusTracker::press_focused(UpdateContext& ctx) {
    auto focus = get();
    // Acts only on a focus whose highlight is showing, so after a click has hidden it, Enter and
    // space press nothing.
    if (data_->highlight != 0 || !focus) return false;
    handle_clip_event(ctx, *focus, ClipEvent::press(0));
    handle_clip_event(ctx, *focus, ClipEvent::release(0));
    return true;
}

void FocusTracker::navigate(UpdateContext& ctx, NavigationOrdering::Direction direction) {
    auto focus = get();
    if (data_->highlight != 0 || !focus) return;
    auto stage = stage_of(ctx);
    if (!stage) return;
    TabOrder candidates;
    // Takes the collected objects directly, so those that share a position key are all still
    // candidates. Once one has a tab index, though, only indexed ones remain.
    fill_tab_order(ctx, *stage, candidates);
    NavigationOrdering ordering{highlight_bounds(*focus), direction};
    std::optional<std::pair<std::uint8_t, std::int64_t>> best_key;
    std::optional<InteractiveObject> best;
    for (const auto& c : candidates.objects) {
        auto k = ordering.key(highlight_bounds(c));
        // Strictly smaller, so of equal candidates the first collected wins.
        if (k && (!best_key || *k < *best_key)) {
            best_key = k;
            best = c;
        }
    }
    // Indexed by Direction, whose values run Up, Right, Down, Left; reordering that enum would
    // send the wrong key code in the event.
    constexpr std::uint32_t kArrowKey[4] = {38, 39, 40, 37};
    if (best) set_by_key(ctx, best, kArrowKey[direction]);
}

void FocusTracker::after_input(UpdateContext& ctx, const pennon_core::InputEvent& event) {
    namespace ie = pennon_core::input_event;
    using pennon_core::MouseButton;
    if (const auto* k = std::get_if<ie::KeyDown>(&event)) {
        switch (k->key_code) {
            case 9: tab(ctx, ctx.input.is_key_down(16)); break;
            case 13: press_focused(ctx); break;
            case 37: navigate(ctx, NavigationOrdering::Left); break;
            case 38: navigate(ctx, NavigationOrdering::Up); break;
            case 39: navigate(ctx, NavigationOrdering::Right); break;
            case 40: navigate(ctx, NavigationOrdering::Down); break;
            default: break;
        }
    } else if (const auto* t = std::get_if<ie::TextInput>(&event)) {
        // Space is taken from typed text and Enter from the key press, so each presses the focus
        // through one kind of event only.
        if (t->codepoint == U' ') press_focused(ctx);
    } else {
        // Below version 9 the right button, a button release and plain movement hide the highlight
        // too; from 9 on only a left press does.
        bool old_movie = ctx.root.root_movie->version() < 9;
        auto left_or_right = [](MouseButton b) { return b == MouseButton::Left || b == MouseButton::Right; };
        if (const auto* d = std::get_if<ie::MouseDown>(&event)) {
            if (d->button == MouseButton::Left || (old_movie && left_or_right(d->button))) hide_highlight();
        } else if (const auto* u = std::get_if<ie::MouseUp>(&event)) {
            if (old_movie && left_or_right(u->button)) hide_highlight();
        } else if (std::holds_alternative<ie::MouseMove>(event)) {
            if (old_movie) hide_highlight();
        }
    }
    // Runs after any event, even one not handled above. The queued scripts go first because they
    // can change the focus that the keyboard step reads.
    pennon_core::run_queued_actions(ctx);
    update_virtual_keyboard(ctx);
}

}  // namespace pennon_display
