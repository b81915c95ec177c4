/*
 * Checks what a backend lets go of when memory is short, and the counts and lists behind it. A
 * join or a rising level sets a flag in the policy, and shed_after_frame acts on it once the frame
 * is drawn, reporting through the callbacks in `reach`. Scratch holds and short renderers are
 * counted for the whole process, so those tests compare with a value read beforehand. The cache
 * tests go from plain list upkeep to which bitmaps count, and which are lost for being too large.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "render/software/backend/scratch.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"
#include "render/software/hybrid/memory/backend_memory.hpp"
#include "render/software/hybrid/memory/cache_list.hpp"
#include "render/software/hybrid/memory/counts.hpp"
#include "render/software/hybrid/memory/sheds.hpp"
#include "render/software/hybrid/memory/strip_hold.hpp"
#include "render/software/hybrid/memory/texture_idle.hpp"
#include "testlib/logs/log_lines.hpp"

namespace sheds_test {

namespace {

namespace hy = pennon_render_software::hybrid;
namespace sw = pennon_render_software;
using hy::kGiB;
using hy::kMiB;

struct Lines : pennon::testing::LogLines {
    Lines() : pennon::testing::LogLines("pennon_render_software::hybrid") {}
};

struct ShedFixture : ::testing::Test {
    pennon_platform::ManualClock clock;
    hy::MemoryFigures f;
    hy::MemoryPolicy policy;
    hy::Sheds sheds;
    std::vector<std::uint64_t> freed;
    int join_sheds = 0, notes = 0;
    hy::ShedReach reach;

    ShedFixture() {
        policy.family = hy::MemoryFamily{"added", 100, hy::MemoryFamily::Added};
        // The GPU's size has to be known: without it the figures count as short, as the test of
        // the signals shows.
        policy.gpu.size = 8 * kGiB;
        reach.join_freed = [this](std::uint64_t b) { freed.push_back(b); };
        reach.join_shed = [this] { ++join_sheds; };
        // Counts just the notes of sheds that ran; a note with `false` leaves the number alone.
        reach.note_shed = [this](pennon_platform::Instant, bool ran) { notes += ran ? 1 : 0; };
    }
};

TEST_F(ShedFixture, ARoomJoinShortOfRoomShedsAfterItsFrame) {
    Lines lines;
    f.limit = kGiB;
    f.used = 800 * kMiB;  // less than 256 MiB left under the ceiling
    // 1024 - 800 leaves 224 MiB, less than the 256 a join wants. The join's start merely sets the
    // flag; the memory goes after the frame, which may still be using it.
    sheds.join_starts(policy, f, {}, false, true, clock.now());
    EXPECT_TRUE(policy.join_short);
    EXPECT_TRUE(sheds.joined_scratch());
    sheds.shed_after_frame(policy, reach, clock.now());
    // Clearing the flag is what makes this a single shed: the next call finds nothing due.
    EXPECT_FALSE(policy.join_short);
    EXPECT_EQ(freed.size(), 1u);
    EXPECT_EQ(lines.starting("Memory: a room join starts: let go of the shape strips, ").size(), 1u);
    // The next frame has nothing to shed.
    sheds.shed_after_frame(policy, reach, clock.now());
    EXPECT_EQ(freed.size(), 1u);

    // 524 MiB are left now, so a join starts without marking itself short.
    f.used = 500 * kMiB;
    sheds.join_starts(policy, f, {}, false, true, clock.now());
    EXPECT_FALSE(policy.join_short);
}

TEST_F(ShedFixture, ADueShedIsNotedByTheRouterAndCountedForTheJoin) {
    Lines lines;
    policy.shed_due = true;
    sheds.shed_after_frame(policy, reach, clock.now());
    EXPECT_EQ(notes, 1);
    EXPECT_EQ(join_sheds, 1);
    const auto said = lines.starting(
        "Memory: the app's memory nears its ceiling or rose fast near it, or the OS asked for less: let go of the "
        "shape "
        "strips, ");
    // An assertion that stops the test, since said[0] is read next.
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("0 MB of kept GPU command lists, 0 GPU textures and 0 shapes the frame didn't draw"),
              std::string::npos)
        << said[0];
    // A kept GPU side isn't shed: it has its own paced trim.
    int gpu = 0;
    reach.side_exists = true;
    reach.keep_gpu_side = true;
    // The pair is what the shed reports: textures first, then shapes, as the log line below shows.
    reach.gpu_shed = [&] {
        ++gpu;
        return std::pair<std::size_t, std::size_t>{3, 4};
    };
    sheds.shed_undrawn("test", reach);
    EXPECT_EQ(gpu, 0);
    // The place where the text is found has to equal the line's length less that of the full
    // suffix: the note about the kept side must end the line.
    EXPECT_EQ(
        lines.starting("Memory: test: ").back().find("; the GPU side is kept (KX-135): its own go at its paced trim"),
        lines.starting("Memory: test: ").back().size() - std::string("; the GPU side is kept (KX-135): its own go "
                                                                     "at its paced trim (KX-152)")
                                                             .size());
    reach.keep_gpu_side = false;
    sheds.shed_undrawn("test2", reach);
    EXPECT_EQ(gpu, 1);
    EXPECT_NE(lines.starting("Memory: test2: ").at(0).find("3 GPU textures and 4 shapes"), std::string::npos);
}

TEST_F(ShedFixture, ScratchHoldsFollowShortnessAndJoinsAndGoWithTheBackend) {
    const auto holds = sw::scratch::SHORT_HOLDS.load();
    const auto joins = sw::scratch::JOINS.load();
    {
        // In a scope of its own, because its destruction is part of the test: the hold it still
        // has must be given back.
        hy::Sheds other;
        f.level = 1;
        other.refuse_kept(f, hy::OsMemory::Fine, true);
        // Asking twice with the same facts adds no second hold, for shortness or for the join.
        other.refuse_kept(f, hy::OsMemory::Fine, true);
        EXPECT_EQ(sw::scratch::SHORT_HOLDS.load(), holds + 1);
        EXPECT_EQ(sw::scratch::JOINS.load(), joins + 1);
        f.level = 0;
        // The ceiling's level is fine again but the system's is Tight, so the hold for shortness
        // stays; the join is over, so its count drops.
        other.refuse_kept(f, hy::OsMemory::Tight, false);
        EXPECT_EQ(sw::scratch::SHORT_HOLDS.load(), holds + 1);
        EXPECT_EQ(sw::scratch::JOINS.load(), joins);
    }
    EXPECT_EQ(sw::scratch::SHORT_HOLDS.load(), holds);
}

TEST_F(ShedFixture, ShortSignals) {
    hy::ShortFacts facts;
    EXPECT_FALSE(hy::short_signals(f, policy, facts));
    // The + 1 puts the bytes just past the share. 8 GiB / 32 is 256 MiB, too little to count on
    // this GPU, whose 1/12 share is about 683 MiB.
    f.bitmap_bytes = 8 * kGiB / 32 + 1;  // 8 GiB of GPU memory: a 1/12 share
    EXPECT_FALSE(hy::short_signals(f, policy, facts));
    f.bitmap_bytes = 8 * kGiB / 12 + 1;
    EXPECT_TRUE(hy::short_signals(f, policy, facts));
    f.bitmap_bytes = 0;
    policy.gpu.size = 4 * kGiB;  // a 1/32 share
    // Half the GPU size takes the stricter share: 128 MiB and one byte are already short. Tint
    // bytes count as bitmap bytes do.
    f.tint_bytes = 4 * kGiB / 32 + 1;
    EXPECT_TRUE(hy::short_signals(f, policy, facts));
    f.tint_bytes = 0;
    // With no known size there is no share to compare with, and the answer is short even at 0
    // bytes.
    policy.gpu.size.reset();
    EXPECT_TRUE(hy::short_signals(f, policy, facts));
    policy.gpu.size = 4 * kGiB;
    facts.side_exists = facts.side_memory_short = true;
    EXPECT_TRUE(hy::short_signals(f, policy, facts));
    // Cleared so that the recent failure is the one signal left.
    facts = {};
    f.failed_lately = true;
    EXPECT_TRUE(hy::short_signals(f, policy, facts));
}

TEST(StripHold, EveryBackendHoldsOnceAndTheCountStopsAtZero) {
    std::atomic<std::int32_t> n{0};
    // Counting down from 0 stays at 0; a negative count would swallow a later hold.
    EXPECT_EQ(hy::count_down(n), 0);
    EXPECT_EQ(n.load(), 0);
    const auto before = hy::short_renderers();
    {
        hy::StripHold a, b;
        a.hold_strips_short(true);
        a.hold_strips_short(true);
        b.hold_strips_short(true);
        EXPECT_EQ(hy::short_renderers(), before + 2);
        b.hold_strips_short(false);
        // A second release by `b` must not take away the hold that `a` still has. That one goes
        // when `a` is destroyed.
        b.hold_strips_short(false);
        EXPECT_EQ(hy::short_renderers(), before + 1);
    }
    EXPECT_EQ(hy::short_renderers(), before);
}

TEST(TextureIdle, TheSwitchsValues) {
    namespace ti = hy::texture_idle;
    using std::chrono::nanoseconds;
    // `said` tells whether the text was understood as a number. If not, the default of 10 s
    // stands; zero, a negative number and "nan" are understood and turn the idle limit off,
    // leaving `after` empty.
    struct Case {
        std::optional<std::string_view> value;
        std::optional<nanoseconds> after;
        bool said;
    } cases[] = {
        {std::nullopt, std::chrono::seconds(10), false},
        {"abc", std::chrono::seconds(10), false},
        {"", std::chrono::seconds(10), false},
        {"0", std::nullopt, true},
        {"-1", std::nullopt, true},
        {"nan", std::nullopt, true},
        {" 2.5 ", nanoseconds(2'500'000'000), true},
        {"0.000000001", nanoseconds(1), true},
        {"3s", std::chrono::seconds(10), false},
    };
    for (const auto& c : cases) {
        const auto got = ti::parse(c.value);
        EXPECT_EQ(got.after, c.after) << c.value.value_or("(unset)");
        EXPECT_EQ(got.said, c.said) << c.value.value_or("(unset)");
    }
    EXPECT_EQ(ti::parse(" 2.5 ").seconds, 2.5);
}

// A handle with no pixels: the list's upkeep depends just on whether the handle is alive.
struct Dummy : pennon_render::BitmapHandleImpl {};

TEST(CacheList, DeadEntriesGoAtPowersOfTwo) {
    hy::CacheList list;
    std::vector<pennon_render::BitmapHandle> alive;
    for (int i = 0; i < 256; ++i) {
        auto h = std::make_shared<Dummy>();
        // The list doesn't keep the handle alive, so those with an odd `i` die at the end of their
        // turn.
        list.note_cache(h, 0);
        if (i % 2 == 0) alive.push_back(h);
    }
    // Dead entries still count here: none was swept at the smaller powers of two on the way.
    EXPECT_EQ(list.size(), 256u);
    list.note_cache(alive.front(), 0);  // at 256 the 128 dead ones go first
    // 256 - 128 + 1: the sweep comes before the new entry is added.
    EXPECT_EQ(list.size(), 129u);
    auto gone = std::make_shared<Dummy>();
    list.note_cache(gone, 0);
    // One dead entry among living ones, there to show whether a sweep happens. The same living
    // handle can be noted many times, which fills the list up to 300.
    gone.reset();
    while (list.size() < 300) list.note_cache(alive.front(), 0);
    list.note_cache(alive.front(), 0);  // 300 isn't a power of two
    EXPECT_EQ(list.size(), 301u);
}

TEST(CacheList, LargeCacheBitmapsMadeBeforeTheLastPublicationCount) {
    hy::CacheList list;
    auto big = sw::create_empty_texture(256, 256);    // 256 KiB
    auto small = sw::create_empty_texture(100, 100);  // under 128 KiB
    auto later = sw::create_empty_texture(512, 512);  // made at the last publication
    auto runtime = sw::register_bitmap(pennon_render::Bitmap::make(512, 512, pennon_render::BitmapFormat::Rgba,
                                                                   std::vector<std::uint8_t>(512 * 512 * 4)));
    // All four are dereferenced below, so a failed creation has to end the test here.
    ASSERT_TRUE(big && small && later && runtime);
    list.note_cache(*big, 1);
    list.note_cache(*small, 1);
    // The number is the publication at which the bitmap was made. Asked with 5, one made at 4 is
    // left out and one made at 1 counts; asked with 0, both do.
    list.note_cache(*later, 4);
    list.note_cache(*runtime, 1);
    // Just `big` counts: `small` has 40,000 bytes, `later` is too recent, and `runtime` is a
    // registered bitmap, not a cache, whatever its size.
    EXPECT_EQ(list.cache_bytes(5), 256u * 256 * 4);
    EXPECT_EQ(list.cache_bytes(0), 256u * 256 * 4 + 512u * 512 * 4);
    // Letting the pixels go takes the bytes out of the sum but doesn't make the bitmap lost, as
    // the check further down shows.
    sw::soft_bitmap(*big).let_go();
    EXPECT_EQ(list.cache_bytes(5), 0u);

    // Size alone decides here: unlike the byte sum, this takes the runtime bitmap too.
    EXPECT_EQ(list.lose_past(300), 2u);  // the 512-pixel cache and the runtime bitmap
    EXPECT_TRUE(sw::soft_bitmap(*later).is_lost());
    EXPECT_FALSE(sw::soft_bitmap(*big).is_lost());

    // The caches whose CPU pixels went for the GPU side are lost together.
    std::vector<std::weak_ptr<pennon_render::BitmapHandleImpl>> let_go{*big, *small, std::weak_ptr<Dummy>()};
    EXPECT_EQ(hy::lose_all(let_go), 2u);
    EXPECT_TRUE(let_go.empty());
    EXPECT_TRUE(sw::soft_bitmap(*small).is_lost());
}

TEST(CacheList, TheBackendSaysWhichCachesPassTheGpusLimit) {
    pennon::testing::LogLines lines("pennon_render_software::hybrid");
    hy::BackendMemory memory(true, 8 * kGiB, {});
    auto wide = sw::create_empty_texture(9000, 4);
    ASSERT_TRUE(wide);
    memory.note_cache(*wide);
    EXPECT_EQ(memory.lose_caches_past_gpu_limit(true, 8192), 0u);  // frames must stay on the CPU
    // 9000 is past 8192. The refused call above left the cache in the list, so this one still
    // finds it.
    EXPECT_EQ(memory.lose_caches_past_gpu_limit(false, 8192), 1u);
    EXPECT_EQ(lines
                  .starting("Caches: 1 made while frames stayed on the CPU are past the GPU's 8192 px: drawn again, "
                            "refused")
                  .size(),
              1u);
}

}  // namespace

}  // namespace sheds_test
