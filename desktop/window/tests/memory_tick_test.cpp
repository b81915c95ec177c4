/*
 * Steps the memory work of a loop turn with hand-made times and readings and checks what it leaves
 * behind. A CeilingTurn takes the footprint and the available memory through lambdas over test
 * locals and publishes the use and the limit as process-wide figures, which the tests read back
 * through mc. A CorePlayer's memory_turn empties the shape cache and asks for memory back
 * according to the MemoryTurn it is given. The ceiling figures, the shape cache and the relief
 * hook are shared by the whole process, so tests that change them put them back before they end.
 */
#include "desktop/window/memory_tick.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "base/log_writer.hpp"
#include "desktop/window/core_player.hpp"
#include "memory/memory_ceiling.hpp"
#include "memory/memory_return.hpp"
#include "render/shape_keep.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/wait/eventually.hpp"

namespace memory_tick_test {

namespace {

using pennon_platform::Instant;
using namespace pennon_window;
namespace mc = pennon_memory::memory_ceiling;
// Unsigned 64-bit, so that products such as 24 * GiB are worked out in 64 bits and do not overflow
// an int.
constexpr std::uint64_t MiB = std::uint64_t{1} << 20;
constexpr std::uint64_t GiB = std::uint64_t{1} << 30;

// Gathers the messages of one log target for as long as it lives; the destructor takes the writer
// out of the log again.
class Lines {
public:
    Lines() : writer_(std::make_shared<Writer>()) {
        // Flushed before the writer joins, so that records still pending from earlier work are not
        // counted as this test's.
        pennon::log::flush();
        pennon::log::add_writer(writer_);
    }
    ~Lines() { pennon::log::remove_writer(writer_); }
    // Flushes first so that pending records have arrived, then swaps the list for an empty one
    // under the lock. Each call thus returns only what was logged since the one before, and the
    // expectations compare whole lists on that basis.
    std::vector<std::string> take() {
        pennon::log::flush();
        std::lock_guard lock(writer_->mutex);
        return std::exchange(writer_->lines, {});
    }

private:
    struct Writer : pennon::log::Writer {
        void write(const pennon::log::Record& r) override {
            // Lines of other targets are dropped here; otherwise an unrelated message would break
            // the exact comparisons.
            if (r.target != "pennon_window::memory") return;
            std::lock_guard lock(mutex);
            lines.emplace_back(r.message);
        }
        // Held by both write() and take(), since the log may call write() on a thread other than
        // the test's.
        std::mutex mutex;
        std::vector<std::string> lines;
    };
    std::shared_ptr<Writer> writer_;
};

// The process's figures as a quiet process has them.
class QuietFigures final : public pennon_frontend::MemoryFigures {
public:
    std::uint64_t unseen() override { return 0; }
    std::uint64_t transient() override { return 0; }
    std::uint32_t releases() override { return 0; }
    std::uint64_t given() override { return 0; }
    std::uint32_t lane_ran() override { return 0; }
    std::uint32_t failures() override { return 0; }
    std::uint32_t let_gos() override { return 0; }
    unsigned last_let_go() override { return 0; }
    pennon_memory::alloc_reserve::Arm* reserve() override { return nullptr; }
    void note_alloc_failed() override {}
    std::string owners_summary() override { return {}; }
};

// What the reader lambdas hand to the turn; an empty optional stands for a reading that failed.
// The lambdas refer to it, so a change made between two ticks is what the next reading sees.
struct Readings {
    std::optional<std::uint64_t> footprint = 300 * MiB;
    std::optional<std::uint64_t> available = 2 * GiB;
};

// Turns come as often as the network wakes the loop: the footprint is read
// and published at most every 5 ms.
TEST(MemoryCeilingAtTick, TurnsCloserThanFiveMillisecondsPublishOnce) {
    QuietFigures figures;
    int reads = 0;
    std::uint64_t footprint = 300 * MiB;
    CeilingTurn turn(
        pennon_frontend::ceiling_room(4 * GiB, std::nullopt),
        [&]() -> std::optional<std::uint64_t> {
            ++reads;
            return footprint;
        },
        [] { return std::optional<std::uint64_t>(2 * GiB); }, figures);
    const Instant t0 = Instant{} + std::chrono::hours(2);
    for (int us = 0; us < 100'000; us += 250) {
        // Grows by 1 MiB each millisecond, so the lag of the published figure in MiB is its age in
        // ms. At 4750 us the footprint is 304 MiB and the one published at 0 is still 300, within
        // the 5 allowed.
        footprint = (300 + us / 1000) * MiB;
        turn.at_tick(t0 + std::chrono::microseconds(us));
        // What is published is at most 5 ms old.
        EXPECT_GE(mc::used() + 5 * MiB, footprint) << us;
    }
    // The 400 turns run from 0 to 99.75 ms, and reads fall at 0, 5, 10 and so on up to 95 ms,
    // which makes 20.
    EXPECT_EQ(reads, 20);
}

TEST(MemoryCeilingAtTick, PublishesTheRoomAndFallsBackAfterFiveSecondsUnread) {
    QuietFigures figures;
    Readings r;
    const auto room = pennon_frontend::ceiling_room(4 * GiB, std::nullopt);  // low water 256 MiB, fixed 1448 MiB
    CeilingTurn turn(
        room, [&] { return r.footprint; }, [&] { return r.available; }, figures);
    Lines lines;
    const Instant t0 = Instant{} + std::chrono::hours(2);
    auto at = [&](int ms) { return t0 + std::chrono::milliseconds(ms); };

    turn.at_tick(at(0));
    EXPECT_EQ(mc::used(), 300 * MiB);
    // The limit is the footprint plus what the system can still give, less the low water: 300 +
    // 2048 - 256 = 2092 MiB.
    EXPECT_EQ(mc::limit(), 300 * MiB + 2 * GiB - 256 * MiB);
    EXPECT_TRUE(mc::gpu_in_used());

    // Within 100 ms the room isn't read again.
    r.available = 1 * GiB;
    turn.at_tick(at(50));
    EXPECT_EQ(mc::limit(), 300 * MiB + 2 * GiB - 256 * MiB);
    turn.at_tick(at(100));
    // At 100 ms the room is due again and the smaller reading counts: 300 + 1024 - 256 = 1068 MiB.
    EXPECT_EQ(mc::limit(), 300 * MiB + 1 * GiB - 256 * MiB);

    // Unreadable for 3 s, then read again: the last room stays, nothing said.
    r.available.reset();
    for (int ms = 200; ms <= 3100; ms += 100) turn.at_tick(at(ms));
    EXPECT_EQ(mc::limit(), 300 * MiB + 1 * GiB - 256 * MiB);
    r.available = 1 * GiB;
    turn.at_tick(at(3200));
    EXPECT_TRUE(lines.take().empty());

    // Unreadable for 5 s: the fixed ceiling, said once; then it reads again.
    r.available.reset();
    // The last good reading was at 3200 ms, so at 8100 ms only 4.9 s have passed and the old room
    // still holds.
    for (int ms = 3300; ms <= 8100; ms += 100) turn.at_tick(at(ms));
    EXPECT_EQ(mc::limit(), 300 * MiB + 1 * GiB - 256 * MiB);
    // Five seconds are up at 8200 ms counted from the last good reading and at 8300 ms from the
    // first failed one, so both ticks run before the check. The single line expected below also
    // shows that staying unread does not repeat it.
    turn.at_tick(at(8200));
    turn.at_tick(at(8300));
    EXPECT_EQ(mc::limit(), 1448 * MiB);
    EXPECT_FALSE(mc::gpu_in_used());
    EXPECT_EQ(lines.take(), (std::vector<std::string>{"Memory ceiling: what the system can still give can't be read "
                                                      "(for 5 s); the fixed 1448 MB is weighed (KX-152)"}));
    r.available = 1 * GiB;
    turn.at_tick(at(8400));
    EXPECT_EQ(lines.take(),
              (std::vector<std::string>{"Memory ceiling: what the system can still give reads again (KX-152)"}));

    // An unreadable footprint publishes nothing and is said once.
    r.footprint.reset();
    turn.at_tick(at(8500));
    turn.at_tick(at(8600));
    EXPECT_EQ(mc::used(), 300 * MiB);
    EXPECT_EQ(lines.take().size(), 1u);

    // These figures outlive the turn, and a limit left set would still be in force for whatever
    // runs next in this process.
    mc::set_limit(0);
    mc::set_used(0);
    mc::set_gpu_in_used(false);
    mc::set_moving_wall(false);
    mc::set_level(0);
}

// Under a test figure of the RAM the room is what a device of that size would
// have: the app's memory and what the system can still give never pass it.
TEST(MemoryCeilingAtTick, ATestSizedDeviceHasNoMoreRoomThanItsRam) {
    QuietFigures figures;
    Readings r;
    r.available = 20 * GiB;
    const auto room = pennon_frontend::ceiling_room(24 * GiB, 1 * GiB);  // low water 256 MiB
    CeilingTurn turn(
        room, [&] { return r.footprint; }, [&] { return r.available; }, figures);
    const Instant t0 = Instant{} + std::chrono::hours(2);
    turn.at_tick(t0);
    // Uncapped, the room would be 300 MiB + 20 GiB - 256 MiB. The test figure holds it to 1024 -
    // 256 = 768 MiB.
    EXPECT_EQ(mc::limit(), 1 * GiB - 256 * MiB);
    // Less room than the device's figure leaves is kept as read.
    r.available = 400 * MiB;
    turn.at_tick(t0 + std::chrono::milliseconds(100));
    // 300 + 400 - 256 = 444 MiB lies under the 768 of the cap, so the reading decides. The tick
    // comes 100 ms later because the room isn't read again sooner.
    EXPECT_EQ(mc::limit(), 300 * MiB + 400 * MiB - 256 * MiB);
    mc::set_limit(0);
    mc::set_used(0);
    mc::set_gpu_in_used(false);
    mc::set_moving_wall(false);
    mc::set_level(0);
}

std::vector<std::uint8_t> small_movie() {
    swfbuild::MovieBuilder mb(8);
    mb.stage_rect({0, 2000, 0, 2000}).frame_rate(12);
    mb.background({200, 20, 20, 255});
    mb.show_frame();
    return mb.build();
}

// Counts runs of the relief hook. It is atomic and polled for, because the hook may run on another
// thread after memory_turn has returned.
std::atomic<int> reliefs{0};

TEST(MemoryReleaseAtTick, LowMemoryLetsGoOfKeptShapesAndGivesMemoryBack) {
    pennon_memory::memory_return::testing::reset();
    pennon_memory::memory_return::testing::set_relief(pennon_memory::memory_return::Relief{"counted", [] {
                                                                                               reliefs.fetch_add(1);
                                                                                               return std::uint64_t{0};
                                                                                           }});
    pennon_render::shape_cache::set_system_memory(8 * GiB);
    const std::vector<std::uint8_t> tag_bytes(64, 7);
    auto keep_one = [&](std::uint64_t key) {
        pennon_render::ShapeTag tag{tag_bytes, 1, 2};
        pennon_render::shape_cache::insert(key, pennon_render::CachedShape::make(tag, pennon_render::DistilledShape{}));
    };
    auto bytes = small_movie();
    auto player = CorePlayer::from_bytes(bytes, "file:///memory.swf", {100, 100});
    ASSERT_TRUE(player) << player.error().message();

    // ReleaseNow has to stay last: its work may still be going on when its case ends, and the
    // cases before it expect busy() to be false.
    struct Case {
        MemoryTurn turn;
        bool shapes_go;
        bool given_back;
    } cases[] = {
        {MemoryTurn::NotLow, false, false},
        {MemoryTurn::StillLow, true, false},
        {MemoryTurn::ReleaseNow, true, true},
    };
    for (const auto& c : cases) {
        keep_one(static_cast<std::uint64_t>(c.turn) + 100);
        ASSERT_GT(pennon_render::shape_cache::held(), 0u);
        const int before = reliefs.load();
        (*player)->memory_turn(c.turn);
        EXPECT_EQ(pennon_render::shape_cache::held() == 0, c.shapes_go) << static_cast<int>(c.turn);
        if (c.given_back) {
            EXPECT_TRUE(pennon_testlib::eventually([&] { return reliefs.load() > before; }));
        } else {
            // Not busy as well as not counted: a release still under way could raise the count
            // after this check.
            EXPECT_FALSE(pennon_memory::memory_return::testing::busy());
            EXPECT_EQ(reliefs.load(), before);
        }
        pennon_render::shape_cache::release();
    }
    // The hook is taken away only once no release is running, so that none is still using it or
    // counts into the state being reset.
    EXPECT_TRUE(pennon_testlib::eventually([] { return !pennon_memory::memory_return::testing::busy(); }));
    pennon_memory::memory_return::testing::set_relief(std::nullopt);
    pennon_memory::memory_return::testing::reset();
    pennon_render::shape_cache::set_system_memory(0);
}

}  // namespace

}  // namespace memory_tick_test
