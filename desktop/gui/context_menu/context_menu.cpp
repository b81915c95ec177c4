/*
 * Builds the menu's rows anew for each GUI frame, lays them out, draws them in one window and
 * turns a click into an event for the loop. Rows and choices are two parallel lists, so the index
 * of a clicked row finds what it does. Between frames only the opening position, the drawn rows'
 * rectangles and the chosen flag change; a missing position is how `show` knows its first frame.
 * Once `show` returns false, the menu is ready for `close_context_menu`.
 */
#include "desktop/gui/context_menu/context_menu.hpp"

#include "desktop/event_loop.hpp"
#include "desktop/gui/context_menu/menu_rows.hpp"
#include "desktop/gui/locale/text.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <string>

namespace pennon_gui {

namespace {

using pennon_desktop::PennonEvent;

// What a row does when clicked.
struct MenuChoice {
    // None is also the choice stored for separators, which keeps both lists the same length.
    enum class Kind : unsigned char { None, PlayerItem, SmoothMotion, AutoScale, SofterEdges, Report, ExitFullScreen };
    Kind kind = Kind::None;
    // Place in the player's item list; it has a meaning with PlayerItem alone.
    std::size_t index = 0;
};

// Takes this frame's press of Escape away from whatever looks after the menu.
void consume_menu_escape(ImGuiIO& io, int key) {
    // Down, but no longer "just pressed"; the next frame counts on from here.
    io.KeysDownDuration[key] = FLT_MIN;
}

}  // namespace

bool ContextMenu::show(const pennon_desktop::LanguageIdentifier& language, ImGuiContext* context,
                       const pennon_desktop::EventLoopProxy& proxy, const ContextMenuFlags& flags) {
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    // The press that opened the menu is in its first frame's input.
    const bool first_frame = !position_;
    if (!position_) {
        // Kept from here on, so the menu doesn't follow the pointer. Without a valid pointer
        // position it opens at 0, 0.
        position_ = ImGui::IsMousePosValid() ? std::pair{io.MousePos.x, io.MousePos.y} : std::pair{0.0f, 0.0f};
    }

    const std::string smooth = locale::text(language, "context-menu-smooth-motion");
    const std::string auto_scale = locale::text(language, "context-menu-auto-scale");
    const std::string auto_scale_help = locale::text(language, "context-menu-auto-scale-help");
    const std::string softer = locale::text(language, "context-menu-softer-edges");
    const std::string softer_help = locale::text(language, "context-menu-softer-edges-help");
    const std::string report = locale::text(language, "context-menu-report");
    const std::string exit_full_screen =
        flags.fullscreen ? locale::text(language, "context-menu-exit-fullscreen") : std::string();

    std::vector<MenuRow> rows;
    std::vector<MenuChoice> choices;
    // Room for every item with a separator, and the desktop's own rows: 3 items need at most 5 + 7
    // = 12 of the 14 places.
    rows.reserve(items_.size() * 2 + 8);
    // Every row goes in through here, so that rows and choices can't get out of step.
    const auto add = [&](MenuRow row, MenuChoice choice) {
        rows.push_back(row);
        choices.push_back(choice);
    };
    const MenuRow separator{MenuRow::Kind::Separator};
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const auto& item = items_[i];
        // A separator asked for before the first item is left out, as nothing stands above it.
        if (i > 0 && item.separator_before) add(separator, {});
        MenuRow row;
        row.text = item.caption;
        if (item.checked) {
            // Shown ticked, and it takes clicks whatever its enabled flag says.
            row.kind = MenuRow::Kind::Check;
            row.ticked = true;
        } else {
            row.enabled = item.enabled;
        }
        // The index counts items, not rows: with a separator before item 1, that item is row 2 but
        // still posts 1.
        add(row, {MenuChoice::Kind::PlayerItem, i});
    }
    if (!items_.empty()) add(separator, {});
    add({MenuRow::Kind::Check, smooth, {}, {}, true, flags.smooth_motion}, {MenuChoice::Kind::SmoothMotion});
    add({MenuRow::Kind::Check, auto_scale, {}, auto_scale_help, true, flags.auto_scale}, {MenuChoice::Kind::AutoScale});
    add({MenuRow::Kind::Check, softer, {}, softer_help, true, flags.softer_edges}, {MenuChoice::Kind::SofterEdges});
    add({MenuRow::Kind::Button, report}, {MenuChoice::Kind::Report});
    if (flags.fullscreen) {
        add(separator, {});
        add({MenuRow::Kind::Button, exit_full_screen, "F11"}, {MenuChoice::Kind::ExitFullScreen});
    }

    // The compact menu style inside the style's popup frame.
    const ImGuiStyle& style = ImGui::GetStyle();
    // Pushed before the layout, because measuring and drawing both read the padding from the style
    // and must see the same values.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(2.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, style.PopupRounding);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, style.PopupBorderSize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1.0f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, style.Colors[ImGuiCol_PopupBg]);
    const MenuLayout layout = lay_out_menu_rows(rows);
    const ImVec2 size(layout.window_width, layout.window_height);
    // Worked out each frame from the fixed opening point, so a menu pushed inwards by a small
    // display goes back when the display grows.
    const ImVec2 at = keep_menu_inside(ImVec2(position_->first, position_->second), size, io.DisplaySize);
    ImGui::SetNextWindowPos(at);
    ImGui::SetNextWindowSize(size);
    constexpr ImGuiWindowFlags window_flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                              ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav;
    MenuChoice clicked;
    // Bounds for the outside test below in case Begin returns false; otherwise the window's real
    // ones replace them.
    ImVec2 rect_min = at, rect_max(at.x + size.x, at.y + size.y);
    if (ImGui::Begin("##pennon_context_menu", nullptr, window_flags)) {
        // Done each frame, so that a window brought forward since the last one doesn't cover the
        // menu.
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        shown_rows_.clear();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // The loop goes on after a click, so that the remaining rows are still drawn and
            // recorded in this frame.
            if (draw_menu_row(rows[i], i, layout.width, layout.heights[i])) clicked = choices[i];
            // These give the item submitted last, so they have to follow the row's drawing
            // directly.
            const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
            shown_rows_.push_back({rows[i].kind == MenuRow::Kind::Separator, min.x, min.y, max.x, max.y});
        }
        rect_min = ImGui::GetWindowPos();
        const ImVec2 window_size = ImGui::GetWindowSize();
        rect_max = ImVec2(rect_min.x + window_size.x, rect_min.y + window_size.y);
    }
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(4);

    // A request that can't be posted (the loop has ended) is dropped; the menu still closes.
    switch (clicked.kind) {
        case MenuChoice::Kind::None: break;
        case MenuChoice::Kind::PlayerItem:
            (void)proxy.send_event(PennonEvent::RunContextMenuItem, clicked.index);
            // Makes `close_context_menu` leave the custom items in place for the callback.
            item_chosen_ = true;
            break;
        // The toggles post the opposite of the value shown: a ticked row sends 0, an unticked one
        // 1.
        case MenuChoice::Kind::SmoothMotion:
            (void)proxy.send_event(PennonEvent::SetSmoothMotion, flags.smooth_motion ? 0 : 1);
            break;
        case MenuChoice::Kind::AutoScale:
            (void)proxy.send_event(PennonEvent::SetLowerResolution, flags.auto_scale ? 0 : 1);
            break;
        case MenuChoice::Kind::SofterEdges:
            (void)proxy.send_event(PennonEvent::SetSofterEdges, flags.softer_edges ? 0 : 1);
            break;
        case MenuChoice::Kind::Report: (void)proxy.send_event(PennonEvent::ReportProblem); break;
        case MenuChoice::Kind::ExitFullScreen: (void)proxy.send_event(PennonEvent::ExitFullScreen); break;
    }
    // A press on a disabled row or a separator chooses nothing, and as it lies inside the window,
    // the test below keeps the menu open.
    if (clicked.kind != MenuChoice::Kind::None) return false;
    if (!first_frame)
        for (int b = 0; b < IM_ARRAYSIZE(io.MouseDown); ++b)
            if (ImGui::IsMouseClicked(b) && !ImGui::IsMouseHoveringRect(rect_min, rect_max, false)) return false;
    const int escape = io.KeyMap[ImGuiKey_Escape];
    // A negative map entry means no key stands for Escape. Key repeat is off (false), so Escape
    // held since an earlier frame doesn't close the menu, nor does Escape with a modifier.
    if (escape >= 0 && ImGui::IsKeyPressed(escape, false) && io.KeyMods == ImGuiKeyModFlags_None) {
        // Otherwise code later in this frame that asks for a new press of Escape would act on it
        // as well.
        consume_menu_escape(io, escape);
        return false;
    }
    return true;
}

}  // namespace pennon_gui
