/*
 * Tests whether a text contains an already lowercased key, ignoring ASCII case in the text.
 */
#include "core/debug_ui/lowercase_filter.hpp"
#include "base/text.hpp"

namespace pennon_debug_ui {

bool holds_lowercase_key(std::string_view text, std::string_view key) {
    return key.empty() || pennon::ascii_lowercase(text).find(key) != std::string::npos;
}

}  // namespace pennon_debug_ui
