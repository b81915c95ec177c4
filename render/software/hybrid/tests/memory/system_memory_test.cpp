/*
 * Checks how the texts of /proc become memory figures and a level, and how seldom they are read.
 * SystemMemory gets its readers as functions, so tests can supply texts and count the reads; a
 * null one stands for a source that isn't there. Results are kept for a second by the time passed
 * in, and the level can be read again by a job posted elsewhere, during which the last level
 * stands.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/read_file.hpp"
#include "render/software/hybrid/memory/system_memory.hpp"

namespace system_memory_test {

namespace {

namespace hy = pennon_render_software::hybrid;
constexpr std::uint64_t KiB = 1024;

TEST(SystemMemory, TheReadersOfTheProcTexts) {
    // The texts give kB, counted as 1024 bytes, and the two lines are added. If one is missing, as
    // in the next check, there is no answer, since half a sum would pass for a real figure.
    EXPECT_EQ(hy::file_backed_of("Name:\tx\nRssFile:\t   51200 kB\nRssShmem:\t    1024 kB\n"), (51200 + 1024) * KiB);
    EXPECT_EQ(hy::file_backed_of("RssFile:\t51200 kB\n"), std::nullopt);
    // The number wanted is avg10 of the "some" line; a "full" line can't stand in for it, and a
    // negative value is refused.
    EXPECT_EQ(hy::pressure_of("some avg10=12.50 avg60=3.00 avg300=1.00 total=1\nfull avg10=0.00\n"), 12.5);
    EXPECT_EQ(hy::pressure_of("full avg10=50.00\n"), std::nullopt);
    EXPECT_EQ(hy::pressure_of("some avg10=-1\n"), std::nullopt);
    // Free memory and pressure are weighed apart, and the worse one wins: 400 of 10,000 is 4
    // percent and critical, while with half the memory free a pressure of 45 is critical too. With
    // nothing known the level is Normal.
    EXPECT_EQ(hy::status_of(400, 10'000, 0.0), hy::MemoryStatus::Critical);
    EXPECT_EQ(hy::status_of(900, 10'000, std::nullopt), hy::MemoryStatus::Warning);
    EXPECT_EQ(hy::status_of(5'000, 10'000, 45.0), hy::MemoryStatus::Critical);
    EXPECT_EQ(hy::status_of(5'000, 10'000, 10.0), hy::MemoryStatus::Warning);
    EXPECT_EQ(hy::status_of(std::nullopt, std::nullopt, std::nullopt), hy::MemoryStatus::Normal);
}

TEST(SystemMemory, ThisMachinesOwnTexts) {
    // The kernel's own /proc files: a process has file-backed pages and a machine memory.
    hy::SystemMemory memory(hy::SystemReaders::from_proc());
    const auto total = memory.machine_memory();
    ASSERT_TRUE(total);
    EXPECT_GT(*total, 64u << 20);
    const auto file = memory.file_backed(pennon_platform::now());
    ASSERT_TRUE(file);
    EXPECT_GT(*file, 0u);
    EXPECT_LT(*file, *total);
}

TEST(SystemMemory, ReadAtMostOnceASecond) {
    pennon_platform::ManualClock clock;
    int reads = 0;
    std::string status = "RssFile:\t100 kB\nRssShmem:\t0 kB\n";
    hy::SystemMemory memory({[&] {
                                 ++reads;
                                 return std::optional<std::string>(status);
                             },
                             nullptr, nullptr});
    EXPECT_EQ(memory.file_backed(clock.now()), 100 * KiB);
    status = "RssFile:\t200 kB\nRssShmem:\t0 kB\n";
    // At 999 ms the old 100 kB still stands though the text has changed; the next millisecond
    // completes the second and brings the new read.
    clock.advance(std::chrono::milliseconds(999));
    EXPECT_EQ(memory.file_backed(clock.now()), 100 * KiB);
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(memory.file_backed(clock.now()), 200 * KiB);
    EXPECT_EQ(reads, 2);
    // The reader for the machine's memory is null here, so there is nothing to judge by.
    EXPECT_EQ(memory.status(clock.now()), hy::MemoryStatus::Normal);
}

TEST(SystemMemory, TheLevelIsReadAgainElsewhere) {
    pennon_platform::ManualClock clock;
    int reads = 0;
    std::string meminfo = "MemTotal:\t1000 kB\nMemAvailable:\t500 kB\n";
    std::vector<std::move_only_function<void()>> posted;
    hy::SystemMemory memory({nullptr,
                             [&] {
                                 ++reads;
                                 return std::optional<std::string>(meminfo);
                             },
                             nullptr});
    // Jobs are kept instead of run, so the test decides when a read finishes.
    memory.read_elsewhere([&](std::move_only_function<void()> job) { posted.push_back(std::move(job)); });
    // The first level is read in the call.
    EXPECT_EQ(memory.status(clock.now()), hy::MemoryStatus::Normal);
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(posted.empty());
    meminfo = "MemTotal:\t1000 kB\nMemAvailable:\t40 kB\n";
    clock.advance(std::chrono::milliseconds(999));
    EXPECT_EQ(memory.status(clock.now()), hy::MemoryStatus::Normal);
    EXPECT_TRUE(posted.empty());
    // A second on: one read posted, the last level kept until it ran.
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(memory.status(clock.now()), hy::MemoryStatus::Normal);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(reads, 1);
    clock.advance(std::chrono::seconds(2));
    EXPECT_EQ(memory.status(clock.now()), hy::MemoryStatus::Normal);
    EXPECT_EQ(posted.size(), 1u);  // one read at a time
    // Running the job by hand is the moment the read happens: 40 of 1000 kB is 4 percent, hence
    // Critical.
    posted[0]();
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(memory.status(clock.now()), hy::MemoryStatus::Critical);
    // The read is done: the next one is posted a second after the last was.
    EXPECT_EQ(posted.size(), 1u);
    clock.advance(std::chrono::seconds(1));
    meminfo = "MemTotal:\t1000 kB\nMemAvailable:\t80 kB\n";
    // This ask posts the second read but still answers with the old level; 80 of 1000 kB, a
    // Warning, shows once the job has run.
    EXPECT_EQ(memory.status(clock.now()), hy::MemoryStatus::Critical);
    ASSERT_EQ(posted.size(), 2u);
    posted[1]();
    EXPECT_EQ(memory.status(clock.now()), hy::MemoryStatus::Warning);
    EXPECT_EQ(reads, 3);
}

}  // namespace

}  // namespace system_memory_test
