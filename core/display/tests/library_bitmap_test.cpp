// Library bitmaps from ImageMagick's pictures (fixtures/make.sh): every
// lossless format built into a movie from the files ImageMagick wrote, read
// back through the tag reader and decoded to the pixels ImageMagick reads.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "core/common/swf_movie.hpp"
#include "core/display/character.hpp"
#include "core/display/compressed_bitmap.hpp"
#include "memory/tests/memory_test_support.hpp"
#include "render/backend.hpp"
#include "swf/read.hpp"
#include "swf/tag_utils.hpp"
#include "swfbuild/swf_builder.hpp"

namespace pennon_display::library_bitmap_test {
namespace {

using B = std::vector<std::uint8_t>;
using Fmt = swf::types::BitmapFormat;
using pennon_common::tag_utils::SwfMovieData;
using pennon_render::ErrorKind;

constexpr std::uint32_t W = 13, H = 7;

B read_file(const std::string& name) {
    std::ifstream f(std::string(DISPLAY_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(f.good()) << name;
    return B(std::istreambuf_iterator<char>(f), {});
}

B zlib(const B& in) {
    uLongf len = compressBound(static_cast<uLong>(in.size()));
    B out(len);
    EXPECT_EQ(compress(out.data(), &len, in.data(), static_cast<uLong>(in.size())), Z_OK);
    out.resize(len);
    return out;
}

std::uint32_t le32(const B& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

// An uncompressed BMP as ImageMagick wrote it: its rows top to bottom (each
// padded to 4 bytes, as the file keeps them) and its colour table.
struct Bmp {
    std::uint32_t bpp = 0;
    B rows;     // top row first
    B palette;  // B, G, R, 0 per entry
};
Bmp read_bmp(const std::string& name) {
    B f = read_file(name);
    Bmp out;
    const std::uint32_t offset = le32(f, 10), header = le32(f, 14);
    EXPECT_EQ(le32(f, 18), W);
    EXPECT_EQ(le32(f, 22), H);  // positive: bottom-up
    out.bpp = f[28] | (f[29] << 8);
    const std::size_t stride = (W * out.bpp + 31) / 32 * 4;
    for (std::uint32_t y = H; y-- > 0;) {
        const auto row = f.begin() + static_cast<std::ptrdiff_t>(offset + y * stride);
        out.rows.insert(out.rows.end(), row, row + static_cast<std::ptrdiff_t>(stride));
    }
    out.palette.assign(f.begin() + 14 + header, f.begin() + offset);
    return out;
}

// The tag built into a movie, the movie read as the player reads it, and the
// bitmap made from the tag the reader gives back.
struct FromMovie {
    SwfMovieData movie;
    std::optional<CompressedBitmap> bitmap;
};
FromMovie through_movie(std::uint8_t version, Fmt format, const B& inflated) {
    swfbuild::ByteWriter body;
    body.u16(7).u8(format.kind == Fmt::Kind::ColorMap8 ? 3 : format.kind == Fmt::Kind::Rgb15 ? 4 : 5).u16(W).u16(H);
    if (format.kind == Fmt::Kind::ColorMap8) body.u8(format.num_colors);
    body.bytes(zlib(inflated));
    swfbuild::MovieBuilder m(10);
    m.compression(swfbuild::Compression::Zlib);
    m.raw(version == 1 ? 20 : 36, body.data(), true).show_frame().end();
    auto movie = SwfMovieData::from_data(m.build(), "file:///bitmaps.swf", std::nullopt);
    EXPECT_TRUE(movie);
    FromMovie out{std::move(*movie), std::nullopt};
    const auto slice = pennon_common::tag_utils::SwfSlice::from(out.movie);
    swf::read::Reader r(out.movie.bytes(), out.movie.version());
    (void)swf::tag_utils::decode_tags(r, [&](swf::read::Reader& tr, swf::TagCode code, std::uint32_t) {
        if (code == swf::TagCode::DefineBitsLossless || code == swf::TagCode::DefineBitsLossless2) {
            auto tag = tr.read_define_bits_lossless(code == swf::TagCode::DefineBitsLossless ? 1 : 2);
            EXPECT_TRUE(tag);
            if (tag) out.bitmap = CompressedBitmap::from_lossless(*tag, slice);
        }
        return swf::tag_utils::HandlerResult(swf::tag_utils::ControlFlow::Continue);
    });
    EXPECT_TRUE(out.bitmap);
    return out;
}

// The 8-bit value of a 5-bit one: the nearest of c x 255 / 31.
constexpr std::uint8_t kFiveBits[32] = {0,   8,   16,  25,  33,  41,  49,  58,  66,  74,  82,  90,  99,  107, 115, 123,
                                        132, 140, 148, 156, 165, 173, 181, 189, 197, 206, 214, 222, 230, 239, 247, 255};

struct Case {
    std::string name;
    std::uint8_t version;
    Fmt format;
    B inflated;  // the tag's data before zlib
    B expect;    // RGBA
};

Case rgb32_opaque() {
    // A pad byte (any value) then R, G, B; decoded opaque.
    B rgb = read_file("opaque.rgb"), data, expect;
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        data.insert(data.end(), {0x5A, rgb[i], rgb[i + 1], rgb[i + 2]});
        expect.insert(expect.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
    }
    return {"rgb32 v1", 1, {Fmt::Kind::Rgb32, 0}, data, expect};
}

Case rgb32_premultiplied() {
    // ImageMagick's premultiplied pixels stored as A, R, G, B.
    B rgba = read_file("premul.rgba"), data;
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        data.insert(data.end(), {rgba[i + 3], rgba[i], rgba[i + 1], rgba[i + 2]});
    return {"rgb32 v2", 2, {Fmt::Kind::Rgb32, 0}, data, rgba};
}

Case rgb15(std::uint8_t version) {
    // ImageMagick's little-endian words, stored big-endian in rows of an even
    // pixel count (13 pixels: one pad word).
    Bmp bmp = read_bmp("rgb555.bmp");
    EXPECT_EQ(bmp.bpp, 16u);
    const std::size_t stride = (W * 16 + 31) / 32 * 4;
    B data, expect;
    for (std::uint32_t y = 0; y < H; ++y) {
        for (std::uint32_t x = 0; x < W + 1; ++x) {
            const std::uint8_t* p = &bmp.rows[y * stride + x * 2];
            const unsigned word = p[0] | (p[1] << 8);
            data.insert(data.end(), {std::uint8_t(word >> 8), std::uint8_t(word)});
            if (x < W)
                expect.insert(expect.end(),
                              {kFiveBits[(word >> 10) & 31], kFiveBits[(word >> 5) & 31], kFiveBits[word & 31], 255});
        }
    }
    return {"rgb15 v" + std::to_string(version), version, {Fmt::Kind::Rgb15, 0}, data, expect};
}

Case colormap_of_bmp() {
    // ImageMagick's own colour table (B, G, R, 0 entries to R, G, B) and its
    // index rows, already padded to 4 bytes.
    Bmp bmp = read_bmp("p8.bmp");
    EXPECT_EQ(bmp.bpp, 8u);
    const std::size_t entries = bmp.palette.size() / 4;
    EXPECT_GE(entries, 2u);
    EXPECT_LE(entries, 256u);
    B data;
    for (std::size_t i = 0; i < entries; ++i)
        data.insert(data.end(), {bmp.palette[i * 4 + 2], bmp.palette[i * 4 + 1], bmp.palette[i * 4]});
    data.insert(data.end(), bmp.rows.begin(), bmp.rows.end());
    return {"colormap8 v1", 1, {Fmt::Kind::ColorMap8, std::uint8_t(entries - 1)}, data, read_file("p8.rgba")};
}

Case colormap_with_alpha() {
    // ImageMagick's premultiplied colours with alpha as the table, in the
    // order they first appear.
    B rgba = read_file("p8a.rgba"), palette, rows;
    std::map<std::uint32_t, std::uint8_t> index;
    for (std::uint32_t y = 0; y < H; ++y) {
        for (std::uint32_t x = 0; x < W; ++x) {
            const std::size_t at = (std::size_t{y} * W + x) * 4;
            std::uint32_t key;
            std::memcpy(&key, &rgba[at], 4);
            auto [it, fresh] = index.try_emplace(key, std::uint8_t(index.size()));
            if (fresh) palette.insert(palette.end(), rgba.begin() + at, rgba.begin() + at + 4);
            rows.push_back(it->second);
        }
        while (rows.size() % 4) rows.push_back(0);
    }
    EXPECT_LE(index.size(), 256u);
    palette.insert(palette.end(), rows.begin(), rows.end());
    return {"colormap8 v2", 2, {Fmt::Kind::ColorMap8, std::uint8_t(index.size() - 1)}, palette, rgba};
}

void expect_rgba(std::span<const std::uint8_t> got, const B& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(int(got[i]), int(want[i])) << what << ": pixel " << i / 4 << " channel " << i % 4;
}

std::span<const std::uint8_t> bytes_of(const DecodedPixels& d) {
    return {reinterpret_cast<const std::uint8_t*>(d.pixels.data()), d.pixels.size() * 4};
}

TEST(LibraryBitmap, EveryLosslessFormatFromImageMagickPictures) {
    const Case cases[] = {rgb32_opaque(), rgb32_premultiplied(), rgb15(1),
                          rgb15(2),       colormap_of_bmp(),     colormap_with_alpha()};
    for (const Case& c : cases) {
        auto from = through_movie(c.version, c.format, c.inflated);
        ASSERT_TRUE(from.bitmap) << c.name;
        EXPECT_EQ(from.bitmap->width(), W);
        EXPECT_EQ(from.bitmap->height(), H);
        auto bitmap = from.bitmap->decode();
        ASSERT_TRUE(bitmap) << c.name << ": " << bitmap.error().display();
        EXPECT_EQ(bitmap->format, pennon_render::BitmapFormat::Rgba);
        expect_rgba(bitmap->data, c.expect, c.name + " decode");
        auto pixels = from.bitmap->decode_pixels();
        ASSERT_TRUE(pixels) << c.name;
        EXPECT_EQ(pixels->width, W);
        EXPECT_EQ(pixels->height, H);
        EXPECT_TRUE(pixels->transparent) << c.name;  // also for version 1
        expect_rgba(bytes_of(*pixels), c.expect, c.name + " pixels");
    }
}

// ImageMagick widens 5 bits by repeating the top bits; the nearest value
// differs from that by at most 1, so both read the same words.
TEST(LibraryBitmap, FifteenBitWordsAreImageMagicksOwn) {
    auto from = through_movie(1, {Fmt::Kind::Rgb15, 0}, rgb15(1).inflated);
    auto bitmap = from.bitmap->decode();
    ASSERT_TRUE(bitmap);
    const B theirs = read_file("rgb555.rgba");
    ASSERT_EQ(theirs.size(), bitmap->data.size());
    for (std::size_t i = 0; i < theirs.size(); ++i)
        EXPECT_LE(std::abs(int(theirs[i]) - int(bitmap->data[i])), 1) << "pixel " << i / 4 << " channel " << i % 4;
}

// Straight (not premultiplied) colours stored as version 2 data: a colour
// above its alpha comes down to the alpha, so every pixel keeps the
// premultiplied rule; the others are as stored.
TEST(LibraryBitmap, VersionTwoColoursAboveTheirAlphaAreClamped) {
    const B straight = read_file("straight.rgba");
    B argb, want;
    std::size_t clamped = 0;
    for (std::size_t i = 0; i < straight.size(); i += 4) {
        const std::uint8_t a = straight[i + 3];
        argb.insert(argb.end(), {a, straight[i], straight[i + 1], straight[i + 2]});
        for (int k = 0; k < 3; ++k) {
            want.push_back(std::min(straight[i + k], a));
            clamped += straight[i + k] > a;
        }
        want.push_back(a);
    }
    EXPECT_GT(clamped, 20u);  // the picture has enough of them to show
    // Colour-mapped: the same colours as a table of one entry each.
    B table(straight);
    for (std::uint32_t y = 0; y < H; ++y) {
        for (std::uint32_t x = 0; x < W; ++x) table.push_back(std::uint8_t(y * W + x));
        while ((table.size() - straight.size()) % 4) table.push_back(0);
    }
    struct {
        const char* name;
        Fmt format;
        const B& data;
    } cases[] = {{"rgb32", {Fmt::Kind::Rgb32, 0}, argb}, {"colormap8", {Fmt::Kind::ColorMap8, W * H - 1}, table}};
    for (const auto& c : cases) {
        auto from = through_movie(2, c.format, c.data);
        auto pixels = from.bitmap->decode_pixels();
        ASSERT_TRUE(pixels) << c.name;
        expect_rgba(bytes_of(*pixels), want, c.name);
        for (const Color& p : pixels->pixels.span()) EXPECT_TRUE(p.r <= p.a && p.g <= p.a && p.b <= p.a);
    }
}

// Inflated data short of the size the rows need reads as zero bytes: a word 0
// is opaque black; an index 0 the first table entry.
TEST(LibraryBitmap, ShortFifteenBitAndColourMappedDataReadsAsZeros) {
    Case whole15 = rgb15(1), whole8 = colormap_of_bmp();
    const std::size_t palette = (whole8.format.num_colors + 1u) * 3;
    const std::size_t stride15 = (W + 1) * 2, stride8 = (W + 3) / 4 * 4;
    struct {
        const char* name;
        const Case& c;
        std::size_t keep;    // inflated bytes given
        std::size_t pixels;  // pixels decoded from the data
        B rest;              // what each further pixel becomes
    } cases[] = {
        {"rgb15 two rows and three pixels", whole15, 2 * stride15 + 6, 2 * W + 3, {0, 0, 0, 255}},
        {"rgb15 nothing", whole15, 0, 0, {0, 0, 0, 255}},
        {"colormap8 table and one row",
         whole8,
         palette + stride8,
         W,
         {whole8.inflated[0], whole8.inflated[1], whole8.inflated[2], 255}},
        {"colormap8 half a table",
         whole8,
         palette / 2,
         0,
         {whole8.inflated[0], whole8.inflated[1], whole8.inflated[2], 255}},
    };
    for (const auto& s : cases) {
        auto from = through_movie(s.c.version, s.c.format, B(s.c.inflated.begin(), s.c.inflated.begin() + s.keep));
        B want = s.c.expect;
        for (std::size_t i = s.pixels; i < W * H; ++i) std::copy(s.rest.begin(), s.rest.end(), want.begin() + i * 4);
        auto bitmap = from.bitmap->decode();
        ASSERT_TRUE(bitmap) << s.name;
        expect_rgba(bitmap->data, want, s.name);
        auto pixels = from.bitmap->decode_pixels();
        ASSERT_TRUE(pixels) << s.name;
        expect_rgba(bytes_of(*pixels), want, s.name);
    }
}

TEST(LibraryBitmap, SizesDecideBeforeTheDataIsRead) {
    const std::shared_ptr<const std::vector<std::uint8_t>> junk =
        std::make_shared<const std::vector<std::uint8_t>>(B{0xDE, 0xAD});
    const pennon_common::tag_utils::SwfSlice slice{junk, 10, 0, 2};
    for (auto [w, h, too_large] : {std::tuple{0, 100, false}, std::tuple{65535, 65535, true}}) {
        CompressedBitmap b(
            CompressedBitmap::Lossless{2, 1, {Fmt::Kind::Rgb15, 0}, std::uint16_t(w), std::uint16_t(h), slice});
        auto bitmap = b.decode();
        auto pixels = b.decode_pixels();
        if (too_large) {
            ASSERT_FALSE(bitmap);
            ASSERT_FALSE(pixels);
            EXPECT_EQ(bitmap.error().kind, ErrorKind::TooLarge);
            EXPECT_EQ(pixels.error().kind, ErrorKind::TooLarge);
        } else {
            ASSERT_TRUE(bitmap);
            ASSERT_TRUE(pixels);
            EXPECT_EQ(bitmap->height, 100u);
            EXPECT_TRUE(bitmap->data.empty());
            EXPECT_EQ(pixels->height, 100u);
            EXPECT_TRUE(pixels->pixels.empty());
        }
    }
}

TEST(LibraryBitmap, JpegPixelsAreOpaqueWithoutAlpha) {
    const auto jpeg = std::make_shared<const std::vector<std::uint8_t>>(read_file("opaque.jpg"));
    auto b = CompressedBitmap::from_jpeg({jpeg, 10, 0, jpeg->size()}, std::nullopt);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->width(), W);
    EXPECT_EQ(b->height(), H);
    auto bitmap = b->decode();
    ASSERT_TRUE(bitmap);
    ASSERT_EQ(bitmap->format, pennon_render::BitmapFormat::Rgb);
    auto pixels = b->decode_pixels();
    ASSERT_TRUE(pixels);
    EXPECT_FALSE(pixels->transparent);
    ASSERT_EQ(pixels->pixels.size(), std::size_t{W} * H);
    for (std::size_t i = 0; i < pixels->pixels.size(); ++i) {
        const std::uint8_t* s = &bitmap->data[i * 3];
        EXPECT_EQ(pixels->pixels[i], (Color{s[0], s[1], s[2], 255})) << i;
    }
    auto broken = CompressedBitmap::from_jpeg({jpeg, 10, 0, 4}, std::nullopt);
    EXPECT_FALSE(broken);
}

// A registered texture is reused while the backend keeps it; a refusal of
// memory is reported once per run of refusals, and a success ends the run.
TEST(LibraryBitmap, CharacterReusesItsTextureAndReportsRefusalsOnce) {
    pennon_memory::test::reset_memory_state();
    struct Renderer : pennon_render::NullRenderer {
        Renderer() : NullRenderer({100, 100, 1.0}) {}
        int registered = 0;
        std::expected<pennon_render::BitmapHandle, pennon_render::Error> register_bitmap_drawn_only(
            pennon_render::Bitmap) override {
            ++registered;
            return pennon_render::BitmapHandle(std::make_shared<pennon_render::BitmapHandleImpl>());
        }
    } renderer;
    auto lossless = [](std::uint16_t w, std::uint16_t h, const B& data) {
        auto bytes = std::make_shared<const std::vector<std::uint8_t>>(data);
        return std::make_shared<CompressedBitmap>(
            CompressedBitmap::Lossless{2, 1, {Fmt::Kind::Rgb32, 0}, w, h, {bytes, 10, 0, bytes->size()}});
    };
    BitmapCharacter small(lossless(2, 2, zlib(B(16, 0x40))));
    small.refused = true;  // an earlier run of refusals
    auto first = small.bitmap_handle(renderer);
    ASSERT_TRUE(first);
    EXPECT_FALSE(small.refused);
    auto again = small.bitmap_handle(renderer);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *first);
    EXPECT_EQ(renderer.registered, 1);
    first->reset();
    again->reset();
    ASSERT_TRUE(small.bitmap_handle(renderer));  // the old texture is gone: registered anew
    EXPECT_EQ(renderer.registered, 2);

    // 8000 x 8000 pixels (244 MB) with 10 of 100 MB left: refused before the
    // data is read.
    BitmapCharacter big(lossless(8000, 8000, B{0xDE, 0xAD}));
    pennon_memory::test::Lines lines;
    pennon_memory::memory_ceiling::set_limit(100 * pennon_memory::test::MiB);
    pennon_memory::memory_ceiling::set_used(90 * pennon_memory::test::MiB);
    for (int i = 0; i < 3; ++i) {
        auto refused = big.bitmap_handle(renderer);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind, ErrorKind::NoMemory);
        EXPECT_TRUE(big.refused);
    }
    std::size_t reports = 0;
    for (const auto& l : lines.take())
        reports +=
            l.text.find("refused decoding a bitmap fill of the movie (drawn when there's memory) of 8000x8000") !=
            std::string::npos;
    EXPECT_EQ(reports, 1u);
    EXPECT_EQ(renderer.registered, 2);
    pennon_memory::test::reset_memory_state();
}

}  // namespace
}  // namespace pennon_display::library_bitmap_test
