/*
 * Compares process_footprint() with the figure parsed from /proc/self/status, before and after the
 * process grows by 64 MiB. The two are read at different moments, so they need only agree within 4
 * MiB.
 */
#include "platform/memory_footprint.hpp"
#include "platform/read_file.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace pennon_platform {
namespace {

constexpr std::uint64_t kMiB = 1 << 20;

// The figures are unsigned, so a plain a - b would wrap when b is the larger.
std::uint64_t apart(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : b - a; }

std::optional<std::uint64_t> status_now() {
    const auto text = read_small_file("/proc/self/status");
    return text ? parse_status_footprint(*text) : std::nullopt;
}

// The kept statm reading agrees with the status file's figure and follows
// growth at once, from any thread.
TEST(MemoryFootprint, AgreesWithTheStatusFileAndFollowsGrowth) {
    const auto status = status_now();
    if (!status) GTEST_SKIP() << "no /proc/self/status";
    const auto before = process_footprint();
    ASSERT_TRUE(before);
    EXPECT_LT(apart(*before, *status), 4 * kMiB);
    constexpr std::size_t kGrow = 64 * kMiB;
    auto block = std::make_unique<char[]>(kGrow);
    // Touches every page, since memory that is only reserved has no pages behind it to count.
    std::memset(block.get(), 1, kGrow);
    std::vector<std::optional<std::uint64_t>> seen(4);
    std::vector<std::thread> threads;
    // Each thread writes its own element and the vector isn't resized meanwhile, so no lock is
    // needed.
    for (auto& s : seen) threads.emplace_back([&s] { s = process_footprint(); });
    for (auto& t : threads) t.join();
    const auto status_after = status_now();
    ASSERT_TRUE(status_after);
    for (const auto& s : seen) {
        ASSERT_TRUE(s);
        EXPECT_GT(*s, *before + kGrow - 4 * kMiB);
        EXPECT_LT(apart(*s, *status_after), 4 * kMiB);
    }
    volatile char keep = block[kGrow - 1];
    (void)keep;
}

}  // namespace
}  // namespace pennon_platform
