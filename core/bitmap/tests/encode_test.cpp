// The PNG and JPEG encoders against ImageMagick: its pictures stored as
// BitmapData pixels, encoded here and decoded by ImageMagick.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "core/bitmap/encode.hpp"
#include "core/bitmap/pixel_ops.hpp"
#include "fake_renderer.hpp"
#include "testlib/files/temp_folder.hpp"

namespace pennon_bitmap::encode_test {
namespace {

using pennon_bitmap_test::RecordingRenderer;

// Runs a shell command and returns what it writes to standard output, read in blocks until fread
// gives 0. A process that can't be started gives an empty vector, so failures show as missing
// bytes rather than as an error.
std::vector<std::uint8_t> run_bytes(const std::string& cmd) {
    std::vector<std::uint8_t> out;
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return out;
    std::uint8_t buf[65536];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.insert(out.end(), buf, buf + n);
    pclose(p);
    return out;
}

// Keeps everything the encoder writes, in order. Returning nullopt tells the encoder to go on.
class Collect final : public EncodeOutput {
public:
    std::optional<EncodeFailure> write(std::span<const std::uint8_t> b) override {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
};

// An ImageMagick picture as straight RGBA rows.
std::vector<std::uint8_t> magick_rgba(const std::string& args, std::uint32_t w, std::uint32_t h) {
    auto rgba = run_bytes("convert " + args + " -depth 8 rgba:- 2>/dev/null");
    // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
    EXPECT_EQ(rgba.size(), std::size_t{w} * h * 4) << args;
    return rgba;
}

// Packs straight RGBA bytes into ARGB and lets set_pixel32 premultiply them: bytes 255, 0, 0, 128
// become 0x80FF0000, stored with red 128.
BitmapData stored(const std::vector<std::uint8_t>& rgba, std::uint32_t w, std::uint32_t h, bool transparent) {
    RecordingRenderer r;
    auto bd = *BitmapData::try_new(w, h, transparent, 0);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint8_t* p = &rgba[(std::size_t{y} * w + x) * 4];
            // The widening comes before the shift, since a byte promoted to int and shifted by 24
            // could reach the sign bit.
            set_pixel32(r, bd, x, y,
                        std::uint32_t{p[3]} << 24 | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]);
        }
    return bd;
}

std::vector<std::uint8_t> decoded(const testlib::TempFolder& folder, const std::vector<std::uint8_t>& file,
                                  const char* name, const char* format) {
    const auto path = folder.path / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // ImageMagick opens the file. A named stream would still be open and might hold back bytes.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    return run_bytes("convert '" + path.string() + "' -depth 8 " + format + ":- 2>/dev/null");
}

// `args` goes into a shell command as it stands and so carries its own quoting. `transparent` is
// the bitmap's flag, while `colour_type` is the PNG type expected from the pixels: 2 for RGB, 6
// for RGBA. The first row sets them apart, with a transparent bitmap whose pixels are all opaque.
struct Picture {
    const char* args;
    std::uint32_t w, h;
    bool transparent;
    int colour_type;
};

// PNG is exact: ImageMagick reads back the straight colours the store gives,
// as RGB when every pixel is opaque and as RGBA otherwise, whatever the
// bitmap's flag.
TEST(EncodePng, ImageMagickPicturesRoundTrip) {
    testlib::TempFolder folder("png");
    const Picture pictures[] = {
        {"rose:", 70, 46, true, 2},
        {"rose: -alpha set -channel A -fx 'i/w' +channel", 70, 46, true, 6},
        {"-size 40x24 gradient:'#f008'-'#0f0f'", 40, 24, true, 6},
        {"-seed 4 -size 33x17 plasma:red-blue", 33, 17, false, 2},
    };
    for (const auto& pic : pictures) {
        for (bool fast : {false, true}) {
            const auto rgba = magick_rgba(pic.args, pic.w, pic.h);
            const auto bd = stored(rgba, pic.w, pic.h, pic.transparent);
            const PixelRegion region{0, 0, pic.w, pic.h};
            // The pixels decide the channel count, which must be the same for the row buffer,
            // straight_rows and encode_png; the buffer has no padding between rows.
            const int channels = region_is_opaque(bd.raw(), region) ? 3 : 4;
            EXPECT_EQ(channels == 3 ? 2 : 6, pic.colour_type) << pic.args;
            std::vector<std::uint8_t> rows(std::size_t{pic.w} * pic.h * channels);
            straight_rows(bd.raw(), region, channels, rows);
            Collect out;
            ASSERT_FALSE(encode_png(rows, pic.w, pic.h, channels, fast, out));
            ASSERT_GT(out.bytes.size(), 33u);
            // A PNG starts with an 8-byte signature and a 25-byte header chunk, 33 bytes together.
            // The header's data starts at byte 16 with width and height at 4 bytes each, then the
            // bit depth at 24 and the colour type at 25.
            EXPECT_EQ(out.bytes[25], pic.colour_type) << pic.args;
            const auto back = decoded(folder, out.bytes, "p.png", "rgba");
            ASSERT_EQ(back.size(), rgba.size()) << pic.args;
            for (std::uint32_t i = 0; i < pic.w * pic.h; ++i) {
                // The comparison is with the stored colour, not the original picture, because
                // premultiplying loses precision at partial alpha: green 128 at alpha 128 is
                // stored as 64 and comes back as 127.
                const Color want = unpremultiply(bd->pixels()[i]);
                // A three-channel file carries no alpha, and decoding it to RGBA fills in 255.
                const std::uint8_t want_a = channels == 3 ? 255 : want.a;
                ASSERT_EQ(back[i * 4 + 0], want.r) << pic.args << " pixel " << i;
                ASSERT_EQ(back[i * 4 + 1], want.g) << pic.args << " pixel " << i;
                ASSERT_EQ(back[i * 4 + 2], want.b) << pic.args << " pixel " << i;
                ASSERT_EQ(back[i * 4 + 3], want_a) << pic.args << " pixel " << i;
            }
        }
    }
}

// JPEG keeps the stored (premultiplied) channels, the picture over black,
// within the error its quality allows: no worse than ImageMagick's own
// encoding of the same pixels at that quality (with some slack); lower
// quality gives smaller files.
TEST(EncodeJpeg, ImageMagickPicturesWithinTheQualitysError) {
    testlib::TempFolder folder("jpeg");
    // Alpha rises from one half at the left edge to nearly full at the right, so the premultiplied
    // channels differ clearly from the straight ones.
    const auto rgba = magick_rgba("rose: -alpha set -channel A -fx '0.5+i/w/2' +channel", 70, 46);
    const auto bd = stored(rgba, 70, 46, true);
    const PixelRegion region{0, 0, 70, 46};
    std::vector<std::uint8_t> rgb(70 * 46 * 3);
    premultiplied_rgb_rows(bd.raw(), region, rgb);
    const auto raw = folder.path / "p.rgb";
    std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(rgb.data()), rgb.size());
    // Mean absolute difference per channel byte against the rows given to both encoders. `back`
    // must hold at least as many bytes as `rgb`.
    auto mean_error = [&](const std::vector<std::uint8_t>& back) {
        double total = 0;
        for (std::size_t i = 0; i < rgb.size(); ++i) total += std::abs(int(back[i]) - int(rgb[i]));
        return total / rgb.size();
    };
    // Starts at the largest value so that the first quality passes the size check.
    std::size_t last_size = SIZE_MAX;
    // The qualities must stay in falling order, as each file has to be strictly smaller than the
    // one before.
    for (const int quality : {100, 90, 80, 30, 1}) {
        // Raw RGB has no header, so the size and depth have to be given before the input name.
        const auto magick = run_bytes("convert -size 70x46 -depth 8 'rgb:" + raw.string() + "' -quality " +
                                      std::to_string(quality) + " jpg:- 2>/dev/null");
        const double magick_error = mean_error(decoded(folder, magick, "m.jpg", "rgb"));
        Collect out;
        ASSERT_FALSE(encode_jpeg(rgb, 70, 46, quality, out));
        ASSERT_GE(out.bytes.size(), 4u);
        // 0xFF 0xD8 is the marker that opens a JPEG file.
        EXPECT_EQ(out.bytes[0], 0xFF);
        EXPECT_EQ(out.bytes[1], 0xD8);
        EXPECT_LT(out.bytes.size(), last_size) << quality;
        last_size = out.bytes.size();
        const auto back = decoded(folder, out.bytes, "p.jpg", "rgb");
        ASSERT_EQ(back.size(), rgb.size());
        // The bound below is relative to this error, and a zero here would mean the reference
        // encoding lost nothing, which isn't expected from JPEG.
        ASSERT_GT(magick_error, 0.0) << quality;
        // The fixed 0.25 gives room where the reference error is small: an error of 0.4 allows
        // 0.75, an error of 4 allows 5.25.
        EXPECT_LE(mean_error(back), magick_error * 1.25 + 0.25) << "quality " << quality;
    }
}

// A half-transparent red pixel: JPEG sees red 128 (over black), PNG 255 with alpha 128.
TEST(EncodeInput, PremultipliedForJpegStraightForPng) {
    RecordingRenderer r;
    auto bd = *BitmapData::try_new(1, 1, true, 0x80FF0000);
    std::vector<std::uint8_t> rgb(3), rgba(4);
    premultiplied_rgb_rows(bd.raw(), {0, 0, 1, 1}, rgb);
    straight_rows(bd.raw(), {0, 0, 1, 1}, 4, rgba);
    EXPECT_EQ(rgb, (std::vector<std::uint8_t>{128, 0, 0}));
    EXPECT_EQ(rgba, (std::vector<std::uint8_t>{255, 0, 0, 128}));
}

// An output that stops taking bytes fails the encode with its own failure.
TEST(EncodeOutputFailure, PassedBack) {
    // Counts each piece before judging it, so once the total passes 40 bytes, further writes are
    // refused too.
    class Full final : public EncodeOutput {
    public:
        std::optional<EncodeFailure> write(std::span<const std::uint8_t> b) override {
            taken += b.size();
            return taken > 40 ? std::optional(EncodeFailure::TooLarge) : std::nullopt;
        }
        std::size_t taken = 0;
    };
    // 12288 equal bytes compress well, yet both files still need more than 40 bytes, so the limit
    // is reached in each format.
    std::vector<std::uint8_t> rows(64 * 64 * 3, 7);
    Full png, jpeg;
    EXPECT_EQ(encode_png(rows, 64, 64, 3, false, png), EncodeFailure::TooLarge);
    EXPECT_EQ(encode_jpeg(rows, 64, 64, 50, jpeg), EncodeFailure::TooLarge);
}

}  // namespace
}  // namespace pennon_bitmap::encode_test
