#pragma once
// The sticky-panel diagnostic's view of the game: its objects under level 0
// (read without running script), the text of their values, clip paths and
// the state line written at the game's Un-Stick button or a report sent
// during a battle script.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/display/display_object.hpp"
#include "core/seams/script_value.hpp"
#include "core/seams/sticky_panel_game.hpp"

namespace pennon_core {
struct UpdateContext;
namespace qe_stick {
struct Event;
}
}  // namespace pennon_core

namespace pennon_timeline::qe {

using pennon_core::ScriptValue;
using pennon_core::UpdateContext;
using pennon_display::DisplayObject;

struct Found {
    DisplayObject level0;
    pennon_gc::GcErased level0_object;
    pennon_gc::GcErased game;
    std::optional<pennon_gc::GcErased> script;
};

// The stage's child at depth 0, its "game" and that object's "script".
std::optional<Found> find(UpdateContext& ctx);
// The stored value under the name; none when absent (shown as undefined).
std::optional<ScriptValue> peek(UpdateContext& ctx, std::optional<pennon_gc::GcErased> object, std::string_view name);
// A peeked value as an object (a clip's AVM1 object for a clip).
std::optional<pennon_gc::GcErased> peek_object(UpdateContext& ctx, std::optional<pennon_gc::GcErased> object,
                                               std::string_view name);
// The element named by the decimal index.
std::optional<ScriptValue> element(UpdateContext& ctx, std::optional<pennon_gc::GcErased> array, std::int64_t index);
// The display object a value wraps, unless it left the AVM1 display list.
std::optional<DisplayObject> display_object(UpdateContext& ctx, const std::optional<ScriptValue>& v);
std::string show(UpdateContext& ctx, const std::optional<ScriptValue>& v);
// "none", a path, and for a clip its frame, total, label in force and play state.
std::string show_clip(UpdateContext& ctx, std::optional<DisplayObject> o);
// "_level{depth}" and the names inward, at most 16 objects, up to the stage
// or an ActionScript 3 parent.
std::string path_of(const DisplayObject& o);
void put_path(pennon_core::qe_stick::Event& e, const DisplayObject& o);
std::string state(UpdateContext& ctx, const Found& found, std::string_view label, double frame_rate);

// A mouse press or release of the left button: the pressed object's path, or "stage".
void note_pointer(UpdateContext& ctx, const std::optional<DisplayObject>& target, bool down);
// The Un-Stick button's press.
void on_button_press(UpdateContext& ctx, const DisplayObject& button);
// The player's seam: a report sent, the active clip, an action block.
std::unique_ptr<pennon_core::StickyPanelGame> make_sticky_panel_game();
// A goto of a clip while an AVM1 timer's callback runs.
void note_goto(UpdateContext& ctx, const DisplayObject& clip, std::uint16_t frame, bool play);

}  // namespace pennon_timeline::qe
