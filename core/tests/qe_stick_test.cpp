/*
 * Drives QeStick, a recorder of recent ticks and events, and checks what it keeps and the report
 * lines it makes. follow_movie arms or disarms it by the movie's address; while armed, note_tick
 * and note fill two bounded rings in its record, and ticks_line and events_line turn those into
 * text with ages counted back from the present. The ManualClock is never passed to the stick:
 * creating and advancing it is enough to move the times recorded.
 */
#include "core/services/qe_stick.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "testlib/logs/log_lines.hpp"

namespace pennon_core::qe_stick_test {
namespace {

using namespace std::chrono_literals;
using qe_stick::Kind;

constexpr std::string_view kHosts[] = {"emberglade.example"};
// Only the addresses of these two matter: follow_movie takes the pointer to tell movies apart, so
// the equal values are no conflict.
const int kMovieA = 0, kMovieB = 0;

QeStick armed_stick() {
    QeStick qe;
    qe.follow_movie(&kMovieA, "https://play.emberglade.example/battle.swf", kHosts);
    return qe;
}

TEST(QeStick, ArmsForTheGamesHostsOnlyAndSaysSoOnce) {
    pennon_platform::ManualClock clock;
    pennon::testing::LogLines log("pennon_core::qe_stick");
    QeStick qe;
    qe.follow_movie(&kMovieA, "https://elsewhere.example/a.swf", kHosts);
    EXPECT_FALSE(qe.armed());
    qe.follow_movie(&kMovieB, "https://cdn.emberglade.example/b.swf", kHosts);
    ASSERT_TRUE(qe.armed());
    // A marker event: if a later follow_movie started a fresh record, the count checked below
    // would fall back to 0.
    qe.note(Kind::Down, 0, 0, "stage");
    // The same movie again, or a second one from the game: the record stays.
    qe.follow_movie(&kMovieB, "https://cdn.emberglade.example/b.swf", kHosts);
    qe.follow_movie(&kMovieA, "https://emberglade.example/c.swf", kHosts);
    EXPECT_EQ(qe.record()->events.count, 1u);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"QE stick (KX-223): armed for Emberglade (lines at its Un-Stick "
                                                     "button, or a report during a battle script)"}));
    // Movie B armed the stick, and its move to a file address disarms it although movie A was
    // followed on a game host in between. From then on note returns null, so code that adds text
    // through the returned event must check it.
    qe.follow_movie(&kMovieB, "file:///games/b.swf", kHosts);
    EXPECT_FALSE(qe.armed());
    EXPECT_EQ(qe.note(Kind::Down, 0, 0, "stage"), nullptr);
}

TEST(QeStick, TickRecordsFoldIdleTicksIn) {
    pennon_platform::ManualClock clock;
    QeStick qe = armed_stick();
    clock.advance(250ms);
    // Ticks that ran no frame make no record of their own; their time waits for the next tick that
    // runs one. Here 16.7 + 16.6 + 16.7 = 50.0 ms, stored as 500 tenths with an idle count of 2.
    qe.note_tick(16.7, 0, 0);
    qe.note_tick(16.6, 0, 0);
    qe.note_tick(16.7, 3.5, 2);
    qe.note_tick(10'000, 0, 300);  // clamped: 65535 tenths, 255 frames
    const auto& r = *qe.record();
    ASSERT_EQ(r.ticks.count, 2u);
    EXPECT_EQ(r.ticks.at(0).time, 250u);
    EXPECT_EQ(r.ticks.at(0).gap, 500);  // 50 ms, the idle ticks' included
    EXPECT_EQ(r.ticks.at(0).frames, 2);
    EXPECT_EQ(r.ticks.at(0).idle, 2);
    EXPECT_EQ(r.ticks.at(1).gap, 65535);
    EXPECT_EQ(r.ticks.at(1).frames, 255);
    EXPECT_EQ(r.ticks.at(1).idle, 0);
    EXPECT_EQ(r.idle_ticks, 0u);
    // The 10 s tick was also a stall.
    ASSERT_EQ(r.events.count, 1u);
    EXPECT_EQ(r.events.at(0).kind, Kind::StallTick);
    // The event holds whole milliseconds in 32 bits, so the full 10 s survive here although the
    // tick's own gap was clamped to about 6.5 s.
    EXPECT_EQ(r.events.at(0).value1, 10'000);
}

TEST(QeStick, StallTicks) {
    struct Case {
        double dt, longest;
        bool event;
        std::int32_t v1, v2;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Either time has to exceed 100 ms to make an event; exactly 100 does not. The stored values
    // are whole milliseconds, so 100.5 becomes 100, 1e12 saturates at INT32_MAX, and a NaN becomes
    // 0 while the longest time of 101 still triggers the event.
    const Case cases[] = {
        {100, 100, false, 0, 0},           {100.5, 2, true, 100, 2}, {16, 120, true, 16, 120},
        {1e12, 150, true, INT32_MAX, 150}, {nan, 101, true, 0, 101},
    };
    for (const Case& c : cases) {
        pennon_platform::ManualClock clock;
        QeStick qe = armed_stick();
        qe.note_tick(c.dt, c.longest, 1);
        const auto& ev = qe.record()->events;
        ASSERT_EQ(ev.count, c.event ? 1u : 0u) << c.dt;
        if (c.event) {
            EXPECT_EQ(std::pair(ev.at(0).value1, ev.at(0).value2), std::pair(c.v1, c.v2)) << c.dt;
        }
    }
}

TEST(QeStick, RingsKeepTheNewest) {
    pennon_platform::ManualClock clock;
    QeStick qe = armed_stick();
    // Each tick runs a frame, so none folds into the next, and 1 ms is no stall, so the event ring
    // gets nothing but the 130 Focus notes. Of their values 0 to 129 it drops the oldest two.
    for (int i = 0; i < 600; ++i) qe.note_tick(1, 0, 1);
    for (int i = 0; i < 130; ++i) qe.note(Kind::Focus, i, 0);
    const auto& r = *qe.record();
    EXPECT_EQ(r.ticks.count, 512u);
    EXPECT_EQ(r.events.count, 128u);
    EXPECT_EQ(r.events.at(0).value1, 2);
    EXPECT_EQ(r.events.at(127).value1, 129);
}

TEST(QeStick, EventTextKeepsItsLast40Bytes) {
    pennon_platform::ManualClock clock;
    QeStick qe = armed_stick();
    const std::string path = "_level0.battle.panels.left.inner.button_container.unstick";  // 57
    auto* e = qe.note(Kind::Down, 0, 0, path);
    EXPECT_EQ(e->text_view(), path.substr(path.size() - 40));
    e = qe.note(Kind::Timer, 7, 0, "tick\xc3\xa9");
    EXPECT_EQ(e->text_view(), "tick??");
    // The text so far takes 6 of the 40 bytes, as each byte of the two-byte character became its
    // own question mark. That leaves 34 for the 50 given.
    e->put(std::string(50, 'x'));  // only the room that is left
    EXPECT_EQ(e->text_view(), "tick??" + std::string(34, 'x'));
}

TEST(QeStick, NumbersAndCutTexts) {
    const std::pair<double, const char*> numbers[] = {
        {0.1, "0.1"},
        {-2, "-2"},
        {1e21, "1000000000000000000000"},
        {1.5e-7, "0.00000015"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const auto& [d, want] : numbers) EXPECT_EQ(qe_stick::show_number(d), want);
    EXPECT_EQ(qe_stick::cut(std::string(120, 'a')), std::string(120, 'a'));
    EXPECT_EQ(qe_stick::cut(std::string(121, 'a')), std::string(120, 'a') + "...");
    // Characters, not bytes.
    std::string wide;
    for (int i = 0; i < 121; ++i) wide += "\xc3\xa9";
    EXPECT_EQ(qe_stick::cut(wide), wide.substr(0, 240) + "...");
}

TEST(QeStick, TicksLineFoldsEqualRecordsAndSaysNoneWithoutThem) {
    pennon_platform::ManualClock clock;
    QeStick qe = armed_stick();
    EXPECT_EQ(qe.ticks_line(),
              "QE stick (KX-223) ticks: 0 frames in 0 ticks in the 10 s before the newest record; the last frame none; "
              "0 ticks since ran none; ms since the tick before/frames :: none");
    for (int i = 0; i < 4; ++i) {
        clock.advance(16ms);
        qe.note_tick(16.7, 0, 1);
    }
    // This idle 5 ms joins the next 16.7 to give 21.7/2+1idle. The line then counts 4 + 2 frames
    // in 4 + 2 ticks; the idle 3 ms tick after them is still pending and is reported apart, as the
    // one tick since that ran none.
    qe.note_tick(5, 0, 0);
    clock.advance(16ms);
    qe.note_tick(16.7, 0, 2);  // 21.7 ms with the idle tick before it
    qe.note_tick(3, 0, 0);
    clock.advance(40ms);
    EXPECT_EQ(qe.ticks_line(),
              "QE stick (KX-223) ticks: 6 frames in 6 ticks in the 10 s before the newest record; the last frame -40 "
              "ms; 1 ticks since ran none; ms since the tick before/frames :: 16.7/1x4 21.7/2+1idle");
    // Records more than 10 s before the newest one no longer count.
    clock.advance(20s);
    qe.note_tick(16.7, 0, 1);
    const auto line = qe.ticks_line();
    // The idle tick before it folds in.
    EXPECT_NE(line.find("1 frames in 2 ticks"), std::string::npos) << line;
}

TEST(QeStick, EventsLineOldestFirst) {
    pennon_platform::ManualClock clock;
    QeStick qe = armed_stick();
    EXPECT_EQ(qe.events_line(), "QE stick (KX-223) events, oldest first :: none");
    qe.note(Kind::Down, 0, 0, "stage");
    clock.advance(5ms);
    qe.note(Kind::Timer, 3, 0, "onTick");
    qe.note(Kind::GotoInTimer, 12, 1, "_level0.panel");
    // The meaning of the two values depends on the kind. For a frame rate they are the old and new
    // rate in hundredths, so 3050 prints as 30.5; for the goto above they are the frame and
    // whether to play.
    qe.note(Kind::FrameRate, 2400, 3050, "");
    qe.note(Kind::Focus, 0, 0);
    qe.note(Kind::Shown, 0, 0);
    qe.note(Kind::ActiveClipScript, 4, 0, "_level0.a");
    clock.advance(10ms);
    EXPECT_EQ(qe.events_line(),
              "QE stick (KX-223) events, oldest first :: -15ms down stage; -10ms timer #3 onTick; -10ms goto in timer "
              "_level0.panel f12 play; -10ms Stage.frameRate 24 -> 30.5; -10ms focus out; -10ms hidden or paused; "
              "-10ms active clip script _level0.a f4");
}

TEST(QeStick, LinesKeepTheNewestItemsWithin6000Bytes) {
    std::vector<std::string> items;
    // The items alone take 6,890 bytes and their separators 1,998 more, so they cannot all fit.
    // The oldest go, and "... " at the front shows that some were left out.
    for (int i = 0; i < 1000; ++i) items.push_back("item" + std::to_string(i));
    const auto line = qe_stick::newest_items("head", items, "; ");
    EXPECT_LE(line.size(), 6000u);
    EXPECT_EQ(line.rfind("head :: ... item", 0), 0u) << line.substr(0, 40);
    EXPECT_EQ(line.substr(line.size() - 7), "item999");
}

TEST(QeStick, SixteenWritesARun) {
    pennon_platform::ManualClock clock;
    pennon::testing::LogLines log("pennon_core::qe_stick");
    QeStick qe = armed_stick();
    for (int i = 0; i < 20; ++i) qe.write("state " + std::to_string(i));
    const auto lines = log.lines();
    // The arming line, then three lines a write, and the closing line.
    ASSERT_EQ(lines.size(), 1u + 16u * 3u + 1u);
    // With the arming line at index 0 and three lines a write, write n begins at 1 + 3n, which
    // puts the sixteenth, "state 15", at 46.
    EXPECT_EQ(lines[1], "state 0");
    EXPECT_EQ(lines[46], "state 15");
    EXPECT_EQ(lines.back(), "QE stick (KX-223): 16 written, no more this run");
    // Re-arming does not start the count again.
    qe.follow_movie(&kMovieB, "https://elsewhere.example/x.swf", kHosts);
    qe.follow_movie(&kMovieA, "https://emberglade.example/y.swf", kHosts);
    qe.write("again");
    EXPECT_EQ(log.starting("again").size(), 0u);
}

}  // namespace
}  // namespace pennon_core::qe_stick_test
