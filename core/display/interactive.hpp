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
#include "core/seams/display_kinds.hpp"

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

// The player's rules of the kinds that live above the display list (clips,
// buttons, text fields, morph shapes); a kind left out has none of its own.
pennon_core::DisplayKinds& display_kinds(UpdateContext& ctx);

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
// An ActionScript 1/2 clip's children join the tab order unless its
// `tabChildren` says no; a clip without a script object keeps them out.
bool movie_clip_tab_children_avm1(UpdateContext& ctx, const DisplayObject& clip);

}  // namespace pennon_display
