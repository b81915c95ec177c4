// Generated VP6 and VP6-with-alpha FLV files played by a haxe movie through
// NetStream into a Video of the size the stream codes less the tags' size
// adjustment: every picture is drawn in order and matches ffmpeg's decode of
// the same file (a picture of another size would be stretched and miss); a
// forward seek shows the key frame it lands on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "net_movie.hpp"
#include "render/bitmap.hpp"
#include "testlib/vp6gen/vp6_generator.hpp"

namespace vp6_net_stream_test {

namespace {

using flash_net_test::NetMovie;

constexpr std::size_t kStageWidth = 320, kStageHeight = 240;
constexpr double kFrameMs = 40;  // the generator's tag spacing, one movie frame at 25 fps

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Case {
    const char* name;
    std::uint8_t mb_w, mb_h, crop_w, crop_h;
    bool alpha;
    vp6gen::Coefficients coefficients;
    // A seek to `seek_s` seconds on the movie's `seek_at`-th frame (0: none).
    int seek_at = 0;
    double seek_s = 0;
};

vp6gen::StreamOptions options_of(const Case& c) {
    vp6gen::StreamOptions o;
    o.seed = 4000u + c.mb_w * 31u + c.mb_h;
    o.mb_w = c.mb_w;
    o.mb_h = c.mb_h;
    o.crop_w = c.crop_w;
    o.crop_h = c.crop_h;
    o.alpha = c.alpha;
    o.coefficients = c.coefficients;
    o.frames = 12;
    o.key_interval = 5;
    o.quant_min = 8;
    o.quant_max = 50;
    return o;
}

// ffmpeg's pictures of the file as the renderer draws them: premultiplied
// RGBA, over the stage's black.
std::vector<std::vector<std::uint8_t>> ffmpeg_pictures(const std::filesystem::path& folder, std::size_t w,
                                                       std::size_t h, bool alpha) {
    const auto raw = read_bytes(folder / "clip.yuv");
    const std::size_t frame = w * h + 2 * ((w + 1) / 2) * ((h + 1) / 2) + (alpha ? w * h : 0);
    std::vector<std::vector<std::uint8_t>> out;
    for (std::size_t at = 0; frame != 0 && at + frame <= raw.size(); at += frame) {
        pennon_render::Bitmap b{std::vector<std::uint8_t>(raw.begin() + static_cast<std::ptrdiff_t>(at),
                                                          raw.begin() + static_cast<std::ptrdiff_t>(at + frame)),
                                static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h),
                                alpha ? pennon_render::BitmapFormat::Yuva420p : pennon_render::BitmapFormat::Yuv420p};
        b.to_rgba();
        out.push_back(std::move(b.data));
    }
    return out;
}

// The PSNR of the stage's top-left w x h window against a picture, colour
// channels only; infinity when they are equal.
double psnr(const std::vector<std::uint8_t>& stage, const std::vector<std::uint8_t>& picture, std::size_t w,
            std::size_t h) {
    double sum = 0;
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x)
            for (std::size_t k = 0; k < 3; ++k) {
                const double d = double(stage[(y * kStageWidth + x) * 4 + k]) - double(picture[(y * w + x) * 4 + k]);
                sum += d * d;
            }
    const double mse = sum / double(w * h * 3);
    return mse == 0 ? std::numeric_limits<double>::infinity() : 10 * std::log10(255.0 * 255.0 / mse);
}

// Stage pixels outside the top-left w x h window that are not the black stage.
std::size_t lit_outside(const std::vector<std::uint8_t>& stage, std::size_t w, std::size_t h) {
    std::size_t n = 0;
    for (std::size_t y = 0; y < kStageHeight; ++y)
        for (std::size_t x = 0; x < kStageWidth; ++x)
            if ((x >= w || y >= h) && (stage[(y * kStageWidth + x) * 4] | stage[(y * kStageWidth + x) * 4 + 1] |
                                       stage[(y * kStageWidth + x) * 4 + 2]))
                ++n;
    return n;
}

class Vp6NetStream : public testing::TestWithParam<Case> {};

TEST_P(Vp6NetStream, EveryPictureIsFfmpegsDecodeAtTheCodedSize) {
    const Case c = GetParam();
    const auto o = options_of(c);
    const auto frames = vp6gen::generate(o);
    const std::size_t w = 16u * c.mb_w - c.crop_w, h = 16u * c.mb_h - c.crop_h;
    ASSERT_LE(w, kStageWidth);
    ASSERT_LE(h, kStageHeight);
    NetMovie p(
        "Vp6Streams",
        [&](pennon_loading::testing::HeadlessOptions& ho) {
            ho.parameters = {{"width", std::to_string(w)}, {"height", std::to_string(h)}};
            if (c.seek_at == 0) return;
            ho.parameters.emplace_back("seekAt", std::to_string(c.seek_at));
            ho.parameters.emplace_back("seek", std::to_string(c.seek_s));
        },
        [&](const std::filesystem::path& folder) {
            const auto flv = vp6gen::write_flv(frames, o);
            std::ofstream(folder / "clip.flv", std::ios::binary)
                .write(reinterpret_cast<const char*>(flv.data()), static_cast<std::streamsize>(flv.size()));
            const std::string decode = "ffmpeg -hide_banner -loglevel error -y -i '" + (folder / "clip.flv").string() +
                                       "' -fps_mode passthrough -f rawvideo -pix_fmt " +
                                       (c.alpha ? "yuva420p" : "yuv420p") + " '" + (folder / "clip.yuv").string() + "'";
            ASSERT_EQ(std::system(decode.c_str()), 0);
        });
    ASSERT_TRUE(p.ok());
    const auto want = ffmpeg_pictures(p.folder(), w, h, c.alpha);
    ASSERT_EQ(want.size(), frames.size());

    // Per frame drawn, the picture it shows (the best match) and how well.
    std::vector<std::size_t> shown;
    double worst_psnr = std::numeric_limits<double>::infinity();
    for (int step = 0; step < static_cast<int>(frames.size()) + 8; ++step) {
        p.step();
        const auto stage = p.headless().render();
        ASSERT_EQ(stage.size(), kStageWidth * kStageHeight * 4);
        std::size_t best = 0;
        double best_psnr = -1;
        for (std::size_t i = 0; i < want.size(); ++i)
            if (const double q = psnr(stage, want[i], w, h); q > best_psnr) {
                best_psnr = q;
                best = i;
            }
        // Nothing shown yet: the stage is black.
        if (shown.empty() && lit_outside(stage, 0, 0) == 0) continue;
        EXPECT_EQ(lit_outside(stage, w, h), 0u) << "step " << step << ": the picture is drawn past " << w << "x" << h;
        worst_psnr = std::min(worst_psnr, best_psnr);
        if (shown.empty() || shown.back() != best) shown.push_back(best);
    }
    EXPECT_GE(worst_psnr, 48.0) << c.name;
    RecordProperty("worst_psnr", std::isinf(worst_psnr) ? "inf" : std::to_string(worst_psnr));
    EXPECT_TRUE(p.starting("status NetStream.Play.Start").size() == 1) << p.out();

    // Pictures follow one another a frame each. The first tick after the data
    // arrives moves the clock past the first picture's instant, so playback may
    // start on the second.
    ASSERT_FALSE(shown.empty());
    EXPECT_LE(shown.front(), 1u);
    if (c.seek_at == 0) {
        std::vector<std::size_t> expected;
        for (std::size_t i = shown.front(); i < frames.size(); ++i) expected.push_back(i);
        EXPECT_EQ(shown, expected);
        return;
    }
    // A forward seek lands on the last key frame at or before its time and
    // shows it, then plays on from there.
    std::size_t landing = frames.size();
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (frames[i].key && double(i) * kFrameMs <= c.seek_s * 1000) landing = i;
    ASSERT_LT(landing + 1, frames.size());
    const auto at = std::find(shown.begin(), shown.end(), landing);
    ASSERT_NE(at, shown.end()) << "the landing key frame " << landing << " was never shown";
    ASSERT_GE(at - shown.begin(), 2) << "the seek came after a few pictures";
    for (auto i = shown.begin() + 1; i != at; ++i) EXPECT_EQ(*i, *(i - 1) + 1) << "before the seek";
    EXPECT_LT(*(at - 1), landing);
    std::vector<std::size_t> expected;
    for (std::size_t i = landing; i < frames.size(); ++i) expected.push_back(i);
    EXPECT_EQ(std::vector<std::size_t>(at, shown.end()), expected);
    // Playing on from the landing, the stream says once that its buffer is full.
    const auto& lines = p.lines();
    const auto complete = std::find(lines.begin(), lines.end(), "status NetStream.Seek.Complete");
    ASSERT_NE(complete, lines.end()) << p.out();
    EXPECT_EQ(std::count(complete, lines.end(), "status NetStream.Buffer.Full"), 1) << p.out();
}

INSTANTIATE_TEST_SUITE_P(
    Streams, Vp6NetStream,
    testing::Values(Case{"vp6_154x124", 10, 8, 6, 4, false, vp6gen::Coefficients::Mixed},
                    Case{"vp6_305x231_huffman", 20, 15, 15, 9, false, vp6gen::Coefficients::Huffman},
                    Case{"vp6a_64x48", 4, 3, 0, 0, true, vp6gen::Coefficients::Bool},
                    Case{"vp6a_109x69", 7, 5, 3, 11, true, vp6gen::Coefficients::Mixed},
                    Case{"vp6_seek_forward", 6, 4, 2, 2, false, vp6gen::Coefficients::Bool, 4, 0.45},
                    Case{"vp6a_seek_forward", 5, 4, 1, 3, true, vp6gen::Coefficients::Bool, 4, 0.45}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace vp6_net_stream_test
