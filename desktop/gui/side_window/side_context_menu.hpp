#pragma once
// The right-click menu of the companion in its own window: the GUI's context
// menu, whose choices go to the event loop as in the main window except a
// movie item, which runs on the companion (the loop's item request would run
// it on the main movie).
#include "desktop/gui/context_menu/context_menu.hpp"
#include "desktop/gui/side_window/side_menu.hpp"

#include <memory>
#include <optional>

namespace pennon_gui {

class SideContextMenu final : public SideMenu {
public:
    explicit SideContextMenu(ContextMenu menu);

    bool show(const SideMenuFrame& frame) override;
    pennon_core::PlayerEvent close_event() const override { return menu_.close_event(); }
    bool item_chosen() const override { return menu_.item_chosen(); }
    std::optional<std::size_t> take_item_to_run() override { return std::exchange(item_to_run_, std::nullopt); }

    const ContextMenu& menu() const { return menu_; }

private:
    ContextMenu menu_;
    // Where the menu posts; drained after each frame.
    std::shared_ptr<pennon_desktop::EventQueue> posted_ = std::make_shared<pennon_desktop::EventQueue>();
    std::optional<std::size_t> item_to_run_;
};

}  // namespace pennon_gui
