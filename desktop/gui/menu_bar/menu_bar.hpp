#pragma once
// The row of menus along the top of the window's GUI: File, View, Controls,
// Bookmarks, Debug Tools and Help. It opens movies, recents and bookmarks
// through requests posted to the application, opens dialogs by writing the
// window's dialog state, and changes the main movie's view and run state
// directly. The product keeps it hidden; a test host shows it.
#include "desktop/global_preferences.hpp"
#include "desktop/gui/dialogs/dialogs.hpp"
#include "desktop/gui/menu_bar/debug_ui.hpp"
#include "desktop/gui/menu_bar/menu_requests.hpp"
#include "desktop/gui/root/pennon_gui.hpp"
#include "desktop/player/launch_options.hpp"
#include "frontend-utils/content.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pennon_core {
class Player;
}

namespace pennon_gui {

// The main player, locked by the caller for the frame, and its debug windows' queue.
struct MainPlayer {
    pennon_core::Player& player;
    DebugUi& debug_ui;
};

class MenuBar {
public:
    // The maker's issue tracker, opened by "Report a Bug...".
    static constexpr const char* kIssueTrackerPage = "https://issues.fraymark.example/tracker/category?appID=6";

    // `open_browser` none: the system's browser (a failure to start it is ignored).
    MenuBar(pennon_player::LaunchOptions launch_options,
            std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences, MenuPoster poster,
            TextLookup text = {}, std::function<void(const std::string& url)> open_browser = {});

    // The row, once per GUI frame, inside the toolkit's frame.
    void show(const pennon_desktop::LanguageIdentifier& language, Dialogs& dialogs, MainPlayer* main);
    // Posts browse-and-open with a copy of the launch options.
    void browse_and_open(bool folder);

    // The movie the window last created and the options it was created with.
    struct CurrentMovie {
        pennon_frontend::ContentDescriptor content;
        pennon_player::LaunchOptions options;
    };
    std::optional<CurrentMovie> current_movie;
    // The entries the open Recents submenu lists; none while it is closed.
    std::optional<std::vector<pennon_desktop::Bookmark>> shown_recents;

private:
    void file_menu(Dialogs& dialogs, bool has_player);
    void recents_submenu();
    void view_menu(MainPlayer* main);
    void controls_menu(Dialogs& dialogs, MainPlayer* main);
    void bookmarks_menu(Dialogs& dialogs);
    void debug_menu(MainPlayer* main);
    void help_menu(Dialogs& dialogs);
    void open_content(const pennon_url::Url& url, const std::optional<std::string>& dir);
    // `text` of the id in the frame's language.
    std::string t(std::string_view id) const;

    pennon_player::LaunchOptions launch_options_;
    std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences_;
    MenuPoster poster_;
    TextLookup text_;
    std::function<void(const std::string&)> open_browser_;
    pennon_desktop::LanguageIdentifier language_;
};

}  // namespace pennon_gui
