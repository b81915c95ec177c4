#pragma once
// A face of a font file (TrueType, OpenType or a collection member), read with
// FreeType: one face kept open for the font's life, characters mapped to
// glyph ids once, glyphs built on first use in chunks of 64 ids, kerning from
// the file's 'kern' table with the pairs asked for cached.
#include <fmt/core.h>

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/shared_bytes.hpp"
#include "core/font/glyph.hpp"
#include "core/font/kern_table.hpp"

namespace pennon_font {

using FontFileData = std::shared_ptr<const pennon::SharedBytes>;

// Why the data holds no such face: FreeType's refusal, or a face this
// player can't lay out.
struct FaceError {
    enum class Kind : std::uint8_t { Reader, NotSfnt, NoHorizontalHeader };
    Kind kind = Kind::Reader;
    int reader_code = 0;  // FreeType's error, for Reader
};
// The reader's own text for Reader.
std::string face_error_text(const FaceError& e);

class FontFace {
public:
    static std::expected<std::shared_ptr<FontFace>, FaceError> open(FontFileData data, std::uint32_t font_index);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    std::shared_ptr<const Glyph> get_glyph(char32_t c) const;
    // Font units; 0 when either character has no glyph or no subtable has the pair.
    std::int32_t get_kerning_offset(char32_t left, char32_t right) const;
    // Through the face's character map, cached, a miss included.
    std::optional<std::uint16_t> glyph_id(char32_t c) const;
    // What the cache holds for a character: nothing when never asked.
    std::optional<std::optional<std::uint16_t>> cached_glyph_id(char32_t c) const;
    // Drops the glyphs not handed out since the last call; their number.
    std::size_t release_unused_glyphs();

    std::uint32_t font_index() const noexcept { return font_index_; }
    std::uint32_t num_glyphs() const noexcept { return num_glyphs_; }
    bool might_have_kerning() const noexcept { return kern_.might_have_kerning(); }
    const KernTable& kern_table() const noexcept { return kern_; }
    const FontFileData& data() const noexcept { return data_; }

    // Reader's ascender, its descender negated (positive below the baseline),
    // its line gap, and units per em.
    std::int32_t ascender = 0;
    std::int32_t descender = 0;
    std::int16_t leading = 0;
    float scale = 0.0f;

private:
    struct Ft;
    struct GlyphChunk {
        std::array<std::shared_ptr<const Glyph>, 64> slots;
        std::uint64_t used = 0;
    };
    FontFace() = default;
    std::shared_ptr<const Glyph> build_glyph(std::uint16_t id, char32_t c) const;

    std::unique_ptr<Ft> ft_;
    FontFileData data_;
    std::uint32_t font_index_ = 0;
    std::uint32_t num_glyphs_ = 0;
    mutable std::vector<std::unique_ptr<GlyphChunk>> glyphs_;
    mutable std::unordered_map<char32_t, std::optional<std::uint16_t>> glyph_ids_;
    KernTable kern_;
    mutable std::unordered_map<std::uint32_t, std::int32_t> kerning_;
};

}  // namespace pennon_font

template <>
struct fmt::formatter<pennon_font::FaceError> : fmt::formatter<fmt::string_view> {
    template <class FormatContext>
    typename FormatContext::iterator format(const pennon_font::FaceError& e, FormatContext& ctx) const {
        return fmt::format_to(ctx.out(), "{}", pennon_font::face_error_text(e));
    }
};
