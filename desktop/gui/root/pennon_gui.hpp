#pragma once
// The root of what a player window draws with the GUI toolkit: it takes the
// window's shortcuts out of each frame's input, draws the movie tab bar and
// the loading spinner, and posts the requests that need the application.
#include "desktop/event_loop.hpp"
#include "desktop/gui/context_menu/context_menu.hpp"
#include "desktop/gui/root/picker_suspend.hpp"
#include "desktop/preferences.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ImGuiContext;

namespace pennon_core {
class Player;
}
namespace pennon_desktop {
class GlobalPreferences;
}
namespace pennon_desktop::host {
struct FilePickerData;
}
namespace pennon_frontend {
struct ContentDescriptor;
}
namespace pennon_player {
struct LaunchOptions;
}

namespace pennon_debug_ui {
class GuiTextures;
}

namespace pennon_gui {

struct GuiInput;
class MenuBar;
class MenuMailbox;
struct Dialogs;

// Whose right click opened the context menu: the main movie's or the one beside it.
enum class MenuOwner : unsigned char { Main, Beside };

struct OwnedContextMenu {
    ContextMenu menu;
    MenuOwner owner = MenuOwner::Main;
};

// A GUI text by message id in a language, in visual order.
using TextLookup = std::function<std::string(const pennon_desktop::LanguageIdentifier& language, std::string_view id)>;

class PennonGui {
public:
    static constexpr float kTabBarHeight = 24.0f;

    // No preferences: the GUI's language is US English. No lookup: the message catalogue's.
    PennonGui(pennon_desktop::EventLoopProxy proxy,
              std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences, TextLookup text = {});
    ~PennonGui();

    // Before the toolkit sees the frame's input: Ctrl+Q presses post one exit
    // request, F11 presses toggle the main player's full screen once; both
    // are taken out of the input, with or without a player.
    void take_shortcuts(GuiInput& input, pennon_core::Player* main_player);

    // One GUI frame's content, inside the toolkit's frame: the menu bar, the
    // movie tabs, the dialogs, the loading screen and the right-click menu.
    void update(ImGuiContext* context, bool show_menu, pennon_core::Player* main_player,
                pennon_core::Player* beside_player, double height_offset, bool loading);

    // A movie is created: the open dialog is hidden and made anew from its options.
    void replace_open_dialog(const pennon_player::LaunchOptions& options,
                             const std::optional<pennon_frontend::ContentDescriptor>& movie);

    // The players were replaced or closed: the tabs and the movie's permission questions go.
    void on_player_destroyed();

    // A right press that opens a menu: a menu still open is closed first, by
    // the close contract, with the player it belongs to (a beside menu with
    // no beside player is dropped); then the new one is stored.
    void open_context_menu(ContextMenu menu, MenuOwner owner, pennon_core::Player* main_player,
                           pennon_core::Player* beside_player);
    // The open right-click menu, drawn by `update` while a main player is
    // given and closed in the frame it says it is done.
    std::optional<OwnedContextMenu> context_menu;

    // One entry per player run as a tab; none is the main movie.
    std::vector<std::optional<std::string>> movie_tab_names;
    std::size_t selected_movie_tab = 0;

    const pennon_desktop::LanguageIdentifier& frame_language() const { return language_; }

    // The in-window menu bar, drawn only while the show-menu flag is set (the
    // controller never sets it); its requests' data and the window's dialogs
    // it writes.
    MenuBar& menu_bar() { return *menu_bar_; }
    const std::shared_ptr<MenuMailbox>& menu_mailbox() const { return menu_mailbox_; }
    Dialogs& dialogs() { return *dialogs_; }

    // Where the debug windows' files are offered for saving; the process's
    // file dialogs unless a test gives its own.
    void set_debug_save_picker(std::shared_ptr<pennon_desktop::host::FilePickerData> picker) {
        debug_save_picker_ = std::move(picker);
    }
    // What the debug windows of players made from now on draw their images
    // through; plain copies of their own while none is given.
    void set_gui_textures(std::shared_ptr<pennon_debug_ui::GuiTextures> textures) {
        gui_textures_ = std::move(textures);
    }

private:
    void show_movie_tabs(float top, float width);
    void save_debug_items(pennon_core::Player& player);
    void show_context_menu(pennon_core::Player& main_player, pennon_core::Player* beside_player);
    void close_open_menu(pennon_core::Player* main_player, pennon_core::Player* beside_player);

    pennon_desktop::EventLoopProxy proxy_;
    std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences_;
    TextLookup text_;
    pennon_desktop::LanguageIdentifier language_;
    std::shared_ptr<MenuMailbox> menu_mailbox_;
    std::unique_ptr<MenuBar> menu_bar_;
    std::unique_ptr<Dialogs> dialogs_;
    PickerSuspend picker_suspend_;
    std::shared_ptr<pennon_desktop::host::FilePickerData> debug_save_picker_;
    std::shared_ptr<pennon_debug_ui::GuiTextures> gui_textures_;
};

}  // namespace pennon_gui
