/*
 * Checks the emergency reserve: a block held back so that a failed allocation can let it go and be
 * tried again. The tests follow it through release, rearming, the smaller cushions, racing threads
 * and its log lines, and check that operator new, zlib and libpng reach it. Real shortage is made
 * in a child process: arm or prepare first, cap the address space next, then ask for too much. The
 * child answers with a string of failed checks, empty when all is well.
 */
#include "memory/reserve_alloc.hpp"

#include "memory/admission.hpp"
#include "memory_test_support.hpp"

#include <fmt/core.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <png.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cstring>
#include <new>
#include <optional>
#include <thread>
#include <vector>

namespace pennon_memory::alloc_reserve::reserve_alloc_test {
namespace {

using test::in_child;
using test::limit_address_space;
using test::MiB;

struct Counters {
    std::uint32_t failures;
    std::uint32_t releases;
};
// The two loads are separate, not one snapshot, which is enough while a single thread allocates.
// Tests compare differences between two calls.
Counters counters() { return {PROCESS.failures.load(), PROCESS.releases.load()}; }

// 80 MiB doesn't fit it, and does once the 32 MiB block is let go.
constexpr std::uint64_t HEADROOM = 56 * MiB;

// Takes every bit of heap the capped process can still get; freed again after.
struct Hog {
    std::vector<void*> blocks;
    // Room for 1048576 pointers is taken up front, so a Hog has to be made before the address
    // space is capped. push_back then has no need to grow the vector when no memory is left.
    Hog() { blocks.reserve(1 << 20); }
    void fill() {
        // Sizes go down so that the large blocks take most of the room in few entries and the
        // small ones fill the gaps that remain.
        for (std::size_t size :
             {std::size_t{1} << 20, std::size_t{65536}, std::size_t{4096}, std::size_t{256}, std::size_t{32}}) {
            while (blocks.size() < blocks.capacity()) {
                // malloc rather than new: operator new can lead to the reserve, and the Hog's own
                // failures would then spend it and move the counters.
                void* p = std::malloc(size);
                if (p == nullptr) break;
                blocks.push_back(p);
            }
        }
    }
    // Leaves a little room for small allocations (log lines), none for big ones.
    void loosen() {
        for (int i = 0; i < 2 && !blocks.empty(); ++i) {
            std::free(blocks.back());
            blocks.pop_back();
        }
        // The first block comes from the 1 MiB round when one fitted, so this frees about that
        // much in one piece. malloc(1) puts a pointer back in the slot that the destructor can
        // free. Needs a block left after the loop above.
        std::free(blocks.front());
        blocks.front() = std::malloc(1);
    }
    ~Hog() {
        for (void* p : blocks) std::free(p);
    }
};

// Gives an empty string for a check that holds and "what; " for one that doesn't. Callers add the
// results up, so one child run reports all its failed checks and not just the first.
std::string check(bool ok, std::string_view what) { return ok ? std::string() : std::string(what) + "; "; }

// Memory failures are made real: a child process whose address space is capped
// a little above what it maps, so that a big request gets nothing from malloc.
// Requests are above 64 MiB: smaller ones could still be served from the
// address space that the arenas of ended threads keep reserved.
struct FailureCase {
    const char* name;
    bool armed_before;
    std::uint64_t request;
    bool expect_memory;
    // How far the two counters move over the one request. A request that the reserve saves counts
    // as a failure as well as a release.
    std::uint32_t failures_grow;
    std::uint32_t releases_grow;
    std::uint64_t held_after;
};

class ReserveFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ReserveFailure, ColdPath) {
    PENNON_NEEDS_ADDRESS_CAP();
    const FailureCase c = GetParam();
    std::string error = in_child([&]() -> std::string {
        // Armed before the cap is set, so the 32 MiB block is part of what the cap is measured
        // from. Letting it go then adds 32 MiB to the headroom; the counters are read after this,
        // so arming isn't in the differences.
        if (c.armed_before && !GLOBAL.arm()) return "couldn't arm";
        const Counters before = counters();
        if (!limit_address_space(HEADROOM)) return "no rlimit";
        void* p = GLOBAL.alloc(c.request, 1);
        const Counters after = counters();
        std::string e;
        e += check((p != nullptr) == c.expect_memory, "memory result");
        e += check(after.failures - before.failures == c.failures_grow, "failures");
        e += check(after.releases - before.releases == c.releases_grow, "releases");
        e += check(GLOBAL.held() == c.held_after, fmt::format("held {}", GLOBAL.held()));
        e += check(GLOBAL.armed() == (c.held_after == FULL_BYTES), "armed");
        // Writes to the whole block, to show that the memory handed out after a release can be
        // used to its last byte.
        if (p != nullptr) std::memset(p, 1, c.request);
        return e;
    });
    EXPECT_EQ(error, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, ReserveFailure,
                         ::testing::Values(
                             // The block let go makes room for the retry; the reserve stays empty.
                             FailureCase{"held_block_makes_room", true, 80 * MiB, true, 1, 1, 0},
                             // Nothing to let go: retried once, then null.
                             FailureCase{"nothing_held", false, 80 * MiB, false, 1, 0, 0},
                             // Still too big after the release: the 32 MiB block is taken back.
                             FailureCase{"too_big_even_then", true, 200 * MiB, false, 1, 1, FULL_BYTES}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Reserve, TakenBackOnceMemoryIsFine) {
    PENNON_NEEDS_ADDRESS_CAP();
    std::string error = in_child([]() -> std::string {
        if (!GLOBAL.arm()) return "couldn't arm";
        std::optional<Hog> hog(std::in_place);
        if (!limit_address_space(HEADROOM)) return "no rlimit";
        void* p = GLOBAL.alloc(80 * MiB, 1);
        if (p == nullptr) return "the reserve didn't save the allocation";
        if (GLOBAL.armed()) return "still armed after the failure";
        // Still short: arming fails and takes nothing.
        hog->fill();
        if (GLOBAL.arm() || GLOBAL.held() != 0) return "armed while short";
        hog.reset();
        // p has to go as well as the Hog: with its 80 MiB still mapped, too little of the cap
        // would be left for the 32 MiB block.
        ReserveAlloc::dealloc(p);
        // Memory is fine again.
        if (!GLOBAL.arm()) return "not armed once memory was fine";
        return GLOBAL.held() == FULL_BYTES ? "" : "wrong size held";
    });
    EXPECT_EQ(error, "");
}

TEST(Reserve, OperatorNewReachesTheReserve) {
    PENNON_NEEDS_ADDRESS_CAP();
    if (!replaces_global_new()) GTEST_SKIP() << "sanitizer build keeps the standard operator new";
    std::string error = in_child([]() -> std::string {
        if (!GLOBAL.arm()) return "couldn't arm";
        if (!limit_address_space(HEADROOM)) return "no rlimit";
        std::string e;
        // Called directly: a new-expression paired with its delete may be elided.
        void* saved = ::operator new[](80 * MiB, std::nothrow);
        e += check(saved != nullptr, "new[] not saved by the reserve");
        e += check(PROCESS.releases.load() == 1, "no release");
        // Nothing is held now: plain new throws, nothrow new answers null.
        bool threw = false;
        try {
            void* q = ::operator new[](200 * MiB);
            ::operator delete[](q);
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        e += check(threw, "plain new didn't throw");
        e += check(::operator new(200 * MiB, std::nothrow) == nullptr, "nothrow new didn't answer null");
        // One failure for each of the three requests: the 80 MiB that was saved, the throwing one
        // and the nothrow one. The count is absolute, so it needs PROCESS to start at 0 in the
        // child.
        e += check(PROCESS.failures.load() == 3, fmt::format("failures {}", PROCESS.failures.load()));
        ::operator delete[](saved);
        return e;
    });
    EXPECT_EQ(error, "");
}

TEST(Reserve, AlignedNewAboveTheLargestAlignmentFails) {
    if (!replaces_global_new()) GTEST_SKIP() << "sanitizer build keeps the standard operator new";
    const std::uint32_t before = PROCESS.failures.load();
    // An alignment of 4 GiB is refused even for 64 bytes. No cap is needed to see it: the answer
    // is null and the failure count goes up by one.
    void* p = ::operator new (64, std::align_val_t{std::size_t{1} << 32}, std::nothrow);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(PROCESS.failures.load(), before + 1);
}

TEST(Reserve, ZeroedAlignedRequests) {
    // Dirty the memory first so that zeroes come from the zeroing.
    for (std::size_t align : {32u, 64u, 4096u}) {
        void* dirty = GLOBAL.alloc(3000, align);
        ASSERT_NE(dirty, nullptr);
        std::memset(dirty, 0xab, 3000);
        ReserveAlloc::dealloc(dirty);
        auto* p = static_cast<unsigned char*>(GLOBAL.alloc_zeroed(3000, align));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % align, 0u) << align;
        for (std::size_t i = 0; i < 3000; ++i) ASSERT_EQ(p[i], 0) << "byte " << i << " align " << align;
        ReserveAlloc::dealloc(p);
    }
    const std::uint32_t before = PROCESS.failures.load();
    EXPECT_EQ(GLOBAL.alloc_zeroed(16, std::size_t{1} << 32), nullptr);
    EXPECT_EQ(GLOBAL.alloc(16, std::size_t{1} << 33), nullptr);
    EXPECT_EQ(PROCESS.failures.load(), before + 2);
}

TEST(Reserve, AlignedResizeKeepsTheBytes) {
    auto* p = static_cast<unsigned char*>(GLOBAL.alloc(100, 64));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 100; ++i) p[i] = static_cast<unsigned char>(i);
    // std::realloc promises no more than malloc's default alignment, so a move has to keep both
    // the bytes and the 64. Growing from 100 to 5000 must carry all 100 bytes, and shrinking to 10
    // must keep the first 10.
    auto* q = static_cast<unsigned char*>(GLOBAL.realloc(p, 100, 64, 5000));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(q) % 64, 0u);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(q[i], i);
    q = static_cast<unsigned char*>(GLOBAL.realloc(q, 5000, 64, 10));
    ASSERT_NE(q, nullptr);
    for (int i = 0; i < 10; ++i) ASSERT_EQ(q[i], i);
    ReserveAlloc::dealloc(q);
}

// Cushions: a reserve of its own so that the process's stays as it is.
TEST(Reserve, CushionSizes) {
    Reserve reserve;
    ReserveAlloc alloc(reserve);
    struct Case {
        unsigned char last_released;
        std::uint64_t expect;
    };
    // The next cushion depends on what was last let go: the full block gives the large cushion,
    // the large one gives the small one, and after the small one it stays small.
    for (Case c : {Case{TAG_FULL, CUSHION_LARGE_BYTES}, Case{TAG_CUSHION_LARGE, CUSHION_SMALL_BYTES},
                   Case{TAG_CUSHION_SMALL, CUSHION_SMALL_BYTES}}) {
        reserve.last_released_size = c.last_released;
        ASSERT_TRUE(alloc.arm_cushion());
        EXPECT_EQ(alloc.held(), c.expect);
        // A cushion counts as held but not as armed; armed means the full block.
        EXPECT_FALSE(alloc.armed());
        // Any block held: nothing changes.
        EXPECT_FALSE(alloc.arm_cushion());
        EXPECT_EQ(alloc.held(), c.expect);
        // arm replaces the cushion with the full block.
        EXPECT_TRUE(alloc.arm());
        EXPECT_TRUE(alloc.armed());
        EXPECT_EQ(alloc.held(), FULL_BYTES);
        EXPECT_FALSE(alloc.arm_cushion());
        // The slot packs the block's address with a tag in its two low bits, so the mask ~3 gives
        // back the pointer that free needs. Swapping in 0 empties the reserve for the next case,
        // and the block taken out is then this test's to free.
        std::free(reinterpret_cast<void*>(reserve.slot.exchange(0) & ~std::uint64_t{3}));
    }
}

TEST(Reserve, ColdPathCushionReleaseRemembered) {
    PENNON_NEEDS_ADDRESS_CAP();
    // A cushion let go in the cold path makes the next cushion the small one.
    std::string error = in_child([]() -> std::string {
        PROCESS.last_released_size = TAG_FULL;
        if (!GLOBAL.arm_cushion() || GLOBAL.held() != CUSHION_LARGE_BYTES) return "no 8 MiB cushion";
        // 60 MiB alone can't take the 66 MiB request; with the 8 MiB cushion let go there are 68.
        // The cushion has to be in place before the cap is set.
        if (!limit_address_space(60 * MiB)) return "no rlimit";
        void* p = GLOBAL.alloc(66 * MiB, 1);
        if (p == nullptr) return "the cushion didn't make room";
        ReserveAlloc::dealloc(p);
        if (PROCESS.last_released_size.load() != TAG_CUSHION_LARGE) return "release size not kept";
        if (!GLOBAL.arm_cushion()) return "no cushion";
        return GLOBAL.held() == CUSHION_SMALL_BYTES ? "" : "not the 4 MiB cushion";
    });
    EXPECT_EQ(error, "");
}

TEST(Reserve, ConcurrentArmsEndWithOneBlockAndNoLeak) {
    Reserve reserve;
    ReserveAlloc alloc(reserve);
    // Bytes that glibc's malloc holds in mappings of their own. A 32 MiB block lost in a race
    // would leave this figure higher at the end.
    const std::size_t mapped_before = mallinfo2().hblkhd;
    for (int round = 0; round < 20; ++round) {
        std::vector<std::thread> threads;
        std::atomic<int> full{0};
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&, t] {
                // Half the threads put a cushion in first, so arm races both with other arms and
                // with a cushion that it has to replace.
                if (t % 2 == 0) alloc.arm_cushion();
                if (alloc.arm()) full.fetch_add(1);
            });
        }
        for (auto& t : threads) t.join();
        // arm answers true to all four threads though one block ends up held: a thread that loses
        // the race still finds the reserve armed.
        EXPECT_EQ(full.load(), 4);
        EXPECT_EQ(alloc.held(), FULL_BYTES);
        std::free(reinterpret_cast<void*>(reserve.slot.exchange(0) & ~std::uint64_t{3}));
    }
    // Every losing block was freed (big blocks are their own mappings).
    EXPECT_EQ(mallinfo2().hblkhd, mapped_before);
}

TEST(Reserve, InstallArmsOnceAndSaysSo) {
    std::string error = in_child([]() -> std::string {
        test::Lines lines;
        install(GLOBAL);
        // The second install of the same arm must leave it armed and add no line.
        install(GLOBAL);
        auto said = lines.take();
        std::string e;
        e += check(installed() == &GLOBAL, "not installed");
        e += check(GLOBAL.armed(), "not armed");
        e += check(said.size() == 1, fmt::format("{} lines", said.size()));
        if (!said.empty())
            e += check(said[0].text == "Memory: a 32 MB emergency reserve is held for a failed allocation (KX-185)",
                       said[0].text);
        return e;
    });
    EXPECT_EQ(error, "");
}

TEST(Reserve, InstallThatCannotArmWarns) {
    PENNON_NEEDS_ADDRESS_CAP();
    std::string error = in_child([]() -> std::string {
        test::Lines lines;
        Hog hog;
        if (!limit_address_space(0)) return "no rlimit";
        hog.fill();
        // The warning itself needs some heap to be built. What this gives back is about 1 MiB, far
        // below the 32 MiB that install asks for, so arming still fails.
        hog.loosen();
        install(GLOBAL);
        auto said = lines.take();
        if (said.size() != 1) return fmt::format("{} lines", said.size());
        return check(said[0].level == memory_log::Level::Warn &&
                         said[0].text ==
                             "Memory: the 32 MB emergency reserve couldn't be had; asked again once "
                             "memory is fine (KX-185)",
                     said[0].text);
    });
    EXPECT_EQ(error, "");
}

// The C libraries' allocations reach the reserve through their hooks.
TEST(Reserve, ZlibAndPngHooks) {
    // Round trip through zlib with the hooks.
    std::vector<unsigned char> input(200000);
    for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<unsigned char>((i * 7) ^ (i >> 5));
    z_stream z{};
    // The casts switch off the compiler's check of the signatures, so a change to zlib_alloc or
    // zlib_free has to keep to the arguments zlib passes.
    z.zalloc = reinterpret_cast<alloc_func>(&c_alloc::zlib_alloc);
    z.zfree = reinterpret_cast<free_func>(&c_alloc::zlib_free);
    ASSERT_EQ(deflateInit(&z, 6), Z_OK);
    // deflateBound gives the worst case for this stream, so a single deflate call with Z_FINISH
    // can reach the end. It needs the stream set up first.
    std::vector<unsigned char> packed(deflateBound(&z, input.size()));
    z.next_in = input.data();
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    packed.resize(z.total_out);
    deflateEnd(&z);
    z_stream u{};
    u.zalloc = reinterpret_cast<alloc_func>(&c_alloc::zlib_alloc);
    u.zfree = reinterpret_cast<free_func>(&c_alloc::zlib_free);
    ASSERT_EQ(inflateInit(&u), Z_OK);
    std::vector<unsigned char> output(input.size());
    u.next_in = packed.data();
    u.avail_in = static_cast<uInt>(packed.size());
    u.next_out = output.data();
    u.avail_out = static_cast<uInt>(output.size());
    ASSERT_EQ(inflate(&u, Z_FINISH), Z_STREAM_END);
    inflateEnd(&u);
    EXPECT_EQ(output, input);

    // With no room at all, their failed allocations reach the cold path.
    PENNON_NEEDS_ADDRESS_CAP();
    std::string error = in_child([]() -> std::string {
        std::optional<Hog> hog(std::in_place);
        if (!limit_address_space(0)) return "no rlimit";
        const std::uint32_t before = PROCESS.failures.load();
        z_stream z{};
        z.zalloc = reinterpret_cast<alloc_func>(&c_alloc::zlib_alloc);
        z.zfree = reinterpret_cast<free_func>(&c_alloc::zlib_free);
        // Filled as late as possible: from here to the Hog's release nothing but the two libraries
        // should need memory.
        hog->fill();
        const int zlib = deflateInit(&z, 9);
        const std::uint32_t after_zlib = PROCESS.failures.load();
        png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr, nullptr,
                                                   &c_alloc::png_alloc, &c_alloc::png_free);
        const std::uint32_t after_png = PROCESS.failures.load();
        // Released before the checks, because building their strings takes heap. The counters were
        // copied out above, so what happens from here on doesn't change the result.
        hog.reset();
        std::string e;
        e += check(zlib == Z_MEM_ERROR, fmt::format("zlib answered {}", zlib));
        e += check(after_zlib > before, "zlib's failure didn't reach the reserve");
        e += check(png == nullptr, "png struct made");
        e += check(after_png > after_zlib, "libpng's failure didn't reach the reserve");
        return e;
    });
    EXPECT_EQ(error, "");
}

}  // namespace
}  // namespace pennon_memory::alloc_reserve::reserve_alloc_test
