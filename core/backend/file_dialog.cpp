/*
 * Turns a filter's semicolon-separated text into a list for a native dialog, stripping wildcard
 * prefixes only when no mac types are given.
 */
#include "core/backend/file_dialog.hpp"

#include <string_view>

namespace pennon_core {
namespace {

std::vector<std::string> split(std::string_view text) {
    std::vector<std::string> out;
    for (;;) {
        std::size_t semi = text.find(';');
        out.emplace_back(text.substr(0, semi));
        // Empty text still yields one empty piece.
        if (semi == std::string_view::npos) return out;
        text.remove_prefix(semi + 1);
    }
}

}  // namespace

std::vector<std::string> FileFilter::extensions_for_dialog() const {
    if (mac_type) return split(*mac_type);
    auto pieces = split(extensions);
    for (std::string& piece : pieces) {
        // Repeated prefixes go too: "*.*.jpg" becomes "jpg".
        std::size_t skip = 0;
        while (piece.compare(skip, 2, "*.") == 0) skip += 2;
        piece.erase(0, skip);
    }
    return pieces;
}

}  // namespace pennon_core
