/*
 * Checks how raw log text becomes records and how a Scan sorts those records into its lists.
 * entries splits the text and marks a record as the engine's or the game's; Scan::from_log takes
 * the head of a log for startup, the tail for everything else, and a flag that drops the tail's
 * first line. The JSON tests send a Scan through to_bytes and scan_from_json. Most limits are
 * tested on both sides, so a changed limit shows up as one failing case.
 */
#include "desktop/reports/diag.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace pennon_reports::diag::diag_test {
namespace {

using V = std::vector<std::string>;

// Builds an engine record from a count of seconds after 10:00:00, so 201 becomes 10:03:21. Counts
// must stay below 3600, or the minutes leave the clock's range.
std::string engine_line(int second, std::string_view message) {
    return fmt::format("2024-05-01T10:{:02}:{:02}.5Z  INFO pennon: {}\n", second / 60, second % 60, message);
}

TEST(DiagEntries, LineShapes) {
    struct Case {
        const char* line;
        Entry entry;
    };
    // The flag is true for engine records and false for the game's output, which also loses its
    // stamp and level. One target before ": " is removed if it is a single word, so "x: y"
    // survives after avm_trace but "two words: kept" stays whole. A missing level reads as INFO
    // and a missing stamp as dashes. A bracketed number after a spaced stamp is dropped, while
    // "[a1]" is kept as text.
    const Case cases[] = {
        {"2024-05-01T10:20:30.123456Z  INFO pennon_core::player: The display refreshes 60 times a second",
         {"10:20:30 INFO The display refreshes 60 times a second", true}},
        {"2024-05-01T10:20:31.5Z  INFO avm_trace: hello", {"hello", false}},
        {"2024-05-01T10:20:31.5Z WARN avm_warning: careful: now", {"careful: now", false}},
        {"2024-05-01T10:20:31.5Z INFO two words: kept", {"10:20:31 INFO two words: kept", true}},
        {"2024-05-01T10:20:31.5Z INFO avm_trace: x: y", {"x: y", false}},
        {"2024-05-01T10:20:31.5Z INFO", {"10:20:31 INFO ", true}},
        {"+12.5 WARN gfx: Frames go to the GPU", {"+12.5 WARN Frames go to the GPU", true}},
        {"+12 INFO  spaced", {"+12 INFO  spaced", true}},
        {"2024-05-01 10:20:30Z [12] started up", {"10:20:30 INFO started up", true}},
        {"2024-xx-yy 10:20:30 [a1] kept whole", {"10:20:30 INFO [a1] kept whole", true}},
        {"2024-05-01 10:20:30 avm_trace: from the game", {"from the game", false}},
        {"just text", {"--:--:-- INFO just text", true}},
    };
    for (const Case& c : cases) {
        auto e = entries(c.line, false);
        // Stops here on a wrong count, since the next line reads the first element.
        ASSERT_EQ(e.size(), 1u) << c.line;
        EXPECT_EQ(e[0], c.entry) << c.line;
    }
}

TEST(DiagEntries, ContinuationsAndSkip) {
    // A line without a stamp joins the record before it with a line break, and the carriage return
    // of "second" is removed. At the very start there is nothing to join, so "first" opens a
    // record itself.
    auto e = entries("first\nsecond\r\n2024-05-01T10:20:30Z INFO t: m\nmore\n", false);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].text, "--:--:-- INFO first\nsecond");
    EXPECT_EQ(e[1].text, "10:20:30 INFO m\nmore");
    // The skipped first line goes even when it is a whole stamped line.
    e = entries("2024-05-01T10:20:30Z INFO t: a\n2024-05-01T10:20:31Z INFO t: b\n", true);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].text, "10:20:31 INFO b");
    // An uptime line whose level is not all capitals continues the record before it.
    e = entries("+1 INFO a\n+2 Info b\n", false);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].text, "+1 INFO a\n+2 Info b");
}

TEST(DiagEntries, RecordLengthRules) {
    // 7999 bytes: the continuation joins and the record ends cut to 8000.
    std::string msg(7999 - 14, 'm');
    auto e = entries(fmt::format("2024-05-01T10:20:30Z INFO t: {}\nxyz\n", msg), false);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].text.size(), 8000u);
    EXPECT_TRUE(e[0].text.ends_with("m\n"));
    // 8000 bytes: it is dropped.
    msg += 'm';
    e = entries(fmt::format("2024-05-01T10:20:30Z INFO t: {}\nxyz\n", msg), false);
    EXPECT_EQ(e[0].text.size(), 8000u);
    EXPECT_TRUE(e[0].text.ends_with("mmm"));
}

TEST(DiagScan, EmptyAndJson) {
    Scan s = Scan::from_log("", "", false);
    EXPECT_EQ(s, Scan{});
    EXPECT_EQ(s.to_bytes(), R"({"startup":[],"engine":[],"game":[],"summary":null,"gc":null,"swfs":[],"decisions":[],)"
                            R"("scale_step":null,"backend_failures":[],"qe_stick":[],"present_check":null})");
    s.engine = {"caf\xC3\xA9 \"q\""};
    s.gc = "x";
    // Quotes are escaped, but the two bytes of the accented letter go out as they are.
    EXPECT_NE(s.to_bytes().find("caf\xC3\xA9 \\\"q\\\""), std::string::npos);
    EXPECT_EQ(scan_from_json(s.to_bytes()), s);
}

TEST(DiagScan, JsonReader) {
    // Gives "ok" or the error text, so that one comparison covers both outcomes.
    auto err = [](std::string_view j) {
        auto r = scan_from_json(j);
        return r ? std::string("ok") : r.error().message();
    };
    // The four lists startup, engine, game and swfs are required. Others, such as summary and gc,
    // may be left out, as the "ok" cases show, and an unknown field is skipped.
    EXPECT_EQ(err(R"({"startup":[],"engine":[],"game":[]})"), "missing field `swfs`");
    EXPECT_EQ(err(R"({"startup":[],"startup":[],"engine":[],"game":[],"swfs":[]})"), "duplicate field `startup`");
    EXPECT_EQ(err(R"({"startup":[],"engine":[],"game":[],"swfs":[],"other":{"a":1}})"), "ok");
    // An array fills the fields by position. swfs is the sixth, so five elements are too few and
    // six are enough; a twelfth is one more than the struct has.
    EXPECT_NE(err(R"([[],[],[],null,null])").find("struct Scan with 11 elements"), std::string::npos);
    EXPECT_EQ(err(R"([[],[],[],null,null,["a"]])"), "ok");
    EXPECT_EQ(scan_from_json(R"([[],[],[],null,"g",["a"],["d"]])")->decisions, V{"d"});
    EXPECT_NE(err(R"([[],[],[],null,null,[],[],null,[],[],null,1])"), "ok");
    EXPECT_NE(err(R"({"startup":[1],"engine":[],"game":[],"swfs":[]})"), "ok");
    EXPECT_NE(err(R"({"startup":[],"engine":[],"game":[],"swfs":[],"gc":3})"), "ok");
    EXPECT_EQ(err("{\"startup\":[],\"engine\":[],\"game\":[],\"swfs\":[]} \n\t"), "ok");
    // Only white space may follow the closing brace.
    EXPECT_NE(err(R"({"startup":[],"engine":[],"game":[],"swfs":[]}x)"), "ok");
}

TEST(DiagScan, KeptRecords) {
    Scan s;
    // The second GPU line is a repeat and is neither added nor moved. That leaves GPU, CPU, X and
    // Y for three places, so the oldest, GPU, goes.
    for (auto m : {"Frames go to the GPU", "Frames stay on the CPU", "Frames go to the GPU", "Frames go to the X",
                   "Frames go to the Y"})
        s.note_kept(fmt::format("10:00:00 INFO {}", m));
    EXPECT_EQ(s.decisions,
              (V{"10:00:00 Frames stay on the CPU", "10:00:00 Frames go to the X", "10:00:00 Frames go to the Y"}));
    s.note_kept("10:00:01 WARN Couldn't draw with gl: a");
    s.note_kept("10:00:02 WARN Couldn't draw with gl: b");
    // Failures keep the two newest, so the third pushes out "a".
    s.note_kept("10:00:03 WARN Couldn't draw with gl: c");
    EXPECT_EQ(s.backend_failures, (V{"10:00:02 Couldn't draw with gl: b", "10:00:03 Couldn't draw with gl: c"}));
    s.note_kept("10:00:04 INFO Drawing at 50%");
    // scale_step holds one record, and a newer match replaces it. The lower-case "drawing at 10%"
    // below doesn't match, and a record without any space is ignored.
    s.note_kept("10:00:05 INFO Drawing at 75%");
    s.note_kept("10:00:06 INFO GL present check ok");
    s.note_kept("10:00:07 INFO drawing at 10%");
    s.note_kept("onlyone");
    EXPECT_EQ(s.scale_step, "10:00:05 Drawing at 75%");
    EXPECT_EQ(s.present_check, "10:00:06 GL present check ok");
}

TEST(DiagScan, EngineGameAndTexts) {
    std::string log;
    // With the two records below this makes 127. The engine list holds 120, so steps 0 to 6 fall
    // off and step 7 comes first.
    for (int i = 0; i < 125; ++i) log += engine_line(i, fmt::format("step {}", i));
    log += engine_line(200, "Last 10 s: 60 fps");
    log += engine_line(201, "Self-report: heap 10 MB");
    Scan s = Scan::from_log("", log, false);
    ASSERT_EQ(s.engine.size(), 120u);
    EXPECT_EQ(s.engine.front(), "10:00:07 INFO step 7");
    EXPECT_EQ(s.engine.back(), "10:03:21 INFO Self-report: heap 10 MB");
    // summary and gc hold the bare message, while the same record in engine keeps its stamp and
    // level.
    EXPECT_EQ(s.summary, "Last 10 s: 60 fps");
    EXPECT_EQ(s.gc, "Self-report: heap 10 MB");

    // The game's output keeps the newest records within 12000 characters.
    std::string a(7000, 'a'), b(4900, 'b'), c(200, 'c');
    auto game = [](std::string_view t) { return fmt::format("2024-05-01T10:00:00Z INFO avm_trace: {}\n", t); };
    EXPECT_EQ(Scan::from_log("", game(a) + game(b), false).game, (V{a, b}));
    EXPECT_EQ(Scan::from_log("", game(a) + game(b) + game(c), false).game, (V{b, c}));
}

TEST(DiagScan, SwfLoads) {
    std::string log;
    // Seven loads compete for five places. The last four stay, and of the three before them the
    // largest stays too: 1.swf and 2.swf both have 30 bytes, and 2.swf is newer.
    int sizes[] = {10, 30, 30, 1, 2, 3, 4};
    for (int i = 0; i < 7; ++i)
        log += engine_line(i, fmt::format("Loaded SWF: https://g.test/{}.swf?t=x ({} bytes)", i, sizes[i]));
    Scan s = Scan::from_log("", log, false);
    EXPECT_EQ(s.swfs, (V{"https://g.test/2.swf", "https://g.test/3.swf", "https://g.test/4.swf", "https://g.test/5.swf",
                         "https://g.test/6.swf"}));
    // Load records go to swfs alone and take no place in the engine list.
    EXPECT_TRUE(s.engine.empty());
    log = engine_line(0, "Loaded SWF: file:///home/pat/a b.swf") + engine_line(1, "Loaded SWF: x (-5 bytes)") +
          engine_line(2, "Loaded SWF: big (99 bytes)") + engine_line(3, "Loaded SWF: y") +
          engine_line(4, "Loaded SWF: z") + engine_line(5, "Loaded SWF: w");
    s = Scan::from_log("", log, false);
    // A negative size reads as 0; among equal sizes the newer load wins.
    EXPECT_EQ(s.swfs, (V{"x", "big", "y", "z", "w"}));
    // A local file keeps just its name, so the user's folders are left out. The space in the name
    // doesn't end the address.
    EXPECT_EQ(Scan::from_log("", engine_line(0, "Loaded SWF: file:///home/pat/a b.swf?x (5 bytes)"), false).swfs,
              V{"file:///a b.swf"});
}

// The date is the same in each line, so a log that crosses midnight differs by its clock alone.
std::string qe_line(std::string_view clock, std::string_view rest) {
    return fmt::format("2024-05-01T{}.0Z INFO kx: QE stick (KX-223) {}\n", clock, rest);
}

TEST(DiagScan, StickyPanelFreshness) {
    struct Case {
        const char* first;
        const char* last;
        bool kept;
    };
    // Records count as fresh up to five minutes before the log's last stamp. From 23:58:00 to
    // 00:02:00 is four minutes across midnight, not almost a day backwards; 10:05:01 is one second
    // too late.
    const Case cases[] = {
        {"23:58:00", "00:02:00", true},
        {"10:00:00", "10:05:01", false},
        {"10:00:00", "10:05:00", true},
    };
    for (const Case& c : cases) {
        std::string log = qe_line(c.first, "state open") + qe_line(c.first, "ticks 1 2 3") +
                          fmt::format("2024-05-01T{}.0Z INFO t: later\n", c.last);
        Scan s = Scan::from_log("", log, false);
        EXPECT_EQ(s.qe_stick.size(), c.kept ? 2u : 0u) << c.first << " " << c.last;
    }
    // Five lines shrink to three. "events e" is the last of them even though "ticks 3" was logged
    // after it.
    std::string follow = qe_line("10:00:00", "ticks 1") + qe_line("10:00:00", "state a") +
                         qe_line("10:00:00", "ticks 2") + qe_line("10:00:00", "events e") +
                         qe_line("10:00:00", "ticks 3");
    Scan s = Scan::from_log("", follow, false);
    ASSERT_EQ(s.qe_stick.size(), 3u);
    EXPECT_NE(s.qe_stick[0].find("state a"), std::string::npos);
    EXPECT_NE(s.qe_stick[2].find("events e"), std::string::npos);
}

TEST(DiagScan, StickyPanelWithoutTime) {
    // Without a clock, freshness is counted in records: the line is kept with 120 records after it
    // and dropped with 121.
    for (int after : {120, 121}) {
        // The uptime stamp "+1x" reads as no time.
        std::string log = "+1.2.3 INFO kx: QE stick (KX-223) state\n";
        for (int i = 0; i < after; ++i) log += "+1.2.3 INFO t: filler\n";
        Scan s = Scan::from_log("", log, false);
        EXPECT_EQ(s.qe_stick.size(), after == 120 ? 1u : 0u) << after;
    }
}

TEST(DiagScan, StartupScan) {
    // Four kinds of record are mixed here: marked ones before the first frame, one without a mark,
    // one marked but after the frame, and two display clock lines, of which only the first is
    // wanted.
    std::string head = engine_line(0, "Using graphics API Vulkan") + engine_line(1, "unmarked") +
                       engine_line(2, "Saved choices: none") + engine_line(3, "MSAA 4x multisample") +
                       engine_line(4, "First movie frame presented") + engine_line(5, "GPU: after the frame") +
                       engine_line(6, "Display clock 60 Hz") + engine_line(7, "Display clock again");
    Scan s = Scan::from_log(head, "", false);
    // This is not log order: records for which deciding_first gives 0 come before those with 1,
    // and each group keeps its own order. MSAA at second 3 therefore stands before the saved
    // choices at second 2.
    EXPECT_EQ(s.startup, (V{"10:00:00 INFO Using graphics API Vulkan", "10:00:03 INFO MSAA 4x multisample",
                            "10:00:02 INFO Saved choices: none", "10:00:06 INFO Display clock 60 Hz"}));
    // Without a first frame every marked record is kept.
    head = engine_line(0, "Present mode fifo") + engine_line(1, "gpu: x") + engine_line(2, "nothing");
    EXPECT_EQ(Scan::from_log(head, "", false).startup, (V{"10:00:00 INFO Present mode fifo", "10:00:01 INFO gpu: x"}));
    // The display clock line must come within 201 engine records of the first frame.
    head = engine_line(0, "first movie frame");
    // These 201 records use up the whole allowance, so the clock line after them is one too far
    // away.
    for (int i = 0; i < 201; ++i) head += engine_line(1, "filler");
    head += engine_line(2, "display clock late");
    EXPECT_TRUE(Scan::from_log(head, "", false).startup.empty());
    EXPECT_EQ(deciding_first("Drawing at 50%"), 0);
    EXPECT_EQ(deciding_first("router ready"), 1);
}

}  // namespace
}  // namespace pennon_reports::diag::diag_test
