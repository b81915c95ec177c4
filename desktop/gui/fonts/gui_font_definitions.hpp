#pragma once
// The GUI's font definitions: font data by name, and for each family the
// names in order of preference. The atlas bakes a family's fonts in that
// order, an earlier font's glyph winning.
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop/gui/fonts/font_bytes.hpp"

namespace pennon_gui {

struct FontFamily {
    enum class Kind : std::uint8_t { Proportional, Monospace, Name };
    Kind kind = Kind::Proportional;
    std::string name;  // for Name

    static FontFamily proportional() { return {Kind::Proportional, {}}; }
    static FontFamily monospace() { return {Kind::Monospace, {}}; }
    // "Proportional", "Monospace" or the family's name.
    std::string display() const;
    auto operator<=>(const FontFamily&) const = default;
};

struct GuiFontData {
    // None for the toolkit's own font, built into it.
    std::shared_ptr<const FontBytes> bytes;
    std::uint32_t index = 0;  // the face within a collection file
};

struct GuiFontDefinitions {
    std::map<std::string, GuiFontData> font_data;
    std::map<FontFamily, std::vector<std::string>> families;
};

// The toolkit's own font ("ProggyClean"), alone in both families.
inline constexpr const char* kToolkitFontName = "ProggyClean";
GuiFontDefinitions default_gui_font_definitions();

}  // namespace pennon_gui
