// Screen Video: the format's rules on hand-made frames, and every frame of
// streams encoded by ffmpeg (and of block sizes ffmpeg does not write)
// against ffmpeg's own decode, byte for byte.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "video/software/decoder/screen.hpp"
#include "video/software/tests/capture_sink.hpp"
#include "video/software/tests/flv_frames.hpp"

namespace screen_test {

namespace {

using pennon_video::EncodedFrame;
using pennon_video::FrameDependency;
using pennon_video_software::decoder::screen::ScreenError;
using pennon_video_software::decoder::screen::ScreenVideoDecoder;

using video_test::Capture;

EncodedFrame frame_of(const std::vector<std::uint8_t>& bytes) {
    return EncodedFrame{pennon_video::VideoCodec::ScreenVideo, bytes, 0};
}

// Turns a result into text, so that one comparison covers success and the exact message, and a
// mismatch prints it.
std::string error_text(const pennon_video::Result<void>& r) { return r ? "ok" : r.error().display(); }

// A frame of one block size code, each block's data as given (empty: unchanged).
std::vector<std::uint8_t> make_frame(int type, int bw_code, int width, int bh_code, int height,
                                     const std::vector<std::vector<std::uint8_t>>& blocks) {
    // Each size field is a 4-bit block size code above a 12-bit length, high byte first. Code 0 is
    // 16 pixels and code 1 is 32. A keyframe of 40 x 20 with code 1 both ways starts 13 10 28 10
    // 14.
    std::vector<std::uint8_t> f{static_cast<std::uint8_t>(type << 4 | 3),
                                static_cast<std::uint8_t>(bw_code << 4 | width >> 8), static_cast<std::uint8_t>(width),
                                static_cast<std::uint8_t>(bh_code << 4 | height >> 8),
                                static_cast<std::uint8_t>(height)};
    for (const auto& raw : blocks) {
        if (raw.empty()) {
            f.push_back(0);
            f.push_back(0);
            continue;
        }
        // compressBound gives the worst case to allocate; compress then lowers n to the real size,
        // and only that many bytes follow the two-byte length. A block therefore has to compress
        // to less than 64 KiB.
        uLongf n = compressBound(raw.size());
        std::vector<std::uint8_t> z(n);
        compress(z.data(), &n, raw.data(), raw.size());
        f.push_back(static_cast<std::uint8_t>(n >> 8));
        f.push_back(static_cast<std::uint8_t>(n));
        f.insert(f.end(), z.begin(), z.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return f;
}

TEST(ScreenVideo, KeyframeWithAnUnchangedBlockIsInvalidButAnInterframeIsNot) {
    ScreenVideoDecoder d;
    Capture sink;
    // Type 1, 32 x 32 pixels in one 32 x 32 block, and a block length of 0, which means unchanged.
    std::vector<std::uint8_t> key{0x10, 0x10, 0x20, 0x10, 0x20, 0x00, 0x00};
    EXPECT_EQ(error_text(d.decode_frame_dyn(frame_of(key), sink)),
              "Not all blocks were updated by a supposed keyframe");
    EXPECT_EQ(sink.calls, 0);
    // After a keyframe of that size the same bytes as an interframe change nothing.
    std::vector<std::uint8_t> grey(32 * 32 * 3, 0x40);
    ASSERT_TRUE(d.decode_frame_dyn(frame_of(make_frame(1, 1, 32, 1, 32, {grey})), sink));
    auto before = sink.data;
    std::vector<std::uint8_t> inter = key;
    // Only the type nibble changes, from keyframe to interframe.
    inter[0] = 0x20;
    ASSERT_TRUE(d.decode_frame_dyn(frame_of(inter), sink));
    EXPECT_EQ(sink.data, before);
    // A frame that changes nothing still hands the whole picture to the sink; the failed keyframe
    // did not.
    EXPECT_EQ(sink.calls, 2);
}

TEST(ScreenVideo, BlocksRunBottomUpAndPixelsTurnToRgb) {
    // 40 x 20 with 32 x 32 blocks: a 32 x 20 block, then an 8 x 20 block.
    std::vector<std::uint8_t> left(32 * 20 * 3, 0), right(8 * 20 * 3, 0);
    left[0] = 1, left[1] = 2, left[2] = 3;  // first pixel of the block's bottom row: b, g, r
    // Seven pixels into the first stored row, which is column 32 + 7 = 39 of the picture.
    right[3 * 7] = 9;                       // blue of the right block's bottom-right pixel
    ScreenVideoDecoder d;
    Capture sink;
    ASSERT_EQ(error_text(d.decode_frame_dyn(frame_of(make_frame(1, 1, 40, 1, 20, {left, right})), sink)), "ok");
    ASSERT_EQ(sink.width, 40u);
    ASSERT_EQ(sink.height, 20u);
    // The sink gets rows from the top down, so the first stored row of a block ends up as row 19.
    // Bytes come out as r, g, b, which puts the last pixel's blue at 39 * 3 + 2.
    const std::uint8_t* last_row = sink.data.data() + 19 * 40 * 3;
    EXPECT_EQ(last_row[0], 3);
    EXPECT_EQ(last_row[1], 2);
    EXPECT_EQ(last_row[2], 1);
    EXPECT_EQ(last_row[39 * 3 + 2], 9);
}

TEST(ScreenVideo, Errors) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* text;
    };
    std::vector<std::uint8_t> block(16 * 16 * 3, 7);
    // A valid frame that loses its last three bytes, so the block's stated length runs past the
    // end.
    auto cut = make_frame(1, 0, 16, 0, 16, {block});
    cut.resize(cut.size() - 3);
    std::vector<Case> cases = {
        {"empty", {}, "Unexpected end of file"},
        {"interframe first", {0x23, 0x00, 0x10, 0x00, 0x10, 0, 0}, "Missing reference frame"},
        {"short header", {0x13, 0x00, 0x10}, "Unexpected end of file"},
        {"size cut off", {0x13, 0x00, 0x10, 0x00, 0x10, 0x00}, "Unexpected end of file"},
        {"block data cut off", cut, "Unexpected end of file"},
        {"not zlib", {0x13, 0x00, 0x10, 0x00, 0x10, 0x00, 0x02, 0xFF, 0xFF}, "Decompression error"},
    };
    for (const auto& c : cases) {
        // A new decoder per case: a picture left from another case would give the interframe the
        // reference it must lack.
        ScreenVideoDecoder d;
        Capture sink;
        EXPECT_EQ(error_text(d.decode_frame_dyn(frame_of(c.bytes), sink)), c.text) << c.name;
        EXPECT_EQ(sink.calls, 0) << c.name;
    }
}

TEST(ScreenVideo, ZeroSizedFramesReadNoBlocks) {
    ScreenVideoDecoder d;
    Capture sink;
    // Width 0 and height 16, with no block lengths after the header: the decode succeeds and the
    // sink receives an empty picture.
    ASSERT_TRUE(d.decode_frame_dyn(frame_of({0x13, 0x00, 0x00, 0x00, 0x10}), sink));
    EXPECT_EQ(sink.calls, 1);
    EXPECT_EQ(sink.width, 0u);
    EXPECT_TRUE(sink.data.empty());
}

TEST(ScreenVideo, ShortBlockDataShowsBlackAndCutOffFramesKeepEarlierBlocks) {
    ScreenVideoDecoder d;
    Capture sink;
    // One 16 x 16 block whose data inflates to only 10 bytes: the rest is black
    // even though an earlier frame left other bytes in the scratch buffer.
    std::vector<std::uint8_t> full(16 * 16 * 3, 200);
    ASSERT_TRUE(d.decode_frame_dyn(frame_of(make_frame(1, 0, 16, 0, 16, {full})), sink));
    std::vector<std::uint8_t> shortblock(10, 50);
    ASSERT_TRUE(d.decode_frame_dyn(frame_of(make_frame(1, 0, 16, 0, 16, {shortblock})), sink));
    std::size_t nonblack = 0;
    // The comparison adds 0 or 1, so this counts the bytes that are not black: 10 of the picture's
    // 768.
    for (auto b : sink.data) nonblack += b != 0;
    EXPECT_EQ(nonblack, 10u);

    // Two blocks (32 x 16); the second block's data is cut: the first stays.
    std::vector<std::uint8_t> a(16 * 16 * 3, 90), b(16 * 16 * 3, 30);
    // A keyframe of the new size sets both blocks to 30, so the values checked at the end tell
    // which frame each block came from.
    ASSERT_TRUE(d.decode_frame_dyn(frame_of(make_frame(1, 0, 32, 0, 16, {b, b})), sink));
    auto cut = make_frame(2, 0, 32, 0, 16, {a, b});
    cut.resize(cut.size() - 5);
    EXPECT_EQ(error_text(d.decode_frame_dyn(frame_of(cut), sink)), "Unexpected end of file");
    // An interframe with both blocks unchanged brings out the picture the decoder holds after the
    // failed frame.
    ASSERT_TRUE(d.decode_frame_dyn(frame_of(make_frame(2, 0, 32, 0, 16, {{}, {}})), sink));
    EXPECT_EQ(sink.data[0], 90);       // left block: the cut frame's first block
    // Column 16 of the top row, three bytes per pixel.
    EXPECT_EQ(sink.data[16 * 3], 30);  // right block: unchanged
}

TEST(ScreenVideo, PreloadReadsTheFrameType) {
    ScreenVideoDecoder d;
    // One byte is enough, as only its high nibble is needed: 1 depends on nothing, 2 on the past,
    // and 3 is refused.
    EXPECT_EQ(*d.preload_frame(frame_of({0x13})), FrameDependency::None);
    EXPECT_EQ(*d.preload_frame(frame_of({0x23})), FrameDependency::Past);
    auto bad = d.preload_frame(frame_of({0x30}));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().display(), "Invalid frame type: 3");
    // The general error carries the decoder's own error object; the cast checks that its concrete
    // type and frame type can still be reached.
    auto* boxed = dynamic_cast<const ScreenError*>(bad.error().decoder.get());
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(boxed->frame_type(), 3);
}

TEST(ScreenVideo, MatchesFfmpegFrameForFrame) {
    for (const char* name :
         {"flashsv_64x48", "flashsv_50x38", "flashsv_200x130", "flashsv_4095x16", "flashsv_blocks"}) {
        std::string base = std::string(VIDEO_FIXTURES) + "/" + name;
        auto tags = video_test::video_tags(video_test::read_file(base + ".flv"));
        auto reference = video_test::read_file(base + ".rgb");
        ASSERT_FALSE(tags.empty()) << name;
        // One decoder for the stream, since interframes leave unchanged blocks as the frames
        // before them set them.
        ScreenVideoDecoder d;
        Capture sink;
        std::size_t offset = 0;
        for (std::size_t i = 0; i < tags.size(); ++i) {
            // This decoder takes the whole tag body with its header byte, the form make_frame
            // builds, not the stripped payload.
            ASSERT_EQ(error_text(d.decode_frame_dyn(frame_of(tags[i].body), sink)), "ok") << name << " frame " << i;
            std::size_t n = sink.data.size();
            // Checked before the comparison, which would otherwise read past the reference.
            ASSERT_LE(offset + n, reference.size()) << name;
            ASSERT_EQ(0, std::memcmp(sink.data.data(), reference.data() + offset, n)) << name << " frame " << i;
            offset += n;
        }
        // Frame sizes come from the decoder, so this final check shows that the reference holds no
        // further frames.
        EXPECT_EQ(offset, reference.size()) << name;
    }
}

}  // namespace

}  // namespace screen_test
