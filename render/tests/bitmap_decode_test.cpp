#include "render/bitmap_decode.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "base/tests/capture.hpp"
#include "memory/tests/memory_test_support.hpp"

namespace pennon_render::utils::bitmap_decode_test {
namespace {

using B = std::vector<std::uint8_t>;

B read_file(const std::string& name) {
    std::ifstream f(std::string(RENDER_FIXTURES) + "/" + name, std::ios::binary);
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

// The reference as premultiplied RGBA, the way the decoders hand alpha out.
B premultiplied(B rgba) {
    premultiply_alpha_rgba(rgba);
    return rgba;
}

// Largest per-channel difference between a decoded bitmap and RGBA reference bytes.
int max_diff(const Bitmap& bmp, const B& ref) {
    Bitmap b = bmp;
    b.to_rgba();
    EXPECT_EQ(b.data.size(), ref.size());
    if (b.data.size() != ref.size()) return 999;
    int worst = 0;
    for (std::size_t i = 0; i < ref.size(); ++i) worst = std::max(worst, std::abs(int(b.data[i]) - int(ref[i])));
    return worst;
}

// Mean absolute difference, for lossy images.
double mean_diff(const Bitmap& bmp, const B& ref) {
    Bitmap b = bmp;
    b.to_rgba();
    if (b.data.size() != ref.size()) return 999;
    double sum = 0;
    for (std::size_t i = 0; i < ref.size(); ++i) sum += std::abs(int(b.data[i]) - int(ref[i]));
    return sum / ref.size();
}

TEST(Sniff, FormatTable) {
    struct Case {
        B data;
        TagImageFormat want;
    } cases[] = {
        {{0xFF}, TagImageFormat::Unknown},
        {{0xFF, 0xD8}, TagImageFormat::Jpeg},
        {{0xFF, 0xD9, 0xFF}, TagImageFormat::Unknown},
        {{0xFF, 0xD9, 0xFF, 0xD8}, TagImageFormat::Jpeg},
        {{0x49, 0x49, 0xBC, 0x01}, TagImageFormat::JpegXr},
        {{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A}, TagImageFormat::Unknown},
        {{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}, TagImageFormat::Png},
        {{'G', 'I', 'F', '8', '7', 'a'}, TagImageFormat::Gif},
        {{'G', 'I', 'F', '8', '9', 'a'}, TagImageFormat::Gif},
        {{'G', 'I', 'F', '8', '8', 'a'}, TagImageFormat::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(determine_jpeg_tag_format(c.data), c.want);
}

TEST(JpegRepair, MarkerWalk) {
    pennon::testing::ScopedCapture cap;
    // Leading stray pair: dropped without a copy.
    B lead = {0xFF, 0xD9, 0xFF, 0xD8, 0xFF, 0xD8, 0x00, 0xFF, 0xD9};
    auto r = remove_invalid_jpeg_data(lead);
    EXPECT_FALSE(r.is_owned);
    EXPECT_EQ(B(r.bytes().begin(), r.bytes().end()), B(lead.begin() + 4, lead.end()));
    // Tables (SOI, a DQT of length 4, EOI) then SOI and the image: inner pair removed,
    // found by stepping over the DQT's length (which holds FF D9 FF D8 bytes).
    B tables = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x06, 0xFF, 0xD9, 0xFF, 0xD8,
                0xFF, 0xD9, 0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x02, 0xFF, 0xD9};
    auto t = remove_invalid_jpeg_data(tables);
    EXPECT_TRUE(t.is_owned);
    EXPECT_EQ(t.owned,
              (B{0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x06, 0xFF, 0xD9, 0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x02, 0xFF, 0xD9}));
    // A stray pair after the frame header is left alone.
    B after = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x02, 0xFF, 0xD9, 0xFF, 0xD8, 0x01, 0xFF, 0xD9};
    auto a = remove_invalid_jpeg_data(after);
    EXPECT_FALSE(a.is_owned);
    EXPECT_EQ(a.bytes().size(), after.size());
    EXPECT_EQ(cap->count_containing("JPEG is missing EOI marker"), 0u);
    // Missing end marker: appended, one warning.
    B no_eoi = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x02, 0x11};
    auto n = remove_invalid_jpeg_data(no_eoi);
    EXPECT_TRUE(n.is_owned);
    EXPECT_EQ(n.owned.size(), no_eoi.size() + 2);
    EXPECT_EQ(n.owned.back(), 0xD9);
    EXPECT_EQ(cap->count_containing("JPEG is missing EOI marker and may not decode properly"), 1u);
    // A length that runs past the end ends the walk without a crash.
    B runaway = {0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xFF, 0xFF, 0xD9};
    EXPECT_FALSE(remove_invalid_jpeg_data(runaway).is_owned);
}

TEST(DecodeJpeg, RealFilesMatchTheSource) {
    B src = read_file("src.rgba"), gray = read_file("gray.rgba");
    struct Case {
        const char* file;
        const B* ref;
    } cases[] = {{"baseline.jpg", &src}, {"progressive.jpg", &src}, {"gray.jpg", &gray}, {"ffmpeg.jpg", &src}};
    for (const auto& c : cases) {
        B data = read_file(c.file);
        auto bmp = decode_define_bits_jpeg_sized(data, std::nullopt);
        ASSERT_TRUE(bmp) << c.file << ": " << bmp.error().display() << " " << bmp.error().detail;
        EXPECT_EQ(bmp->format, BitmapFormat::Rgb) << c.file;
        EXPECT_EQ(bmp->width, 61u);
        EXPECT_EQ(bmp->height, 37u);
        // Close to the source on average (ffmpeg subsamples chroma, so single
        // pixels at sharp colour edges are far off)...
        EXPECT_LT(mean_diff(*bmp, *c.ref), 3.0) << c.file;
        // ...and pixel by pixel close to another decoder's reading of the same file.
        EXPECT_LE(max_diff(*bmp, read_file(std::string(c.file) + ".rgba")), 6) << c.file;
        auto dims = decode_define_bits_jpeg_dimensions(data);
        ASSERT_TRUE(dims);
        EXPECT_EQ(*dims, (std::pair<std::uint32_t, std::uint32_t>{61, 37}));
    }
}

TEST(DecodeJpeg, StrayPairAtStartStillDecodes) {
    B data = read_file("baseline.jpg");
    B swf = {0xFF, 0xD9, 0xFF, 0xD8};
    swf.insert(swf.end(), data.begin(), data.end());
    auto a = decode_define_bits_jpeg_sized(data, std::nullopt);
    auto b = decode_define_bits_jpeg_sized(swf, std::nullopt);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->data, b->data);
}

TEST(DecodeJpeg, SeparateAlphaPlane) {
    pennon::testing::ScopedCapture cap;
    B data = read_file("baseline.jpg");
    auto rgb = decode_define_bits_jpeg_sized(data, std::nullopt);
    ASSERT_TRUE(rgb);
    std::size_t px = 61 * 37;
    B alpha(px);
    for (std::size_t i = 0; i < px; ++i) alpha[i] = static_cast<std::uint8_t>(i * 7);
    auto bmp = decode_define_bits_jpeg_sized(data, B(zlib(alpha)));
    ASSERT_TRUE(bmp);
    ASSERT_EQ(bmp->format, BitmapFormat::Rgba);
    for (std::size_t i = 0; i < px; ++i) {
        for (int k = 0; k < 3; ++k) ASSERT_EQ(bmp->data[i * 4 + k], std::min(rgb->data[i * 3 + k], alpha[i])) << i;
        ASSERT_EQ(bmp->data[i * 4 + 3], alpha[i]);
    }
    // One byte short or long: an error line and the opaque picture.
    for (std::size_t len : {px - 1, px + 1}) {
        auto m = decode_define_bits_jpeg_sized(data, B(zlib(B(len, 9))));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->format, BitmapFormat::Rgb);
        EXPECT_EQ(m->data, rgb->data);
    }
    EXPECT_EQ(cap->count_containing("Size mismatch in DefineBitsJPEG3 alpha data"), 2u);
    // Broken alpha stream: the inflate error.
    auto bad = decode_define_bits_jpeg_sized(data, B{0x78, 0x9C, 0xFF, 0xFF});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind, ErrorKind::InvalidZlibCompression);
    // Alpha with a PNG: warned and ignored.
    auto png = decode_define_bits_jpeg_sized(read_file("rgb8.png"), B(zlib(alpha)));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->format, BitmapFormat::Rgb);
    EXPECT_EQ(cap->count_containing("DefineBitsJPEG contains non-JPEG data with alpha; probably incorrect"), 1u);
}

TEST(DecodePng, EveryColourTypeAndDepth) {
    const char* names[] = {"gray1",      "gray2",       "gray4",    "gray8",    "gray16",
                           "rgb8",       "rgb16",       "palette2", "palette4", "palette200",
                           "grayalpha8", "grayalpha16", "rgba8",    "rgba16",   "interlaced"};
    for (const char* n : names) {
        B data = read_file(std::string(n) + ".png");
        auto bmp = decode_define_bits_jpeg_sized(data, std::nullopt);
        ASSERT_TRUE(bmp) << n << ": " << bmp.error().detail;
        EXPECT_EQ(bmp->width, 61u) << n;
        bool has_alpha = std::string(n).find("alpha") != std::string::npos || std::string(n).rfind("rgba", 0) == 0;
        EXPECT_EQ(bmp->format, has_alpha ? BitmapFormat::Rgba : BitmapFormat::Rgb) << n;
        B ref = premultiplied(read_file(std::string(n) + ".rgba"));
        // 16-bit samples are cut to 8 bits where ImageMagick rounds: one step apart.
        EXPECT_LE(max_diff(*bmp, ref), 1) << n;
    }
}

TEST(DecodePng, GreyAlphaUsesFloorOfProduct) {
    // 1x1 grey+alpha PNG built here: grey 200, alpha 100 -> floor(200*100/255) = 78.
    B raw = {0, 200, 100};
    B idat = zlib(raw);
    B png = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    auto chunk = [&](const char* type, const B& body) {
        std::uint32_t len = static_cast<std::uint32_t>(body.size());
        for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<std::uint8_t>(len >> s));
        B tb(type, type + 4);
        tb.insert(tb.end(), body.begin(), body.end());
        png.insert(png.end(), tb.begin(), tb.end());
        std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, tb.data(), static_cast<uInt>(tb.size())));
        for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<std::uint8_t>(crc >> s));
    };
    chunk("IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 4, 0, 0, 0});
    chunk("IDAT", idat);
    chunk("IEND", {});
    auto bmp = decode_define_bits_jpeg_sized(png, std::nullopt);
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->data, (B{78, 78, 78, 100}));
}

// A PNG with its IHDR size changed (and the CRC fixed up).
B png_with_size(B png, std::uint32_t w, std::uint32_t h) {
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<std::uint8_t>(w >> (24 - 8 * i));
        png[20 + i] = static_cast<std::uint8_t>(h >> (24 - 8 * i));
    }
    std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17));
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    return png;
}

TEST(DecodePng, TruncatedCorruptAndOversized) {
    pennon::testing::ScopedCapture cap;
    B data = read_file("rgb8.png");
    // Cut inside the image data: a warning and a transparent picture of the header's size.
    B cut(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(data.size() * 2 / 3));
    auto bmp = decode_define_bits_jpeg_sized(cut, std::nullopt);
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->format, BitmapFormat::Rgba);
    EXPECT_EQ(bmp->width, 61u);
    EXPECT_TRUE(std::all_of(bmp->data.begin(), bmp->data.end(), [](auto v) { return v == 0; }));
    EXPECT_EQ(cap->count_containing("Malformed PNG:"), 1u);
    // Cut inside the header: InvalidPng.
    auto head = decode_define_bits_jpeg_sized(B(data.begin(), data.begin() + 20), std::nullopt);
    ASSERT_FALSE(head);
    EXPECT_EQ(head.error().kind, ErrorKind::InvalidPng);
    // 20000 x 20000 is past the pixel limit.
    auto big = decode_define_bits_jpeg_sized(png_with_size(data, 20000, 20000), std::nullopt);
    ASSERT_FALSE(big);
    EXPECT_EQ(big.error().kind, ErrorKind::TooLarge);
}

// The peak resident size since the last reset, bytes (0 where it can't be read).
std::uint64_t peak_resident_since_reset() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    return 0;
}
bool reset_peak_resident() {
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";
    refs.flush();
    return refs.good();
}

// A chunk's length can say anything: one declaring 1.2 GB in a tag of a few
// dozen bytes is an error, without taking the memory it names.
TEST(DecodePng, ChunkLengthPastTheTagTakesNoMemory) {
    pennon::testing::ScopedCapture cap;
    B data = read_file("rgb8.png");
    B png(data.begin(), data.begin() + 33);                                              // signature and IHDR
    const B text = {0x49, 0x44, 0x45, 0x45, 't', 'E', 'X', 't', 'd', 'a', 't', 'e', 0};  // 1.2 GB declared
    png.insert(png.end(), text.begin(), text.end());
    ASSERT_TRUE(reset_peak_resident());
    const std::uint64_t before = peak_resident_since_reset();
    for (int i = 0; i < 2; ++i) {
        auto bmp = decode_define_bits_jpeg_sized(png, std::nullopt);
        ASSERT_FALSE(bmp);
        EXPECT_EQ(bmp.error().kind, ErrorKind::InvalidPng);
    }
    const std::uint64_t peak = peak_resident_since_reset();
    EXPECT_LT(peak, before + (std::uint64_t{256} << 20))
        << "peak grew " << ((peak > before ? peak - before : 0) >> 20) << " MiB";
}

// Deflate gives at most about 1032 bytes a byte: rows that need more than the
// tag could ever inflate to are refused from the header, not decoded into a
// blank picture of the header's size.
TEST(DecodePng, ImageLargerThanItsDataCouldHold) {
    pennon::testing::ScopedCapture cap;
    B data = read_file("rgb8.png");
    ASSERT_LT(data.size() * 1033, std::size_t{6000} * 6001 * 3);
    auto big = decode_define_bits_jpeg_sized(png_with_size(data, 6000, 6000), std::nullopt);
    ASSERT_FALSE(big);
    EXPECT_EQ(big.error().kind, ErrorKind::InvalidPng);
    EXPECT_EQ(big.error().detail, "image larger than its data could hold");
    EXPECT_EQ(cap->count_containing("Malformed PNG:"), 0u);
    // The header's size alone is read the same way.
    auto size = decode_define_bits_jpeg_dimensions(png_with_size(data, 6000, 6000));
    ASSERT_FALSE(size);
    EXPECT_EQ(size.error().kind, ErrorKind::InvalidPng);
}

TEST(DecodeGif, FirstFrameAtItsOwnSizeWithTransparency) {
    auto bmp = decode_define_bits_jpeg_sized(read_file("small_frame.gif"), std::nullopt);
    ASSERT_TRUE(bmp) << bmp.error().detail;
    EXPECT_EQ(bmp->width, 20u);
    EXPECT_EQ(bmp->height, 10u);
    EXPECT_EQ(bmp->format, BitmapFormat::Rgba);
    EXPECT_EQ(max_diff(*bmp, premultiplied(read_file("small_frame.rgba"))), 0);
    // Left half transparent, right half red.
    EXPECT_EQ(B(bmp->data.begin(), bmp->data.begin() + 4), (B{0, 0, 0, 0}));
    EXPECT_EQ(B(bmp->data.begin() + 15 * 4, bmp->data.begin() + 16 * 4), (B{255, 0, 0, 255}));
    auto dims = decode_define_bits_jpeg_dimensions(read_file("small_frame.gif"));
    ASSERT_TRUE(dims);
    EXPECT_EQ(dims->first, 20u);
    auto inter = decode_define_bits_jpeg_sized(read_file("interlaced.gif"), std::nullopt);
    ASSERT_TRUE(inter);
    EXPECT_EQ(max_diff(*inter, premultiplied(read_file("interlaced_gif.rgba"))), 0);
}

TEST(DecodeGif, EmptyAndBroken) {
    B gif = read_file("small_frame.gif");
    // Header and screen descriptor with global table, then the trailer only.
    std::size_t table = std::size_t{3} << ((gif[10] & 7) + 1);
    B empty(gif.begin(), gif.begin() + 13 + static_cast<std::ptrdiff_t>((gif[10] & 0x80) ? table : 0));
    empty.push_back(0x3B);
    auto e = decode_define_bits_jpeg_sized(empty, std::nullopt);
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error().kind, ErrorKind::EmptyGif);
    for (std::size_t cut : {std::size_t{6}, std::size_t{12}, gif.size() - 4}) {
        auto r =
            decode_define_bits_jpeg_sized(B(gif.begin(), gif.begin() + static_cast<std::ptrdiff_t>(cut)), std::nullopt);
        ASSERT_FALSE(r) << cut;
        EXPECT_TRUE(r.error().kind == ErrorKind::InvalidGif || r.error().kind == ErrorKind::EmptyGif) << cut;
    }
}

TEST(DecodeJpeg, CorruptAndTruncatedNeverCrash) {
    B data = read_file("progressive.jpg");
    for (std::size_t cut = 2; cut < data.size(); cut += 97) {
        auto r = decode_define_bits_jpeg_sized(B(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(cut)),
                                               std::nullopt);
        if (!r) {
            EXPECT_EQ(r.error().kind, ErrorKind::InvalidJpeg) << cut;
        }
    }
    B junk = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x03, 0x00, 0xFF, 0xD9};
    auto j = decode_define_bits_jpeg_sized(junk, std::nullopt);
    ASSERT_FALSE(j);
    EXPECT_EQ(j.error().kind, ErrorKind::InvalidJpeg);
    EXPECT_EQ(j.error().display(), "Invalid JPEG");
    ASSERT_NE(j.error().cause(), nullptr);
}

TEST(DecodeOther, UnknownAndJpegXr) {
    auto u = decode_define_bits_jpeg_sized(B{1, 2, 3, 4, 5}, std::nullopt);
    ASSERT_FALSE(u);
    EXPECT_EQ(u.error().kind, ErrorKind::UnknownType);
    auto x = decode_define_bits_jpeg_sized(B{0x49, 0x49, 0xBC, 0x01, 0}, std::nullopt);
    ASSERT_FALSE(x);
    EXPECT_EQ(x.error().display(), "Not yet implemented: JPEG-XR decoding not compiled");
}

// A JPEG whose frame header claims 8000 x 8000: with a ceiling set, the
// admission pre-check refuses it from the header alone.
TEST(DecodeAdmission, OversizedRefusedBeforeDecoding) {
    pennon_memory::test::reset_memory_state();
    pennon_memory::test::Lines lines;
    B data = read_file("baseline.jpg");
    for (std::size_t i = 2; i + 8 < data.size(); ++i) {
        if (data[i] == 0xFF && data[i + 1] == 0xC0) {
            data[i + 5] = 8000 >> 8;
            data[i + 6] = 8000 & 0xFF;
            data[i + 7] = 8000 >> 8;
            data[i + 8] = 8000 & 0xFF;
            break;
        }
    }
    pennon_memory::memory_ceiling::set_limit(100 * pennon_memory::test::MiB);
    pennon_memory::memory_ceiling::set_used(90 * pennon_memory::test::MiB);
    auto r = decode_define_bits_jpeg_sized(data, std::nullopt);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, ErrorKind::NoMemory);
    // A known size is weighed without reading the header.
    auto s = decode_define_bits_jpeg_sized(read_file("baseline.jpg"), std::nullopt,
                                           std::pair<std::uint32_t, std::uint32_t>{8000, 8000});
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().kind, ErrorKind::NoMemory);
    pennon_memory::test::reset_memory_state();
    // Without a ceiling the header-size bitmap is decoded (and fails on its missing data, not on memory).
    auto t = decode_define_bits_jpeg_sized(data, std::nullopt);
    if (!t) {
        EXPECT_NE(t.error().kind, ErrorKind::NoMemory);
    }
}

TEST(Zlib, InflateForms) {
    B plain(5000);
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 31);
    B z = zlib(plain);
    auto a = inflate(z, 5000);
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, plain);
    auto shorter = inflate(z, 100);
    ASSERT_TRUE(shorter);
    EXPECT_EQ(shorter->size(), 100u);
    auto longer = inflate(z, 9000);
    ASSERT_TRUE(longer);
    EXPECT_EQ(longer->size(), 5000u);
    B out(5000);
    EXPECT_TRUE(inflate_into(z, out));
    EXPECT_EQ(out, plain);
    B too_big(5001);
    auto e = inflate_into(z, too_big);
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error().kind, ErrorKind::InvalidZlibCompression);
    EXPECT_TRUE(inflate_into(B{}, std::span<std::uint8_t>{}));
    auto u = inflate_unweighed(z, 4999);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->size(), 5000u);  // one past: the mismatch shows
    B cut(z.begin(), z.begin() + 20);
    EXPECT_FALSE(inflate_into(cut, out));
    auto bad = inflate(B{0x12, 0x34, 0x56}, 10);
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().display().find("Invalid ZLIB compression: "), std::string::npos);
}

TEST(Alpha, PremultiplyAndUnmultiply) {
    B p = {255, 128, 1, 128, 200, 10, 0, 0, 9};
    premultiply_alpha_rgba(p);
    EXPECT_EQ(p, (B{128, 64, 0, 128, 0, 0, 0, 0, 9}));
    B u = {128, 64, 0, 128, 5, 6, 7, 0};
    unmultiply_alpha_rgba(u);
    EXPECT_EQ(u, (B{254, 127, 0, 128, 5, 6, 7, 0}));
}

}  // namespace
}  // namespace pennon_render::utils::bitmap_decode_test
