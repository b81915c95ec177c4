/*
 * Measures and draws the menu's rows with ImGui's internal item calls. `lay_out_menu_rows` finds
 * one width for all rows and a height for each, and `draw_menu_row` places a row at the window's
 * cursor with those numbers. Both must take the same paddings, box and shortcut off the width: if
 * they differ, the text wraps to more lines than its row has room for. `keep_menu_inside` then
 * fits the finished size onto the screen.
 */
#include "desktop/gui/context_menu/menu_rows.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace pennon_gui {

namespace {

// A wrap width of -1 measures the text without wrapping.
ImVec2 menu_text_size(std::string_view text, float wrap_width) {
    // false: text after "##" is text here, not an id.
    return ImGui::CalcTextSize(text.data(), text.data() + text.size(), false, wrap_width);
}

// The check box's side: a frame as high as the text (the menu's padding is 0 down).
float menu_box_side() { return ImGui::GetFrameHeight(); }

// What stands before and after a row's text: padding, the box, the shortcut.
float menu_row_chrome(const MenuRow& row) {
    // With a frame padding of 2, an inner spacing of 4 and a box of 13, a check row without a
    // shortcut takes 4 + 13 + 4 = 21 beside its text.
    const ImGuiStyle& style = ImGui::GetStyle();
    float chrome = 2 * style.FramePadding.x;
    if (row.kind == MenuRow::Kind::Check) chrome += menu_box_side() + style.ItemInnerSpacing.x;
    if (!row.shortcut.empty()) chrome += style.ItemSpacing.x + menu_text_size(row.shortcut, -1).x;
    return chrome;
}

constexpr float kMenuSeparatorHeight = 1.0f;

}  // namespace

// Works in two passes, since a row's wrapped height depends on the width, and the width on the
// widest row.
MenuLayout lay_out_menu_rows(const std::vector<MenuRow>& rows) {
    const ImGuiStyle& style = ImGui::GetStyle();
    MenuLayout layout;
    float natural = 0;
    for (const MenuRow& row : rows)
        if (row.kind != MenuRow::Kind::Separator)
            natural = std::max(natural, menu_row_chrome(row) + menu_text_size(row.text, -1).x);
    // Rounded up so that the widest text doesn't wrap for want of a fraction of a point. Rows
    // beyond the limit wrap instead.
    layout.width = std::ceil(std::min(natural, kMenuMaxWidth));
    float height = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const MenuRow& row = rows[i];
        float h = kMenuSeparatorHeight;
        if (row.kind != MenuRow::Kind::Separator) {
            // At least 1, because ImGui takes a wrap width of 0 as no wrapping.
            const float wrap = std::max(layout.width - menu_row_chrome(row), 1.0f);
            h = menu_text_size(row.text, wrap).y + 2 * style.FramePadding.y;
            if (row.kind == MenuRow::Kind::Check) h = std::max(h, menu_box_side());
            h = std::ceil(h);
        }
        layout.heights.push_back(h);
        height += h;
        // ImGui adds this spacing between items as they are drawn, so it counts between rows only:
        // heights 13, 1 and 13 with a spacing of 4 make 35.
        if (i > 0) height += style.ItemSpacing.y;
    }
    layout.window_width = layout.width + 2 * style.WindowPadding.x;
    layout.window_height = height + 2 * style.WindowPadding.y;
    return layout;
}

bool draw_menu_row(const MenuRow& row, std::size_t index, float width, float height) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImGuiStyle& style = ImGui::GetStyle();
    // Read before ItemSize, which moves the cursor on to the next row.
    const ImVec2 at = window->DC.CursorPos;
    const ImRect bb(at, ImVec2(at.x + width, at.y + height));
    ImDrawList* draw = window->DrawList;
    if (row.kind == MenuRow::Kind::Separator) {
        ImGui::ItemSize(bb);
        if (ImGui::ItemAdd(bb, 0))
            draw->AddLine(ImVec2(bb.Min.x, bb.Min.y), ImVec2(bb.Max.x, bb.Min.y),
                          ImGui::GetColorU32(ImGuiCol_Separator));
        return false;
    }
    // Every row uses the label "row", so the pushed index is what keeps their ids apart; with one
    // shared id, ImGui would take them for the same button.
    ImGui::PushID(static_cast<int>(index));
    const ImGuiID id = window->GetID("row");
    ImGui::PopID();
    ImGui::ItemSize(bb);
    // False when the row is clipped out of view: it isn't drawn and can't be clicked.
    if (!ImGui::ItemAdd(bb, id)) return false;
    bool hovered = false, held = false, pressed = false;
    // A disabled row skips this, so it never lights up or reports a click. For the others, the
    // click comes when the button is released over the row.
    if (row.enabled) pressed = ImGui::ButtonBehavior(bb, id, &hovered, &held);

    float text_x = bb.Min.x + style.FramePadding.x;
    const ImU32 text_colour = ImGui::GetColorU32(row.enabled ? ImGuiCol_Text : ImGuiCol_TextDisabled);
    if (row.kind == MenuRow::Kind::Check) {
        const float side = menu_box_side();
        const ImVec2 box_min(text_x, bb.Min.y);
        const ImVec2 box_max(text_x + side, bb.Min.y + side);
        const ImGuiCol fill = held && hovered ? ImGuiCol_FrameBgActive
                              : hovered       ? ImGuiCol_FrameBgHovered
                                              : ImGuiCol_FrameBg;
        ImGui::RenderFrame(box_min, box_max, ImGui::GetColorU32(fill), true, style.FrameRounding);
        if (row.ticked) {
            // A sixth of the box on each side, at least 1: a box of 13 gets a pad of 2 and a mark
            // of 9.
            const float pad = std::max(1.0f, std::floor(side / 6.0f));
            ImGui::RenderCheckMark(draw, ImVec2(box_min.x + pad, box_min.y + pad),
                                   ImGui::GetColorU32(ImGuiCol_CheckMark), side - 2 * pad);
        }
        text_x += side + style.ItemInnerSpacing.x;
    } else if (hovered) {
        // Frameless: a button shows a background only under the pointer.
        ImGui::RenderFrame(bb.Min, bb.Max, ImGui::GetColorU32(held ? ImGuiCol_HeaderActive : ImGuiCol_HeaderHovered),
                           false, style.FrameRounding);
    }
    // Worked from the right edge inwards: the shortcut takes its place first, and the text may
    // wrap only in what is left.
    float text_right = bb.Max.x - style.FramePadding.x;
    if (!row.shortcut.empty()) {
        const float w = menu_text_size(row.shortcut, -1).x;
        text_right -= w;
        draw->AddText(ImVec2(text_right, bb.Min.y + style.FramePadding.y), ImGui::GetColorU32(ImGuiCol_TextDisabled),
                      row.shortcut.data(), row.shortcut.data() + row.shortcut.size());
        text_right -= style.ItemSpacing.x;
    }
    // The wrap width here equals the row's width less `menu_row_chrome`, as in the layout: 200
    // wide with 21 of chrome leaves 179.
    draw->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(text_x, bb.Min.y + style.FramePadding.y), text_colour,
                  row.text.data(), row.text.data() + row.text.size(), std::max(text_right - text_x, 1.0f));
    if (!row.hover_text.empty() && ImGui::IsItemHovered()) {
        ImGui::BeginTooltip();
        // The tooltip wraps at 20 font sizes, so at 260 points for a 13-point font.
        ImGui::PushTextWrapPos(ImGui::GetFontSize() * 20.0f);
        ImGui::TextUnformatted(row.hover_text.data(), row.hover_text.data() + row.hover_text.size());
        ImGui::PopTextWrapPos();
        ImGui::EndTooltip();
    }
    return pressed;
}

ImVec2 keep_menu_inside(ImVec2 at, ImVec2 size, ImVec2 screen) {
    // The outer max wins: at x 750 a menu 100 wide on a screen of 800 moves to 700, while one 900
    // wide would get -100 and starts at 0, running off the far edge instead.
    const float x = std::max(std::min(at.x, screen.x - size.x), 0.0f);
    const float y = std::max(std::min(at.y, screen.y - size.y), 0.0f);
    return ImVec2(x, y);
}

}  // namespace pennon_gui
