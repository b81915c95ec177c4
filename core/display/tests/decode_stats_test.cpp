// Bitmap statistics count each movie-bitmap decode: one decode, its pixel
// bytes and its time (none for a failed decode).
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <vector>

#include "core/display/character.hpp"
#include "core/display/compressed_bitmap.hpp"
#include "core/display/decode_stats.hpp"
#include "memory/memory_owners.hpp"
#include "memory/tests/memory_test_support.hpp"
#include "render/backend.hpp"

namespace pennon_display::decode_stats_test {
namespace {

// The switch is read once per process: set before any test reads it.
const bool kStatsSwitched = setenv("PENNON_BITMAP_STATS", "1", 1) == 0;

using B = std::vector<std::uint8_t>;

// The vector is copied into a shared one, and the slice runs from 0 to its full size. Width and
// height are passed on unchecked against the data, so a test can pair any size with bytes that do
// not inflate.
std::shared_ptr<CompressedBitmap> lossless(std::uint16_t w, std::uint16_t h, const B& data) {
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(data);
    return std::make_shared<CompressedBitmap>(CompressedBitmap::Lossless{
        2, 1, {swf::types::BitmapFormat::Kind::Rgb32, 0}, w, h, {bytes, 0, 0, bytes->size()}});
}

TEST(DecodeStats, EachDecodeIsCountedWithItsBytesAndTime) {
    ASSERT_TRUE(kStatsSwitched);
    ASSERT_TRUE(pennon_memory::bitmap_stats::on());
    pennon_memory::test::reset_memory_state();
    pennon_render::NullRenderer renderer({100, 100, 1.0});
    auto& c = bitmap_stats::DECODES[static_cast<std::size_t>(bitmap_stats::DecodeKind::Lossless)];
    // The counters are shared by the whole process, so the test keeps their starting values and
    // checks only what its own decodes add.
    const auto decodes = c.decodes.load(), bytes = c.bytes.load(), nanos = c.nanos.load();

    B pixels(3 * 5 * 4, 0x80);
    // compressBound gives the worst-case size. compress then stores the real length in len, and
    // the vector is cut to it so that no padding follows the stream.
    uLongf len = compressBound(static_cast<uLong>(pixels.size()));
    B packed(len);
    ASSERT_EQ(compress(packed.data(), &len, pixels.data(), static_cast<uLong>(pixels.size())), Z_OK);
    packed.resize(len);
    BitmapCharacter good(lossless(3, 5, packed));
    ASSERT_TRUE(good.bitmap_handle(renderer));
    EXPECT_EQ(c.decodes.load(), decodes + 1);
    EXPECT_EQ(c.bytes.load(), bytes + 3 * 5 * 4);
    const auto after_good = c.nanos.load();
    EXPECT_GT(after_good, nanos);

    BitmapCharacter bad(lossless(4, 4, B{0xDE, 0xAD}));
    // The two bytes are no zlib stream, yet the failed decode still adds one decode and the 4 * 4
    // * 4 = 64 bytes its size declares. Only the time stays at after_good.
    EXPECT_FALSE(bad.bitmap_handle(renderer));
    EXPECT_EQ(c.decodes.load(), decodes + 2);
    EXPECT_EQ(c.bytes.load(), bytes + 3 * 5 * 4 + 4 * 4 * 4);
    EXPECT_EQ(c.nanos.load(), after_good);
}

}  // namespace
}  // namespace pennon_display::decode_stats_test
