/*
 * Checks the digest that log_tail makes from a log file on disk: it reads the head and the tail,
 * scans them and returns the result as gzipped JSON. The tests unpack that again and compare it
 * with an expected Scan or search the text itself. Edge cases are a missing or empty file, a tail
 * that starts inside the file, bad UTF-8 and private values in the log. The last tests cover the
 * removal of old automatic report files by Queue.
 */
#include "desktop/reports/diag.hpp"
#include "desktop/reports/queue.hpp"
#include "desktop/reports/send.hpp"
#include "platform/folders.hpp"
#include "testlib/logs/log_lines.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>

namespace pennon_reports::send::log_tail_test {
namespace {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path;
    TempDir() {
        char tmpl[] = "/tmp/pennon_log_tail_XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
};

void write_file(const fs::path& p, std::string_view text) { std::ofstream(p, std::ios::binary) << text; }

// Takes the whole path back from file to Scan, with at most 16 MiB of unpacked text. ASSERT can't
// be used in a function that returns a value, so a failure is recorded with EXPECT and an empty
// Scan is returned to let the test go on.
diag::Scan digest_of(const fs::path& p) {
    auto gz = log_tail(p);
    EXPECT_TRUE(gz);
    if (!gz) return {};
    auto scan = diag::scan_from_json(gunzip_prefix(*gz, 1 << 24));
    EXPECT_TRUE(scan) << (scan ? "" : scan.error().message());
    return scan ? *scan : diag::Scan{};
}

TEST(LogTail, GzipMember) {
    auto gz = gzip("hello hello hello");
    ASSERT_TRUE(gz);
    // A gzip member has a 10-byte header and an 8-byte trailer, so anything shorter would make the
    // cuts below meaningless.
    ASSERT_GE(gz->size(), 18u);
    // The explicit length is needed because the text holds zero bytes, where a plain C string
    // would end.
    EXPECT_EQ(gz->substr(0, 10), std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10));
    // Trailer: CRC-32 and length, little-endian.
    EXPECT_EQ(gz->substr(gz->size() - 4), std::string("\x11\x00\x00\x00", 4));
    EXPECT_EQ(gunzip_prefix(*gz, 100), "hello hello hello");
    EXPECT_EQ(gunzip_prefix(*gz, 5), "hello");
    // A damaged trailer keeps what was decompressed.
    std::string broken = *gz;
    // The last eight bytes are the checksum and then the length, so the sixth from the end lies in
    // the checksum. The compressed data itself is untouched.
    broken[broken.size() - 6] ^= 0x55;
    EXPECT_EQ(gunzip_prefix(broken, 100), "hello hello hello");
}

TEST(LogTail, SizesAndEdges) {
    TempDir d;
    EXPECT_FALSE(log_tail(d.path / "missing.log"));
    // An empty log gives the empty digest, not none.
    write_file(d.path / "empty.log", "");
    auto gz = log_tail(d.path / "empty.log");
    ASSERT_TRUE(gz);
    EXPECT_EQ(gunzip_prefix(*gz, 1 << 20), diag::Scan{}.to_bytes());

    // Small: head and tail both the whole file (the first line is kept).
    write_file(d.path / "small.log",
               "2024-05-01T10:00:00Z INFO t: Using graphics API gl\n2024-05-01T10:00:01Z INFO t: b\n");
    diag::Scan s = digest_of(d.path / "small.log");
    EXPECT_EQ(s.engine, (std::vector<std::string>{"10:00:00 INFO Using graphics API gl", "10:00:01 INFO b"}));
    // The line is in both parts and appears once in each list: startup is filled from the head,
    // engine from the tail.
    EXPECT_EQ(s.startup, std::vector<std::string>{"10:00:00 INFO Using graphics API gl"});

    // Exactly 4 MiB: read whole, first line kept; one byte more: it is dropped.
    for (std::size_t extra : {0, 1}) {
        std::string first = "2024-05-01T10:00:00Z INFO t: first record\n";
        std::string filler = "2024-05-01T10:00:01Z INFO t: filler\n";
        std::string log = first;
        while (log.size() + filler.size() <= TAIL_BYTES) log += filler;
        // The first line has 42 bytes and each filler 36, which leaves 10 bytes free in 4 MiB.
        // Nine letters and the line break fill them exactly, and ten letters do when one extra
        // byte is wanted. At least one byte must be free here, or the unsigned subtraction wraps
        // round.
        log += std::string(TAIL_BYTES - log.size() + extra - 1, 'x') + "\n";
        ASSERT_EQ(log.size(), TAIL_BYTES + extra);
        write_file(d.path / "edge.log", log);
        s = digest_of(d.path / "edge.log");
        // The expected Scan is built from the same two cuts: the first HEAD_BYTES and the last
        // TAIL_BYTES. With one extra byte the tail starts at the second character of the first
        // line.
        diag::Scan direct = diag::Scan::from_log(log.substr(0, HEAD_BYTES), log.substr(extra), extra > 0);
        EXPECT_EQ(s, direct) << extra;
    }

    // Invalid UTF-8 reads as U+FFFD.
    write_file(d.path / "bad.log", "2024-05-01T10:00:00Z INFO t: caf\xE9!\n");
    // E9 is an accented letter in Latin-1, but in UTF-8 it needs further bytes, and "!" is not
    // one.
    s = digest_of(d.path / "bad.log");
    EXPECT_EQ(s.engine, std::vector<std::string>{"10:00:00 INFO caf\xEF\xBF\xBD!"});
}

TEST(LogTail, TailStartsInsideDropsItsFirstLine) {
    TempDir d;
    // The tail's first line is a whole stamped record of the game's output:
    // it would show in `game` if it were read.
    const std::string pad = "2024-05-01T10:00:00Z INFO t: pad\n";
    const std::string first = "2024-05-01T10:00:00Z INFO avm_trace: tail-first\n";
    const std::string last = "2024-05-01T10:00:00Z INFO avm_trace: kept\n";
    std::string fill;
    while (first.size() + fill.size() + pad.size() + last.size() <= TAIL_BYTES) fill += pad;
    // Fills the tail up to the exact byte, so that it begins right at the first character of
    // "tail-first". The line has no stamp and joins the pad record before it, which leaves the
    // game's list alone.
    fill += std::string(TAIL_BYTES - first.size() - fill.size() - last.size() - 1, 'p') + "\n";
    // The two pads lie before the tail. They make the file longer than TAIL_BYTES, so the tail's
    // first line is dropped although it is complete.
    std::string file = pad + pad + first + fill + last;
    ASSERT_EQ(file.size() - 2 * pad.size(), TAIL_BYTES);
    write_file(d.path / "inside.log", file);
    EXPECT_EQ(digest_of(d.path / "inside.log").game, std::vector<std::string>{"kept"});
    // Read whole, the same line is kept.
    write_file(d.path / "whole.log", first + last);
    EXPECT_EQ(digest_of(d.path / "whole.log").game, (std::vector<std::string>{"tail-first", "kept"}));
}

TEST(LogTail, TheDigestCarriesNoSecretsOfTheLog) {
    TempDir d;
    // The check below looks for the home folder of the user who runs the test, so the log must
    // contain that one.
    const std::string home = pennon_platform::home_folder() ? pennon_platform::home_folder()->string() : "/root";
    const std::string log = fmt::format(
        "2024-05-01T10:00:00Z INFO t: GET https://game.example/api?session=abc123secret&token=xyz789secret\n"
        "2024-05-01T10:00:01Z INFO t: posting /save.php?sid=relpathsecret to the server\n"
        "2024-05-01T10:00:02Z INFO t: request headers Cookie: sid=cookievalue42secret; theme=dark\n"
        "2024-05-01T10:00:03Z WARN t: Set-Cookie: auth=setcookiesecret; Path=/\n"
        "2024-05-01T10:00:04Z INFO t: Authorization: Bearer bearersecret\n"
        "2024-05-01T10:00:05Z INFO avm_trace: game said ?key=gamelinesecret and opened {}/Games/x.swf\n",
        home);
    write_file(d.path / "planted.log", log);
    auto gz = log_tail(d.path / "planted.log");
    ASSERT_TRUE(gz);
    const std::string body = gunzip_prefix(*gz, 1 << 24);
    // Searches the whole JSON text, not single lists, so a value that slipped into another field
    // is found too.
    for (std::string_view secret : {"abc123secret", "xyz789secret", "relpathsecret", "cookievalue42secret",
                                    "setcookiesecret", "bearersecret", "gamelinesecret"})
        EXPECT_EQ(body.find(secret), std::string::npos) << secret << " in " << body;
    EXPECT_EQ(body.find(home + "/Games"), std::string::npos) << body;
    // What is not secret stays readable.
    EXPECT_NE(body.find("https://game.example/api"), std::string::npos) << body;
    EXPECT_NE(body.find("Authorization: ~"), std::string::npos) << body;
}

TEST(OldReports, CleanUpCountsThree) {
    TempDir d;
    fs::create_directories(d.path / "waiting" / "sub");
    write_file(d.path / "waiting" / "a.json", "a");
    write_file(d.path / "waiting" / "b.png", "b");
    write_file(d.path / "waiting" / "sub" / "c", "c");
    write_file(d.path / "waiting" / "sub" / "d", "d");
    fs::create_directories(d.path / "elsewhere");
    write_file(d.path / "elsewhere" / "kept", "k");
    // The link points outside the folder to be removed. The removal must take the link and leave
    // its target alone.
    fs::create_directory_symlink(d.path / "elsewhere", d.path / "waiting" / "link");
    pennon::testing::LogLines logs("pennon_reports::queue", pennon::testing::LogLines::AllLevels);
    // Two files, a sub-folder and a link to a folder: four removals.
    EXPECT_EQ(Queue::remove_old_automatic_files(d.path), 4u);
    EXPECT_FALSE(fs::exists(d.path / "waiting"));
    EXPECT_TRUE(fs::exists(d.path / "elsewhere" / "kept"));
    EXPECT_EQ(logs.lines(), std::vector<std::string>{"Removed 4 files of the old automatic reports"});

    fs::create_directories(d.path / "waiting" / "sub");
    write_file(d.path / "waiting" / "a", "a");
    write_file(d.path / "waiting" / "b", "b");
    write_file(d.path / "waiting" / "sub" / "c", "c");
    // A sub-folder counts as one removal however many files are in it: a, b and sub make three.
    EXPECT_EQ(Queue::remove_old_automatic_files(d.path), 3u);
    EXPECT_EQ(logs.lines().back(), "Removed 3 files of the old automatic reports");

    fs::create_directories(d.path / "last");
    write_file(d.path / "limits.json", "{}");
    write_file(d.path / "last" / "shot.png", "p");
    EXPECT_EQ(Queue::remove_old_automatic_files(d.path), 2u);
    // Of "last" only the contents go, so the two removals are limits.json and shot.png.
    EXPECT_TRUE(fs::is_directory(d.path / "last"));
}

TEST(OldReports, NothingToRemoveLogsNothing) {
    TempDir d;
    pennon::testing::LogLines logs("pennon_reports::queue", pennon::testing::LogLines::AllLevels);
    EXPECT_EQ(Queue::remove_old_automatic_files(d.path), 0u);
    EXPECT_TRUE(logs.lines().empty());
}

}  // namespace
}  // namespace pennon_reports::send::log_tail_test
