// Malformed input: real movies cut at every point and with flipped bytes,
// oversized lengths and counts. Nothing crashes or hangs, every failure is a
// stated error, and no allocation grows with what the data claims.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <random>

#include "swf/container.hpp"
#include "swf/read.hpp"
#include "swf/tests/support/parse_all.hpp"
#include "swf/types/bitmap.hpp"
#include "swf/types/filter.hpp"
#include "swf/types/font.hpp"
#include "swf/types/place_object.hpp"
#include "swf/types/shape.hpp"
#include "swf/types/text.hpp"
#include "swfbuild/swf_builder.hpp"

// The largest single allocation while watching is on. The replacement pairs
// malloc with free, which the compiler cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<bool> g_watch{false};
static std::atomic<std::size_t> g_largest{0};

void* operator new(std::size_t n) {
    if (g_watch.load(std::memory_order_relaxed)) {
        std::size_t prev = g_largest.load(std::memory_order_relaxed);
        while (n > prev && !g_largest.compare_exchange_weak(prev, n)) {}
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using swfbuild::Bytes;
using swfbuild::ByteWriter;

struct Watch {
    Watch() {
        g_largest = 0;
        g_watch = true;
    }
    ~Watch() { g_watch = false; }
    std::size_t largest() const { return g_largest.load(); }
};

std::vector<std::uint8_t> load(const std::string& name) {
    std::ifstream in(std::string(SWF_FIXTURES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const auto admit = [](std::uint64_t n) { return n <= 64ull * 1024 * 1024; };

// The texts a record reader may fail with on damaged data.
bool stated_error(const std::string& text) {
    static const char* known[] = {"unexpected end of file", "Invalid data: ", "Unsupported data: "};
    for (const char* k : known)
        if (text.find(k) != std::string::npos) return true;
    return false;
}

void parse_and_check(std::span<const std::uint8_t> file, const char* what, std::size_t where) {
    auto buf = swf::read::decompress_swf_admitted(file, admit);
    if (!buf) {
        const auto& e = buf.error();
        bool ok = e.is_eof() || e.kind() == swf::Error::Kind::InvalidData;
        EXPECT_TRUE(ok) << what << " at " << where << ": " << e.to_string();
        return;
    }
    swf_test::ParseReport report;
    swf_test::parse_all_tags(buf->data, buf->header.header.version, report);
    for (const auto& f : report.failures)
        EXPECT_TRUE(stated_error(f.substr(f.find(": ") + 2))) << what << " at " << where << ": " << f;
}

TEST(Robustness, RealMoviesCutAtEveryPoint) {
    for (const char* name : {"assets_fws.swf", "assets_cws.swf", "assets_zws.swf", "video.swf"}) {
        auto file = load(name);
        ASSERT_FALSE(file.empty());
        Watch w;
        for (std::size_t cut = 0; cut < file.size(); ++cut) parse_and_check(std::span(file.data(), cut), name, cut);
        EXPECT_LE(w.largest(), 4u * file.size() + (1u << 20)) << name;
    }
}

TEST(Robustness, RealMovieWithEachByteFlipped) {
    for (const char* name : {"assets_fws.swf", "video.swf"}) {
        auto file = load(name);
        Watch w;
        for (std::size_t i = 0; i < file.size(); ++i) {
            file[i] ^= 0xFF;
            parse_and_check(file, name, i);
            file[i] ^= 0xFF;
        }
        // Random bit flips, several at a time, in the compressed movies too.
        std::mt19937 rng(1234);
        for (const char* packed : {"assets_cws.swf", "assets_zws.swf"}) {
            auto p = load(packed);
            for (int round = 0; round < 300; ++round) {
                auto copy = p;
                for (int k = 0; k < 4; ++k) copy[8 + rng() % (copy.size() - 8)] ^= std::uint8_t(1u << (rng() % 8));
                parse_and_check(copy, packed, round);
            }
        }
        // Counts and lengths declared by damaged data never size an allocation
        // beyond the 16-bit style and glyph tables.
        EXPECT_LE(w.largest(), 32u << 20) << name;
    }
}

TEST(Robustness, OversizedLengthsAndCounts) {
    struct Case {
        const char* what;
        Bytes body;
        std::function<bool(swf::read::Reader&)> read;  // true when it failed cleanly
    };
    auto fails = [](auto r) { return !r.has_value(); };
    std::vector<Case> cases;
    // A shape announcing 65535 fill styles and 65535 line styles in a few bytes.
    cases.push_back(
        {"style counts", {1, 0, 0, 0xFF, 0xFF, 0xFF, 0x00}, [&](auto& r) { return fails(r.read_define_shape(2)); }});
    // A font with 65535 glyphs and wide offsets in 12 bytes.
    cases.push_back({"glyph count", {1, 0, 0x88, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0}, [&](auto& r) {
                         return fails(r.read_define_font_2_inner(3, true));
                     }});
    // Kerning count 65535 with nothing after it.
    {
        ByteWriter w;
        w.u16(1).u8(0x80).u8(0).u8(0).u16(0).u16(0).u16(1).u16(1).i16(0).u16(0xFFFF);
        cases.push_back(
            {"kerning count", w.take(), [&](auto& r) { return fails(r.read_define_font_2_inner(3, false)); }});
    }
    // Convolution 255 x 255 with a few bytes.
    cases.push_back(
        {"convolution size", {5, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0}, [&](auto& r) { return fails(r.read_filter()); }});
    // Gradient filter of 255 colours with none present.
    cases.push_back({"gradient filter count", {4, 255}, [&](auto& r) { return fails(r.read_filter()); }});
    // Scene and label counts near 2^32.
    cases.push_back({"scene count", {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, [&](auto& r) {
                         return fails(r.read_define_scene_and_frame_label_data());
                     }});
    // Exports, symbol classes and imports of 65535 entries.
    cases.push_back({"export count", {0xFF, 0xFF, 1, 0}, [&](auto& r) { return fails(r.read_export_assets()); }});
    cases.push_back({"symbol count", {0xFF, 0xFF, 1, 0}, [&](auto& r) { return fails(r.read_symbol_class()); }});
    // A clip action of 4 GiB.
    cases.push_back({"clip action size", {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, [&](auto& r) {
                         return fails(r.read_clip_actions());
                     }});
    // An alpha offset of 4 GiB.
    cases.push_back({"alpha offset", {1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1}, [&](auto& r) {
                         return fails(r.read_define_bits_jpeg_3(3));
                     }});
    // DefineFont with a first offset of 65534 (32767 glyphs).
    cases.push_back(
        {"DefineFont glyphs", {1, 0, 0xFE, 0xFF, 0, 0}, [&](auto& r) { return fails(r.read_define_font_1()); }});
    // A text record announcing 255 glyphs of 32 bits.
    {
        ByteWriter w;
        w.u16(1).rect({}).matrix({}).u8(32).u8(32).u8(0x80).u8(255).u32(0);
        cases.push_back({"text glyphs", w.take(), [&](auto& r) { return fails(r.read_define_text(1)); }});
    }
    for (auto& c : cases) {
        Watch w;
        swf::read::Reader r(c.body, 10);
        EXPECT_TRUE(c.read(r)) << c.what;
        EXPECT_LE(w.largest(), 16u << 20) << c.what;
    }

    // Tag lengths of 4 GiB and files declaring 4 GiB.
    Bytes stream = {0xBF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3};
    swf_test::ParseReport report;
    {
        Watch w;
        swf_test::parse_all_tags(stream, 10, report);
        EXPECT_LE(w.largest(), 1u << 20);
    }
    EXPECT_EQ(report.truncated, 1);
    for (auto c : {swfbuild::Compression::None, swfbuild::Compression::Zlib, swfbuild::Compression::Lzma}) {
        auto file = swfbuild::wrap_file(13, c, swfbuild::MovieBuilder(13).body(), 0xFFFFFFFFu);
        Watch w;
        auto buf = swf::read::decompress_swf_admitted(file, [](std::uint64_t) { return true; });
        EXPECT_TRUE(buf);
        EXPECT_LE(w.largest(), 1u << 20);
    }
}

TEST(Robustness, SpritesNestedBeyondTheBound) {
    // 40 sprites each inside the last: the walk stops at its depth bound.
    Bytes inner = swfbuild::tag(0, {});
    for (int i = 0; i < 40; ++i) {
        ByteWriter w;
        w.u16(static_cast<std::uint16_t>(i + 1)).u16(1).bytes(inner);
        inner = swfbuild::tag(39, w.data());
    }
    swf_test::ParseReport report;
    swf_test::parse_all_tags(inner, 10, report);
    EXPECT_EQ(report.max_depth, swf_test::kMaxSpriteDepth - 1);
    ASSERT_EQ(report.failures.size(), 1u);
}

}  // namespace
