#pragma once
// The companion's right-click menu as the side window shows it: the side
// window draws it in its own GUI each frame and closes it against the
// companion's player. The menu itself is the context menu's.
#include "core/input/player_event.hpp"
#include "desktop/event_loop.hpp"
#include "desktop/preferences.hpp"

#include <cstddef>
#include <optional>

struct ImGuiContext;

namespace pennon_gui {

// What one frame of the menu is drawn with.
struct SideMenuFrame {
    ImGuiContext* context = nullptr;
    pennon_desktop::LanguageIdentifier language;
    const pennon_desktop::EventLoopProxy* proxy = nullptr;
    bool fullscreen = false;
    bool smooth_motion = false;
    bool auto_scale = false;
    bool softer_edges = false;
};

class SideMenu {
public:
    virtual ~SideMenu() = default;
    // Draws the menu; false when it is done and is to be closed.
    virtual bool show(const SideMenuFrame& frame) = 0;
    // What the movie gets when the menu closes (its right-button release).
    virtual pennon_core::PlayerEvent close_event() const = 0;
    // Whether an item was chosen (the movie's custom items then stay for its callback).
    virtual bool item_chosen() const = 0;
    // The movie's item chosen in the last frame, whose callback runs on the
    // companion once the menu is closed.
    virtual std::optional<std::size_t> take_item_to_run() { return std::nullopt; }
};

}  // namespace pennon_gui
