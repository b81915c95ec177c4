// Writer movies of generated VP6 and VP6-with-alpha streams played by a whole
// player (timeline, display list, the CPU renderer) with the software video
// backend: every VideoFrame is decoded once, in order, with no error or
// warning in the log, and each drawn stage shows ffmpeg's decode of the
// stream's FLV converted as the renderer converts YUV; and a stream declaring
// the largest size costs only what its frames code.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "base/log_writer.hpp"
#include "base/waker.hpp"
#include "core/backend/null_navigator.hpp"
#include "core/display/ops.hpp"
#include "core/loading/root_load.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "core/render_display/render_frame.hpp"
#include "core/timeline/timeline_seams.hpp"
#include "memory/memory_ceiling.hpp"
#include "memory/tests/memory_test_support.hpp"
#include "render/bitmap.hpp"
#include "render/software/backend/software_backend.hpp"
#include "testlib/memory/resident_bound.hpp"
#include "video/software/backend.hpp"

namespace vp6_movie_test {

namespace {

// An unreadable path gives an empty vector, so callers check the size of what they need.
std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The software backend, noting each decode's frame number and outcome.
class Recording final : public pennon_video::VideoBackend {
public:
    // Holds successful decodes only, in call order; sizes grows in step with it, and failed
    // decodes go to failures instead.
    std::vector<std::uint32_t> decoded;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
    std::vector<std::string> failures;

    pennon_video::Result<pennon_video::VideoStreamHandle> register_video_stream(
        std::uint32_t n, std::uint16_t w, std::uint16_t h, pennon_video::VideoCodec c,
        pennon_video::VideoDeblocking d) override {
        return inner_.register_video_stream(n, w, h, c, d);
    }
    pennon_video::Result<void> configure_video_stream_decoder(pennon_video::VideoStreamHandle s,
                                                              std::span<const std::uint8_t> c) override {
        return inner_.configure_video_stream_decoder(s, c);
    }
    pennon_video::Result<pennon_video::FrameDependency> preload_video_stream_frame(
        pennon_video::VideoStreamHandle s, const pennon_video::EncodedFrame& f) override {
        return inner_.preload_video_stream_frame(s, f);
    }
    // The inner backend's result is passed on unchanged, errors included, so the player behaves as
    // it would without the recording.
    pennon_video::Result<pennon_render::BitmapInfo> decode_video_stream_frame(
        pennon_video::VideoStreamHandle s, const pennon_video::EncodedFrame& f,
        pennon_render::RenderBackend& r) override {
        auto out = inner_.decode_video_stream_frame(s, f, r);
        if (out) {
            decoded.push_back(f.frame_id);
            sizes.emplace_back(out->width, out->height);
        } else {
            failures.push_back(out.error().display());
        }
        return out;
    }

private:
    pennon_video_software::SoftwareVideoBackend inner_;
};

// Every error line, and the warnings of the video and display targets.
struct Complaints final : pennon::log::Writer {
    // Guards lines, since records may be written from a thread other than the one that reads them
    // at the end of the test.
    std::mutex mutex;
    std::vector<std::string> lines;
    void write(const pennon::log::Record& r) override {
        // Errors pass from any target, while warnings count only when the target's name contains
        // "video" or "display".
        if (r.level < pennon::log::Level::Warn) return;
        const bool ours =
            r.target.find("video") != std::string_view::npos || r.target.find("display") != std::string_view::npos;
        if (r.level == pennon::log::Level::Warn && !ours) return;
        std::lock_guard lock(mutex);
        lines.push_back(std::string(r.target) + ": " + std::string(r.message));
    }
};

// The alpha flag decides the reference's frame size and pixel format, so it has to agree with the
// fixture; the check on the reference's length catches a wrong value.
struct Movie {
    const char* name;
    bool alpha;
};

class Vp6Movie : public testing::TestWithParam<Movie> {};

TEST_P(Vp6Movie, PlaysEveryFrameAsFfmpegDecodesIt) {
    const Movie movie = GetParam();
    const std::string base = std::string(VP6_FIXTURES) + "/" + movie.name;
    std::ifstream list(std::string(VP6_FIXTURES) + "/movies.txt");
    std::string name;
    int codec = 0, w = 0, h = 0, count = 0;
    // The read comes before the name test, so when the loop stops on a match, the codec, size and
    // count belong to that movie. If the list runs out first, the assertion on the name fails.
    while (list >> name >> codec >> w >> h >> count && name != movie.name) {}
    ASSERT_EQ(name, movie.name);
    const auto err = read_file(base + ".err");
    ASSERT_TRUE(err.empty()) << "ffmpeg: " << std::string(err.begin(), err.end());
    const auto reference = read_file(base + ".yuv");
    const std::size_t width = static_cast<std::size_t>(w), height = static_cast<std::size_t>(h);
    const std::size_t cw = (width + 1) / 2, ch = (height + 1) / 2;
    const std::size_t frame_bytes = width * height + 2 * cw * ch + (movie.alpha ? width * height : 0);
    ASSERT_EQ(reference.size(), frame_bytes * static_cast<std::size_t>(count));

    auto complaints = std::make_shared<Complaints>();
    // Flushing first keeps lines logged before this movie from being counted as its complaints.
    pennon::log::flush();
    pennon::log::add_writer(complaints);

    auto renderer = pennon_render_software::SoftwareRenderBackend::with_thread(1, 1);
    // The builder takes ownership of the renderer and, below, of the video backend. These plain
    // pointers are taken before the moves and are valid only while the player lives.
    auto* raster = renderer.get();
    auto video = std::make_unique<Recording>();
    auto* recording = video.get();
    pennon_core::PlayerBuilder builder;
    pennon_timeline::install_timelines(builder);
    builder.with_renderer(std::move(renderer));
    builder.with_video(std::move(video));
    auto shared = builder.build();
    auto& player = *shared->player;
    player.set_display_list(pennon_display::make_display_list_service());
    player.set_stage_renderer(pennon_render_display::make_stage_renderer());
    auto url = pennon_core::url_from_file_path(base + ".swf");
    ASSERT_TRUE(url);
    auto load = pennon_loading::load_root_movie(shared, pennon_core::Request::get(url->href()), {}, {});
    // The load is polled once with an empty waker and has to be ready at once: nothing here would
    // poll it a second time.
    auto polled = load.poll(pennon::Waker{});
    ASSERT_TRUE(polled.is_ready());
    ASSERT_TRUE(polled.take());
    // The viewport has the picture's own size at scale 1, so framebuffer pixel p can be compared
    // with picture pixel p without any resampling.
    player.set_viewport_dimensions({static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), 1.0});

    // The stage's background under the video, as the movie sets it.
    constexpr int kBg[3] = {40, 90, 200};
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        // A thirtieth of a second and a little more, so that rounding can't leave the elapsed time
        // just short of a frame. The surplus adds up to far less than one frame over a movie.
        player.tick(1000.0 / 30 + 0.001);
        player.ask_render();
        player.render_at(0);
        // Rendering runs on its own thread; reading the framebuffer before it has finished could
        // show the previous frame.
        raster->wait();
        // Exactly one decode per tick: a frame decoded twice, skipped or fetched ahead would break
        // this count or the frame number checked next.
        ASSERT_EQ(recording->decoded.size(), static_cast<std::size_t>(i + 1));
        ASSERT_EQ(recording->decoded.back(), static_cast<std::uint32_t>(i));

        const std::uint8_t* f = reference.data() + static_cast<std::size_t>(i) * frame_bytes;
        // The reference goes through the renderer's own conversion, so the comparison tests
        // decoding and drawing and not the choice of YUV formula.
        pennon_render::Bitmap want{
            std::vector<std::uint8_t>(f, f + frame_bytes), static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h),
            movie.alpha ? pennon_render::BitmapFormat::Yuva420p : pennon_render::BitmapFormat::Yuv420p};
        want.to_rgba();
        const auto& fb = raster->framebuffer();
        // Held until the end of this iteration, because the pixels are read in place.
        std::lock_guard guard(fb->lock);
        ASSERT_EQ(fb->pixels.size(), width * height);
        int worst = 0;
        for (std::size_t p = 0; p < width * height; ++p) {
            const std::uint32_t got = fb->pixels[p];
            // Expected pixels are four bytes: red, green, blue, alpha. With alpha 128 over the
            // background's red of 40, the backdrop adds (40 * 127 + 127) / 255 = 20 to the
            // premultiplied red. With alpha 255 it adds 0, leaving the picture's own value.
            const std::uint8_t* px = &want.data[4 * p];
            for (int k = 0; k < 3; ++k) {
                // Premultiplied picture over the opaque background.
                const int expect = px[k] + (kBg[k] * (255 - px[3]) + 127) / 255;
                // The framebuffer keeps red in its lowest byte, so channel k is found at bit 8 *
                // k.
                worst = std::max(worst, std::abs(static_cast<int>((got >> (8 * k)) & 0xFF) - expect));
            }
        }
        // Alpha blending rounds once more than the expectation does.
        EXPECT_LE(worst, movie.alpha ? 2 : 0);
    }
    // The message is evaluated only when the check fails, so front() isn't called on an empty
    // vector.
    EXPECT_TRUE(recording->failures.empty()) << recording->failures.front();
    // Pending lines have to reach the writer before it is removed, or late complaints would be
    // lost.
    pennon::log::flush();
    pennon::log::remove_writer(complaints);
    std::lock_guard lock(complaints->mutex);
    EXPECT_TRUE(complaints->lines.empty()) << complaints->lines.front();
    raster->wait();
}

// A movie of a few KB whose stream declares 16,383 x 16,383 over 48 x 32 pictures
// plays every frame under a 128 MiB ceiling (as this build's process holds
// 128 MiB): what a picture costs follows what it codes, and the declared size
// only stretches it.
TEST(Vp6MovieCost, ADeclaredSizeOfTheLargestCostsWhatTheFramesCode) {
    // Luma alone at the declared size would take 16383 * 16383 bytes, about 256 MiB, twice the
    // nominal ceiling. A decoder or renderer that allocated by the declared size could not get
    // through this test.
    const std::string swf = std::string(VP6_FIXTURES) + "/movie_vp6_largest.swf";
    ASSERT_LT(read_file(swf).size(), 8192u);
    // The ceiling is process-wide state and is set before the player is built, so that building
    // and loading count against it too.
    pennon_memory::memory_ceiling::set_limit(testlib::resident_bound(128 * pennon_memory::test::MiB));
    // Accounting starts at 16 MiB in use, which leaves 112 MiB of the nominal 128.
    pennon_memory::memory_ceiling::set_used(16 * pennon_memory::test::MiB);
    auto renderer = pennon_render_software::SoftwareRenderBackend::with_thread(1, 1);
    auto* raster = renderer.get();
    auto video = std::make_unique<Recording>();
    auto* recording = video.get();
    pennon_core::PlayerBuilder builder;
    pennon_timeline::install_timelines(builder);
    builder.with_renderer(std::move(renderer));
    builder.with_video(std::move(video));
    auto shared = builder.build();
    auto& player = *shared->player;
    player.set_display_list(pennon_display::make_display_list_service());
    player.set_stage_renderer(pennon_render_display::make_stage_renderer());
    auto url = pennon_core::url_from_file_path(swf);
    ASSERT_TRUE(url);
    auto load = pennon_loading::load_root_movie(shared, pennon_core::Request::get(url->href()), {}, {});
    auto polled = load.poll(pennon::Waker{});
    ASSERT_TRUE(polled.is_ready());
    ASSERT_TRUE(polled.take());
    // The viewport has the size of the coded pictures, which keeps the stage's own buffers small
    // and out of the measurement.
    player.set_viewport_dimensions({48, 32, 1.0});
    for (int i = 0; i < 12; ++i) {
        player.tick(1000.0 / 30 + 0.001);
        player.ask_render();
        player.render_at(0);
        raster->wait();
    }
    // A decode refused for lack of memory would be recorded here.
    EXPECT_TRUE(recording->failures.empty()) << recording->failures.front();
    EXPECT_EQ(recording->decoded.size(), 12u);
    // The backend has to report the coded size, not the one the stream declares.
    for (const auto& size : recording->sizes) EXPECT_EQ(size, (std::pair<std::uint32_t, std::uint32_t>{48, 32}));
    // Puts the ceiling and the usage count back, so that tests run later in this process don't
    // inherit them.
    pennon_memory::test::reset_memory_state();
}

// The fixture's name becomes the last part of the test's name, so it may hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Streams, Vp6Movie, testing::Values(Movie{"movie_vp6", false}, Movie{"movie_vp6a", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace vp6_movie_test
