#pragma once
// The search fields of the movie windows: the typed text and the searched
// text lowercased for A to Z only (nothing trimmed, no other folding), kept
// when the text holds the key; an empty key keeps everything.
#include <string_view>

namespace pennon_debug_ui {

// `key` is already lowercased (pennon::ascii_lowercase).
bool holds_lowercase_key(std::string_view text, std::string_view key);

}  // namespace pennon_debug_ui
