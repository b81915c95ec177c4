#pragma once
// The device font names each default font kind is looked up by, and the
// faces already chosen for (kind, bold, italic).
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/backend/fonts.hpp"

namespace pennon_core {

struct DefaultFonts {
    std::map<DefaultFont, std::vector<std::string>> names;
    // The face chosen for a kind and style (none: no name was found); emptied
    // when a kind's names change or a device font is registered.
    std::map<std::tuple<DefaultFont, bool, bool>, std::optional<FontQuery>> resolved;

    // Counts the changes of the names.
    std::uint64_t revision = 0;

    void set(DefaultFont kind, std::vector<std::string> font_names);
};

}  // namespace pennon_core
