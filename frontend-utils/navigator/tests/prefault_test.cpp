// A room's pages are faulted in ahead of its bytes, never further than the
// window the rooms filling at once share: a server announcing far more than
// it sends costs no more memory than that; a body without a length, no
// further than a quarter of its bytes and four steps.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "frontend-utils/navigator/fetch/prefault.hpp"

namespace pennon_navigator::prefault_test {
namespace {

using fetch::prefault_window;
using fetch::RoomPrefault;

constexpr std::uint64_t MiB = std::uint64_t{1} << 20;

// Fresh anonymous memory, none of it in memory until written.
class Mapping {
public:
    explicit Mapping(std::size_t size) : size_(size) {
        data_ = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // Counted a small page at a time, wherever huge pages are the system's default.
        if (data_ != MAP_FAILED) ::madvise(data_, size, MADV_NOHUGEPAGE);
    }
    ~Mapping() {
        if (data_ != MAP_FAILED) ::munmap(data_, size_);
    }
    void* data() const { return data_; }
    bool ok() const { return data_ != MAP_FAILED; }
    // Bytes in memory from the start up to the first page that is not, and
    // whether any page after that one is.
    std::pair<std::uint64_t, bool> resident() const {
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        std::vector<unsigned char> in(size_ / page);
        if (::mincore(data_, size_, in.data()) != 0) return {0, true};
        std::size_t first_out = 0;
        while (first_out < in.size() && (in[first_out] & 1)) ++first_out;
        bool later = false;
        for (std::size_t i = first_out; i < in.size(); ++i) later |= (in[i] & 1) != 0;
        return {std::uint64_t{first_out} * page, later};
    }

private:
    std::size_t size_;
    void* data_;
};

// `n` fresh mappings of `capacity` bytes, each with a room's prefault.
struct Rooms {
    std::vector<std::unique_ptr<Mapping>> maps;
    std::vector<std::unique_ptr<RoomPrefault>> rooms;
    void make(int n, std::uint64_t capacity) {
        for (int i = 0; i < n; ++i) {
            maps.push_back(std::make_unique<Mapping>(capacity));
            ASSERT_TRUE(maps.back()->ok());
            rooms.push_back(std::make_unique<RoomPrefault>());
        }
    }
};

TEST(RoomPrefault, PagesAreReadyAWindowAheadOfTheBytesAndNoFurther) {
#ifndef MADV_POPULATE_WRITE
    GTEST_SKIP() << "the system cannot fault pages in ahead";
#endif
    struct Case {
        int rooms;            // filling at once
        std::uint64_t ahead;  // each one's share of the window
    };
    const Case cases[] = {{1, prefault_window}, {2, prefault_window / 2}, {20, fetch::prefault_least_ahead}};
    constexpr std::uint64_t capacity = 64 * MiB;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rooms << " rooms at once");
        Rooms r;
        ASSERT_NO_FATAL_FAILURE(r.make(c.rooms, capacity));
        auto& maps = r.maps;
        auto& rooms = r.rooms;
        for (int i = 0; i < c.rooms; ++i) rooms[i]->room(maps[i]->data(), capacity, 0);
        // The bytes come: a megabyte, then most of the room, then all of it.
        for (const std::uint64_t filled : {0 * MiB, 1 * MiB, 40 * MiB, capacity}) {
            SCOPED_TRACE(::testing::Message() << filled / MiB << " MiB filled");
            for (auto& r : rooms) r->filled(filled);
            fetch::wait_prefaulted();
            const std::uint64_t ready = std::min(capacity, filled + c.ahead);
            for (auto& m : maps) {
                const auto [until, later] = m->resident();
                // Asked a step at a time: at most a step short of the window.
                EXPECT_LE(until, ready);
                EXPECT_GE(until + fetch::prefault_step, ready);
                EXPECT_FALSE(later);
            }
        }
    }
}

TEST(RoomPrefault, ARoomOfABodyWithoutALengthLeadsByAQuarterOfItsBytesAndFourStepsAtMost) {
#ifndef MADV_POPULATE_WRITE
    GTEST_SKIP() << "the system cannot fault pages in ahead";
#endif
    struct Case {
        int rooms;
        std::uint64_t filled;
        std::uint64_t ready;  // the pages in after each room's bytes came
    };
    constexpr std::uint64_t capacity = 64 * MiB;
    const Case cases[] = {
        {1, 8 * MiB, 14 * MiB},                             // three steps at least, alone
        {1, 28 * MiB, 35 * MiB},                            // a quarter
        {1, 40 * MiB, 48 * MiB},                            // four steps at most
        {1, capacity, capacity},  {20, 8 * MiB, 10 * MiB},  // a step at least among many
        {20, 40 * MiB, 46 * MiB},                           // the share of the window is less than a quarter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rooms << " rooms at once, " << c.filled / MiB << " MiB filled");
        Rooms r;
        ASSERT_NO_FATAL_FAILURE(r.make(c.rooms, capacity));
        auto& maps = r.maps;
        auto& rooms = r.rooms;
        for (int i = 0; i < c.rooms; ++i) rooms[i]->room(maps[i]->data(), capacity, 0, 0, true);
        for (auto& r : rooms) r->filled(c.filled);
        fetch::wait_prefaulted();
        for (auto& m : maps) {
            const auto [until, later] = m->resident();
            EXPECT_LE(until, c.ready);
            EXPECT_GE(until + fetch::prefault_step, c.ready);
            EXPECT_FALSE(later);
        }
    }
}

TEST(RoomPrefault, TheBytesAboutToBeCopiedInAreReadiedWithALittleAfterThem) {
#ifndef MADV_POPULATE_WRITE
    GTEST_SKIP() << "the system cannot fault pages in ahead";
#endif
    constexpr std::uint64_t capacity = 64 * MiB;
    Mapping map(capacity);
    ASSERT_TRUE(map.ok());
    RoomPrefault room;
    // A grown room: 20 MiB of the old one's bytes are copied over.
    room.room(map.data(), capacity, 20 * MiB);
    fetch::wait_prefaulted();
    const auto [until, later] = map.resident();
    EXPECT_GE(until, 20 * MiB + fetch::prefault_step);
    EXPECT_LE(until, 20 * MiB + 2 * fetch::prefault_step);
    EXPECT_FALSE(later);
}

TEST(RoomPrefault, BytesAlreadyInTheRoomAreNotAskedForAgain) {
#ifndef MADV_POPULATE_WRITE
    GTEST_SKIP() << "the system cannot fault pages in ahead";
#endif
    constexpr std::uint64_t capacity = 64 * MiB;
    Mapping map(capacity);
    ASSERT_TRUE(map.ok());
    RoomPrefault room;
    // A room lent again (a body downloaded again into it) holds 10 MiB, whose
    // pages the test left out: only what comes after them is asked for.
    room.room(map.data(), capacity, 12 * MiB, 10 * MiB);
    fetch::wait_prefaulted();
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in(capacity / page);
    ASSERT_EQ(::mincore(map.data(), capacity, in.data()), 0);
    const std::size_t first = 10 * MiB / page, last = 12 * MiB / page;
    for (std::size_t i = 0; i < first; ++i) ASSERT_FALSE(in[i] & 1) << "page " << i << " was asked for";
    for (std::size_t i = first; i < last; ++i) ASSERT_TRUE(in[i] & 1) << "page " << i << " is not ready";
}

TEST(RoomPrefault, AWholeRoomLeavesItsShareOfTheWindowToTheOthers) {
#ifndef MADV_POPULATE_WRITE
    GTEST_SKIP() << "the system cannot fault pages in ahead";
#endif
    constexpr std::uint64_t capacity = 64 * MiB;
    Mapping done_map(capacity), filling_map(capacity);
    ASSERT_TRUE(done_map.ok() && filling_map.ok());
    RoomPrefault done, filling;
    done.room(done_map.data(), capacity, 0);
    filling.room(filling_map.data(), capacity, 0);
    filling.filled(0);
    fetch::wait_prefaulted();
    EXPECT_LE(filling_map.resident().first, prefault_window / 2);
    // Its body is whole: the one still filling gets the whole window.
    done.end();
    filling.filled(MiB);
    fetch::wait_prefaulted();
    EXPECT_GE(filling_map.resident().first + fetch::prefault_step, MiB + prefault_window);
    done.filled(40 * MiB);
    fetch::wait_prefaulted();
    EXPECT_LE(done_map.resident().first, 2 * fetch::prefault_step) << "a whole room asks for nothing more";
}

TEST(RoomPrefault, ARoomFilledOnlyInPartIsReadiedNoFurtherUntilWidened) {
#ifndef MADV_POPULATE_WRITE
    GTEST_SKIP() << "the system cannot fault pages in ahead";
#endif
    // A 64 MiB room of which 8 MiB may be filled, as a body's room reserved
    // whole before the rest is admitted.
    constexpr std::uint64_t capacity = 64 * MiB, part = 8 * MiB;
    Mapping map(capacity);
    ASSERT_TRUE(map.ok());
    RoomPrefault room;
    room.room(map.data(), part, 0);
    room.filled(part / 2);
    fetch::wait_prefaulted();
    EXPECT_EQ(map.resident(), std::make_pair(part, false));
    room.widen(capacity);
    room.filled(part);
    fetch::wait_prefaulted();
    const auto [until, later] = map.resident();
    EXPECT_LE(until, part + prefault_window);
    EXPECT_GE(until + fetch::prefault_step, part + prefault_window);
    EXPECT_FALSE(later);
}

TEST(RoomPrefault, TheFaultingThreadsNeverPreemptOthersOnWaking) {
#ifndef MADV_POPULATE_WRITE
    GTEST_SKIP() << "the system cannot fault pages in ahead";
#endif
    constexpr std::uint64_t capacity = 8 * MiB;
    Mapping map(capacity);
    ASSERT_TRUE(map.ok());
    RoomPrefault room;
    room.room(map.data(), capacity, capacity);
    fetch::wait_prefaulted();
    EXPECT_EQ(map.resident().first, capacity);
    int threads = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name != "pennon-prefault") continue;
        ++threads;
        const int tid = std::stoi(task.path().filename().string());
        EXPECT_EQ(::sched_getscheduler(tid), SCHED_BATCH) << "thread " << tid;
    }
    EXPECT_GT(threads, 0);
}

}  // namespace
}  // namespace pennon_navigator::prefault_test
