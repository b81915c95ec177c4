// Font data from outside: the first byte picks DefineFont2 or DefineFont3
// bodies, a font file (DefineFont4 and device fonts) or a bare 'kern' table;
// the rest is the data. Fonts are made, every glyph converted, and kerning
// asked for pairs taken from the input.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/common/preparse.hpp"
#include "core/font/font.hpp"
#include "core/font/kern_table.hpp"

namespace {

// Converts the outlines held in memory, then looks up characters and pairs. A font from a file has
// nothing in glyphs(), so its outlines are built through get_glyph_for_char() instead.
void use_font(const pennon_font::Font& font, const std::uint8_t* data, std::size_t size) {
    for (const auto& g : font.glyphs())
        if (auto* s = g.swf_shape()) (void)s->shape_and_hull(g.bounds);
    // The last character lies above U+FFFF and so takes the early exit of tag fonts, whose codes
    // are 16-bit.
    for (char32_t c : {U' ', U'A', U'a', U'\u00e9', U'\u4e2d', U'\U00010041'}) (void)font.get_glyph_for_char(c);
    // Each step reads four bytes as two little-endian codes, for at most 64 pairs: 41 00 56 00
    // gives U+0041 and U+0056. Leftover bytes are ignored.
    for (std::size_t i = 0; i + 3 < size && i < 256; i += 4) {
        const char32_t l = static_cast<char32_t>(data[i] | data[i + 1] << 8);
        const char32_t r = static_cast<char32_t>(data[i + 2] | data[i + 3] << 8);
        (void)font.get_kerning_offset(l, r);
        (void)font.get_glyph_for_char(l);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The remainder gives each byte value a target: 6 % 4 = 2 picks a font file.
    const std::uint8_t kind = data[0] % 4;
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(data + 1, data + size);
    switch (kind) {
        case 0:
        case 1: {
            auto read = pennon_common::preparse::CompactFont::read(*bytes, 10, kind == 0 ? 2 : 3);
            if (!read) return 0;
            // Spans the same buffer the tag was read from, so that glyph ranges can become slices
            // of it.
            pennon_common::tag_utils::SwfSlice movie{bytes, 10, 0, bytes->size()};
            auto font = pennon_font::Font::from_swf_tag_compact(
                read->font, movie, pennon_common::tag_utils::Encoding::Utf8, pennon_font::FontType::Embedded);
            use_font(font, bytes->data(), bytes->size());
            break;
        }
        case 2: {
            auto font = pennon_font::Font::from_font_file(pennon_font::FontDescriptor::from_parts("f", false, false),
                                                          pennon::shared_bytes({bytes->begin(), bytes->end()}), 0,
                                                          pennon_font::FontType::EmbeddedCFF);
            // A refused file is an ordinary outcome and ends the run normally.
            if (font) use_font(*font, bytes->data(), bytes->size());
            break;
        }
        default: {
            // The table is asked directly, without a face, so the input's numbers serve as glyph
            // ids here.
            auto kern = pennon_font::KernTable::parse(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
            for (std::size_t i = 0; i + 3 < bytes->size() && i < 256; i += 4)
                (void)kern.lookup(static_cast<std::uint16_t>((*bytes)[i] | (*bytes)[i + 1] << 8),
                                  static_cast<std::uint16_t>((*bytes)[i + 2] | (*bytes)[i + 3] << 8));
            break;
        }
    }
    return 0;
}
