// Saving a movie as a SWF file: the suggested name from the movie's URL, and
// the rebuilt file read back by python3's zlib and lzma (the original's body
// again) and played by the harness with the original's frames. Inputs are
// the haxe movies, stored as haxe wrote them, and the stored one compressed
// by python3 in the zlib and LZMA forms.
#include <gtest/gtest.h>

#include <fstream>

#include "core/debug_ui/swf_export.hpp"
#include "movie_windows_fixture.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_debug_ui::swf_export_test {
namespace {

using testing::MovieWindowsTest;

TEST(SuggestedSwfName, IsTheLastPathSegmentAsWritten) {
    struct Case {
        const char* url;
        const char* name;
    };
    const Case cases[] = {
        {"https://example.com/games/demo.swf?level=2#start", "demo.swf"},
        {"http://example.com/play.php?game=7", "play.php"},
        {"http://example.com/My%20Game.swf", "My%20Game.swf"},
        {"file:///home/user/Flash/movie.swf", "movie.swf"},
        {"http://example.com/games/", ""},
        {"file:///", ""},
        // Not absolute, or no hierarchical path: the identity text.
        {"", "0x1234.swf"},
        {"games/demo.swf", "0x1234.swf"},
        {"data:application/x-shockwave-flash;base64,RldT", "0x1234.swf"},
        {"about:blank", "0x1234.swf"},
        // Spaces and controls in a URL are escaped by the parser; a segment
        // never holds "/", so the name is the parser's own text.
        {"http://example.com/a b\t.swf", "a%20b.swf"},
    };
    for (const auto& c : cases) EXPECT_EQ(suggested_swf_name(c.url, "0x1234"), c.name) << c.url;
}

// A movie put together by hand: the file's length field is the one of the
// body written, whatever the header declared; 24 frames per second are
// 0x1800; an empty tag stream still makes a whole header.
TEST(RebuildSwf, WritesTheHeaderOfTheBodyItBuilds) {
    pennon_common::tag_utils::SwfMovieData movie;
    movie.header.header.version = 9;
    movie.header.header.stage_size = {swf::Twips{0}, swf::Twips{11000}, swf::Twips{0}, swf::Twips{8000}};
    movie.header.header.frame_rate = swf::Fixed8::from_bits(24 * 256);
    movie.header.header.num_frames = 3;
    movie.header.uncompressed_len = 123456;
    const std::vector<std::uint8_t> tags = {0x40, 0x00, 0x40, 0x00, 0x40, 0x00, 0x00, 0x00};
    for (const bool empty : {false, true}) {
        movie.data = std::make_shared<const std::vector<std::uint8_t>>(empty ? std::vector<std::uint8_t>{} : tags);
        const auto file = rebuild_swf(movie);
        ASSERT_TRUE(file);
        const auto& b = *file;
        ASSERT_GE(b.size(), 8u);
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "FWS\x09");
        const std::uint32_t length = b[4] | b[5] << 8 | b[6] << 16 | static_cast<std::uint32_t>(b[7]) << 24;
        EXPECT_EQ(length, b.size());
        // 5 + 4 * 15 bits of rectangle: 9 bytes, then the rate and the count.
        ASSERT_EQ(b.size(), 8u + 9u + 4u + (empty ? 0u : tags.size()));
        EXPECT_EQ(b[8 + 9], 0x00);
        EXPECT_EQ(b[8 + 10], 0x18);
        EXPECT_EQ(b[8 + 11], 3);
        EXPECT_TRUE(std::equal(b.begin() + 21, b.end(), empty ? b.end() : tags.begin()));
        // Our own reader takes it back with the same header.
        const auto read = pennon_common::tag_utils::SwfMovieData::from_data(b, "file:///x.swf", std::nullopt);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->header.header.stage_size.x_max.get(), 11000);
        EXPECT_EQ(read->header.header.frame_rate.get(), 24 * 256);
        EXPECT_EQ(read->bytes().size(), empty ? 0u : tags.size());
    }
}

// Checks a saved file against the original: same signature and version, the
// length field of the body written, the LZMA length field, and the same
// stage rectangle, frame rate, frame count and tags once decompressed.
constexpr const char* kCompareSwfs = R"PY(
import lzma, struct, sys, zlib

def read(path):
    b = open(path, 'rb').read()
    sig, version, length = b[:3], b[3], struct.unpack('<I', b[4:8])[0]
    if sig == b'FWS':
        body = b[8:]
    elif sig == b'CWS':
        body = zlib.decompress(b[8:])
    elif sig == b'ZWS':
        raw_len = struct.unpack('<I', b[8:12])[0]
        if raw_len != len(b) - 17:
            sys.exit('LZMA length field %d for %d bytes' % (raw_len, len(b) - 17))
        body = lzma.decompress(b[12:17] + struct.pack('<q', -1) + b[17:], format=lzma.FORMAT_ALONE)
    else:
        sys.exit('signature %r' % sig)
    return sig, version, length, body

def fields(body):
    nbits = body[0] >> 3
    nbytes = (5 + 4 * nbits + 7) // 8
    bits = int.from_bytes(body[:nbytes], 'big')
    total = nbytes * 8
    rect = []
    for i in range(4):
        shift = total - 5 - (i + 1) * nbits
        v = (bits >> shift) & ((1 << nbits) - 1)
        if nbits and v >> (nbits - 1):
            v -= 1 << nbits
        rect.append(v)
    rate, count = struct.unpack('<HH', body[nbytes:nbytes + 4])
    return rect, rate, count, body[nbytes + 4:]

saved, original = read(sys.argv[1]), read(sys.argv[2])
if saved[0] != original[0] or saved[1] != original[1]:
    sys.exit('header %r %d, original %r %d' % (saved[0], saved[1], original[0], original[1]))
if saved[2] != len(saved[3]) + 8:
    sys.exit('length field %d for a body of %d' % (saved[2], len(saved[3])))
a, b = fields(saved[3]), fields(original[3])
for name, x, y in zip(('rect', 'rate', 'frames'), a[:3], b[:3]):
    if x != y:
        sys.exit('%s %r, original %r' % (name, x, y))
if a[3] != b[3]:
    sys.exit('tags differ: %d and %d bytes' % (len(a[3]), len(b[3])))
print('same body of %d bytes' % len(saved[3]))
)PY";

// The stored haxe movie compressed by python3.
constexpr const char* kCompress = R"PY(
import lzma, struct, sys, zlib
b = open(sys.argv[1], 'rb').read()
body = b[8:]
if sys.argv[3] == 'zlib':
    out = b'CWS' + b[3:8] + zlib.compress(body)
else:
    packed = lzma.compress(body, format=lzma.FORMAT_ALONE)
    out = b'ZWS' + b[3:8] + struct.pack('<I', len(packed) - 13) + packed[:5] + packed[13:]
open(sys.argv[2], 'wb').write(out)
)PY";

struct ExportCase {
    const char* name;
    const char* source;
    const char* compress;  // by python3, or null for the haxe file as it is
    const char* signature;
};

class SwfExport : public MovieWindowsTest, public ::testing::WithParamInterface<ExportCase> {
protected:
    std::filesystem::path movie_path() override {
        const auto source = std::filesystem::path(DEBUG_UI_FIXTURES) / GetParam().source;
        if (!GetParam().compress) return source;
        const auto made = folder.path / GetParam().name;
        const auto run = python(kCompress, {source.string(), made.string(), GetParam().compress});
        EXPECT_EQ(run.status, 0) << run.output;
        return made;
    }

    // The first frames the harness draws of a file.
    static std::vector<std::vector<std::uint8_t>> frames_of(const std::filesystem::path& file) {
        pennon_loading::testing::HeadlessOptions options;
        options.movie = file;
        options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
        auto opened = pennon_loading::testing::Headless::open(options);
        EXPECT_TRUE(opened) << opened.error();
        std::vector<std::vector<std::uint8_t>> frames;
        if (!opened) return frames;
        for (int i = 0; i < 6; ++i) {
            (*opened)->step();
            frames.push_back((*opened)->render());
        }
        return frames;
    }

    testlib::TempFolder folder{"dbgmovie-swf"};
};

TEST_P(SwfExport, TheMovieWindowSavesTheOriginalBodyThatPlaysAlike) {
    const auto movie = root_movie();
    ui().queue_message(pennon_core::debug_message::OpenRootMovieWindow{});
    frame();
    const std::string name = movie_window_name(movie.gc());
    ASSERT_EQ(ui().movies.size(), 1u);
    place_window(name);
    ASSERT_TRUE(click_item(name, item_id(name, {"Save File..."})));
    auto items = ui().take_items_to_save();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].suggested_name, movie_path().filename().string());
    const std::string signature(items[0].data.begin(), items[0].data.begin() + 3);
    EXPECT_EQ(signature, GetParam().signature);

    const auto saved = folder.path / "saved.swf";
    std::ofstream(saved, std::ios::binary)
        .write(reinterpret_cast<const char*>(items[0].data.data()), static_cast<std::streamsize>(items[0].data.size()));
    const auto run = python(kCompareSwfs, {saved.string(), movie_path().string()});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("same body"), std::string::npos) << run.output;

    const auto original_frames = frames_of(movie_path());
    const auto saved_frames = frames_of(saved);
    ASSERT_EQ(saved_frames.size(), original_frames.size());
    for (std::size_t i = 0; i < saved_frames.size(); ++i) EXPECT_TRUE(saved_frames[i] == original_frames[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Compressions, SwfExport,
                         ::testing::Values(ExportCase{"DebugMovie.swf", "DebugMovie.swf", nullptr, "FWS"},
                                           ExportCase{"MovieLoader.swf", "MovieLoader.swf", nullptr, "CWS"},
                                           ExportCase{"Zlib.swf", "DebugMovie.swf", "zlib", "CWS"},
                                           ExportCase{"Lzma.swf", "DebugMovie.swf", "lzma", "ZWS"}),
                         [](const auto& info) {
                             return std::string(info.param.signature) + "_" + std::to_string(info.index);
                         });

}  // namespace
}  // namespace pennon_debug_ui::swf_export_test
