#include "memory/admission.hpp"

#include "base/panic.hpp"
#include "memory/fixed_ceiling.hpp"
#include "memory/reserve_alloc.hpp"
#include "memory_test_support.hpp"
#include "platform/clock.hpp"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <limits>
#include <thread>

namespace pennon_memory::admission {
namespace {

using alloc_admission::pending_now;
using test::MiB;

class Fallible : public ::testing::Test {
protected:
    void SetUp() override { test::reset_memory_state(); }
    void TearDown() override { test::reset_memory_state(); }
    // Room for everything: an ask is seen in the pending bytes.
    void roomy() {
        memory_ceiling::LIMIT = 100000 * MiB;
        memory_ceiling::USED = 100 * MiB;
        alloc_admission::PUBLISHES = 1;
    }
    // Every ask is refused (the figure is far past the hard line).
    void full() {
        memory_ceiling::LIMIT = 1000 * MiB;
        memory_ceiling::USED = 100000 * MiB;
    }
    pennon_platform::ManualClock clock;
    test::Lines lines;
};

TEST_F(Fallible, OneMebibyteRule) {
    roomy();
    struct Case {
        const char* name;
        std::function<bool()> make;
        std::uint64_t asked;
    };
    const Case cases[] = {
        {"pixels under 1 MiB", [] { return try_with_capacity(262143).has_value(); }, 0},
        {"pixels of 1 MiB", [] { return try_with_capacity(262144).has_value(); }, 1048576},
        {"bytes under 1 MiB", [] { return try_with_capacity_bytes(MiB - 1, "a ByteArray's bytes").has_value(); }, 0},
        {"bytes of 1 MiB", [] { return try_with_capacity_bytes(MiB, "a ByteArray's bytes").has_value(); }, MiB},
        {"zeroed under 1 MiB", [] { return try_zeroed(MiB - 1).has_value(); }, 0},
        {"zeroed of 3 MiB", [] { return try_zeroed(3 * MiB).has_value(); }, 3 * MiB},
        // Working asks are not pending: seen through a refusal below.
        {"working", [] { return try_with_capacity_working(1000, 2 * MiB).has_value(); }, 0},
    };
    for (const Case& c : cases) {
        const std::uint64_t before = pending_now();
        EXPECT_TRUE(c.make()) << c.name;
        EXPECT_EQ(pending_now() - before, c.asked) << c.name;
    }
}

TEST_F(Fallible, WorkingAsksWithTheLargerSize) {
    full();
    EXPECT_FALSE(try_with_capacity_working(1000, 2 * MiB).has_value());
    auto l = lines.take();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].text.rfind("Memory ceiling: 2 MB for an image decode's buffers REFUSED (Working):", 0), 0u)
        << l[0].text;
    // Small working sets don't ask.
    EXPECT_TRUE(try_with_capacity_working(1000, 4000).has_value());
    EXPECT_TRUE(lines.take().empty());
}

TEST_F(Fallible, BuffersHaveTheExactCapacity) {
    auto pixels = try_with_capacity(300000);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->size(), 0u);
    EXPECT_EQ(pixels->capacity(), 300000u);
    pixels->push_back(Pixel{1, 2, 3, 4});
    pixels->resize(300000, Pixel{9, 9, 9, 9});
    EXPECT_EQ((*pixels)[0], (Pixel{1, 2, 3, 4}));
    EXPECT_EQ((*pixels)[299999], (Pixel{9, 9, 9, 9}));
    EXPECT_THROW(pixels->push_back(Pixel{}), pennon::Panic);

    // Dirty a block first so that the zeroes are the constructor's.
    {
        auto dirty = try_with_capacity_bytes(5 * MiB, "a ByteArray's bytes");
        ASSERT_TRUE(dirty);
        dirty->resize(5 * MiB, 0xee);
    }
    auto zeroed = try_zeroed(5 * MiB);
    ASSERT_TRUE(zeroed);
    EXPECT_EQ(zeroed->size(), 5 * MiB);
    EXPECT_EQ(zeroed->capacity(), 5 * MiB);
    for (std::uint8_t b : zeroed->span()) ASSERT_EQ(b, 0);

    auto empty = try_zeroed(0);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->capacity(), 0u);
    EXPECT_EQ(empty->data(), nullptr);
}

TEST_F(Fallible, OverflowingSizesGiveNone) {
    EXPECT_FALSE(try_with_capacity(std::size_t{1} << 62));
    EXPECT_FALSE(try_with_capacity_working(std::size_t{1} << 62, 0));
    EXPECT_FALSE(try_with_capacity_working(10, std::numeric_limits<std::uint64_t>::max()));
    EXPECT_FALSE(try_with_capacity_bytes(std::numeric_limits<std::size_t>::max(), "a ByteArray's bytes"));
    EXPECT_FALSE(alloc_admission::alloc_zeroed_bytes(std::size_t{1} << 63));
    auto none = alloc_admission::alloc_zeroed_bytes(0);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->capacity(), 0u);
    auto some = alloc_admission::alloc_zeroed_bytes(100);
    ASSERT_TRUE(some);
    EXPECT_EQ(some->size(), 100u);
}

// With no ceiling set nothing weighs the use, but no single buffer may pass
// the machine's own fixed ceiling: a 16 GiB bitmap on an 8 GiB machine.
TEST_F(Fallible, WithoutACeilingNoBufferPassesTheMachinesCeiling) {
    const std::uint64_t eight = memory_ceiling::device_ram::fixed_ceiling(std::uint64_t{8} << 30).bytes;
    memory_ceiling::DEFAULT_LIMIT = eight;
    EXPECT_FALSE(try_with_capacity(std::size_t{4} << 30));  // 16 GiB of pixels
    EXPECT_FALSE(try_with_capacity_bytes(eight + 1, "a ByteArray's bytes"));
    EXPECT_FALSE(try_zeroed(eight + 1));
    EXPECT_FALSE(try_with_capacity_working(1000, eight + 1));
    auto taken = lines.take();
    ASSERT_EQ(taken.size(), 3u);  // one line a label at most once a second, each by what asked
    EXPECT_NE(taken[0].text.find("Memory ceiling: 16384 MB for a bitmap's pixels REFUSED (Needed)"), std::string::npos)
        << taken[0].text;
    EXPECT_NE(taken[1].text.find("for a ByteArray's bytes REFUSED (Needed)"), std::string::npos) << taken[1].text;
    EXPECT_NE(taken[2].text.find("for an image decode's buffers REFUSED (Working)"), std::string::npos)
        << taken[2].text;
    // Within it, nothing changes: admitted, nothing counted as pending.
    EXPECT_TRUE(try_with_capacity_bytes(64 * MiB, "a ByteArray's bytes"));
    EXPECT_EQ(pending_now(), 0u);
}

TEST_F(Fallible, RefusedAsksGiveNone) {
    full();
    // Past the gap allowance, so that the last resort can't take it either.
    EXPECT_FALSE(try_with_capacity(std::size_t{100} << 18));
    EXPECT_FALSE(try_with_capacity_bytes(100 * MiB, "a ByteArray's bytes"));
    EXPECT_FALSE(try_zeroed(100 * MiB));
}

TEST_F(Fallible, AdmitAllCountsInsteadOfAsking) {
    full();
    memory_ceiling::LIMIT = 1000 * MiB;
    alloc_admission::PUBLISHES = 1;
    EXPECT_FALSE(try_with_capacity(std::size_t{100} << 18));
    lines.take();
    {
        AdmitAllScope scope;
        const std::uint64_t before = pending_now();
        auto pixels = try_with_capacity(std::size_t{100} << 18);
        ASSERT_TRUE(pixels);
        EXPECT_EQ(pending_now() - before, 100 * MiB);
        { AdmitAllScope nested; }
        EXPECT_TRUE(admit_all());  // the nested scope restored the outer one
        // Another thread's requests still ask.
        bool other = true;
        std::thread([&] { other = try_with_capacity_bytes(100 * MiB, "a ByteArray's bytes").has_value(); }).join();
        EXPECT_FALSE(other);
        // Working requests skip the ask and count nothing.
        const std::uint64_t mid = pending_now();
        EXPECT_TRUE(try_with_capacity_working(1000, 100 * MiB));
        EXPECT_EQ(pending_now(), mid);
    }
    EXPECT_FALSE(admit_all());
}

TEST_F(Fallible, NoteRefused) {
    memory_ceiling::LIMIT = 1000 * MiB;
    memory_ceiling::USED = 900 * MiB + 5;
    note_refused("a bitmap", 5000, 4000);
    memory_ceiling::LIMIT = 0;
    note_refused("a bitmap", 1, 2);
    auto l = lines.take();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].level, memory_log::Level::Debug);
    EXPECT_EQ(l[0].text, "Memory ceiling: refused a bitmap of 5000x4000 (900/1000 MB)");
    EXPECT_EQ(l[1].text, "Memory ceiling: refused a bitmap of 1x2 (0/0 MB)");
}

// A buffer whose allocation spent the reserve opens the refusal window, whether
// or not it got memory.
TEST_F(Fallible, ReserveSpentDuringTheAllocationIsNoted) {
    PENNON_NEEDS_ADDRESS_CAP();
    struct Case {
        std::uint64_t bytes;
        bool expect_buffer;
    };
    for (Case c : {Case{80 * MiB, true}, Case{200 * MiB, false}}) {
        std::string error = test::in_child([c]() -> std::string {
            test::reset_memory_state();
            if (!alloc_reserve::GLOBAL.arm()) return "couldn't arm";
            if (!test::limit_address_space(56 * MiB)) return "no rlimit";
            auto buffer = try_with_capacity_bytes(c.bytes, "a ByteArray's bytes");
            std::string e;
            if (buffer.has_value() != c.expect_buffer) e += "buffer; ";
            if (alloc_admission::FAILURES.load() != 1)
                e += fmt::format("{} failures noted; ", alloc_admission::FAILURES.load());
            if (refusal::stage() != refusal::Stage::Refusing) e += "window not open; ";
            return e;
        });
        EXPECT_EQ(error, "") << c.bytes;
    }
}

}  // namespace
}  // namespace pennon_memory::admission
