#pragma once
// Interactive objects: the handle of the seven kinds that take mouse and
// keyboard input, the delivery of clip events (enabled check, kind filter,
// propagation, the kind's own handler), AS3 mouse and roll events, focus
// handlers, highlight bounds, cursors, focusability and tab rules.
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/display/clip_event.hpp"
#include "core/display/kinds.hpp"

namespace pennon_core {
struct UpdateContext;
enum class MouseCursor : std::uint8_t;
}  // namespace pennon_core

namespace pennon_display {

using pennon_core::UpdateContext;

enum class InteractiveKind : std::uint8_t {
    Stage = 0,
    Avm1Button = 1,
    Avm2Button = 2,
    MovieClip = 3,
    EditText = 4,
    TextLine = 5,
    LoaderDisplay = 6,
};

// A display object of an interactive kind. Equal when both name one record.
class InteractiveObject {
public:
    // None for a kind that is not interactive.
    static std::optional<InteractiveObject> from(const DisplayObject& o);
    static InteractiveKind kind_of(Kind k) noexcept;
    static Kind display_kind(InteractiveKind k) noexcept;

    InteractiveKind kind() const noexcept { return kind_of(obj_.kind()); }
    const DisplayObject& display() const noexcept { return obj_; }
    const InteractiveObjectBase& base() const noexcept { return *obj_.as<InteractiveObjectBase>(); }
    // Fields without handles are written in place.
    InteractiveObjectBase& base_mut() const noexcept { return const_cast<InteractiveObjectBase&>(base()); }

    friend bool operator==(const InteractiveObject& a, const InteractiveObject& b) noexcept { return a.obj_ == b.obj_; }
    void trace(pennon_gc::Tracer& t) const { t.visit(obj_); }

private:
    explicit InteractiveObject(DisplayObject o) : obj_(o) {}
    DisplayObject obj_;
};

// What other subsystems answer for their kinds (timelines: buttons and clips;
// text: fields). Unset entries answer as a kind without that handler.
struct InteractiveHandlers {
    bool (*avm1_button_dispatch)(UpdateContext&, const DisplayObject&, const ClipEvent&) = nullptr;
    void (*avm1_button_post_instantiation)(UpdateContext&, const DisplayObject&) = nullptr;
    bool (*avm2_button_dispatch)(UpdateContext&, const DisplayObject&, const ClipEvent&) = nullptr;
    bool (*avm2_button_enabled)(const DisplayObject&) = nullptr;
    bool (*avm2_button_use_hand_cursor)(const DisplayObject&) = nullptr;
    // The frame-construction phase of an ActionScript 3 button (its states, its object).
    void (*avm2_button_construct_frame)(UpdateContext&, const DisplayObject&) = nullptr;
    bool (*movie_clip_dispatch)(UpdateContext&, const DisplayObject&, const ClipEvent&) = nullptr;
    bool (*movie_clip_is_button_mode)(UpdateContext&, const DisplayObject&) = nullptr;
    bool (*movie_clip_is_focusable)(UpdateContext&, const DisplayObject&) = nullptr;
    // The AS3 `enabled` and `useHandCursor` of a clip.
    bool (*movie_clip_as3_enabled)(const DisplayObject&) = nullptr;
    bool (*movie_clip_use_hand_cursor)(const DisplayObject&) = nullptr;
    bool (*edit_text_dispatch)(UpdateContext&, const DisplayObject&, const ClipEvent&) = nullptr;
    bool (*edit_text_is_editable)(const DisplayObject&) = nullptr;
    bool (*edit_text_is_selectable)(const DisplayObject&) = nullptr;
    // Link text under the pointer the pointer state last saw.
    bool (*edit_text_link_under_pointer)(UpdateContext&, const DisplayObject&) = nullptr;
    // A field losing the focus commits its composition, forgets the caret area
    // it told the host and, outside ActionScript 3, its selection.
    void (*edit_text_focus_lost)(UpdateContext&, const DisplayObject&) = nullptr;
    // A field gaining the focus tells the host whether its input method may be
    // used, with the caret area, and keeps the area it sent.
    void (*edit_text_focus_gained)(UpdateContext&, const DisplayObject&) = nullptr;
    void (*edit_text_select_all)(const DisplayObject&) = nullptr;
    // The field's own text-focus state, which draws its caret and selection;
    // it follows the has-focus flag.
    void (*edit_text_set_text_focus)(const DisplayObject&, bool) = nullptr;
    // The AVM1 picks of clips and fields (point in stage twips, button mode).
    std::optional<DisplayObject> (*movie_clip_mouse_pick_avm1)(UpdateContext&, const DisplayObject&, Point,
                                                               bool) = nullptr;
    std::optional<DisplayObject> (*edit_text_mouse_pick_avm1)(UpdateContext&, const DisplayObject&, Point,
                                                              bool) = nullptr;
    bool (*movie_clip_is_tab_children_avm1)(UpdateContext&, const DisplayObject&) = nullptr;
    // A clip's own steps of an AVM1 unload, after its children's.
    void (*movie_clip_avm1_unload)(UpdateContext&, const DisplayObject&) = nullptr;
    // Runs the queued actions inside an update (the player's runner).
    void (*run_queued_actions)(UpdateContext&) = nullptr;
    // A morph's shape at its ratio, at a point of its own space (`local` maps
    // stage space into it).
    bool (*morph_shape_local_hit)(const DisplayObject&, Point, const pennon_render::Matrix&) = nullptr;
    // A morph shows a new ratio (PlaceObject's, on placement and move).
    void (*morph_shape_set_ratio)(const DisplayObject&, std::uint16_t) = nullptr;
};
InteractiveHandlers& interactive_handlers();

// --- delivery ---

bool handle_clip_event(UpdateContext& ctx, const InteractiveObject& o, const ClipEvent& event);
bool filter_clip_event(UpdateContext& ctx, const InteractiveObject& o, const ClipEvent& event);
bool propagate_to_children(UpdateContext& ctx, const InteractiveObject& o, const ClipEvent& event);
bool event_dispatch(UpdateContext& ctx, const InteractiveObject& o, const ClipEvent& event);
bool event_dispatch_to_avm2(UpdateContext& ctx, const InteractiveObject& o, const ClipEvent& event);
bool dispatch_roll_events(UpdateContext& ctx, std::string_view type, const DisplayObject& target,
                          std::optional<InteractiveObject> related);
std::optional<DisplayObject> lowest_common_ancestor(const DisplayObject& a, const DisplayObject& b);
// A wheel delta in whole lines, saturated to 32 bits; NaN gives 0.
std::int32_t wheel_lines(const pennon_core::MouseWheelDelta& d);

// --- focus and tab rules ---

void call_focus_handler(UpdateContext& ctx, const InteractiveObject& o, bool focused,
                        std::optional<InteractiveObject> other);
bool is_focusable(UpdateContext& ctx, const InteractiveObject& o);
bool is_focusable_by_mouse(UpdateContext& ctx, const InteractiveObject& o);
bool tab_enabled(UpdateContext& ctx, const InteractiveObject& o);
bool is_tabbable(UpdateContext& ctx, const InteractiveObject& o);
// Stage twips; the invalid rectangle for none.
Rect highlight_bounds(const InteractiveObject& o);
pennon_core::MouseCursor mouse_cursor(UpdateContext& ctx, const InteractiveObject& o);

// A clip counts as enabled: its AS3 `enabled`, else the AVM1 "enabled".
bool movie_clip_enabled(UpdateContext& ctx, const DisplayObject& clip);

}  // namespace pennon_display
