#pragma once
// DefineFont2 and DefineFont3 fonts: glyphs, codes, layout and kerning.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "swf/types/shape.hpp"
#include "swf/value_types.hpp"

namespace swf::types {

struct Glyph {
    std::vector<ShapeRecord> shape_records;
    std::uint16_t code = 0;
    std::uint16_t advance = 0;
    std::optional<Rectangle<Twips>> bounds;
    friend bool operator==(const Glyph&, const Glyph&) = default;
};

struct KerningPair {
    std::uint16_t left_code = 0;
    std::uint16_t right_code = 0;
    Twips adjustment;
    friend constexpr bool operator==(const KerningPair&, const KerningPair&) = default;
};

struct SwfFontLayout {
    std::uint16_t ascent = 0;
    std::uint16_t descent = 0;
    std::int16_t leading = 0;
    std::vector<KerningPair> kerning;
    friend bool operator==(const SwfFontLayout&, const SwfFontLayout&) = default;
};

struct FontFlag {
    static constexpr std::uint8_t IS_BOLD = 0x01;
    static constexpr std::uint8_t IS_ITALIC = 0x02;
    static constexpr std::uint8_t HAS_WIDE_CODES = 0x04;
    static constexpr std::uint8_t HAS_WIDE_OFFSETS = 0x08;
    static constexpr std::uint8_t IS_ANSI = 0x10;
    static constexpr std::uint8_t IS_SMALL_TEXT = 0x20;
    static constexpr std::uint8_t IS_SHIFT_JIS = 0x40;
    static constexpr std::uint8_t HAS_LAYOUT = 0x80;
};

// One DefineFont2 or DefineFont3 body; byte views borrow the tag body.
struct SwfFont {
    std::uint8_t version = 0;
    std::uint16_t id = 0;
    std::uint8_t flags = 0;
    std::uint8_t language = 0;
    std::span<const std::uint8_t> name;
    std::vector<Glyph> glyphs;
    std::optional<SwfFontLayout> layout;
    // When outlines are not parsed: each glyph's bytes to the end of the body.
    std::vector<std::span<const std::uint8_t>> glyph_data;
};

}  // namespace swf::types
