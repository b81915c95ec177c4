#pragma once
// The rows of the context menu as the toolkit draws them: frameless buttons,
// check boxes and separator lines, laid out top to bottom in a column at most
// 150 points wide. A row's text is drawn as written: a caption is never read
// as an id ("##") or a format ("%s"), and two rows of the same text stay two
// items, because a row's id is its place in the list.
#include <cstddef>
#include <string_view>
#include <vector>

struct ImVec2;

namespace pennon_gui {

struct MenuRow {
    enum class Kind : unsigned char { Button, Check, Separator };
    Kind kind = Kind::Button;
    std::string_view text = {};
    // Drawn at the right end in the disabled colour (a key's name).
    std::string_view shortcut = {};
    // Shown while the pointer rests on the row.
    std::string_view hover_text = {};
    // A row that isn't enabled is greyed and takes no clicks.
    bool enabled = true;
    bool ticked = false;
};

struct MenuLayout {
    // The column's width and each row's height, in points.
    float width = 0;
    std::vector<float> heights;
    // The window around the column, padding included.
    float window_width = 0, window_height = 0;
};

inline constexpr float kMenuMaxWidth = 150.0f;

// Inside the toolkit's frame, with the menu's style pushed.
MenuLayout lay_out_menu_rows(const std::vector<MenuRow>& rows);

// Draws row `index` of the current window (its id is the index) at the
// cursor; true when the toolkit reports a click on it.
bool draw_menu_row(const MenuRow& row, std::size_t index, float width, float height);

// Where a window of the size stands when asked at `at`: moved inwards so it
// stays inside the screen, and at the top-left when larger than the screen.
ImVec2 keep_menu_inside(ImVec2 at, ImVec2 size, ImVec2 screen);

}  // namespace pennon_gui
