// The drawing's working memory: what a raster job's footprint took beside the
// cache pixels it made, published as the largest of the last frames; the freed
// memory handed back near the ceiling; and the CPU backend's shed hook, which
// lets the admission free what this renderer can make again.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include "memory/host_hooks.hpp"
#include "memory/memory_ceiling.hpp"
#include "memory/memory_return.hpp"
#include "render/software/backend/drawing_work.hpp"
#include "render/software/backend/scratch.hpp"
#include "render/software/backend/software_backend.hpp"

namespace pennon_render_software::drawing_work::drawing_work_test {
namespace {

constexpr std::uint64_t MiB = std::uint64_t{1} << 20;

// The footprint the fake reader answers, in MiB.
std::uint64_t g_heap_mib = 0;
std::uint64_t fake_heap() { return g_heap_mib * MiB; }
// Give-backs asked for, and what the next one frees of the fake footprint.
std::uint32_t g_releases = 0;
std::uint64_t g_frees_mib = 0;
std::uint64_t fake_relief() {
    ++g_releases;
    const std::uint64_t freed = std::min(g_heap_mib, std::exchange(g_frees_mib, 0));
    g_heap_mib -= freed;
    return freed * MiB;
}

// A ceiling, the fake reader and every sample read, for one test.
class Fake {
public:
    explicit Fake(std::uint64_t limit, std::uint64_t used, std::uint64_t (*reader)() = &fake_heap)
        : limit_(pennon_memory::memory_ceiling::limit()), used_(pennon_memory::memory_ceiling::used()) {
        pennon_memory::memory_ceiling::set_limit(limit);
        pennon_memory::memory_ceiling::set_used(used);
        testing::set_footprint_reader(reader);
        testing::sample_every_time(true);
        testing::reset();
        pennon_memory::memory_return::testing::reset();
        pennon_memory::memory_return::testing::set_relief(pennon_memory::memory_return::Relief{"fake", &fake_relief});
        g_releases = 0;
        g_frees_mib = 0;
    }
    ~Fake() {
        pennon_memory::memory_return::testing::reset();
        testing::reset();
        testing::sample_every_time(false);
        testing::set_footprint_reader(nullptr);
        pennon_memory::memory_ceiling::set_limit(limit_);
        pennon_memory::memory_ceiling::set_used(used_);
    }

private:
    std::uint64_t limit_, used_;
};

// One job: the footprint at its start, at each whole recording and at its
// end, and the cache pixels it made (MiB).
std::uint64_t job(std::uint64_t start, std::vector<std::uint64_t> samples, std::uint64_t end, std::uint64_t made = 0) {
    g_heap_mib = start;
    job_start();
    for (auto s : samples) {
        g_heap_mib = s;
        sample();
    }
    note_made(made * MiB);
    g_heap_mib = end;
    return job_end();
}

TEST(DrawingWork, AJobsFigureIsWhatItTookBesideTheCachePixelsItMade) {
    struct Case {
        std::uint64_t start, most, end, made, figure;
    };
    const Case cases[] = {
        {100, 400, 100, 0, 300},    // all given up again
        {100, 400, 250, 150, 150},  // new cache pixels kept: not working memory
        {100, 400, 400, 0, 300},    // freed into the arenas, held at the end all the same
        {100, 400, 400, 300, 0},    // it all went to cache pixels
        {100, 400, 250, 350, 150},  // pixels made in memory the job had freed
        {300, 300, 100, 0, 0},      // freed more than it took
        {100, 100, 100, 0, 0},      // no growth
        {100, 50, 80, 0, 0},        // readings below the start
        {100, 900, 900, 800, 0},    // everything kept as pixels
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.most << " " << c.end << " " << c.made);
        EXPECT_EQ(taken(c.start * MiB, c.most * MiB, c.end * MiB, c.made * MiB), c.figure * MiB);
    }
}

TEST(DrawingWork, ThePublishedFigureIsTheLargestOfTheLastFrames) {
    Fake fake(768 * MiB, 400 * MiB);
    EXPECT_EQ(job(100, {200, 450, 300}, 120, 20), 330 * MiB);
    EXPECT_EQ(pennon_memory::memory_ceiling::drawing_work(), 330 * MiB);
    // Smaller frames after it keep it published until it falls out.
    for (std::uint32_t i = 1; i < FRAMES_KEPT; ++i) {
        EXPECT_EQ(job(100, {110}, 100), 10 * MiB);
        EXPECT_EQ(pennon_memory::memory_ceiling::drawing_work(), 330 * MiB) << i;
    }
    EXPECT_EQ(job(100, {140}, 100), 40 * MiB);
    EXPECT_EQ(pennon_memory::memory_ceiling::drawing_work(), 40 * MiB) << "the big frame fell out";
    // The end's reading counts as a sample too.
    EXPECT_EQ(job(100, {}, 60), 0u);
    EXPECT_EQ(job(100, {}, 100), 0u);
}

// The player's walk into command lists made them before the job began: a
// footprint set before the walk starts the figure there, once.
TEST(DrawingWork, AFigureStartsWhereThePlayersWalkBegan) {
    Fake fake(768 * MiB, 400 * MiB);
    pennon_memory::memory_ceiling::set_drawing_began(450 * MiB);
    EXPECT_EQ(job(530, {600}, 600, 50), 100 * MiB) << "the walk's 80 and the job's 70, less its 50 of pixels";
    EXPECT_EQ(pennon_memory::memory_ceiling::take_drawing_began(), 0u) << "taken by the job";
    EXPECT_EQ(job(530, {600}, 600, 50), 20 * MiB) << "the next job alone";
    // A walk that began higher than the job (memory given back meanwhile) counts from the job.
    pennon_memory::memory_ceiling::set_drawing_began(700 * MiB);
    EXPECT_EQ(job(530, {600}, 600), 70 * MiB);
}

TEST(DrawingWork, NothingIsReadFarBelowTheCeilingOrWithoutOne) {
    struct Case {
        std::uint64_t limit_mb, used_mb;
        bool read;
    };
    const Case cases[] = {{0, 5000, false}, {1000, 499, false}, {1000, 500, true}, {1000, 1500, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.used_mb);
        Fake fake(c.limit_mb * MiB, c.used_mb * MiB);
        EXPECT_EQ(job(100, {500}, 100), c.read ? 400 * MiB : 0u);
        EXPECT_EQ(pennon_memory::memory_ceiling::drawing_work(), c.read ? 400 * MiB : 0u);
        EXPECT_EQ(pennon_memory::memory_ceiling::drawing_measured(), c.read) << "the admission's floor until then";
    }
    // A frame far below the ceiling counts 0 among the kept ones.
    Fake fake(1000 * MiB, 800 * MiB);
    EXPECT_EQ(job(100, {300}, 100), 200 * MiB);
    pennon_memory::memory_ceiling::set_used(100 * MiB);
    for (std::uint32_t i = 0; i < FRAMES_KEPT; ++i) EXPECT_EQ(job(100, {300}, 100), 0u);
    EXPECT_EQ(pennon_memory::memory_ceiling::drawing_work(), 0u) << "fell out";
    // A sample outside a job reads nothing either.
    g_heap_mib = 900;
    sample();
    EXPECT_EQ(job_end(), 0u);
}

// Near the ceiling (768 MiB) the memory a drawing freed is handed back: before
// a job when the last drawings' figure won't fit on top of the footprint (the
// job is then measured from what is left), and after one that took 16 MiB or
// more when the next wouldn't fit.
TEST(DrawingWork, NearTheCeilingTheDrawingsFreedMemoryIsHandedBack) {
    struct Case {
        const char* what;
        std::uint64_t published, start, frees, most, made;
        std::uint32_t before, after;
        std::uint64_t figure;
    };
    const Case cases[] = {
        {"far below the ceiling", 0, 300, 0, 400, 0, 0, 0, 100},
        {"the next drawing would pass it", 0, 500, 0, 700, 0, 0, 1, 200},
        {"just fits", 0, 500, 0, 634, 0, 0, 0, 134},
        {"what it took was cache pixels", 0, 500, 0, 700, 195, 0, 0, 5},
        {"the last drawing won't fit on top", 300, 600, 100, 650, 0, 1, 1, 150},
        {"the last drawing fits on top", 300, 400, 0, 450, 0, 0, 0, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fake fake(768 * MiB, 600 * MiB);
        if (c.published > 0) {
            ASSERT_EQ(job(100, {100 + c.published}, 100), c.published * MiB);
        }
        ASSERT_EQ(g_releases, 0u);
        g_heap_mib = c.start;
        g_frees_mib = c.frees;
        job_start();
        EXPECT_EQ(g_releases, c.before) << "before the drawing";
        g_heap_mib = c.most;
        sample();
        note_made(c.made * MiB);
        EXPECT_EQ(job_end(), c.figure * MiB) << "measured from what the give-back left";
        EXPECT_EQ(g_releases, c.before + c.after) << "after the drawing";
    }
}

// The real reading: a block the job touched and freed again (mapped on its
// own, so handed back at once) is its working memory, and so is one it keeps;
// one it keeps as cache pixels is not.
TEST(DrawingWork, TheFootprintShowsABlockTheJobGaveBack) {
    if (footprint() == 0) GTEST_SKIP() << "no footprint on this system";
    Fake fake(1000 * MiB, 800 * MiB, nullptr);
    constexpr std::size_t kBlock = 96 * MiB;
    struct Case {
        bool keep, pixels;
        std::uint64_t low, high;
    };
    for (const Case c : {Case{false, false, kBlock - 16 * MiB, kBlock + 16 * MiB},
                         Case{true, false, kBlock - 16 * MiB, kBlock + 16 * MiB}, Case{true, true, 0, 16 * MiB}}) {
        SCOPED_TRACE(::testing::Message() << c.keep << c.pixels);
        std::vector<std::uint8_t> kept;
        job_start();
        {
            std::vector<std::uint8_t> block(kBlock, 1);
            sample();
            if (c.pixels) note_made(kBlock);
            if (c.keep) kept = std::move(block);
        }
        const std::uint64_t figure = job_end();
        EXPECT_GE(figure, c.low);
        EXPECT_LE(figure, c.high);
    }
}

TEST(DrawingWork, TheCpuBackendInstallsTheShedThatEmptiesItsScratch) {
    const std::uint64_t ram = scratch::SYSTEM_MEMORY.exchange(std::uint64_t{8} << 30);
    pennon_memory::alloc_admission::set_shed_hook({});
    scratch::give_surface(std::vector<std::uint8_t>(std::size_t{4} * MiB, 1));
    const std::uint64_t kept = scratch::KEPT.load();
    ASSERT_GE(kept, 4 * MiB);
    EXPECT_EQ(pennon_memory::alloc_admission::call_shed_hook(), 0u) << "no hook";
    EXPECT_EQ(scratch::KEPT.load(), kept);
    {
        auto backend = SoftwareRenderBackend::with_thread(16, 16);
        EXPECT_GE(pennon_memory::alloc_admission::call_shed_hook(), kept);
        EXPECT_EQ(scratch::KEPT.load(), 0u);
    }
    scratch::SYSTEM_MEMORY = ram;
}

}  // namespace
}  // namespace pennon_render_software::drawing_work::drawing_work_test
