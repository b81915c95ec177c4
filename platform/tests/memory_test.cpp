#include "platform/memory.hpp"
#include "platform/proc_field.hpp"
#include "platform/stack_left.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace pennon_platform {
namespace {

struct MeminfoCase {
    const char* text;
    std::optional<std::uint64_t> expected;
};

TEST(Memory, ParsesMemAvailable) {
    const MeminfoCase cases[] = {
        {"MemTotal:       16318480 kB\nMemFree:         1031212 kB\nMemAvailable:   10731640 kB\n",
         std::uint64_t(10731640) * 1024},
        // Not the first line, tabs, no trailing newline.
        {"MemTotal: 1 kB\nMemAvailable:\t42 kB", std::uint64_t(42) * 1024},
        // A field whose name only begins alike is not it.
        {"MemAvailableX: 5 kB\nMemAvailable: 7 kB\n", std::uint64_t(7) * 1024},
        {"MemTotal: 100 kB\n", std::nullopt},
        {"MemAvailable: lots kB\n", std::nullopt},
        {"MemAvailable: 12 MB\n", std::nullopt},
        // Overflow of the byte count is refused, not wrapped.
        {"MemAvailable: 18446744073709551615 kB\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_meminfo_available(c.text), c.expected) << c.text;
}

TEST(Memory, SystemFiguresAreConsistent) {
    auto total = physical_memory();
    auto available = available_memory();
    ASSERT_TRUE(total.has_value());
    ASSERT_TRUE(available.has_value());
    EXPECT_GT(*total, std::uint64_t(64) << 20);
    EXPECT_GT(*available, 0u);
    EXPECT_LE(*available, *total);
}

TEST(Memory, ReleasesFreedHeapPages) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator replaces the one that is trimmed";
#endif
    // Many small blocks (below the mmap threshold) then one kept at the top, so
    // freeing the rest leaves a hole that only an explicit trim gives back.
    std::vector<void*> blocks;
    for (int i = 0; i < 16384; ++i) blocks.push_back(std::malloc(1000));
    void* pin = std::malloc(1000);
    for (void* b : blocks) std::free(b);
    EXPECT_TRUE(release_free_memory());
    std::free(pin);
}

}  // namespace
}  // namespace pennon_platform

TEST(ProcField, ReadsKeyedLines) {
    struct Case {
        const char* text;
        const char* name;
        std::optional<std::uint64_t> want;
    };
    const Case cases[] = {
        {"MemTotal: 10 kB\nMemAvailable:   2048 kB\n", "MemAvailable", 2048u * 1024},
        {"VmSwap:\t0 kB\nRssAnon:\t  12 kB", "RssAnon", 12u * 1024},
        {"HugePages_Total:       7\n", "HugePages_Total", 7u},
        {"RssAnonX: 5 kB\nRssAnon: 6 kB\n", "RssAnon", 6u * 1024},  // whole key only
        {"RssAnon: 6 MB\n", "RssAnon", std::nullopt},               // unknown unit
        {"RssAnon: kB\n", "RssAnon", std::nullopt},
        {"RssAnon: 99999999999999999999 kB\n", "RssAnon", std::nullopt},
        {"RssAnon: 18014398509481984 kB\n", "RssAnon", std::nullopt},  // overflows when scaled
        {"", "RssAnon", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(pennon_platform::proc_field_bytes(c.text, c.name), c.want) << c.text;
}

TEST(StackLeft, ShrinksAsFramesNest) {
    std::size_t outer = pennon_platform::stack_left();
    ASSERT_NE(outer, SIZE_MAX);
    auto inner = [] {
        volatile char pad[64 * 1024];
        pad[0] = 1;
        return pennon_platform::stack_left() + pad[0] - 1;
    }();
    EXPECT_LT(inner, outer - 60 * 1024);
}
