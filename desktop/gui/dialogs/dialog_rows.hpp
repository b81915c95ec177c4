#pragma once
// Rows the dialogs share: an empty line, a text centred in the window, and
// buttons laid out from the window's right edge.
#include <string>
#include <string_view>
#include <vector>

namespace pennon_gui::dialog_rows {

// A line with no text: a blank line between parts.
void empty_line();
// The text centred in the window's width; a line too wide for the screen wraps.
void centred_text(std::string_view text);
// The text left-aligned, wrapped where it would make the window wider than
// most of the screen.
void wrapped_text(std::string_view text);
// Buttons right to left, the first at the right edge; which was pressed, or -1.
// Each id is the button's own, so the caption alone never names it.
struct Button {
    std::string caption;
    const char* id;
};
int right_to_left_buttons(const std::vector<Button>& buttons);

// The text without the isolating marks the texts' arguments come in: in
// visual order they have done their work, and the GUI's fonts would draw
// them as boxes.
std::string without_isolates(std::string text);

}  // namespace pennon_gui::dialog_rows
