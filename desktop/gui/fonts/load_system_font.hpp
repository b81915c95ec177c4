#pragma once
// One face of the system font database, ready for the GUI's definitions.
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "base/error.hpp"
#include "desktop/gui/fonts/font_bytes.hpp"
#include "desktop/gui/fonts/gui_font_database.hpp"

namespace pennon_gui {

struct LoadedSystemFont {
    std::string name;  // the face's PostScript name
    std::shared_ptr<const FontBytes> bytes;
    std::uint32_t index = 0;
};

// The database's face for the query, its file mapped; "no unicode fonts
// found!" when the database has none.
std::expected<LoadedSystemFont, pennon::Error> load_system_font(const GuiFontDatabase& db, const FontQuery& query);

}  // namespace pennon_gui
