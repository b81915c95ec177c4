// Embedded glyph outlines from outside rasterised as fitted glyphs: the first
// five bytes pick the key (scales, fitting mode, phase, lightness), the sixth
// DefineFont2 or 3, the rest is the font tag's body. Every glyph goes through
// the per-glyph cache into a small atlas; each raster must lie inside its page.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/common/preparse.hpp"
#include "core/font/atlas.hpp"
#include "core/font/fitted.hpp"
#include "core/font/font.hpp"
#include "render/bitmap_atlas.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) return 0;
    // Scales from 1/64 to 4 device twips per unit, and some far beyond.
    auto scale = [](std::uint8_t b) -> std::uint32_t {
        return b == 255 ? 0xFFFFFFFFu : static_cast<std::uint32_t>((std::uint64_t{b} + 1) << 14);
    };
    pennon_font::FittedKey key{scale(data[0]), scale(data[1]), data[2], static_cast<std::uint8_t>(data[3] % 4),
                               (data[4] & 1) != 0};
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(data + 6, data + size);
    auto read = pennon_common::preparse::CompactFont::read(*bytes, 10, data[5] % 2 ? 3 : 2);
    if (!read) return 0;
    pennon_common::tag_utils::SwfSlice movie{bytes, 10, 0, bytes->size()};
    const auto font = pennon_font::Font::from_swf_tag_compact(
        read->font, movie, pennon_common::tag_utils::Encoding::Utf8, pennon_font::FontType::Embedded);
    pennon_font::FontAtlas atlas;
    atlas.max_pages = 2;
    std::size_t n = 0;
    for (const auto& g : font.glyphs()) {
        if (++n > 16) break;
        auto* outline = g.swf_shape();
        if (!outline) continue;
        for (std::uint32_t generation : {1u, 1u, 2u}) {
            const auto answer = g.fitted.get(key, generation, atlas, font.scale(), [&] {
                auto made = outline->shape_and_hull(g.bounds);
                std::optional<pennon_font::fitted::Outline> out;
                if (made.shape) out = pennon_font::fitted::glyph_outline(*made.shape);
                return out;
            });
            if (answer.kind == pennon_font::FittedAnswer::Kind::Raster) {
                const auto& r = answer.glyph->atlas_region;
                const auto& page = answer.glyph->atlas->page();
                if (r.x_min < 1 || r.y_min < 1 || r.x_max + 1 > page.width || r.y_max + 1 > page.height) std::abort();
            }
        }
        g.fitted.drop_not_drawn(3);
    }
    atlas.release_empty_pages();
    if (!atlas.pages.empty()) std::abort();
    return 0;
}
