#pragma once
// Font tags made from font files for tests: DefineFont2 and DefineFont3 with
// outlines in em units read through FreeType (codes, advances, the layout
// block and the file's kerning pairs), DefineFont4 around the file itself,
// and DefineFontName. Bodies without the tag header.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "swfbuild/swf_builder.hpp"

namespace swfbuild {

struct FontTagSpec {
    std::string name;
    std::vector<char32_t> chars;  // 16-bit codes; characters the face lacks are left out
    std::uint8_t version = 3;     // 2: 1024 units per em; 3: 20480
    bool bold = false;
    bool italic = false;
    bool small_text = false;
    bool with_layout = true;
};

// What the tag was made with, in the tag's units, for tests to compare.
struct FontTagGlyph {
    std::uint16_t code = 0;
    std::int16_t advance = 0;
    Rect bounds;  // y down
};
struct FontTagMade {
    Bytes body;
    std::vector<FontTagGlyph> glyphs;
    std::int32_t ascent = 0, descent = 0, leading = 0;
    struct Pair {
        std::uint16_t left, right;
        std::int16_t value;
    };
    std::vector<Pair> kerning;
};

// Empty body when the file holds no such face.
FontTagMade define_font_from_file(std::uint16_t id, std::span<const std::uint8_t> file, std::uint32_t face_index,
                                  const FontTagSpec& spec);
Bytes define_font_4(std::uint16_t id, std::string_view name, bool bold, bool italic,
                    std::span<const std::uint8_t> file);
Bytes define_font_name(std::uint16_t id, std::string_view name, std::string_view copyright);

}  // namespace swfbuild
