/*
 * Builds the font records and the keys by which they are stored and found. Each name passes
 * through from_parts, which keeps the spelling and a lower-cased copy; equality and hash read only
 * the copy, so lookups ignore ASCII case. from_swf_tag_compact turns a parsed tag into a Font,
 * taking outlines as slices of the movie where glyph bytes were given and as parsed records
 * otherwise.
 */
#include "core/library/font.hpp"

#include "core/scripting/swf_str_decode.hpp"
#include "wstr/utf8.hpp"

namespace pennon_library {
namespace {

// Folds A to Z only, whatever the locale. Bytes of a multi-byte UTF-8 character lie above 0x7F and
// pass unchanged, so names differing only in the case of an accented letter stay different.
std::string ascii_lower(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string decode_name(std::span<const std::uint8_t> bytes, pennon_common::tag_utils::Encoding enc) {
    auto d = pennon_core::decode_swf_str(bytes, enc);
    if (auto* w = std::get_if<pennon_wstr::WStr>(&d)) return pennon_wstr::WStrToUtf8(*w).to_utf8_lossy().into_string();
    return pennon_wstr::WStrToUtf8(std::get<pennon_wstr::WString>(d).as_wstr()).to_utf8_lossy().into_string();
}

}  // namespace

FontDescriptor FontDescriptor::from_parts(std::string name, bool is_bold, bool is_italic) {
    // A name with a NUL ends there.
    if (auto nul = name.find('\0'); nul != std::string::npos) name.resize(nul);
    // Made after the cut at NUL and before the name is moved from below.
    auto lower = ascii_lower(name);
    return {std::move(name), std::move(lower), is_bold, is_italic};
}

FontQuery FontQuery::with_style(bool bold, bool italic) const {
    FontQuery q = *this;
    q.descriptor.is_bold = bold;
    q.descriptor.is_italic = italic;
    return q;
}

std::size_t FontQueryHash::operator()(const FontQuery& q) const noexcept {
    // Uses only fields that operator== compares, or equal queries could land in different buckets.
    // Type sits above the two style bits: Device (2) in bold gives 2 << 2 | 2 = 10.
    std::size_t h = std::hash<std::string>{}(q.descriptor.lowercase_name);
    h ^= (static_cast<std::size_t>(q.type) << 2 | (q.descriptor.is_bold ? 2u : 0u) |
          (q.descriptor.is_italic ? 1u : 0u)) *
         0x9E3779B97F4A7C15ull;
    return h;
}

Font Font::from_swf_tag_compact(const swf::types::SwfFont& font, const SwfSlice& movie,
                                pennon_common::tag_utils::Encoding encoding, FontType type) {
    Font f;
    f.id = font.id;
    f.type = type;
    f.version = font.version;
    f.flags = font.flags;
    f.language = font.language;
    f.layout = font.layout;
    f.descriptor =
        FontDescriptor::from_parts(decode_name(font.name, encoding), (font.flags & swf::types::FontFlag::IS_BOLD) != 0,
                                   (font.flags & swf::types::FontFlag::IS_ITALIC) != 0);
    f.glyphs.reserve(font.glyphs.size());
    for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
        const auto& g = font.glyphs[i];
        FontGlyph out;
        out.code = g.code;
        out.advance = g.advance;
        out.bounds = g.bounds;
        // Tested for each glyph, as glyph_data may be shorter than glyphs or empty.
        if (i < font.glyph_data.size()) out.shape = movie.to_subslice(font.glyph_data[i]);
        else out.records = g.shape_records;
        f.glyphs.push_back(std::move(out));
    }
    return f;
}

}  // namespace pennon_library
