#include "core/debug_ui/lowercase_filter.hpp"

namespace pennon_debug_ui {

std::string ascii_lowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool holds_lowercase_key(std::string_view text, std::string_view key) {
    return key.empty() || ascii_lowercase(text).find(key) != std::string::npos;
}

}  // namespace pennon_debug_ui
