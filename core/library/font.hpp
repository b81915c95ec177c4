#pragma once
// The font record a library keeps for a font character: how it is named and
// looked up, and its glyph data as the movie holds it. Glyph outlines stay
// slices of the movie until text needs them.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/common/swf_movie.hpp"
#include "swf/types/font.hpp"

namespace pennon_library {

struct FontFaceData;

using pennon_common::tag_utils::SharedBytes;
using pennon_common::tag_utils::SwfSlice;

enum class FontType : std::uint8_t { Embedded, EmbeddedCFF, Device };
// Where a font's glyphs come from: the movie's tags, or a font file's face.
enum class GlyphSource : std::uint8_t { Memory, FontFace };

struct FontDescriptor {
    std::string name;  // as registered; serves messages only
    std::string lowercase_name;
    bool is_bold = false;
    bool is_italic = false;

    static FontDescriptor from_parts(std::string name, bool is_bold, bool is_italic);
};

// Equal when type, lower-cased name, bold and italic are equal.
struct FontQuery {
    FontType type = FontType::Embedded;
    FontDescriptor descriptor;

    FontQuery with_style(bool bold, bool italic) const;
    friend bool operator==(const FontQuery& a, const FontQuery& b) noexcept {
        return a.type == b.type && a.descriptor.lowercase_name == b.descriptor.lowercase_name &&
               a.descriptor.is_bold == b.descriptor.is_bold && a.descriptor.is_italic == b.descriptor.is_italic;
    }
};

struct FontQueryHash {
    std::size_t operator()(const FontQuery& q) const noexcept;
};

struct FontGlyph {
    std::uint16_t code = 0;
    std::uint16_t advance = 0;
    std::optional<swf::Rectangle<swf::Twips>> bounds;
    // The glyph's shape records to the end of the tag body; empty when the
    // font came without outline bytes.
    SwfSlice shape;
    // The parsed outline when the font could only be read in full.
    std::vector<swf::types::ShapeRecord> records;
};

// A font character. Leaf in the arena: it holds no arena handles.
struct Font {
    static constexpr bool gc_leaf = true;

    std::uint16_t id = 0;
    FontType type = FontType::Embedded;
    FontDescriptor descriptor;
    std::uint8_t version = 0;  // 0 DefineFont, 2 DefineFont2, 3 DefineFont3, 4 DefineFont4
    std::uint8_t flags = 0;    // swf::types::FontFlag bits
    std::uint8_t language = 0;
    std::vector<FontGlyph> glyphs;
    std::optional<swf::types::SwfFontLayout> layout;
    // DefineFont4: the embedded font file, copied out of the tag.
    SharedBytes font_file;
    GlyphSource glyph_source = GlyphSource::Memory;
    // The face of a font read from a font file.
    std::shared_ptr<const FontFaceData> face;

    // A font of a font file's face; the reader's error text when it holds none.
    static std::expected<Font, std::string> from_font_file(FontDescriptor descriptor,
                                                           std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                                                           std::uint32_t face_index, FontType type);
    bool has_glyph_for_char(char32_t c) const;

    // DefineFont2/3 read without outlines: glyph bytes become slices of `movie`
    // (empty where they lie outside it); the name is decoded with `encoding`.
    static Font from_swf_tag_compact(const swf::types::SwfFont& font, const SwfSlice& movie,
                                     pennon_common::tag_utils::Encoding encoding, FontType type);
};

}  // namespace pennon_library
