#pragma once
// Menu rows. A catalogue text is shown with its message id as the row's id;
// a caption that comes from outside (a recent's or a bookmark's name) is
// drawn exactly as written, its id the row's index, so "##", "%s" or the same
// name twice stay plain text and separate rows.
#include <string>
#include <string_view>

namespace pennon_gui::menu_rows {

// The label "text###id" for the toolkit.
std::string label(std::string_view text, std::string_view id);

// A menu item: true when clicked (its menu is closed then).
bool item(std::string_view text, std::string_view id, const char* shortcut = nullptr, bool ticked = false,
          bool enabled = true);
// A row with a caption drawn as written.
bool caption_item(int index, std::string_view caption);

}  // namespace pennon_gui::menu_rows
