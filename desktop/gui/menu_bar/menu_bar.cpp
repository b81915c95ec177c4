/*
 * Builds the menu row anew each frame and holds what the menus share: the launch options, the
 * poster, the text lookup and the frame's language. show stores the language first, because t
 * reads it for each label, then calls one method per open menu. Clicks on content rows end in
 * open_content or browse_and_open, which give each request its own copy of the launch options, so
 * a request can consume its options without changing the next one's. A null main player means no
 * movie is running, and the menus receive that as a flag or a null pointer.
 */
#include "desktop/gui/menu_bar/menu_bar.hpp"

#include "desktop/gui/locale/text.hpp"
#include "desktop/gui/menu_bar/menu_rows.hpp"
#include "desktop/gui/menu_bar/recents_filter.hpp"

#include <SDL.h>
#include <imgui.h>

namespace pennon_gui {

using pennon_desktop::PennonEvent;

MenuBar::MenuBar(pennon_player::LaunchOptions launch_options,
                 std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences, MenuPoster poster,
                 TextLookup text, std::function<void(const std::string&)> open_browser)
    : launch_options_(std::move(launch_options)),
      preferences_(std::move(preferences)),
      poster_(std::move(poster)),
      text_(std::move(text)),
      open_browser_(std::move(open_browser)) {
    // Calling an empty std::function throws, so both callbacks get a default here and the menus
    // can call them unchecked.
    if (!text_)
        text_ = [](const pennon_desktop::LanguageIdentifier& language, std::string_view id) {
            return locale::text(language, id);
        };
    if (!open_browser_) open_browser_ = [](const std::string& url) { (void)SDL_OpenURL(url.c_str()); };
}

std::string MenuBar::t(std::string_view id) const { return text_(language_, id); }

void MenuBar::show(const pennon_desktop::LanguageIdentifier& language, Dialogs& dialogs, MainPlayer* main) {
    language_ = language;
    // The toolkit wants the matching End call only after a Begin that returned true, here and for
    // each menu below.
    if (!ImGui::BeginMainMenuBar()) return;
    if (ImGui::BeginMenu(menu_rows::label(t("file-menu"), "file-menu").c_str())) {
        file_menu(dialogs, main != nullptr);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu(menu_rows::label(t("view-menu"), "view-menu").c_str())) {
        view_menu(main);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu(menu_rows::label(t("controls-menu"), "controls-menu").c_str())) {
        controls_menu(dialogs, main);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu(menu_rows::label(t("bookmarks-menu"), "bookmarks-menu").c_str())) {
        bookmarks_menu(dialogs);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu(menu_rows::label(t("debug-menu"), "debug-menu").c_str())) {
        debug_menu(main);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu(menu_rows::label(t("help-menu"), "help-menu").c_str())) {
        help_menu(dialogs);
        ImGui::EndMenu();
    }
    ImGui::EndMainMenuBar();
}

void MenuBar::browse_and_open(bool folder) {
    (void)poster_.post(BrowseAndOpen{std::make_unique<pennon_player::LaunchOptions>(launch_options_), folder});
}

void MenuBar::open_content(const pennon_url::Url& url, const std::optional<std::string>& dir) {
    pennon_frontend::ContentDescriptor content{url, std::nullopt};
    // Without a directory the descriptor's dir stays empty, as it was initialised.
    if (dir) content.dir = std::filesystem::path(*dir);
    (void)poster_.post(
        OpenContent{std::move(content), std::make_unique<pennon_player::LaunchOptions>(launch_options_)});
}

void MenuBar::bookmarks_menu(Dialogs& dialogs) {
    if (menu_rows::item(t("bookmarks-menu-add"), "bookmarks-menu-add")) {
        std::optional<pennon_frontend::ContentDescriptor> playing;
        // With no current movie the dialog is still made, but with no content to propose.
        if (current_movie) playing = current_movie->content;
        dialogs.add_bookmark_dialog.reset();  // the one open goes before the new one is made
        dialogs.add_bookmark_dialog.emplace(dialogs.preferences, std::move(playing), dialogs.picker);
    }
    if (menu_rows::item(t("bookmarks-menu-manage"), "bookmarks-menu-manage")) {
        dialogs.bookmarks_dialog.reset();
        dialogs.bookmarks_dialog.emplace(dialogs.preferences, poster_, dialogs.picker);
    }
    // Leaving here also skips the separator, so it never hangs below the two fixed rows with
    // nothing under it.
    if (!preferences_ || !preferences_->have_bookmarks()) return;
    ImGui::Separator();
    // Read afresh each frame, the list locked while its rows are drawn.
    preferences_->with_bookmarks([&](const pennon_desktop::BookmarkList& list) {
        // The index doubles as the row's id, and skipped placeholders still use up theirs. With a
        // placeholder at 1 in a list of three, the rows have ids 0 and 2, still distinct.
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].url.href() == "invalid:///") continue;
            if (menu_rows::caption_item(static_cast<int>(i), list[i].name)) open_content(list[i].url, list[i].dir);
        }
    });
}

void MenuBar::help_menu(Dialogs& dialogs) {
    // The browser is started directly from the menu, not through a posted request.
    if (menu_rows::item(t("help-menu-report-a-bug"), "help-menu-report-a-bug")) open_browser_(kIssueTrackerPage);
    ImGui::Separator();
    if (menu_rows::item(t("help-menu-about"), "help-menu-about")) dialogs.about_visible = true;
}

}  // namespace pennon_gui
