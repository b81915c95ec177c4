/*
 * Builds fonts from a movie's tag, a font file or a bare name, and answers lookups on them. Each
 * factory leaves the font with one glyph source, and the glyph and kerning lookups switch on it.
 * The tag path copies metrics, kerning pairs and character codes into tables up front, while the
 * face path keeps the opened face and passes questions on to it. Queries compare and hash by the
 * lower-cased name, which is made together with the descriptor.
 */
#include "core/font/font.hpp"

#include "base/text.hpp"
#include "base/try.hpp"
#include "core/scripting/swf_str_decode.hpp"
#include "wstr/utf8.hpp"

namespace pennon_font {
namespace {

std::string decode_name(std::span<const std::uint8_t> bytes, pennon_common::tag_utils::Encoding enc) {
    auto d = pennon_core::decode_swf_str(bytes, enc);
    if (auto* w = std::get_if<pennon_wstr::WStr>(&d)) return pennon_wstr::WStrToUtf8(*w).to_utf8_lossy().into_string();
    return pennon_wstr::WStrToUtf8(std::get<pennon_wstr::WString>(d).as_wstr()).to_utf8_lossy().into_string();
}

}  // namespace

FontDescriptor FontDescriptor::from_parts(std::string name, bool is_bold, bool is_italic) {
    // A name with a NUL ends there.
    if (auto nul = name.find('\0'); nul != std::string::npos) name.resize(nul);
    // Made after the cut and before the move, so that both names agree: "Arial\0x" gives "Arial"
    // and "arial".
    auto lower = pennon::ascii_lowercase(name);
    return {std::move(name), std::move(lower), is_bold, is_italic};
}

FontQuery FontQuery::with_style(bool bold, bool italic) const {
    FontQuery q = *this;
    q.descriptor.is_bold = bold;
    q.descriptor.is_italic = italic;
    return q;
}

// Mixes just the fields that equality compares, so equal queries hash alike; the name as
// registered must stay out. The type sits above the two style bits: a bold Device query gives 2 <<
// 2 | 2 = 10 before the multiplication.
std::size_t FontQueryHash::operator()(const FontQuery& q) const noexcept {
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
    f.descriptor =
        FontDescriptor::from_parts(decode_name(font.name, encoding), (font.flags & swf::types::FontFlag::IS_BOLD) != 0,
                                   (font.flags & swf::types::FontFlag::IS_ITALIC) != 0);
    f.small_text = type == FontType::Embedded && (font.flags & swf::types::FontFlag::IS_SMALL_TEXT) != 0;
    f.has_layout = font.layout.has_value();
    // Returns before metrics and kerning are read, so the scale stays 1 and the kerning table
    // empty.
    if (font.glyphs.empty()) {
        f.source_ = GlyphSource::Empty;
        return f;
    }
    f.source_ = GlyphSource::Memory;
    // DefineFont3 coordinates are 20 times finer: 1024 * 20 = 20480 units per em.
    f.metrics_.scale = font.version <= 2 ? 1024.0f : 20480.0f;
    if (font.layout) {
        f.metrics_.ascent = font.layout->ascent;
        f.metrics_.descent = font.layout->descent;
        f.metrics_.leading = font.layout->leading;
        for (const auto& k : font.layout->kerning)
            f.kerning_pairs_[static_cast<std::uint32_t>(k.left_code) << 16 | k.right_code] = k.adjustment.get();
    }
    f.glyphs_.reserve(font.glyphs.size());
    for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
        const auto& g = font.glyphs[i];
        Glyph out;
        out.code = g.code;
        out.advance = g.advance;
        out.bounds = g.bounds;
        // A surrogate is no valid character on its own, so U+FFFD stands in, while the lookup
        // table below still uses the raw code.
        out.character = (g.code >= 0xD800 && g.code <= 0xDFFF) ? U'\uFFFD' : static_cast<char32_t>(g.code);
        SwfSlice slice;
        // There may be fewer byte ranges than glyphs; a glyph without one falls back to its parsed
        // records.
        if (i < font.glyph_data.size()) slice = movie.to_subslice(font.glyph_data[i]);
        if (!slice.is_empty()) out.shape = std::make_shared<SwfGlyphOrShape>(SwfGlyphOrShape::compact(slice));
        else out.shape = std::make_shared<SwfGlyphOrShape>(SwfGlyphOrShape::parsed(g.shape_records));
        // The index is the position about to be pushed. When two glyphs share a code, the later
        // one answers for it.
        f.code_point_to_glyph_[g.code] = static_cast<std::uint32_t>(i);
        f.glyphs_.push_back(std::move(out));
    }
    return f;
}

std::expected<Font, FaceError> Font::from_font_file(FontDescriptor descriptor, FontFileData bytes,
                                                    std::uint32_t face_index, FontType type) {
    auto face = PENNON_TRY(FontFace::open(std::move(bytes), face_index));
    Font f;
    f.type = type;
    f.version = type == FontType::EmbeddedCFF ? 4 : 0;
    f.descriptor = std::move(descriptor);
    f.has_layout = true;
    f.source_ = GlyphSource::FontFace;
    f.metrics_ = FontMetrics{face->scale, face->ascender, face->descender, face->leading};
    f.face_ = std::move(face);
    return f;
}

Font Font::without_glyphs(FontDescriptor descriptor, FontType type) {
    Font f;
    f.type = type;
    f.descriptor = std::move(descriptor);
    return f;
}

// A tag font hands over a pointer into glyphs_, so the font must outlive its use; a face hands
// over a shared pointer.
GlyphRef Font::get_glyph_for_char(char32_t c) const {
    switch (source_) {
        case GlyphSource::Memory: {
            // Codes are 16-bit: a character above U+FFFF has no glyph here.
            if (c > 0xFFFF) return {};
            auto it = code_point_to_glyph_.find(static_cast<std::uint16_t>(c));
            if (it == code_point_to_glyph_.end() || it->second >= glyphs_.size()) return {};
            return GlyphRef(&glyphs_[it->second]);
        }
        case GlyphSource::FontFace: {
            auto g = face_->get_glyph(c);
            if (!g) return {};
            return GlyphRef(std::move(g));
        }
        case GlyphSource::Empty: return {};
    }
    return {};
}

bool Font::has_glyph_for_char(char32_t c) const {
    switch (source_) {
        case GlyphSource::Memory: return c <= 0xFFFF && code_point_to_glyph_.count(static_cast<std::uint16_t>(c)) != 0;
        // Asks for the glyph id alone and builds no outline, so it is cheaper than
        // get_glyph_for_char().
        case GlyphSource::FontFace: return face_->glyph_id(c).has_value();
        case GlyphSource::Empty: return false;
    }
    return false;
}

std::int32_t Font::get_kerning_offset(char32_t left, char32_t right) const {
    switch (source_) {
        case GlyphSource::Memory: {
            // Both codes must fit 16 bits, or the shifted key would name another pair: 0x10041 <<
            // 16 loses its top bit and reads as 0x0041.
            if (left > 0xFFFF || right > 0xFFFF) return 0;
            auto it = kerning_pairs_.find(static_cast<std::uint32_t>(left) << 16 | static_cast<std::uint32_t>(right));
            return it == kerning_pairs_.end() ? 0 : it->second;
        }
        case GlyphSource::FontFace: return face_->get_kerning_offset(left, right);
        case GlyphSource::Empty: return 0;
    }
    return 0;
}

bool Font::has_kerning_info() const {
    switch (source_) {
        case GlyphSource::Memory: return !kerning_pairs_.empty();
        case GlyphSource::FontFace: return face_->might_have_kerning();
        case GlyphSource::Empty: return false;
    }
    return false;
}

}  // namespace pennon_font
