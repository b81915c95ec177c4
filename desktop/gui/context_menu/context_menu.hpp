#pragma once
// The right-click menu of a movie, drawn by the GUI: the player's items for
// the clicked point, then the desktop's own. It never changes player or window
// state itself: every choice is posted as a request to the event loop.
#include "core/input/context_menu.hpp"
#include "core/input/player_event.hpp"

#include <optional>
#include <utility>
#include <vector>

struct ImGuiContext;

namespace pennon_desktop {
class EventLoopProxy;
struct LanguageIdentifier;
}  // namespace pennon_desktop

namespace pennon_gui {

// What the desktop's items show: the owning player's full screen and frame
// interpolation, the saved auto scale and softer edges.
struct ContextMenuFlags {
    bool fullscreen = false;
    bool smooth_motion = false;
    bool auto_scale = false;
    bool softer_edges = false;
};

// A row as the last frame drew it, in GUI points.
struct ShownMenuRow {
    bool separator = false;
    float left = 0, top = 0, right = 0, bottom = 0;
};

class ContextMenu {
public:
    // The close event is what the owning player gets when the menu goes: the
    // release of the right button at the movie position of the click.
    ContextMenu(std::vector<pennon_core::ContextMenuItem> items, pennon_core::PlayerEvent close_event)
        : items_(std::move(items)), close_event_(std::move(close_event)) {}

    // Draws the menu for this GUI frame (inside the toolkit's frame); false
    // when it is done: an item was clicked, a press fell outside it, or
    // Escape was pressed (then taken out of the frame's input).
    bool show(const pennon_desktop::LanguageIdentifier& language, ImGuiContext* context,
              const pennon_desktop::EventLoopProxy& proxy, const ContextMenuFlags& flags);

    const std::vector<pennon_core::ContextMenuItem>& items() const { return items_; }
    const pennon_core::PlayerEvent& close_event() const { return close_event_; }
    // Set when one of the player's items was chosen: the application then
    // clears the custom items after running its callback.
    bool item_chosen() const { return item_chosen_; }
    // The top-left corner in GUI points, fixed at the first `show`.
    const std::optional<std::pair<float, float>>& position() const { return position_; }
    // Every row of the last frame, separators included, top to bottom: for
    // whatever has to point at a row (tests, tools).
    const std::vector<ShownMenuRow>& shown_rows() const { return shown_rows_; }

private:
    std::vector<pennon_core::ContextMenuItem> items_;
    pennon_core::PlayerEvent close_event_;
    std::optional<std::pair<float, float>> position_;
    std::vector<ShownMenuRow> shown_rows_;
    bool item_chosen_ = false;
};

}  // namespace pennon_gui
