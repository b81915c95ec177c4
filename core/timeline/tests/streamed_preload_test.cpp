// A zlib movie of shapes, bitmaps and sprites (made by the benchmark movie's
// script, 4 MB here, 50 MB in the benchmark) arrives in 64 KiB chunks through
// background decompression and is preloaded in slices of 10,000 bytes: every
// frame and sprite is read, and the heap holds the body and little more.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <variant>

#include "core/common/preparse.hpp"
#include "core/timeline/tests/streamed_exact.hpp"

namespace pennon_timeline::streamed_preload_test {
namespace {

using namespace std::chrono_literals;

std::vector<std::uint8_t> read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(StreamedPreload, ChunkedMovieReachesItsLastFrameWithinOneAndAHalfBodies) {
    const auto file = read_file(TIMELINE_PRELOAD_MOVIE);
    ASSERT_GT(file.size(), 1u << 20);
    for (bool parse_ahead : {false, true}) {
        auto run = testing::stream_and_preload(file, 64 * 1024, 10'000, 0ns, parse_ahead);
        ASSERT_TRUE(run.background) << "the chunks went through background decompression";
        EXPECT_TRUE(run.complete);
        EXPECT_TRUE(run.root->end_reached);
        EXPECT_GT(run.header_frames, 50);
        EXPECT_EQ(run.frames_loaded, run.header_frames);
        // Slices of 10,000 bytes each stop at their first clock read.
        EXPECT_GT(run.slices, run.body_len / 20'000);
        // Every sprite (the last one defined) with its ten frames.
        std::uint16_t sprites = 0, shapes = 0;
        for (std::uint32_t id = 1; id < 65536; ++id) {
            const auto* c = run.library->character_by_id(static_cast<std::uint16_t>(id));
            if (!c) continue;
            if (auto* clip = std::get_if<pennon_display::character::MovieClip>(c)) {
                auto s = clip_data(clip->object)->shared;
                ++sprites;
                EXPECT_TRUE(s->preload_done());
                EXPECT_EQ(s->frames_loaded(), 10);
            } else if (std::holds_alternative<pennon_display::character::Graphic>(*c)) {
                ++shapes;
            }
        }
        EXPECT_EQ(sprites, run.header_frames);
        EXPECT_EQ(shapes, 20 * run.header_frames);
        EXPECT_LE(run.heap_done, run.body_len * 3 / 2) << "held " << run.heap_done << " for a body of " << run.body_len;
        EXPECT_LE(run.heap_peak, run.body_len * 3 / 2) << "peak " << run.heap_peak;
        run.root.reset();
        run.movie.reset();
        while (pennon_common::preparse::running_threads() > 0) std::this_thread::yield();
    }
}

TEST(StreamedPreload, PicksAndBoundsOnTheStreamedMovieAreExact) {
    // The stage built from the streamed, preloaded movie against where the
    // movie's script put the first frame's sprite and shapes.
    const auto file = read_file(TIMELINE_PRELOAD_MOVIE);
    const auto layout = testing::read_layout(std::string(TIMELINE_PRELOAD_MOVIE) + ".layout");
    ASSERT_EQ(layout.shapes.size(), 5u);
    auto run = testing::stream_and_preload(file, 64 * 1024, 10'000, std::chrono::nanoseconds(0), false);
    ASSERT_TRUE(run.complete);
    const auto check = testing::check_stage_exact(run, layout);
    EXPECT_GT(check.points, 1000u);
    EXPECT_GT(check.shape_hits, 10u) << "the picks reached the shapes' fills";
    std::cout << check.points << " points, " << check.shape_hits << " fill hits\n";
    for (const auto& f : check.faults) ADD_FAILURE() << f;
}

}  // namespace
}  // namespace pennon_timeline::streamed_preload_test
