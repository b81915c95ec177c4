// The SWF writer: header bytes, smallest rectangles, zlib and LZMA bodies that
// read back, sink failures, and the LoaderInfo.bytes use over a real movie.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "swf/container.hpp"
#include "swf/read.hpp"
#include "swf/write.hpp"

namespace write_test {

namespace {

using swf::Compression;
using swf::Header;
using swf::Rectangle;
using swf::Twips;
using swf::write::VectorSink;

// The rate is the raw 8.8 fixed-point value, so callers shift whole frames per second left by
// eight: 24 << 8 is stored as 6144 and means 24.
Header header(Compression c, std::uint8_t version, Rectangle<Twips> stage, std::int16_t rate, std::uint16_t frames) {
    return Header{c, version, stage, swf::Fixed8{rate}, frames};
}

TEST(Writer, StoredHeaderBytes) {
    VectorSink sink;
    ASSERT_TRUE(swf::write::write_swf(header(Compression::None, 10, {}, 24 << 8, 1), sink));
    // The 15 bytes are the signature (3), version 10, the little-endian length 15 (4), an empty
    // rectangle (1), the rate 0x1800 with its low byte first (2), one frame (2) and the End tag
    // (2). An empty stage needs only the five-bit width field, padded to one byte.
    EXPECT_EQ(sink.data, (std::vector<std::uint8_t>{'F', 'W', 'S', 0x0A, 0x0F, 0, 0, 0, 0x00, 0x00, 0x18, 0x01, 0x00,
                                                    0x00, 0x00}));
}

TEST(Writer, RectanglesUseTheFewestBits) {
    EXPECT_EQ(swf::write::count_sbits(0), 0u);
    // Widths are for two's complement with a sign bit: -1 is the single bit 1 and -2 is 10, but 1
    // needs 01 and 2 needs 010. Zero alone takes no bits.
    EXPECT_EQ(swf::write::count_sbits(-1), 1u);
    EXPECT_EQ(swf::write::count_sbits(1), 2u);
    EXPECT_EQ(swf::write::count_sbits(-2), 2u);
    EXPECT_EQ(swf::write::count_sbits(2), 3u);
    EXPECT_EQ(swf::write::count_sbits(-1073741824), 31u);
    std::vector<std::uint8_t> out;
    swf::write::Writer w(out);
    Rectangle<Twips> stage{Twips{0}, Twips{11000}, Twips{0}, Twips{8000}};
    w.write_rectangle(stage);
    // One width serves all four edges. 11000 needs 14 bits plus a sign, so the size is 5 + 4 * 15
    // = 65 bits, which pads to 9 bytes.
    EXPECT_EQ(out.size(), 9u);
    // The top five bits of the first byte hold the shared width.
    EXPECT_EQ(out[0] >> 3, 15);
    // Every width reads back exactly, extremes included.
    for (auto r : {stage, Rectangle<Twips>{Twips{-1}, Twips{1}, Twips{-2}, Twips{2}},
                   Rectangle<Twips>{Twips{-1073741824}, Twips{1073741823}, Twips{0}, Twips{-5}}}) {
        std::vector<std::uint8_t> bytes;
        swf::write::Writer(bytes).write_rectangle(r);
        swf::read::Reader reader(bytes, 10);
        EXPECT_EQ(*reader.read_rectangle(), r);
        // An empty reader shows that the padding bits were consumed together with the values.
        EXPECT_TRUE(reader.empty());
    }
}

TEST(Writer, CompressedFilesReadBack) {
    Rectangle<Twips> stage{Twips{0}, Twips{11000}, Twips{0}, Twips{8000}};
    for (auto c : {Compression::None, Compression::Zlib, Compression::Lzma}) {
        VectorSink sink;
        ASSERT_TRUE(swf::write::write_swf(header(c, 13, stage, 30 << 8, 7), sink));
        const auto& f = sink.data;
        std::uint32_t declared;
        std::memcpy(&declared, f.data() + 4, 4);
        // Signature, version and length take 8 bytes, then come the rectangle, rate, frame count
        // and End tag, 23 in all.
        EXPECT_EQ(declared, 8u + 9 + 2 + 2 + 2);  // the uncompressed length, whatever the compression
        if (c == Compression::Zlib) {
            EXPECT_EQ(std::string(f.begin(), f.begin() + 3), "CWS");
        }
        if (c == Compression::Lzma) {
            EXPECT_EQ(std::string(f.begin(), f.begin() + 3), "ZWS");
            std::uint32_t packed;
            std::memcpy(&packed, f.data() + 8, 4);
            // An LZMA file has the packed size at offset 8 and five property bytes at 12, so the
            // stream starts at 17. The packed size leaves the property bytes out.
            EXPECT_EQ(packed, f.size() - 17);
            EXPECT_EQ(f[12], 0x5D);
        }
        // The callback agrees to whatever number it gets, so a refusal cannot end the test early.
        auto buf = swf::read::decompress_swf_admitted(f, [](std::uint64_t) { return true; });
        ASSERT_TRUE(buf) << buf.error().to_string();
        EXPECT_EQ(buf->header.header.compression, c);
        EXPECT_EQ(buf->header.header.stage_size, stage);
        EXPECT_EQ(buf->header.header.num_frames, 7);
        // The body begins after the frame count, so only the two zero bytes of the End tag are
        // left.
        EXPECT_EQ(buf->data, (std::vector<std::uint8_t>{0, 0}));
    }
}

// Plays back one prepared answer per write call, then accepts everything once the answers run out.
// Only accepted bytes reach data, so its size shows what really got through.
class ScriptedSink final : public swf::write::Sink {
public:
    std::vector<swf::Result<std::size_t>> answers;
    std::size_t calls = 0;
    std::vector<std::uint8_t> data;
    swf::Result<std::size_t> write(std::span<const std::uint8_t> bytes) override {
        auto a = calls < answers.size() ? answers[calls] : swf::Result<std::size_t>(bytes.size());
        ++calls;
        if (a) {
            // An answer may be larger than the span offered, so it is capped before the copy.
            std::size_t n = std::min(*a, bytes.size());
            data.insert(data.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
            return n;
        }
        return a;
    }
};

TEST(Writer, SinkFailures) {
    using swf::error::IoErrorKind;
    auto h = header(Compression::None, 10, {}, 256, 1);
    ScriptedSink interrupted;
    // The interrupted call must be retried, and the short writes of 1 and 2 bytes must be
    // continued from where they stopped. The unscripted calls take the rest, which makes 15.
    interrupted.answers = {std::unexpected(swf::Error::io(IoErrorKind::Interrupted)), 1, 2};
    ASSERT_TRUE(swf::write::write_swf(h, interrupted));
    EXPECT_EQ(interrupted.data.size(), 15u);

    ScriptedSink full;
    // Taking 0 bytes while some remain must end in an error, not an endless retry. The 4 bytes
    // accepted before it stay in the sink.
    full.answers = {4, 0};
    auto r = swf::write::write_swf(h, full);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().io_kind(), IoErrorKind::WriteZero);
    EXPECT_EQ(r.error().to_string(), "failed to write whole buffer");
    EXPECT_EQ(full.data.size(), 4u);

    ScriptedSink broken;
    broken.answers = {std::unexpected(swf::Error::io(IoErrorKind::Other, "Failed to write to ByteArrayStorage"))};
    EXPECT_EQ(swf::write::write_swf(h, broken).error().to_string(), "Failed to write to ByteArrayStorage");
}

TEST(Writer, LoaderInfoBytesOfARealMovie) {
    std::ifstream in(std::string(SWF_FIXTURES) + "/assets_cws.swf", std::ios::binary);
    // Stream buffer iterators copy raw bytes without skipping whitespace.
    std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    auto movie = swf::read::decompress_swf(file);
    ASSERT_TRUE(movie);
    // Header as stored, the End tag replaced by the movie's tags, the length rewritten.
    Header h = movie->header.header;
    // The body must be stored plain, because the tags are spliced in and the length patched
    // directly in the bytes below.
    h.compression = Compression::None;
    VectorSink sink;
    ASSERT_TRUE(swf::write::write_swf(h, sink));
    auto& bytes = sink.data;
    bytes.resize(bytes.size() - 2);
    bytes.insert(bytes.end(), movie->data.begin(), movie->data.end());
    auto total = static_cast<std::uint32_t>(bytes.size());
    // Offset 4 holds the length of the whole file, header included, so it can be patched only
    // after the tags are in place.
    std::memcpy(bytes.data() + 4, &total, 4);
    auto again = swf::read::decompress_swf(bytes);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->data, movie->data);
    EXPECT_EQ(again->header.header.stage_size, movie->header.header.stage_size);
    EXPECT_EQ(again->header.header.frame_rate, movie->header.header.frame_rate);
    EXPECT_EQ(again->header.background_color, movie->header.background_color);
    EXPECT_EQ(again->header.file_attributes, movie->header.file_attributes);
    EXPECT_EQ(again->header.uncompressed_len, movie->header.uncompressed_len);
}

}  // namespace

}  // namespace write_test
