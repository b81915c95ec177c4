/*
 * Pins the exact text that crash_description builds from a Report, an optional crash text and an
 * optional gzip-packed diag::Scan. Several cases size their input to land right on a character
 * budget, so changing a heading, a separator or a limit shifts their results. The others cover
 * which sections appear, how damaged digests are read and how private paths and address queries
 * are removed. One case calls detail::add_log directly to control how much room is left.
 */
#include "desktop/reports/crash_desc.hpp"
#include "desktop/reports/chars.hpp"
#include "desktop/reports/send.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace pennon_reports::reportnow::crash_desc_test {
namespace {

using V = std::vector<std::string>;

// Takes a scan through the same bytes and compression that crash_description has to undo, so these
// tests cover the reading of the digest too.
std::optional<std::string> packed(const diag::Scan& s) { return send::gzip(s.to_bytes()); }

std::size_t chars_of(std::string_view s) { return chars::count(s); }

// Parts without data are left out: the first state line has no frame counts, scale or memory
// figures until those fields are set. The scale 0.755 is shown as a rounded 76%, and a kill line
// without a learned value reads "none learned".
TEST(CrashDesc, EmptyAndStateOnly) {
    Report r;
    EXPECT_EQ(crash_description(r, std::nullopt, std::nullopt), "");
    r.state = State{};
    r.state->switches = 3;
    EXPECT_EQ(crash_description(r, std::nullopt, std::nullopt), "--- state ---\n3 switches, device losses 0 hangs 0");
    r.state->cpu_frames = 10;
    r.state->gpu_used_mb = 100;
    r.gpus = {Gpu{}};
    r.gpus[0].memory_budget_mb = 2048;
    r.graphics = Graphics{};
    r.graphics->drawing_scale = 0.755;
    r.state->gpu_trial_strikes = 2;
    r.state->kill_line = KillLine{{}, "soft", 1, "k", 64, {}};
    EXPECT_EQ(
        crash_description(r, std::nullopt, std::nullopt),
        "--- state ---\nFrames cpu 10 gpu 0, 3 switches, scale 76%, GPU memory 100/2048 MB, device losses 0 hangs 0\n"
        "GPU trial: strikes 2\nKill line: none learned (soft), kills 1, key k, band 64 MB");
}

// The module is reduced to its file name, the path inside the reason to its last part, and the
// line feed ending the crash text is dropped.
TEST(CrashDesc, CrashPart) {
    Report r;
    r.crash = Crash{"0xC0000005", "/opt/game/lib/engine.so", "bad access at /home/pat/x"};
    std::string d = crash_description(r, "The run before this one ended in a crash.\n", std::nullopt);
    EXPECT_EQ(
        d, "Code: 0xC0000005\nModule: engine.so\nReason: bad access at x\nThe run before this one ended in a crash.");
}

// The crash text here is 1620 characters, the 20 of "crash\nWhy it ended: " and 1600 of 'w', so it
// survives whole under its larger limit. The state and start-up sections pay for that room.
TEST(CrashDesc, WhyLineBudgets) {
    Report r;
    std::string why = "crash\nWhy it ended: " + std::string(1600, 'w');
    r.state = State{};
    r.game_url = "https://g.test/" + std::string(1500, 'u');
    diag::Scan s;
    // Twenty lines of 62 characters come to more than 1200, well over the 500 checked below, so
    // the section has to drop some.
    for (int i = 0; i < 20; ++i)
        s.startup.push_back(fmt::format("{:02} Using graphics API {}", i, std::string(40, 'a')));
    s.qe_stick = {"QE stick (KX-223) state"};
    std::string d = crash_description(r, why, packed(s));
    // The crash text keeps 1700 characters with a "why" line.
    EXPECT_NE(d.find(std::string(1600, 'w')), std::string::npos);
    std::size_t state = d.find("--- state ---"), startup = d.find("--- start-up ---");
    ASSERT_NE(state, std::string::npos);
    ASSERT_NE(startup, std::string::npos);
    EXPECT_EQ(chars_of(d.substr(state, startup - state)), 1101u);  // the state lines cut to 1100, and a line feed
    std::size_t log = d.find("--- log ---");
    EXPECT_LE(chars_of(d.substr(startup, log == std::string::npos ? std::string::npos : log - startup)), 500u);
    EXPECT_EQ(d.find("--- QE stick ---"), std::string::npos);
    // Without the "why" line the crash text is cut to 900 and the state to 1700.
    d = crash_description(r, "crash\n" + std::string(1600, 'w'), packed(s));
    EXPECT_EQ(d.find(std::string(900, 'w')), std::string::npos);
    // The six characters of "crash\n" leave 894 places out of 900. Asking for 893 allows one of
    // them to hold something else.
    EXPECT_NE(d.find(std::string(893, 'w')), std::string::npos);
}

// The address length sets how much of the 1700 characters for state is left to the optional items.
// Lengthening it step by step shows the order in which they are dropped; among equals the earlier
// entry goes first, so d3 outlives d1 and d2.
TEST(CrashDesc, ItemsGiveWayByRank) {
    Report r;
    // S0: the heading, a line feed, "Movie " and the address: 1600 characters.
    r.game_url = "https://g.test/" + std::string(1600 - 14 - 6 - 15, 'u');
    diag::Scan s;
    s.decisions = {"d1 " + std::string(20, '1'), "d2 " + std::string(20, '2'), "d3 " + std::string(20, '3')};
    s.backend_failures = {"f1 " + std::string(10, 'f'), "f2 " + std::string(10, 'f')};
    s.scale_step = "s " + std::string(10, 's');
    auto items_of = [&](const diag::Scan& scan) {
        std::string d = crash_description(r, std::nullopt, packed(scan));
        // Filled in the order of the key list, not in the order of the text, so these checks show
        // which items survive and say nothing about their position.
        V found;
        for (auto key : {"Router d1", "Router d2", "Router d3", "Graphics f1", "Graphics f2", "Scale s"})
            if (d.find(key) != std::string::npos) found.push_back(key);
        return found;
    };
    // Budget 100: items cost 3x30 + 2x25 + 19 = 159; d1 and d2 go (rank 1) -> 99 fits.
    EXPECT_EQ(items_of(s), (V{"Router d3", "Graphics f1", "Graphics f2", "Scale s"}));
    // Budget 50: then the failures (rank 2), then the scale step (rank 3), the last decision last.
    r.game_url = "https://g.test/" + std::string(1650 - 14 - 6 - 15, 'u');
    EXPECT_EQ(items_of(s), (V{"Router d3", "Scale s"}));
    // Leaves 31 characters: the d3 item has 30, or 31 with a line feed, so the scale step no
    // longer fits beside it.
    r.game_url = "https://g.test/" + std::string(1669 - 14 - 6 - 15, 'u');
    EXPECT_EQ(items_of(s), (V{"Router d3"}));
    r.game_url = "https://g.test/" + std::string(1700 - 14 - 6 - 15, 'u');
    EXPECT_EQ(items_of(s), V{});
}

// A note too long for the remaining room does not end the list. After two notes of 421, 982 - 842
// = 140 characters remain: too few for the third, enough for "Note: short".
TEST(CrashDesc, NoteThatDoesNotFitIsSkipped) {
    Report r;
    r.crash = Crash{{}, {}, std::string(992, 'm')};  // "Reason: " and 992: 1000 characters
    r.state = State{};
    r.game_url = "https://g.test/" + std::string(3000, 'u');  // state lines cut to 1700
    r.state->notes = {std::string(500, 'a'), std::string(500, 'b'), std::string(500, 'c'), "short"};
    std::string d = crash_description(r, std::nullopt, std::nullopt);
    // 2702 characters so far leave 982: two notes of 421, the third skipped, the short one taken.
    EXPECT_NE(d.find("Note: aaa"), std::string::npos);
    EXPECT_NE(d.find("Note: bbb"), std::string::npos);
    EXPECT_EQ(d.find("Note: ccc"), std::string::npos);
    EXPECT_NE(d.find("Note: short"), std::string::npos);
}

// Unlike the notes, an oversized first line drops the whole section, even though "small" would fit
// after it. With the order swapped, the long line alone is left out.
TEST(CrashDesc, StartupNeedsItsFirstLineToFit) {
    Report r;
    diag::Scan s;
    s.startup = {std::string(990, 'x'), "small"};
    EXPECT_EQ(crash_description(r, std::nullopt, packed(s)).find("--- start-up ---"), std::string::npos);
    s.startup = {"small", std::string(990, 'x')};
    EXPECT_EQ(crash_description(r, std::nullopt, packed(s)), "--- start-up ---\nsmall");
}

// The stick section appears when there is no crash; setting just a crash code removes it. The
// absent module and reason add no empty lines.
TEST(CrashDesc, StickyPanelSection) {
    Report r;
    diag::Scan s;
    s.qe_stick = {"10:00:00 INFO QE stick (KX-223) state open", "10:00:01 INFO QE stick (KX-223) ticks :: 1 2 3",
                  "10:00:02 INFO QE stick (KX-223) events :: a; b"};
    EXPECT_EQ(crash_description(r, std::nullopt, packed(s)),
              "--- QE stick ---\n" + s.qe_stick[0] + "\n" + s.qe_stick[1] + "\n" + s.qe_stick[2]);
    r.crash = Crash{"1", {}, {}};
    EXPECT_EQ(crash_description(r, std::nullopt, packed(s)), "Code: 1");
}

TEST(CrashDesc, LogSectionNeedsForty) {
    diag::Scan s;
    s.engine = {"e1", "e2"};
    s.game = {"g1"};
    // The 12 stands for "--- log ---" and its line feed. With 39 characters left after the heading
    // nothing is added, not even the heading; with 40 the section is written, game lines before
    // engine lines.
    std::string o(4000 - 12 - 39, 'o');
    detail::add_log(o, s);
    EXPECT_EQ(o.size(), 4000u - 12 - 39);
    o.assign(4000 - 12 - 40, 'o');
    detail::add_log(o, s);
    EXPECT_EQ(o.substr(4000 - 12 - 40), "--- log ---\ng1\ne1\ne2\n");
    // The engine's lines get two thirds when the game's output is long.
    s.game = {std::string(5000, 'g')};
    // Each line takes 100 characters with its line feed. Two thirds of 3988 is 2658 in whole
    // numbers, so 26 of the 50 lines are expected.
    s.engine = V(50, std::string(99, 'e'));
    o.clear();
    detail::add_log(o, s);
    std::size_t engine_lines = 0;
    // Stepping by the full 99 counts each line once; a smaller step could match again inside the
    // same run of letters.
    for (std::size_t at = 0; (at = o.find(std::string(99, 'e'), at)) != std::string::npos; at += 99) ++engine_lines;
    EXPECT_EQ(engine_lines, (3988 * 2 / 3) / 100);
}

TEST(CrashDesc, DigestReading) {
    diag::Scan s;
    s.engine = {"10:00:00 INFO hello"};
    Report r;
    std::string gz = *packed(s);
    EXPECT_NE(crash_description(r, std::nullopt, gz).find("hello"), std::string::npos);
    // A damaged trailer after complete JSON is still read.
    std::string broken = gz;
    // The last byte of a gzip stream belongs to its length field, so the compressed data stay
    // intact and just the closing check can fail.
    broken[broken.size() - 1] ^= 0x7f;
    EXPECT_NE(crash_description(r, std::nullopt, broken).find("hello"), std::string::npos);
    // Trailing characters other than white space make the digest empty.
    EXPECT_EQ(crash_description(r, std::nullopt, *send::gzip(s.to_bytes() + " x")), "");
    EXPECT_EQ(crash_description(r, std::nullopt, *send::gzip(s.to_bytes() + " \n")),
              "--- log ---\n10:00:00 INFO hello");
    EXPECT_EQ(crash_description(r, std::nullopt, std::string("not gzip")), "");
}

// Home folders become "~" in both Unix and Windows form, and addresses lose their query while host
// and path stay. This has to hold for the report's own texts as well as for the scan's lines.
TEST(CrashDesc, GameLinesAndStateTextsAreScrubbed) {
    Report r;
    r.state = State{};
    r.state->socket_end = "Game socket to g.test:443 ended by /home/pat/x, see https://g.test/help?token=abc";
    r.state->notes = {"saved to /Users/pat/Library/Save"};
    diag::Scan s;
    s.game = {"loaded C:\\Users\\Pat\\game.dat https://cdn.test/a.swf?sig=zz"};
    s.engine = {"10:00:00 INFO reading /home/pat/game.swf"};
    std::string d = crash_description(r, std::nullopt, packed(s));
    // The search is case-sensitive, so both spellings of the user name are listed.
    for (auto secret : {"pat", "Pat", "token", "sig="})
        EXPECT_EQ(d.find(secret), std::string::npos) << secret << "\n" << d;
    EXPECT_NE(d.find("loaded ~\\game.dat https://cdn.test/a.swf"), std::string::npos);
    EXPECT_NE(d.find("Note: saved to ~/Library/Save"), std::string::npos) << d;
}

}  // namespace
}  // namespace pennon_reports::reportnow::crash_desc_test
