#pragma once
// Text from the movie drawn as text: never parsed as an ImGui id or a
// format string. Widgets take their ids from addresses or fixed salts.
#include <string>
#include <string_view>

#include <imgui.h>

namespace pennon_debug_ui {

void label(std::string_view text);
void dimmed_label(std::string_view text);
void error_label(std::string_view text);
// A button showing `text` exactly, identified by `id` in the current scope.
bool text_button(std::string_view text, const void* id);
// A window title with the text as shown and the identity after "###": a "##"
// inside the text would hide the rest, so it is broken up.
std::string window_name(std::string_view title, std::string_view identity);

}  // namespace pennon_debug_ui

namespace pennon_debug_ui {

// A single-line text field over `text`, growing it as typed.
bool string_input(const char* id, const char* hint, std::string& text);

}  // namespace pennon_debug_ui
