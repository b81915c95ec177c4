/*
 * Draws one window's GUI each frame and keeps what lasts between frames: the menu bar, the
 * dialogs, the open context menu and the tab list. An update first refreshes the language, then
 * draws the menu bar, the main player's debug windows, the tabs, the dialogs, the loading screen
 * and last the context menu. Right after the debug windows are drawn, their results are acted on:
 * the movie is suspended or resumed for the object picker, and files are offered for saving. Exit
 * requests and tab clicks leave as events through the proxy, while full screen is switched on the
 * player directly.
 */
#include "desktop/gui/root/pennon_gui.hpp"

#include "core/debug/debug_windows.hpp"
#include "core/debug_ui/debug_windows_impl.hpp"
#include "core/frame/smooth_motion.hpp"
#include "core/player/player.hpp"
#include "desktop/global_preferences.hpp"
#include "desktop/gui/context_menu/close_contract.hpp"
#include "desktop/gui/dialogs/dialogs.hpp"
#include "desktop/gui/imgui/frame_requests.hpp"
#include "desktop/gui/loading/loading_screen.hpp"
#include "desktop/gui/locale/text.hpp"
#include "desktop/gui/menu_bar/menu_bar.hpp"
#include "desktop/gui/root/debug_save.hpp"
#include "desktop/gui/root/shortcuts.hpp"
#include "desktop/host/ui_backend.hpp"

#include <imgui.h>

#include <algorithm>

namespace pennon_gui {

using pennon_desktop::LanguageIdentifier;
using pennon_desktop::PennonEvent;

PennonGui::PennonGui(pennon_desktop::EventLoopProxy proxy,
                     std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences, TextLookup text)
    : proxy_(std::move(proxy)), preferences_(std::move(preferences)), text_(std::move(text)) {
    // Calling an empty std::function throws, so the fallback is set before text_ is handed to the
    // menu bar and used by the tabs and dialogs.
    if (!text_)
        text_ = [](const LanguageIdentifier& language, std::string_view id) { return locale::text(language, id); };
    // Created before the menu bar and the open dialog, since the posters of both are given this
    // same mailbox.
    menu_mailbox_ = std::make_shared<MenuMailbox>();
    menu_bar_ = std::make_unique<MenuBar>(
        preferences_ ? pennon_player::LaunchOptions::from(*preferences_) : pennon_player::LaunchOptions{}, preferences_,
        MenuPoster(proxy_, menu_mailbox_), text_);
    dialogs_ = std::make_unique<Dialogs>(preferences_, proxy_, std::nullopt);
    // Comes last because it dereferences dialogs_ and gives menu_mailbox_ to the new window's
    // poster.
    replace_open_dialog(
        preferences_ ? pennon_player::LaunchOptions::from(*preferences_) : pennon_player::LaunchOptions{},
        std::nullopt);
}

// Defined here, where MenuBar and Dialogs are complete types; the header only declares them, and a
// unique_ptr can't delete an incomplete type.
PennonGui::~PennonGui() = default;

void PennonGui::take_shortcuts(GuiInput& input, pennon_core::Player* main_player) {
    // The namespace is needed: without it the name would find this member function and not the
    // free one.
    const auto presses = pennon_gui::take_shortcuts(input);
    // A post after the loop has ended is dropped.
    if (presses.quit > 0) (void)proxy_.send_event(PennonEvent::ExitRequested);
    if (presses.full_screen > 0 && main_player != nullptr) main_player->set_fullscreen(!main_player->is_fullscreen());
}

void PennonGui::update(ImGuiContext* context, bool show_menu, pennon_core::Player* main_player,
                       pennon_core::Player* beside_player, double height_offset, bool loading) {
    ImGui::SetCurrentContext(context);
    // Read again each frame, so a changed preference shows from the next frame on; the tabs,
    // dialogs and context menu below all use this value.
    language_ = preferences_ ? preferences_->language() : LanguageIdentifier{};
    if (show_menu) {
        // The bar fills the band kept for it above the movie.
        const ImVec2 padding = ImGui::GetStyle().FramePadding;
        // A row is the font size plus twice the vertical padding. With a font size of 13 the
        // padding is (24 - 13) * 0.5 = 5.5, and 13 + 11 fills the 24 of the bar; a font larger
        // than the bar gets 0, not a negative padding.
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                            ImVec2(padding.x, std::max(0.0f, (kTabBarHeight - ImGui::GetFontSize()) * 0.5f)));
        if (main_player != nullptr) {
            MainPlayer main{*main_player, main_player->debug_ui()};
            menu_bar_->show(language_, *dialogs_, &main);
        } else {
            menu_bar_->show(language_, *dialogs_, nullptr);
        }
        ImGui::PopStyleVar();
    }
    if (main_player != nullptr) {
        // Made only when the player has none, so textures given to the GUI after that aren't
        // passed to this player.
        if (!main_player->has_debug_windows())
            main_player->set_debug_windows(pennon_debug_ui::make_debug_windows(gui_textures_));
        // A window a message opens is drawn from the next frame on: one more
        // frame, also for a movie that stands still (the picker suspends it).
        const bool opening = !main_player->debug_ui().queued_messages.empty();
        main_player->show_debug_ui(context, height_offset);
        if (opening) request_repaint();
        picker_suspend_.after_debug_ui(*main_player);
        save_debug_items(*main_player);
    }
    // The tabs go directly below the menu bar when it is shown.
    if (!movie_tab_names.empty()) show_movie_tabs(show_menu ? kTabBarHeight : 0.0f, ImGui::GetIO().DisplaySize.x);
    dialogs_->show(DialogUi{language_, text_}, main_player);
    if (loading) show_loading_screen(context, height_offset);
    // Without a main player an open menu waits for a frame with one.
    if (main_player != nullptr && context_menu) show_context_menu(*main_player, beside_player);
}

void PennonGui::save_debug_items(pennon_core::Player& player) {
    auto items = player.debug_ui().take_items_to_save();
    // Most frames may bring nothing to save; leaving here keeps the process's file picker from
    // being fetched until an item needs it.
    if (items.empty()) return;
    // Fetched at the first save and kept. A picker given earlier through set_debug_save_picker is
    // used instead.
    if (!debug_save_picker_) debug_save_picker_ = pennon_desktop::host::process_file_picker();
    std::vector<ItemToSave> saves;
    saves.reserve(items.size());
    for (auto& item : items) saves.push_back({std::move(item.suggested_name), std::move(item.data)});
    start_debug_saves(*debug_save_picker_, std::move(saves));
}

void PennonGui::show_context_menu(pennon_core::Player& main_player, pennon_core::Player* beside_player) {
    // The flags come from the main player and the preferences, also for a beside movie's menu.
    ContextMenuFlags flags;
    flags.fullscreen = main_player.is_fullscreen();
    flags.smooth_motion = main_player.smooth_motion().frame_interpolation;
    flags.auto_scale = preferences_ && preferences_->auto_scale();
    flags.softer_edges = preferences_ && preferences_->softer_edges();
    // True means the menu stays open for another frame. Otherwise it is closed at once, with both
    // players passed on because the menu may belong to either.
    if (context_menu->menu.show(language_, ImGui::GetCurrentContext(), proxy_, flags)) return;
    close_open_menu(&main_player, beside_player);
}

void PennonGui::close_open_menu(pennon_core::Player* main_player, pennon_core::Player* beside_player) {
    if (!context_menu) return;
    // The menu is moved out and the member emptied before the close contract runs, so context_menu
    // already reads as closed during that call. The moved menu lives until the end of this
    // function; if its owner has no player, it is dropped without the contract.
    const OwnedContextMenu open = std::move(*context_menu);
    context_menu.reset();
    pennon_core::Player* owner = open.owner == MenuOwner::Main ? main_player : beside_player;
    if (owner != nullptr) close_context_menu(open.menu, *owner);
}

void PennonGui::open_context_menu(ContextMenu menu, MenuOwner owner, pennon_core::Player* main_player,
                                  pennon_core::Player* beside_player) {
    // Must come before the assignment, or it would close the new menu and the old one would be
    // lost without its close contract.
    close_open_menu(main_player, beside_player);
    context_menu = OwnedContextMenu{std::move(menu), owner};
}

void PennonGui::show_movie_tabs(float top, float width) {
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                       ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoScrollWithMouse;
    ImGui::SetNextWindowPos(ImVec2(0, top));
    ImGui::SetNextWindowSize(ImVec2(width, kTabBarHeight));
    // These four pushes are matched by the single PopStyleVar(4) at the end; change the count with
    // them. The small minimum size is needed because the toolkit's default minimum height of 32
    // would stretch the 24 high bar.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(4, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
    if (ImGui::Begin("##pennon_movie_tabs", nullptr, flags)) {
        const ImGuiStyle& style = ImGui::GetStyle();
        // The tab's height, centred in the bar below: a text line of 13 with a padding of 3 gives
        // 19, so the tab starts (24 - 19) * 0.5 = 2.5 from the top.
        const float line = ImGui::GetTextLineHeight() + 2 * style.FramePadding.y;
        const std::string main_label = text_(language_, "movie-tabs-main");
        for (std::size_t i = 0; i < movie_tab_names.size(); ++i) {
            const std::string& label = movie_tab_names[i] ? *movie_tab_names[i] : main_label;
            if (i > 0) ImGui::SameLine();
            ImGui::SetCursorPosY((kTabBarHeight - line) * 0.5f);
            // The tab's id is its index; its name is drawn as plain text.
            ImGui::PushID(static_cast<int>(i));
            // Measured and drawn by start and end, so a name such as "a##b" appears in full. As a
            // widget label, the part from "##" on would be hidden, and two equal names would share
            // an id.
            const ImVec2 text_size = ImGui::CalcTextSize(label.data(), label.data() + label.size());
            const ImVec2 size(text_size.x + 2 * style.FramePadding.x, line);
            if (ImGui::Selectable("##tab", i == selected_movie_tab, ImGuiSelectableFlags_None, size))
                (void)proxy_.send_event(PennonEvent::SelectMovieTab, i);
            const ImVec2 at = ImGui::GetItemRectMin();
            ImGui::GetWindowDrawList()->AddText(ImVec2(at.x + style.FramePadding.x, at.y + style.FramePadding.y),
                                                ImGui::GetColorU32(ImGuiCol_Text), label.data(),
                                                label.data() + label.size());
            ImGui::PopID();
        }
    }
    // The toolkit wants End for each Begin, also when Begin returned false, so this stays outside
    // the if.
    ImGui::End();
    ImGui::PopStyleVar(4);
}

void PennonGui::replace_open_dialog(const pennon_player::LaunchOptions& options,
                                    const std::optional<pennon_frontend::ContentDescriptor>& movie) {
    dialogs_->open_dialog_visible = false;
    // emplace destroys the former window and its state before building the new one, so references
    // into the old window don't survive this call.
    dialogs_->open_dialog_window.emplace(options, movie, field_picker_of(dialogs_->picker),
                                         MenuPoster(proxy_, menu_mailbox_));
}

void PennonGui::on_player_destroyed() {
    // The movie's questions go with it, answered Refuse.
    dialogs_->close_permission_dialogs();
    movie_tab_names.clear();
    // An index kept from the old list could lie past the end of a shorter new one.
    selected_movie_tab = 0;
    // Otherwise a suspension remembered from the old player could start the next one playing when
    // its picker is seen closed.
    picker_suspend_.forget();
}

}  // namespace pennon_gui
