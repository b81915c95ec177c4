#pragma once
// Fonts by query (type, lower-cased name, bold, italic), at most one per query.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/font/font.hpp"
#include "gc/gc.hpp"

namespace pennon_library {

// The fonts the library keeps live in pennon_font.
using pennon_font::Font;
using pennon_font::FontDescriptor;
using pennon_font::FontQuery;
using pennon_font::FontQueryHash;
using pennon_font::FontType;
using pennon_font::GlyphSource;

// Grows whenever any library, in any player of the process, gains a font or
// a name a font can be found by: a layout made at one value finds the same
// fonts at it.
std::uint64_t fonts_epoch() noexcept;
void note_fonts_changed() noexcept;

class FontMap {
public:
    // Keeps the font already stored under the query.
    void register_with_descriptor(pennon_gc::Gc<Font> font, const FontDescriptor& descriptor);
    std::optional<pennon_gc::Gc<Font>> get(const FontQuery& query) const;
    // The query, then the other styles of the same name and type in the
    // fallback order of the query's style.
    std::optional<pennon_gc::Gc<Font>> find(const FontQuery& query) const;
    std::vector<pennon_gc::Gc<Font>> all() const;
    std::size_t size() const noexcept { return fonts_.size(); }

    void trace(pennon_gc::Tracer& t) const;

private:
    std::unordered_map<FontQuery, pennon_gc::Gc<Font>, FontQueryHash> fonts_;
};

}  // namespace pennon_library
