/*
 * Pins the exact wording and rounding of the socket texts, and the bookkeeping behind the end line
 * and the period line. Tests of elapsed times create a ManualClock before the Life, because a Life
 * reads its start time on construction. The listener slots accept one setting per process, so the
 * tests that look at them share one recorder and check its latest entries rather than its total.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "frontend-utils/socket_end/life.hpp"
#include "frontend-utils/socket_end/texts.hpp"
#include "frontend-utils/socket_end/tick.hpp"
#include "platform/clock.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_socket_end {
namespace {

using namespace std::chrono_literals;

TEST(SocketTexts, SizesAndRoundTrips) {
    // 1536 and 2560 bytes are 1.5 and 2.5 KB, and both print as "2 KB" because exact halves round
    // to the even digit. 1048575 is one byte short of a megabyte, so it stays in KB and rounds up
    // to 1024.
    const std::pair<std::uint64_t, const char*> sizes[] = {
        {0, "0 B"},           {1023, "1023 B"},    {1024, "1 KB"},      {1536, "2 KB"},   {2560, "2 KB"},
        {1048575, "1024 KB"}, {1048576, "1.0 MB"}, {1572864, "1.5 MB"}, {10000, "10 KB"}, {5368709120, "5120.0 MB"}};
    for (auto [b, text] : sizes) EXPECT_EQ(size_text(b), text) << b;
    // 9999 still takes the branch with one decimal and rounds to "10.0 ms"; from 10000 on whole
    // milliseconds are printed, with 10499 rounding down and 10500 up.
    const std::pair<std::uint64_t, const char*> rtts[] = {{0, "0.0 ms"},    {850, "0.8 ms"},  {9999, "10.0 ms"},
                                                          {10000, "10 ms"}, {10499, "10 ms"}, {10500, "11 ms"}};
    for (auto [m, text] : rtts) EXPECT_EQ(rtt_text(m), text) << m;
    EXPECT_EQ(seconds_text(1.9), "1.9");
    EXPECT_EQ(seconds_text(10), "10");
    EXPECT_EQ(seconds_text(3.5), "3.5");
}

TEST(SocketTexts, ErrorWordsBlankControlsAndCutLongTexts) {
    // The two bytes C2 85 are one control character, U+0085, and become a single space.
    EXPECT_EQ(error_words("reset\nby\x7fpeer\xc2\x85!"), "reset by peer !");
    const std::string at_limit(120, 'a');
    EXPECT_EQ(error_words(at_limit), at_limit);
    std::string long_text;
    for (int i = 0; i < 200; ++i) long_text += static_cast<char>('a' + i % 26);
    const std::string cut = error_words(long_text);
    // Of 200 characters the first 90 and the last 25 remain, so the tail starts at index 175.
    EXPECT_EQ(cut, long_text.substr(0, 90) + "..." + long_text.substr(175));
    // Characters, not bytes: 130 two-byte letters keep whole letters.
    std::string wide;
    for (int i = 0; i < 130; ++i) wide += "\xc3\xa9";
    const std::string wide_cut = error_words(wide);
    // 90 + 25 letters of two bytes each, plus the three dots, make 233 bytes.
    EXPECT_EQ(wide_cut.size(), 115u * 2 + 3);
    // The removed newline does not count towards the 80, so "ab" leaves room for 78 of the letters
    // that follow.
    EXPECT_EQ(without_controls(std::string("a\nb") + std::string(100, 'c'), 80), "ab" + std::string(78, 'c'));
}

TEST(SocketEnd, ReasonWords) {
    // One case for each alternative of End::why, with the far end's close tried with a code,
    // without one and with a reason.
    const std::pair<End, const char*> cases[] = {
        {End{End::FarEndClosed{1000, ""}}, "the far end closed it (close code 1000)"},
        {End{End::FarEndClosed{std::nullopt, ""}}, "the far end closed it (close code no code)"},
        {End{End::FarEndClosed{4000, "bye"}}, "the far end closed it (close code 4000, reason \"bye\")"},
        {End{End::FarEndEnded{}}, "the far end ended it without a close (end of stream)"},
        {End{End::Error{"read", "ConnectionReset: gone"}}, "read error: ConnectionReset: gone"},
        {End{End::GameClosed{}}, "the game closed it"},
        {End{End::EngineClosed{"silent\nproxy"}}, "the engine closed it: silent proxy"},
        {End{End::PlayerGone{}}, "the player stopped listening"},
    };
    for (const auto& [end, words] : cases) EXPECT_EQ(end.words(), words);
}

TEST(SocketEnd, AgesOfEvents) {
    EXPECT_EQ(Life::line(5s, 0), "never");
    EXPECT_EQ(Life::line(5s, 1), "5.0 s ago");
    EXPECT_EQ(Life::line(5s, 4001), "1.0 s ago");
    // The event lies 4 s after the start but only 1 s has elapsed, so the age is held at zero.
    EXPECT_EQ(Life::line(1s, 4001), "0.0 s ago");
    EXPECT_EQ(Life::line(125s, 1), "2 min 5 s ago");
}

// What the two listeners heard, across all tests in the process; the mutex guards both lists.
struct Listened {
    std::mutex mutex;
    std::vector<std::string> ends;
    std::vector<std::optional<std::string>> minutes;
};

// Installs the recording listeners on first use. The lambdas call listened() again only when a
// line arrives, by which time call_once has finished.
Listened& listened() {
    static Listened l;
    static std::once_flag once;
    std::call_once(once, [] {
        set_listener([](const std::string& line) {
            std::lock_guard lock(listened().mutex);
            listened().ends.push_back(line);
        });
        set_minute_listener([](const std::optional<std::string>& line) {
            std::lock_guard lock(listened().mutex);
            listened().minutes.push_back(line);
        });
        // This second listener must be ignored; if it had replaced the first, the next end line
        // would fail the test.
        set_listener([](const std::string&) { ADD_FAILURE() << "a second listener replaced the first"; });
    });
    return l;
}

TEST(SocketEnd, EndLineOfAProxiedSocket) {
    auto& heard = listened();
    pennon::testing::LogLines logs(log_target);
    pennon_platform::ManualClock clock;
    Life life;
    clock.advance(2s);
    life.received(1536);
    clock.advance(1s);
    life.sent(100);
    life.sent(20);
    ++life.pings;
    ++life.pings;
    ++life.pongs;
    life.last_pong = life.stamp();
    // Stored as micros plus one; the end line takes the one off and prints 12345 as "12 ms".
    life.line_rtt = 12345 + 1;
    clock.advance(4s);
    const std::string line = life.ended("game.test:5588", "wss://proxy.test/5588/", End{End::GameClosed{}}, true);
    // Received at 2 s, sent and ponged at 3 s, ended at 7 s: hence ages of 5.0, 4.0 and 4.0 s.
    EXPECT_EQ(line,
              "Game socket to game.test:5588 ended after 7.0 s (in 2 KB / 1 pieces, out 120 B / 2 pieces; last in "
              "5.0 s ago, last out 4.0 s ago; last pong 4.0 s ago, 1 unanswered pings of 2; line rtt 12 ms; via "
              "wss://proxy.test/5588/): the game closed it");
    EXPECT_EQ(logs.lines(), std::vector<std::string>{line});
    // Locked only after ended() has returned, since the listener takes the same mutex during that
    // call.
    std::lock_guard lock(heard.mutex);
    ASSERT_FALSE(heard.ends.empty());
    EXPECT_EQ(heard.ends.back(), line);
}

TEST(SocketEnd, DirectEndLineHasNoPongPart) {
    pennon_platform::ManualClock clock;
    Life life;
    // Both optional parts drop out: the socket is not proxied, and line_rtt is still 0.
    EXPECT_EQ(life.ended("h:1", "direct 127.0.0.1:1", End{End::FarEndEnded{}}, false),
              "Game socket to h:1 ended after 0.0 s (in 0 B / 0 pieces, out 0 B / 0 pieces; last in never, last out "
              "never; via direct 127.0.0.1:1): the far end ended it without a close (end of stream)");
}

TEST(SocketTick, PeriodLines) {
    auto& heard = listened();
    Life life;
    TickState state;
    // The 3 resent segments become the baseline, so the later reading of 5 is reported as "2
    // resent".
    LineReading figures{LineReading::Figures{850, 400, LineReading::Figures::Unit::Segments, 3}};
    // A quiet period makes no line but reads the line.
    EXPECT_EQ(minute(life, state, "g:1", "wss://p/1/", figures, true), std::nullopt);
    EXPECT_EQ(life.line_rtt.load(), 851u);
    life.sent(10);
    life.received(3000);
    life.received(3000);
    life.add_pong_time(30000);
    life.add_pong_time(10000);
    life.add_pong_time(20000);
    life.add_pong_time(40000);
    figures = LineReading{LineReading::Figures{15000, std::nullopt, LineReading::Figures::Unit::Segments, 5}};
    // The sorted pongs are 10, 20, 30 and 40 ms; index 4 / 2 picks 30. The 6000 bytes received are
    // 5.86 KB and print as "6 KB".
    EXPECT_EQ(minute(life, state, "g:1", "wss://p/1/", figures, true),
              "Game socket to g:1 via wss://p/1/, last 60 s: out 1 pieces / 10 B, in 2 pieces / 6 KB; line round "
              "trip 15 ms, 2 resent; proxy pong 30 ms of 4");
    life.sent(1);
    EXPECT_EQ(minute(life, state, "g:1", "direct 1.2.3.4:1", LineReading{std::string("TCP_INFO: gone")}, false),
              "Game socket to g:1 via direct 1.2.3.4:1, last 60 s: out 1 pieces / 1 B, in 0 pieces / 0 B; line round "
              "trip not available (TCP_INFO: gone)");
    // A failed reading leaves the last known round trip in place, 15000 plus one.
    EXPECT_EQ(life.line_rtt.load(), 15001u);
    // The minute listener shows the latest line until its socket ends.
    publish_minute(life.id, "period line");
    // This socket published the line on show, so its end sends an empty value after it.
    life.ended("g:1", "direct", End{End::GameClosed{}}, false);
    std::lock_guard lock(heard.mutex);
    ASSERT_GE(heard.minutes.size(), 2u);
    EXPECT_EQ(heard.minutes[heard.minutes.size() - 2], std::optional<std::string>("period line"));
    EXPECT_EQ(heard.minutes.back(), std::nullopt);
}

TEST(SocketTick, SixtyFourPongsAtMost) {
    Life life;
    for (int i = 0; i < 70; ++i) life.add_pong_time(static_cast<std::uint32_t>(i));
    // Of 70 times the first 64 are kept, and taking them empties the list.
    EXPECT_EQ(life.take_pong_times().size(), 64u);
    EXPECT_TRUE(life.take_pong_times().empty());
}

}  // namespace
}  // namespace pennon_socket_end
