#include "render/bitmap_lossless.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "memory/admission.hpp"
#include "memory/tests/memory_test_support.hpp"
#include "render/bitmap_decode.hpp"
#include "swf/container.hpp"
#include "swf/read.hpp"
#include "swf/tag_utils.hpp"
#include "swf/types/bitmap.hpp"
#include "swfbuild/swf_builder.hpp"

namespace pennon_render::utils::bitmap_lossless_test {
namespace {

using B = std::vector<std::uint8_t>;
using Fmt = swf::types::BitmapFormat;

// Fixture images (ImageMagick, see fixtures/make.sh), 61 x 37: an odd width
// puts padding at the end of every row in both padded formats.
constexpr std::uint32_t W = 61, H = 37;

B read_rgba(const std::string& name) {
    std::ifstream f(std::string(RENDER_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(f.good()) << name;
    B b(std::istreambuf_iterator<char>(f), {});
    EXPECT_EQ(b.size(), std::size_t{W} * H * 4) << name;
    return b;
}

B zlib(const B& in) {
    uLongf len = compressBound(static_cast<uLong>(in.size()));
    B out(len);
    EXPECT_EQ(compress(out.data(), &len, in.data(), static_cast<uLong>(in.size())), Z_OK);
    out.resize(len);
    return out;
}

// A tag as the movie reader hands it over: built into a zlib-compressed movie
// by the SWF builder, read back by the container and the tag reader.
struct ReadTag {
    swf::SwfBuf movie;  // owns the bytes the tag's data views
    swf::types::DefineBitsLossless tag;
};

ReadTag through_movie(std::uint8_t version, Fmt format, std::uint16_t w, std::uint16_t h, const B& zdata) {
    swfbuild::ByteWriter body;
    body.u16(7).u8(format.kind == Fmt::Kind::ColorMap8 ? 3 : format.kind == Fmt::Kind::Rgb15 ? 4 : 5).u16(w).u16(h);
    if (format.kind == Fmt::Kind::ColorMap8) body.u8(format.num_colors);
    body.bytes(zdata);
    swfbuild::MovieBuilder m(10);
    m.compression(swfbuild::Compression::Zlib);
    m.raw(version == 1 ? 20 : 36, body.data(), true).show_frame().end();
    auto file = m.build();
    auto buf = swf::read::decompress_swf(file);
    EXPECT_TRUE(buf) << buf.error().to_string();
    ReadTag out{std::move(*buf), {}};
    swf::read::Reader r(out.movie.data, 10);
    bool found = false;
    (void)swf::tag_utils::decode_tags(r, [&](swf::read::Reader& tr, swf::TagCode code, std::uint32_t) {
        if (code == swf::TagCode::DefineBitsLossless || code == swf::TagCode::DefineBitsLossless2) {
            auto t = tr.read_define_bits_lossless(code == swf::TagCode::DefineBitsLossless ? 1 : 2);
            EXPECT_TRUE(t);
            if (t) out.tag = *t, found = true;
        }
        return swf::tag_utils::HandlerResult(swf::tag_utils::ControlFlow::Continue);
    });
    EXPECT_TRUE(found);
    return out;
}

// A tag over data in memory, for the edge cases.
swf::types::DefineBitsLossless raw_tag(std::uint8_t version, Fmt format, std::uint16_t w, std::uint16_t h,
                                       const B& zdata) {
    return {version, 1, format, w, h, zdata};
}

// ---- encoders of each format from RGBA pixels, with their expected decode ----

struct Encoded {
    Fmt format;
    B body;    // inflated tag data
    B expect;  // RGBA the decoder must give
};

// 32-bit: version 2 stores premultiplied ARGB and gets it back unchanged;
// version 1 stores a pad byte (junk here) and RGB, and decodes opaque.
Encoded rgb32(const B& rgba, std::uint8_t version) {
    Encoded e{{Fmt::Kind::Rgb32, 0}, {}, {}};
    B px = rgba;
    if (version == 2) premultiply_alpha_rgba(px);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        e.body.insert(e.body.end(), {version == 2 ? px[i + 3] : std::uint8_t(0xA5), px[i], px[i + 1], px[i + 2]});
        e.expect.insert(e.expect.end(), {px[i], px[i + 1], px[i + 2], version == 2 ? px[i + 3] : std::uint8_t(255)});
    }
    return e;
}

// 15-bit: channels rounded to 5 bits, big-endian words, rows padded to an even
// pixel count with junk; the decode widens each 5-bit value to the nearest 8-bit one.
Encoded rgb15(const B& rgba, std::uint32_t w, std::uint32_t h) {
    Encoded e{{Fmt::Kind::Rgb15, 0}, {}, {}};
    auto q = [](std::uint8_t c) { return static_cast<unsigned>(std::lround(c * 31.0 / 255.0)); };
    auto widen = [](unsigned c) { return static_cast<std::uint8_t>(std::lround(c * 255.0 / 31.0)); };
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint8_t* p = &rgba[(std::size_t{y} * w + x) * 4];
            unsigned word = (q(p[0]) << 10) | (q(p[1]) << 5) | q(p[2]);
            e.body.insert(e.body.end(), {std::uint8_t(word >> 8), std::uint8_t(word)});
            e.expect.insert(e.expect.end(), {widen(q(p[0])), widen(q(p[1])), widen(q(p[2])), 255});
        }
        if (w % 2) e.body.insert(e.body.end(), {0xEE, 0xEE});
    }
    return e;
}

// Colour-mapped: the image's own colours as the palette (RGB in version 1,
// RGBA in version 2, premultiplied), one index a pixel, rows padded to 4 bytes with junk.
Encoded colormap8(const B& rgba, std::uint32_t w, std::uint32_t h, std::uint8_t version) {
    B px = rgba;
    if (version == 2) premultiply_alpha_rgba(px);
    std::map<std::uint32_t, std::uint8_t> index;
    B palette, rows;
    Encoded e{{Fmt::Kind::ColorMap8, 0}, {}, {}};
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint8_t* p = &px[(std::size_t{y} * w + x) * 4];
            std::uint8_t a = version == 2 ? p[3] : 255;
            std::uint32_t key = p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{a} << 24);
            auto [it, fresh] = index.try_emplace(key, static_cast<std::uint8_t>(index.size()));
            EXPECT_LE(index.size(), 256u);
            if (fresh) {
                palette.insert(palette.end(), {p[0], p[1], p[2]});
                if (version == 2) palette.push_back(a);
            }
            rows.push_back(it->second);
            e.expect.insert(e.expect.end(), {p[0], p[1], p[2], a});
        }
        while (rows.size() % 4) rows.push_back(0xEE);
    }
    e.format.num_colors = static_cast<std::uint8_t>(index.size() - 1);
    e.body = palette;
    e.body.insert(e.body.end(), rows.begin(), rows.end());
    return e;
}

void expect_pixels(const Bitmap& bmp, const B& want, std::uint32_t w, std::uint32_t h, const std::string& what) {
    EXPECT_EQ(bmp.format, BitmapFormat::Rgba) << what;
    EXPECT_EQ(bmp.width, w) << what;
    EXPECT_EQ(bmp.height, h) << what;
    ASSERT_EQ(bmp.data.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(int(bmp.data[i]), int(want[i])) << what << ": pixel " << i / 4 << " channel " << i % 4;
}

// Every format and version from ImageMagick's pictures, through a real movie.
TEST(Lossless, FormatsFromImagesThroughAMovie) {
    B opaque = read_rgba("src.rgba");
    B alpha = read_rgba("rgba8.rgba");                     // colour with an alpha gradient
    B few = read_rgba("palette200.rgba");                  // at most 200 colours
    B few_alpha = few;                                     // the same with alpha, for palettes with alpha
    for (std::size_t i = 0; i < few_alpha.size(); i += 4)  // one alpha per colour keeps the palette small
        few_alpha[i + 3] = static_cast<std::uint8_t>(few[i] * 3 + few[i + 1] * 5 + few[i + 2]);
    struct Case {
        const char* name;
        std::uint8_t version;
        Encoded enc;
    } cases[] = {
        {"rgb32 v1", 1, rgb32(opaque, 1)},
        {"rgb32 v2", 2, rgb32(alpha, 2)},
        {"rgb15 v1", 1, rgb15(opaque, W, H)},
        {"rgb15 v2", 2, rgb15(alpha, W, H)},  // no alpha in 15-bit data, also in version 2
        {"colormap8 v1", 1, colormap8(few, W, H, 1)},
        {"colormap8 v2", 2, colormap8(few_alpha, W, H, 2)},
    };
    for (const auto& c : cases) {
        auto t = through_movie(c.version, c.enc.format, W, H, zlib(c.enc.body));
        auto bmp = decode_define_bits_lossless(t.tag);
        ASSERT_TRUE(bmp) << c.name << ": " << bmp.error().display();
        expect_pixels(*bmp, c.enc.expect, W, H, c.name);
    }
    // The version 1 colour-mapped image is the picture itself.
    auto t = through_movie(1, colormap8(few, W, H, 1).format, W, H, zlib(colormap8(few, W, H, 1).body));
    expect_pixels(*decode_define_bits_lossless(t.tag), few, W, H, "colormap8 v1 against the picture");
}

// Row padding: every width from 1 to 9 in both padded formats (junk in the pads).
TEST(Lossless, RowPaddingEveryWidth) {
    for (std::uint32_t w = 1; w <= 9; ++w) {
        const std::uint32_t h = 3;
        B rgba(std::size_t{w} * h * 4);
        for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 37 + 11);
        for (std::uint8_t version : {1, 2}) {
            for (const Encoded& e : {rgb15(rgba, w, h), colormap8(rgba, w, h, version)}) {
                auto bmp = decode_define_bits_lossless(raw_tag(version, e.format, std::uint16_t(w), h, zlib(e.body)));
                ASSERT_TRUE(bmp);
                expect_pixels(*bmp, e.expect, w, h, "width " + std::to_string(w));
            }
        }
    }
}

TEST(Lossless, PixelEdgeValues) {
    struct Case {
        const char* name;
        std::uint8_t version;
        Fmt format;
        std::uint16_t w;
        B body;
        B want;
    } cases[] = {
        {"rgb15 7FFF is white",
         1,
         {Fmt::Kind::Rgb15, 0},
         2,
         {0x7F, 0xFF, 0x04, 0x21},
         {255, 255, 255, 255, 8, 8, 8, 255}},
        {"rgb15 top bit ignored",
         2,
         {Fmt::Kind::Rgb15, 0},
         2,
         {0x80, 0x00, 0x7C, 0x00},
         {0, 0, 0, 255, 255, 0, 0, 255}},
        {"rgb32 v1 pad then rgb", 1, {Fmt::Kind::Rgb32, 0}, 1, {0x00, 0x10, 0x20, 0x30}, {0x10, 0x20, 0x30, 255}},
        {"rgb32 v2 argb", 2, {Fmt::Kind::Rgb32, 0}, 1, {0x80, 0x40, 0x20, 0x10}, {0x40, 0x20, 0x10, 0x80}},
        // The data counts as premultiplied: colours above their alpha come down to it.
        {"rgb32 v2 above alpha",
         2,
         {Fmt::Kind::Rgb32, 0},
         2,
         {0x10, 0xFF, 0x80, 0x08, 0x00, 0x01, 0x00, 0x00},
         {0x10, 0x10, 0x08, 0x10, 0x00, 0x00, 0x00, 0x00}},
        {"colormap8 v2 above alpha",
         2,
         {Fmt::Kind::ColorMap8, 1},
         2,
         {0xFF, 0x80, 0x20, 0x40, 0x30, 0x40, 0x50, 0xFF, 0, 1, 0, 0},
         {0x40, 0x40, 0x20, 0x40, 0x30, 0x40, 0x50, 0xFF}},
        {"colormap8 v1 has no alpha to clamp to",
         1,
         {Fmt::Kind::ColorMap8, 0},
         1,
         {0xFF, 0x80, 0x20, 0, 0, 0, 0},
         {0xFF, 0x80, 0x20, 0xFF}},
        // Short palette: 2 entries, indices 1 and 5 (beyond it).
        {"colormap8 v2 index past palette",
         2,
         {Fmt::Kind::ColorMap8, 1},
         2,
         {1, 2, 3, 4, 9, 8, 7, 10, 1, 5, 0, 0},
         {9, 8, 7, 10, 0, 0, 0, 0}},
        {"colormap8 v1 index past palette",
         1,
         {Fmt::Kind::ColorMap8, 1},
         2,
         {1, 2, 3, 9, 8, 7, 1, 5, 0, 0},
         {9, 8, 7, 255, 0, 0, 0, 255}},
        // A full 256-entry table (stored byte 255).
        {"colormap8 index 255",
         1,
         {Fmt::Kind::ColorMap8, 255},
         1,
         [] {
             B b(256 * 3 + 4, 0);
             b[255 * 3] = 1, b[255 * 3 + 1] = 2, b[255 * 3 + 2] = 3, b[256 * 3] = 255;
             return b;
         }(),
         {1, 2, 3, 255}},
    };
    for (const auto& c : cases) {
        auto bmp = decode_define_bits_lossless(raw_tag(c.version, c.format, c.w, 1, zlib(c.body)));
        ASSERT_TRUE(bmp) << c.name;
        expect_pixels(*bmp, c.want, c.w, 1, c.name);
    }
}

// Every pair of alpha and colour, in blocks of four pixels and in the pixels
// after the last whole block: each colour is the smaller of itself and its alpha.
TEST(Lossless, VersionTwoColoursAgainstTheirAlphaEveryPair) {
    for (std::uint16_t w : {256, 255}) {
        // Covers all 65536 pairs; 255 x 258 leaves two pixels after the last block of four.
        const std::uint16_t h = std::uint16_t(65536 / w + 1);
        B body, want;
        for (std::size_t i = 0; i < std::size_t{w} * h; ++i) {
            const std::uint8_t a = std::uint8_t(i >> 8), c = std::uint8_t(i);
            const std::uint8_t r = c, g = std::uint8_t(255 - c), b = std::uint8_t(c ^ 0x5A);
            body.insert(body.end(), {a, r, g, b});
            want.insert(want.end(), {std::min(r, a), std::min(g, a), std::min(b, a), a});
        }
        auto bmp = decode_define_bits_lossless(raw_tag(2, {Fmt::Kind::Rgb32, 0}, w, h, zlib(body)));
        ASSERT_TRUE(bmp);
        expect_pixels(*bmp, want, w, h, "width " + std::to_string(w));
    }
}

// Size checks come before the data is read: an oversized or empty bitmap never
// touches its (here broken) zlib data.
TEST(Lossless, SizeLimitsBeforeInflating) {
    B junk{0xDE, 0xAD};
    struct Case {
        std::uint16_t w, h;
        bool too_large;
    } cases[] = {{65535, 65535, true}, {16384, 8192, true}, {0, 100, false}, {100, 0, false}};
    for (const auto& c : cases) {
        for (auto kind : {Fmt::Kind::Rgb32, Fmt::Kind::Rgb15, Fmt::Kind::ColorMap8}) {
            auto bmp = decode_define_bits_lossless(raw_tag(2, {kind, 3}, c.w, c.h, junk));
            if (c.too_large) {
                ASSERT_FALSE(bmp);
                EXPECT_EQ(bmp.error().kind, ErrorKind::TooLarge);
            } else {
                ASSERT_TRUE(bmp);
                EXPECT_EQ(bmp->width, c.w);
                EXPECT_EQ(bmp->height, c.h);
                EXPECT_EQ(bmp->format, BitmapFormat::Rgba);
                EXPECT_TRUE(bmp->data.empty());
            }
        }
    }
}

TEST(Lossless, RefusedByAdmissionBeforeDecoding) {
    pennon_memory::test::reset_memory_state();
    pennon_memory::test::Lines lines;
    pennon_memory::memory_ceiling::set_limit(100 * pennon_memory::test::MiB);
    pennon_memory::memory_ceiling::set_used(90 * pennon_memory::test::MiB);
    B junk{0xDE, 0xAD};
    // 244 MB of pixels: past the last-resort allowance too.
    auto big = decode_define_bits_lossless(raw_tag(2, {Fmt::Kind::Rgb32, 0}, 8000, 8000, junk));
    ASSERT_FALSE(big);
    EXPECT_EQ(big.error().kind, ErrorKind::NoMemory);
    // Under 1 MiB nothing is asked.
    auto small = decode_define_bits_lossless(raw_tag(2, {Fmt::Kind::Rgb32, 0}, 500, 500, junk));
    ASSERT_FALSE(small);
    EXPECT_EQ(small.error().kind, ErrorKind::InvalidZlibCompression);
    {
        // While everything is admitted the bytes are only recorded, and the decode runs.
        pennon_memory::admission::AdmitAllScope all;
        auto admitted = decode_define_bits_lossless(raw_tag(2, {Fmt::Kind::Rgb32, 0}, 8000, 8000, junk));
        ASSERT_FALSE(admitted);
        EXPECT_EQ(admitted.error().kind, ErrorKind::InvalidZlibCompression);
    }
    pennon_memory::test::reset_memory_state();
}

// Broken zlib data is an error in every format. A stream that ends cleanly but
// short leaves 32-bit pixels it does not reach transparent black; the other
// formats read the missing data as zero bytes.
TEST(Lossless, TruncatedAndShortData) {
    B rgba(4 * 3 * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(200 - i);
    for (std::uint8_t version : {1, 2}) {
        for (const Encoded& e : {rgb32(rgba, version), rgb15(rgba, 4, 3), colormap8(rgba, 4, 3, version)}) {
            B z = zlib(e.body);
            for (B broken : {B(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(z.size() / 2)),
                             B(z.begin(), z.begin() + 2), B{}, B{0x78, 0x9C, 0xFF, 0xFF}}) {
                auto bmp = decode_define_bits_lossless(raw_tag(version, e.format, 4, 3, broken));
                ASSERT_FALSE(bmp);
                EXPECT_EQ(bmp.error().kind, ErrorKind::InvalidZlibCompression);
            }
        }
    }
    // Short streams: 32-bit one and a half pixels, 15-bit one row and one
    // pixel, colour-mapped half the palette, and the palette with one row.
    struct Case {
        const char* name;
        std::uint8_t version;
        Encoded enc;
        std::size_t keep;    // inflated bytes given
        std::size_t pixels;  // whole pixels decoded from the data
        B rest;              // what each further pixel becomes
    };
    auto cm = colormap8(rgba, 4, 3, 2);
    std::size_t pal = (cm.format.num_colors + 1u) * 4;
    const B first(cm.expect.begin(), cm.expect.begin() + 4);  // the colour of palette entry 0
    Case cases[] = {
        {"rgb32", 2, rgb32(rgba, 2), 6, 1, {0, 0, 0, 0}},
        {"rgb15", 1, rgb15(rgba, 4, 3), 10, 5, {0, 0, 0, 255}},
        // The rows read as index 0, whose entry is still there.
        {"colormap8 palette cut", 2, cm, pal / 2, 0, first},
        {"colormap8 one row", 2, cm, pal + 4, 4, first},
    };
    for (const auto& c : cases) {
        B part(c.enc.body.begin(), c.enc.body.begin() + static_cast<std::ptrdiff_t>(c.keep));
        auto bmp = decode_define_bits_lossless(raw_tag(c.version, c.enc.format, 4, 3, zlib(part)));
        ASSERT_TRUE(bmp) << c.name;
        B want = c.enc.expect;
        for (std::size_t i = c.pixels; i < 12; ++i) std::copy(c.rest.begin(), c.rest.end(), want.begin() + i * 4);
        expect_pixels(*bmp, want, 4, 3, c.name);
    }
}

// The conversion alone writes into a caller's buffer, as a pixel list would take it.
TEST(Lossless, IntoCallersBuffer) {
    auto e = rgb15(read_rgba("src.rgba"), W, H);
    B out(std::size_t{W} * H * 4, 0);
    ASSERT_TRUE(decode_define_bits_lossless_into(raw_tag(1, e.format, W, H, zlib(e.body)), out));
    EXPECT_EQ(out, e.expect);
}

}  // namespace
}  // namespace pennon_render::utils::bitmap_lossless_test
