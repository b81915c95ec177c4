/*
 * Checks the log file writer, which folds repeated lines into a counted note and stops at a byte
 * budget, and then the naming and moving of log files. The writer tests share one shape: a
 * temporary file is opened, lines with made-up times go through a CappedFile in an inner scope,
 * and the text is compared after that scope ends. The order matters, because a note on pending
 * repeats is written only when the writer closes.
 */
#include "desktop/logging.hpp"

#include "platform/clock.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pennon_desktop::logging_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct TempFile {
    fs::path path;
    TempFile() {
        char pattern[] = "/tmp/pennon-log-XXXXXX";
        int fd = ::mkstemp(pattern);
        ::close(fd);
        path = pattern;
    }
    ~TempFile() { fs::remove(path); }
    // Each call gives a new descriptor on an emptied file, which is handed to the CappedFile under
    // test.
    int open() const { return ::open(path.c_str(), O_WRONLY | O_TRUNC); }
    std::string text() const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// Builds a line whose time prefix varies only in its seconds, so two calls with the same text
// differ just in the part that the repeat check has to ignore.
std::string line(int second, std::string_view text) {
    return fmt::format("2026-12-02T10:04:{:02}.000000Z info pennon: {}\n", second, text);
}

TEST(CappedFile, RepeatsFoldIntoOneNote) {
    pennon_platform::ManualClock clock;
    TempFile f;
    {
        CappedFile file(f.open());
        ASSERT_TRUE(file.write_all(line(0, "same")));
        // The first line has second 0 and the 999 repeats second 1. The note therefore counts 999,
        // not 1000, and carries the time of the last repeat.
        for (int i = 1; i <= 999; ++i) ASSERT_TRUE(file.write_all(line(1, "same")));
        ASSERT_TRUE(file.write_all(line(2, "other")));
    }
    EXPECT_EQ(f.text(), line(0, "same") +
                            "2026-12-02T10:04:01.000000Z (the line above came 999 more times, the last just now)\n" +
                            line(2, "other"));
}

TEST(CappedFile, ASlowRepeatIsNotedEveryTenSeconds) {
    pennon_platform::ManualClock clock;
    TempFile f;
    {
        CappedFile file(f.open());
        ASSERT_TRUE(file.write_all(line(0, "tick")));
        // The clock and the times in the lines advance together, one second a round, so both agree
        // on when ten seconds have passed.
        for (int s = 1; s <= 12; ++s) {
            clock.advance(1s);
            ASSERT_TRUE(file.write_all(line(s, "tick")));
        }
        // Closing with 1 pending repeat writes its note.
    }
    // Repeats 1..11 started at second 1; the one at second 11 is ten seconds on.
    EXPECT_EQ(f.text(), line(0, "tick") +
                            "2026-12-02T10:04:11.000000Z (the line above came 11 more times, the last just now)\n" +
                            "2026-12-02T10:04:12.000000Z (the line above came 1 more times, the last just now)\n");
}

TEST(CappedFile, AChattyWriterStopsAtTheCap) {
    pennon_platform::ManualClock clock;
    TempFile f;
    std::size_t budget = 1000;
    {
        CappedFile file(f.open(), budget);
        // The "line N" lines alone take 48 bytes or more each and pass 1000 bytes by the 21st
        // round. All later writes still have to report success, so a full log is no error to its
        // writer.
        for (int i = 0; i < 500; ++i) {
            ASSERT_TRUE(file.write_all(line(0, "same")));
            ASSERT_TRUE(file.write_all(line(0, "same")));
            ASSERT_TRUE(file.write_all(line(0, fmt::format("line {}", i))));
        }
        EXPECT_EQ(file.budget(), 0u);
    }
    std::string text = f.text();
    // The line that crosses the cap is written whole and the stop line comes on top of the budget.
    // The 100 bytes leave room for the former, as the longest line here, a repeat note, has 82.
    EXPECT_LE(text.size(), budget + 100 + CappedFile::stop_line.size());
    EXPECT_TRUE(text.ends_with(CappedFile::stop_line)) << text;
    std::size_t stops = 0;
    // Searching on from one past each match counts every stop line, which shows that the writes
    // after the cap don't add another.
    for (auto at = text.find("(The log stops here"); at != std::string::npos;
         at = text.find("(The log stops here", at + 1))
        ++stops;
    EXPECT_EQ(stops, 1u);
    EXPECT_NE(text.find("(the line above came 1 more times, the last just now)"), std::string::npos);
}

TEST(CappedFile, TheLineThatReachesTheCapIsWrittenWhole) {
    TempFile f;
    {
        CappedFile file(f.open(), 30);
        // 40 bytes meet a budget of 30: the line isn't cut, and the stop line follows it at once.
        // The next write is dropped but still returns true.
        ASSERT_TRUE(file.write_all(std::string(39, 'x') + "\n"));
        ASSERT_TRUE(file.write_all("dropped\n"));
    }
    EXPECT_EQ(f.text(), std::string(39, 'x') + "\n" + std::string(CappedFile::stop_line));
}

TEST(CappedFile, LinesWithoutATimePrefixAreComparedWhole) {
    pennon_platform::ManualClock clock;
    TempFile f;
    {
        CappedFile file(f.open());
        // With no time to strip, the whole line is compared, and the note has no time to carry
        // either. The two dated lines differ in their text, so they aren't folded.
        ASSERT_TRUE(file.write_all("plain\n"));
        ASSERT_TRUE(file.write_all("plain\n"));
        ASSERT_TRUE(file.write_all(line(1, "a")));
        ASSERT_TRUE(file.write_all(line(2, "b")));
    }
    EXPECT_EQ(f.text(), "plain\n(the line above came 1 more times, the last just now)\n" + line(1, "a") + line(2, "b"));
}

TEST(Logging, FileNamesAndMigration) {
    using namespace std::chrono;
    // This is 20789 days and 36245 seconds after the epoch, thus 10:04:05 in UTC, which is the
    // time the name below must show.
    auto at = system_clock::time_point(seconds(1796205845));
    EXPECT_EQ(log_file_name(FilenamePattern::SingleFile, at), "pennon.log");
    EXPECT_EQ(log_file_name(FilenamePattern::WithTimestamp, at), "pennon_2026-12-02_10-04-05.log");

    char pattern[] = "/tmp/pennon-logs-XXXXXX";
    fs::path dir = ::mkdtemp(pattern);
    fs::create_directories(dir / "config");
    fs::create_directories(dir / "log");
    // Only a name ending in exactly ".log" is moved: b.LOG differs in case, and the extension of
    // c.log.txt is ".txt".
    for (auto name : {"a.log", "b.LOG", "c.log.txt"}) std::ofstream(dir / "config" / name) << name;
    ASSERT_TRUE(migrate_logs(dir / "config", dir / "log"));
    EXPECT_TRUE(fs::exists(dir / "log" / "a.log"));
    for (auto name : {"b.LOG", "c.log.txt"}) EXPECT_TRUE(fs::exists(dir / "config" / name)) << name;
    EXPECT_FALSE(migrate_logs(dir / "missing", dir / "log"));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace pennon_desktop::logging_test
