#pragma once
// Text tags for tests: DefineText and DefineText2 with their glyph records,
// DefineEditText with every optional part, CSMTextSettings. Bodies without
// the tag header.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "swfbuild/swf_builder.hpp"

namespace swfbuild {

struct TextGlyph {
    std::uint32_t index = 0;
    std::int32_t advance = 0;
};
struct TextRecordSpec {
    std::optional<std::uint16_t> font_id;  // with its height
    std::uint16_t height = 0;
    std::optional<Rgba> color;
    std::optional<std::int16_t> x_offset;
    std::optional<std::int16_t> y_offset;
    std::vector<TextGlyph> glyphs;
};
// version 1: DefineText (RGB colours), 2: DefineText2 (RGBA).
Bytes define_text(std::uint8_t version, std::uint16_t id, Rect bounds, Matrix matrix,
                  const std::vector<TextRecordSpec>& records);

struct EditTextSpec {
    std::uint16_t id = 0;
    Rect bounds;
    // Bits of the tag's two flag bytes, low byte first (HasFont 0x0001 ... HasFontClass 0x8000);
    // the "has" bits of the optional parts below are set from them being given.
    std::uint16_t flags = 0;
    std::optional<std::uint16_t> font_id;
    std::optional<std::string> font_class;
    std::uint16_t height = 0;
    std::optional<Rgba> color;
    std::optional<std::uint16_t> max_length;
    struct Layout {
        std::uint8_t align = 0;
        std::uint16_t left_margin = 0, right_margin = 0, indent = 0;
        std::int16_t leading = 0;
    };
    std::optional<Layout> layout;
    std::string variable_name;
    std::optional<std::string> initial_text;
};
Bytes define_edit_text(const EditTextSpec& spec);

// grid_fit: 0 none, 1 pixel, 2 subpixel.
Bytes csm_text_settings(std::uint16_t id, bool advanced, std::uint8_t grid_fit, float thickness, float sharpness);

}  // namespace swfbuild
