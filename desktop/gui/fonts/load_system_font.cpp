/*
 * Finds a face for a query, maps its file and packs name, bytes and face index together.
 */
#include "desktop/gui/fonts/load_system_font.hpp"

#include "base/try.hpp"

namespace pennon_gui {

std::expected<LoadedSystemFont, pennon::Error> load_system_font(const GuiFontDatabase& db, const FontQuery& query) {
    auto i = db.query(query);
    if (!i) return std::unexpected(pennon::Error("no unicode fonts found!"));
    const auto& face = db.face(*i);
    auto bytes = PENNON_TRY(mmap_system_font(face.file));
    LoadedSystemFont font;
    // A face without a PostScript name takes its first family name, or the file path when it has
    // no family either.
    font.name = !face.postscript_name.empty() ? face.postscript_name
                : !face.families.empty()      ? face.families.front()
                                              : face.file;
    font.bytes = std::move(bytes);
    font.index = face.index;
    return font;
}

}  // namespace pennon_gui
