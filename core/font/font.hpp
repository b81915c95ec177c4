#pragma once
// A font: which glyph stands for a character, how far the pen advances, how
// two neighbours are kerned, its vertical metrics and its identity. Glyphs
// come from the movie's DefineFont1-3 tags (outlines stay slices of the
// movie until first drawn), from a font file's face (DefineFont4 and device
// fonts), or from nowhere (a DefineFont2/3 tag without glyphs).
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/common/swf_movie.hpp"
#include "core/font/font_face.hpp"
#include "core/font/glyph.hpp"
#include "swf/types/font.hpp"

namespace pennon_font {

using pennon_common::tag_utils::SharedBytes;

enum class FontType : std::uint8_t { Embedded, EmbeddedCFF, Device };
// Where a font's glyphs come from.
enum class GlyphSource : std::uint8_t { Memory, FontFace, Empty };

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

// In font units, `scale` of them per em; descent is positive below the baseline.
struct FontMetrics {
    float scale = 1.0f;
    std::int32_t ascent = 0;
    std::int32_t descent = 0;
    std::int16_t leading = 0;
};

// A font character. Leaf in the arena: it holds no arena handles.
class Font {
public:
    static constexpr bool gc_leaf = true;

    // DefineFont1-3 (DefineFont handed over with version 0): outlines become
    // slices of `movie` where the tag's glyph bytes lie in it; the name is
    // decoded with `encoding`.
    static Font from_swf_tag_compact(const swf::types::SwfFont& font, const SwfSlice& movie,
                                     pennon_common::tag_utils::Encoding encoding, FontType type);
    // A font of a font file's face; the face's error when it holds none.
    static std::expected<Font, FaceError> from_font_file(FontDescriptor descriptor, FontFileData bytes,
                                                         std::uint32_t face_index, FontType type);

    // A font declared by name, with no glyphs (a DefineFont4 tag without a file).
    static Font without_glyphs(FontDescriptor descriptor, FontType type);

    GlyphRef get_glyph_for_char(char32_t c) const;
    bool has_glyph_for_char(char32_t c) const;
    // Font units.
    std::int32_t get_kerning_offset(char32_t left, char32_t right) const;
    bool has_kerning_info() const;
    const FontMetrics& metrics() const noexcept { return metrics_; }
    float scale() const noexcept { return metrics_.scale; }

    GlyphSource glyph_source() const noexcept { return source_; }
    const std::vector<Glyph>& glyphs() const noexcept { return glyphs_; }
    std::size_t kerning_pair_count() const noexcept { return kerning_pairs_.size(); }
    const std::shared_ptr<FontFace>& face() const noexcept { return face_; }

    std::uint16_t id = 0;
    FontType type = FontType::Embedded;
    FontDescriptor descriptor;
    std::uint8_t version = 0;  // 0 DefineFont, 2 DefineFont2, 3 DefineFont3, 4 DefineFont4
    std::uint8_t flags = 0;    // swf::types::FontFlag bits
    std::uint8_t language = 0;
    // The tag carried a layout block; always true for font files.
    bool has_layout = false;
    // The SWF small-text flag, kept for embedded fonts only.
    bool small_text = false;

private:
    GlyphSource source_ = GlyphSource::Empty;
    FontMetrics metrics_;
    std::vector<Glyph> glyphs_;
    std::unordered_map<std::uint16_t, std::uint32_t> code_point_to_glyph_;
    // (left << 16 | right) to the adjustment.
    std::unordered_map<std::uint32_t, std::int32_t> kerning_pairs_;
    std::shared_ptr<FontFace> face_;
};

}  // namespace pennon_font
