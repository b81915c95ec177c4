// Frames that stayed on the GPU let the CPU side go: when a stay is due (a
// table on a fake clock), and on lavapipe the CPU pixels of a cache the GPU
// holds going once per stay, with its line, and lost when frames leave.
#include <gtest/gtest.h>

#include "memory/memory_ceiling.hpp"
#include "platform/clock.hpp"
#include "render/software/hybrid/frame_path/released_caches.hpp"
#include "render/software/hybrid/tests/gpu_side/lavapipe_hybrid.hpp"
#include "render/software/hybrid/twins/twin.hpp"
#include "testlib/logs/log_lines.hpp"

namespace released_caches_test {

namespace {

using namespace pennon_render_software::hybrid::testing;
using namespace std::chrono_literals;
using pennon_platform::Instant;

TEST(HybridStayRelease, WhenAStayLetsTheCpuSideGo) {
    const Instant entry = pennon_platform::now();
    const Instant other = entry - 30s;
    struct Row {
        const char* name;
        hy::Side side;
        std::optional<Instant> counted;
        std::uint64_t frames;
        std::optional<Instant> handled;
        pennon_platform::Duration since;
        bool tight;
        bool self_check;
        hy::StayRelease due;
    };
    const Row rows[] = {
        {"frames on the CPU", hy::Side::Cpu, entry, 50, std::nullopt, 20s, true, false, hy::StayRelease::No},
        {"10 s on the GPU", hy::Side::Gpu, entry, 50, std::nullopt, 10s, false, false, hy::StayRelease::Stayed},
        {"9.9 s on the GPU", hy::Side::Gpu, entry, 50, std::nullopt, 9900ms, false, false, hy::StayRelease::No},
        {"the stay handled already", hy::Side::Gpu, entry, 50, entry, 20s, true, false, hy::StayRelease::No},
        {"an earlier stay handled", hy::Side::Gpu, entry, 50, other, 20s, false, false, hy::StayRelease::Stayed},
        {"tight after 2 frames", hy::Side::Gpu, entry, 2, std::nullopt, 1s, true, false, hy::StayRelease::Tight},
        {"tight after 1 frame", hy::Side::Gpu, entry, 1, std::nullopt, 1s, true, false, hy::StayRelease::No},
        {"tight with a self-check", hy::Side::Gpu, entry, 5, std::nullopt, 1s, true, true, hy::StayRelease::No},
        {"tight, frames of another stay", hy::Side::Gpu, other, 5, std::nullopt, 1s, true, false, hy::StayRelease::No},
        {"10 s with a self-check", hy::Side::Gpu, entry, 5, std::nullopt, 10s, true, true, hy::StayRelease::Stayed},
    };
    for (const auto& r : rows) {
        hy::StayRecord stay;
        stay.counted_entry = r.counted;
        stay.frames = r.frames;
        stay.handled_entry = r.handled;
        EXPECT_EQ(hy::stay_release_due(stay, r.side, entry, entry + r.since, r.tight, r.self_check), r.due) << r.name;
    }
    // The count restarts with a new stay.
    hy::StayRecord stay;
    stay.count(other);
    stay.count(other);
    stay.count(entry);
    EXPECT_EQ(stay.counted_entry, entry);
    EXPECT_EQ(stay.frames, 1u);
}

struct ReleaseCache {
    pennon_render::BitmapHandle cache;
    pennon_render::BitmapHandle fill;
    pennon_render::BitmapHandle other;
};

// A 512x512 cache (1 MB) drawn on the CPU, and a small bitmap for frames
// that don't show the cache.
ReleaseCache release_cache_drawn_on_cpu(Hybrid& hybrid) {
    auto& b = *hybrid.backend;
    ReleaseCache c{*b.create_empty_texture(512, 512), *b.register_bitmap(solid(512, 512, {0, 128, 0, 255})),
                   *b.register_bitmap(solid(4, 4, {0, 0, 255, 255}))};
    std::vector<pennon_render::BitmapCacheEntry> entries;
    entries.push_back({c.cache, bitmap_frame(c.fill), swf::Color{0, 0, 0, 0}, {}});
    b.submit_frame(swf::Color{255, 255, 255, 255}, bitmap_frame(c.cache), std::move(entries));
    b.finish_frame_in_flight();
    b.show_drawn();
    return c;
}

constexpr const char* kStayedLine = "Frames stayed on the GPU for ";

TEST(HybridStayRelease, TenSecondsOnTheGpuLetTheCpuPixelsGoOncePerStay) {
    auto d = open_integrated();
    ASSERT_TRUE(d);
    pennon_platform::ManualClock clock;
    pennon::testing::LogLines lines("pennon_render_software::hybrid");
    Hybrid hybrid(32, 32, d);
    auto& b = *hybrid.backend;
    const auto c = release_cache_drawn_on_cpu(hybrid);
    auto& soft = pennon_render_software::soft_bitmap(c.cache);
    ASSERT_NE(soft.pixels_kind(), 0u);

    b.set_side_for_test(hy::Side::Gpu);
    hybrid.frame(bitmap_frame(c.other));
    ASSERT_TRUE(b.inspect().drew_on_gpu);
    // The side holds the cache's texture (made ahead, as preparing does) while
    // the frames don't show it: its CPU pixels stay until the stay is due.
    ASSERT_TRUE(hy::twin_bitmap(*b.gpu_side(), c.cache));
    for (int i = 0; i < 9; ++i) {
        clock.advance(1s);
        hybrid.frame(bitmap_frame(c.other));
        ASSERT_EQ(b.inspect().side, hy::Side::Gpu);
    }
    EXPECT_NE(soft.pixels_kind(), 0u);
    EXPECT_TRUE(lines.starting(kStayedLine).empty());

    clock.advance(1s);
    hybrid.frame(bitmap_frame(c.other));
    ASSERT_EQ(b.inspect().side, hy::Side::Gpu);
    EXPECT_EQ(soft.pixels_kind(), 0u);
    EXPECT_EQ(b.released_caches().size(), 1u);
    EXPECT_EQ(lines.starting(kStayedLine),
              std::vector<std::string>{"Frames stayed on the GPU for 10 s: let go of the CPU's pixels of 0 caches its "
                                       "textures hold and 1 not shown (1.0 MB), and the kept shape strips"});
    // Once a stay.
    for (int i = 0; i < 3; ++i) {
        clock.advance(5s);
        hybrid.frame(bitmap_frame(c.other));
    }
    EXPECT_EQ(lines.starting(kStayedLine).size(), 1u);
    EXPECT_FALSE(soft.is_lost());

    // Frames on the CPU would draw the cache as nothing: it is lost, the frame
    // dropped, and the next frame that draws it fills it again.
    (void)b.take_dropped_frame();
    b.set_side_for_test(hy::Side::Cpu);
    hybrid.frame(bitmap_frame(c.other));
    EXPECT_TRUE(soft.is_lost());
    EXPECT_TRUE(b.released_caches().empty());
    EXPECT_TRUE(b.take_dropped_frame());
    std::vector<pennon_render::BitmapCacheEntry> entries;
    entries.push_back({c.cache, bitmap_frame(c.fill), swf::Color{0, 0, 0, 0}, {}});
    b.submit_frame(swf::Color{255, 255, 255, 255}, bitmap_frame(c.cache), std::move(entries));
    b.finish_frame_in_flight();
    b.show_drawn();
    ASSERT_FALSE(hybrid.cpu_picture.empty());
    EXPECT_EQ(hybrid.cpu_picture[1], 128);
}

TEST(HybridStayRelease, WithMemoryTightTheCpuPixelsGoAfterTwoFrames) {
    auto d = open_integrated();
    ASSERT_TRUE(d);
    pennon_platform::ManualClock clock;
    pennon::testing::LogLines lines("pennon_render_software::hybrid");
    Hybrid hybrid(32, 32, d);
    auto& b = *hybrid.backend;
    const auto c = release_cache_drawn_on_cpu(hybrid);
    auto& soft = pennon_render_software::soft_bitmap(c.cache);
    b.set_side_for_test(hy::Side::Gpu);
    hybrid.frame(bitmap_frame(c.other));
    ASSERT_TRUE(hy::twin_bitmap(*b.gpu_side(), c.cache));
    // The ceiling in force, the GPU's memory being the system's: tight.
    pennon_memory::memory_ceiling::set_level(1);
    clock.advance(100ms);
    hybrid.frame(bitmap_frame(c.other));  // the stay's second frame: counted at its end
    const bool kept_after_two = soft.pixels_kind() != 0;
    clock.advance(100ms);
    hybrid.frame(bitmap_frame(c.other));
    const bool gone_at_third = soft.pixels_kind() == 0;
    pennon_memory::memory_ceiling::set_level(0);
    EXPECT_TRUE(kept_after_two);
    EXPECT_TRUE(gone_at_third);
    EXPECT_EQ(lines.starting(kStayedLine),
              std::vector<std::string>{"Frames stayed on the GPU for 0 s (memory is tight: at once, KX-152): let go "
                                       "of the CPU's pixels of 0 caches its textures hold and 1 not shown (1.0 MB), "
                                       "and the kept shape strips"});
}

}  // namespace

}  // namespace released_caches_test
