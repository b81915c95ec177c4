// The tick's footprint read: statm's anonymous pages (plus swap) against the
// status file's RssAnon + VmSwap, and the statm parse.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "desktop/window/footprint_reader.hpp"
#include "desktop/window/kept_proc_file.hpp"
#include "platform/memory_footprint.hpp"
#include "testlib/files/temp_folder.hpp"

namespace pennon_window::footprint_reader_test {
namespace {

// The figure is the second field less the third, times the page size: (5000 - 1200) * 4096 =
// 15564800 bytes. Equal fields give 0, which is a valid reading and not a failure. The last case
// must stop at the largest 64-bit value, where a plain multiplication would wrap.
TEST(FootprintReader, ParsesStatm) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> bytes;
    } cases[] = {
        {"123456 5000 1200 100 0 9000 0\n", (5000 - 1200) * 4096ull},
        {"1 7 7 0 0 0 0", 0},
        {"10 5 6 0 0 0 0", std::nullopt},  // more shared than resident
        {"10 5", std::nullopt},
        {"", std::nullopt},
        {"x 5 1 0 0 0 0", std::nullopt},
        {"1 18446744073709551615 0 0 0 0 0", ~std::uint64_t{0}},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_statm_anon(c.text, 4096), c.bytes) << c.text;
}

TEST(FootprintReader, AgreesWithTheStatusFileAndFollowsGrowth) {
    FootprintReader reader;
    const auto t0 = pennon_platform::now();
    const auto before = reader.read(t0);
    ASSERT_TRUE(before);
    const auto status = pennon_platform::process_footprint();
    ASSERT_TRUE(status);
    constexpr std::uint64_t kMiB = 1 << 20;
    // The values are unsigned, so the smaller is taken from the larger; the other way round would
    // wrap to a huge difference.
    EXPECT_LT(*before > *status ? *before - *status : *status - *before, 4 * kMiB);
    // 64 MiB touched: both readings grow by about that much.
    constexpr std::size_t kGrow = 64 * kMiB;
    auto block = std::make_unique<char[]>(kGrow);
    // Writing to the block makes its pages resident; memory that is only allocated need not show
    // in the reading.
    std::memset(block.get(), 1, kGrow);
    // The time is passed in, so 16 ms go by for the reader without a sleep.
    const auto after = reader.read(t0 + std::chrono::milliseconds(16));
    ASSERT_TRUE(after);
    // With 4 MiB of slack, the reading must rise by more than 60 MiB.
    EXPECT_GT(*after, *before + kGrow - 4 * kMiB);
    const auto status_after = pennon_platform::process_footprint();
    ASSERT_TRUE(status_after);
    EXPECT_LT(*after > *status_after ? *after - *status_after : *status_after - *after, 4 * kMiB);
    volatile char keep = block[kGrow - 1];
    (void)keep;
}

// Each read is the file as of now, from the start, whatever its length.
TEST(KeptProcFile, ReadsTheFileAgainFromTheStart) {
    testlib::TempFolder folder("kept_proc");
    const auto path = folder.path / "figures";
    // The temporary stream closes at the end of the statement, so the text is on file before the
    // next read. Truncating keeps the same file, which the one KeptProcFile reads throughout.
    auto write = [&](const std::string& text) { std::ofstream(path, std::ios::trunc) << text; };
    write("first");
    KeptProcFile file(path.string());
    EXPECT_EQ(file.read(), "first");
    const std::string big(10000, 'x');  // past the first buffer
    write(big);
    EXPECT_EQ(file.read(), big);
    // An empty file reads as an empty string, while a missing one below gives no value.
    write("");
    EXPECT_EQ(file.read(), "");
    KeptProcFile missing((folder.path / "none").string());
    EXPECT_EQ(missing.read(), std::nullopt);
    KeptProcFile meminfo("/proc/meminfo");
    // The second pass fails if reading goes on from where the first one ended.
    for (int i = 0; i < 2; ++i) {
        const auto text = meminfo.read();
        ASSERT_TRUE(text);
        EXPECT_TRUE(text->starts_with("MemTotal:")) << *text;
    }
}

}  // namespace
}  // namespace pennon_window::footprint_reader_test
