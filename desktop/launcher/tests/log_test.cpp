/*
 * Checks the text of a log line, the appending and emptying of the log file, and two functions
 * that cut addresses and page commands down to a short form. The line and cutting tests compare
 * plain return values. The file test needs the fixture, which redirects the cache folder before
 * the first log() call.
 */
#include "desktop/launcher/log/log.hpp"

#include "desktop/launcher/tests/scoped_env.hpp"
#include "testlib/files/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace pennon_launcher::log_test {
namespace {

TEST(LauncherLog, LineForm) {
    // 2025-03-07 09:05:01 UTC.
    EXPECT_EQ(log_line(1741338301, 812, "Running"), "2025-03-07 09:05:01Z [812] Running\n");
    // A time before 1970 is shown as the epoch itself.
    EXPECT_EQ(log_line(-5, 1, "x"), "1970-01-01 00:00:00Z [1] x\n");
    // A leap day and the last second of a century year.
    EXPECT_EQ(log_line(951782400, 2, "y"), "2000-02-29 00:00:00Z [2] y\n");
    // One second more would be 2100-01-01 00:00:00.
    EXPECT_EQ(log_line(4102444799, 3, "z"), "2099-12-31 23:59:59Z [3] z\n");
}

struct LogFolder : ::testing::Test {
    testlib::TempFolder home{"launcher-log"};
    launcher_tests::ScopedEnv env;
    std::filesystem::path file() const { return home.path / "cache" / "pennon" / "log" / "launcher.log"; }
    void SetUp() override { env.set("HOME", home.path.string()).set("XDG_CACHE_HOME", (home.path / "cache").string()); }
};

TEST_F(LogFolder, LinesAreAppendedAndTheFileIsEmptiedPastTheLimit) {
    log("first");
    log("second");
    std::string text = testlib::read_file(file());
    EXPECT_NE(text.find("] first\n"), std::string::npos);
    EXPECT_NE(text.find("] second\n"), std::string::npos);

    // Exactly at the limit: appended.
    std::filesystem::resize_file(file(), log_size_limit);
    // The size is compared before writing and the limit itself still passes, so this line takes
    // the file beyond it.
    log("at the limit");
    EXPECT_GT(std::filesystem::file_size(file()), log_size_limit);
    // One byte past it: emptied, then only the new line.
    std::filesystem::resize_file(file(), log_size_limit + 1);
    log("emptied");
    text = testlib::read_file(file());
    // Skips the "] " after the process number, leaving the message and whatever follows it.
    // Together with the next check, that the first newline is the last byte, this proves nothing
    // older survived.
    EXPECT_EQ(text.substr(text.find(']') + 2), "emptied\n");
    EXPECT_EQ(text.find('\n'), text.size() - 1);
}

TEST(LauncherLog, Hosts) {
    EXPECT_EQ(log_host("https://games.example.com:8443/game/x?y"), "games.example.com");
    EXPECT_EQ(log_host("http://127.0.0.1:9000/"), "127.0.0.1");
    EXPECT_EQ(log_host("http://[::1]:80/"), "[::1]");
    // Text that isn't an address and an address without a host part give the same placeholder.
    EXPECT_EQ(log_host("not an address"), "(no host)");
    EXPECT_EQ(log_host("mailto:a@b.c"), "(no host)");
}

TEST(LauncherLog, IgnoredRequestCommands) {
    EXPECT_EQ(ignored_request_command("pl ay!\r\nrest"), "play");
    // The 30 characters are cut to the first 24.
    EXPECT_EQ(ignored_request_command("abcdefghijklmnopqrstuvwxyzABCD"), "abcdefghijklmnopqrstuvwx");
    EXPECT_EQ(ignored_request_command("smooth-motion\non"), "smooth-motion");
    EXPECT_EQ(ignored_request_command(""), "");
}

}  // namespace
}  // namespace pennon_launcher::log_test
