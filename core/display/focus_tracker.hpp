#pragma once
// Keyboard focus: which interactive object holds it, the focus change with
// its handlers on both script sides, the highlight state, the tab order and
// arrow-key ranking, and the keyboard navigation the input loop runs after
// every input event. The mouse's hovered and pressed objects live beside it.
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/backend/ui.hpp"
#include "core/display/interactive.hpp"
#include "core/input/input_manager.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_display {

struct FocusTrackerData {
    std::optional<DisplayObject> focus;
    // An AS3 text field holding the caret apart from the focus.
    std::optional<DisplayObject> text_focus;
    // A text field on the stage wants the host's virtual keyboard.
    bool keyboard = false;
    // 0 shown; 1 a focus without highlight; 2 no focus, or hidden by the mouse.
    std::uint8_t highlight = 2;
    void trace(pennon_gc::Tracer& t) const {
        t.visit(focus);
        t.visit(text_focus);
    }
};

// A drag begun by script: the object follows the pointer.
struct DragState {
    DisplayObject dragged;
    // The stage pointer position the object's current position answers to.
    std::int32_t grab_x = 0, grab_y = 0;
    // In the parent's coordinates; the invalid rectangle for none.
    Rect bounds = invalid_rect();
    bool lock_center = false;
};

struct MouseStateData {
    std::optional<DisplayObject> hovered;  // under the pointer
    // The pointer in stage twips as the pointer state last saw it.
    std::int32_t pointer_x = 0, pointer_y = 0;
    std::optional<DisplayObject> pressed;  // where the left button went down
    std::optional<DisplayObject> pressed_right, pressed_middle;
    std::optional<DragState> drag;
    // The AS3 `Mouse.cursor`; none for "auto".
    std::optional<pennon_core::MouseCursor> cursor_choice;
    // The cursor last sent to the host, and one more look at it owed after a
    // press or release on an object that may go away.
    pennon_core::MouseCursor shown_cursor{};
    bool cursor_recheck = false;
    // A drop-target pick of a drag is running.
    bool drag_pick_busy = false;
    // Objects handed to the player's input intake, by handle; kept alive while handed out.
    std::map<std::uint64_t, DisplayObject> input_targets;
    std::uint64_t next_input_target = 1;
    void trace(pennon_gc::Tracer& t) const {
        for (const auto& [id, o] : input_targets) t.visit(o);
        t.visit(hovered);
        t.visit(pressed);
        t.visit(pressed_right);
        t.visit(pressed_middle);
        if (drag) t.visit(drag->dragged);
    }
};
// The player's mouse state, made on first use.
MouseStateData& mouse_state(UpdateContext& ctx);

struct TabOrder {
    std::vector<InteractiveObject> objects;
    bool custom = false;
};

// Collects the tabbable objects under a container, depth first in render order.
void fill_tab_order(UpdateContext& ctx, const DisplayObject& container, TabOrder& order);

// Ranks candidates for arrow-key navigation from the focused object's
// highlight bounds; smaller keys win.
struct NavigationOrdering {
    enum Direction : std::uint8_t { Up = 0, Right = 1, Down = 2, Left = 3 };
    Rect origin;
    Direction direction = Up;
    // (tier, distance) or none when the candidate is not in that direction.
    std::optional<std::pair<std::uint8_t, std::int64_t>> key(const Rect& candidate) const;
};

class FocusTracker {
public:
    // The player's tracker, made on first use (no focus, highlight 2).
    static FocusTracker of(UpdateContext& ctx);

    std::optional<InteractiveObject> get() const;
    std::optional<DisplayObject> text_focus() const { return data_->text_focus; }
    std::uint8_t highlight() const { return data_->highlight; }
    bool keyboard_wanted() const { return data_->keyboard; }

    void set_internal(UpdateContext& ctx, std::optional<InteractiveObject> focus, bool run_actions);
    void clear_text_focus(UpdateContext& ctx, std::optional<InteractiveObject> new_focus);
    // True when a listener cancelled the event.
    bool dispatch_focus_change_event(UpdateContext& ctx, std::string_view type,
                                     std::optional<InteractiveObject> current,
                                     std::optional<InteractiveObject> new_target, std::optional<std::uint32_t> key);
    void set_by_key(UpdateContext& ctx, std::optional<InteractiveObject> target, std::uint32_t key_code);
    TabOrder tab_order(UpdateContext& ctx);
    // The highlight state of the current focus by the focus-rectangle rule.
    void update_highlight(UpdateContext& ctx);
    // The virtual-keyboard step of a focus change.
    void update_virtual_keyboard(UpdateContext& ctx);

    // Keyboard navigation. Tab (Shift+Tab when reversed); Enter or a typed
    // space pressing the highlighted focus (true when it did); arrows.
    void tab(UpdateContext& ctx, bool reverse);
    bool press_focused(UpdateContext& ctx);
    void navigate(UpdateContext& ctx, NavigationOrdering::Direction direction);
    // What the input loop runs after an input event: Tab, Enter and space,
    // arrows, the highlight hidden by mouse input, the virtual keyboard.
    void after_input(UpdateContext& ctx, const pennon_core::InputEvent& event);
    // Mouse input hides the highlight; the focus stays.
    void hide_highlight() const { const_cast<FocusTrackerData&>(*data_).highlight = 2; }

private:
    explicit FocusTracker(Gc<FocusTrackerData> data) : data_(data) {}
    Gc<FocusTrackerData> data_;
};

}  // namespace pennon_display
