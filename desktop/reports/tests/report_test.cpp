/*
 * Checks the JSON form of a report in both directions, along with the small formatters for times,
 * CPU names, CPU features and file names. Most tests start from small_report(), add the parts they
 * are about, write them with to_json and read them back with report_from_json, so a writer and a
 * reader that disagree show up as unequal values or a wrong error. The malformed inputs are made
 * by editing the text of a good report. The tests share no state and can run in any order.
 */
#include "desktop/reports/report.hpp"
#include "desktop/reports/facts.hpp"
#include "desktop/reports/session.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace pennon_reports::report_test {
namespace {

// The values are fixed, so to_json gives the same text on each run and tests can search, cut and
// splice it.
Report small_report() {
    Report r;
    r.game = "g";
    r.time = "2026-01-01T00:00:00Z";
    r.app = {"8.1.0", "abcdef012", "linux"};
    r.os = {"Debian GNU/Linux", "12", "x86_64"};
    r.cpu = {"CPU", std::nullopt, 4, "sse4.2"};
    return r;
}

TEST(Report, FreshReportWritesOnlyItsRequiredMembers) {
    Report r = new_report("game", "8.1.0", "abcdef012", std::chrono::system_clock::time_point{});
    // The free memory comes from the machine the test runs on; dropping it makes the end of the
    // text predictable.
    r.memory_mb.free_at_report.reset();
    std::string text = to_json(r);
    EXPECT_TRUE(text.starts_with(R"({"schema":1,"kind":"manual","game":"game","time":"1970-01-01T00:00:00Z","app":)"))
        << text;
    EXPECT_TRUE(text.ends_with(R"("memory_mb":{}})")) << text;
    // The search covers the whole text, values as well as keys.
    for (auto absent : {"reason", "gpus", "display", "crash", "session_seconds"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
}

TEST(Report, EveryMemberRoundTrips) {
    Report r = small_report();
    r.reason = "slow";
    r.description = "d";
    r.game_url = "https://example.org/a.swf";
    r.session_seconds = 12;
    r.cpu.cores = 8;
    r.memory_mb = {16000, 8000, 300};
    // The two entries leave out different optional members, so both the present and the absent
    // form of each go through the round trip.
    r.gpus = {Gpu{"llvmpipe", "0x10005", "0x0000", "", "", std::nullopt, 64},
              Gpu{"b", "0x1002", "0x73bf", "mesa 23", "vulkan", 1024, std::nullopt}};
    r.display = Display{2880, 1800, 2.0, 60, false, std::pair{1280u, 720u}};
    r.graphics = Graphics{{"vulkan", "replaced:software"}, "vulkan", "hybrid", "both", 0.75, "high", 4, "step"};
    r.performance = Performance{16.7, 33.3, 60.0};
    r.settings = Settings{true, false, true, 30.0, false, true};
    State s;
    s.cpu_frames = 5;
    s.notes = {"n1", "n2"};
    s.kill_line = KillLine{1, "k", 2, "key", 3, 4};
    s.socket_end = "Game socket to x";
    r.state = s;
    r.crash = Crash{"c", "a.cpp:1", "m"};
    r.android = Android{"d", "s", "r", "v", 33, true};
    r.ios = Ios{"i", "nominal", false};
    auto back = report_from_json(to_json(r));
    ASSERT_TRUE(back) << back.error().message();
    // Compares the whole value: a member left at its default above would pass even if it were
    // never written.
    EXPECT_EQ(*back, r);
}

TEST(Report, ReadingRules) {
    std::string base = to_json(small_report());
    struct Case {
        std::string text;
        std::string error;  // empty: reads
    };
    // nlohmann::json sorts the keys, so the text that comes back has its members in another order
    // than to_json wrote. The case without memory_mb still reads, which shows that order does not
    // matter.
    auto without = [&](std::string_view member) {
        auto v = nlohmann::json::parse(base);
        v.erase(std::string(member));
        return v.dump();
    };
    // Dropping the last character takes off the closing brace; the added text brings a new member
    // and the brace back. This works because small_report() leaves display, graphics and state
    // unset.
    std::string with_display = base.substr(0, base.size() - 1) + R"(,"display":{"width":1,"height":2,"refresh_hz":3}})";
    std::string window_of_three =
        base.substr(0, base.size() - 1) + R"(,"display":{"width":1,"height":2,"scale":1,"window":[1,2,3]}})";
    std::string graphics_empty = base.substr(0, base.size() - 1) + R"(,"graphics":{}})";
    std::string state_empty = base.substr(0, base.size() - 1) + R"(,"state":{},"extra":[1,{"x":2}]})";
    // Made by splicing, because a parsed JSON object could not hold the same key twice.
    std::string duplicate = base.substr(0, base.size() - 1) + R"(,"game":"again"})";
    std::string negative = base;
    // 10 is the length of "schema":1 with its quotes.
    negative.replace(negative.find("\"schema\":1"), 10, "\"schema\":-1");
    const Case cases[] = {
        {base, ""},
        {without("cpu"), "missing field `cpu`"},
        {without("schema"), "missing field `schema`"},
        {without("memory_mb"), ""},
        {with_display, "missing field `scale`"},
        {window_of_three, "invalid length: expected a tuple of size 2"},
        {graphics_empty, "missing field `api_tried`"},
        {state_empty, ""},
        {duplicate, "duplicate field `game`"},
        {negative, "invalid type: expected an unsigned integer"},
    };
    for (const auto& c : cases) {
        auto r = report_from_json(c.text);
        if (c.error.empty()) {
            EXPECT_TRUE(r) << c.text << ": " << r.error().message();
        } else {
            // Must be an ASSERT: the next line asks for the error, which exists only when reading
            // failed.
            ASSERT_FALSE(r) << c.text;
            EXPECT_EQ(r.error().message(), c.error) << c.text;
        }
    }
    // An empty state reads with its counters at 0. Writing gives the counters back but leaves out
    // the members that hold nothing, such as the notes.
    auto empty_state = report_from_json(state_empty);
    ASSERT_TRUE(empty_state && empty_state->state);
    EXPECT_NE(to_json(*empty_state)
                  .find(R"("state":{"cpu_frames":0,"gpu_frames":0,"switches":0,"device_losses":0,"hangs":0})"),
              std::string::npos);
}

TEST(Report, NonFiniteDoublesAreWrittenAsNull) {
    Report r = small_report();
    // Three different outcomes: NaN is written as null, 1.5 as a number, and the empty optional is
    // left out.
    r.performance = Performance{NAN, 1.5, std::nullopt};
    std::string text = to_json(r);
    EXPECT_NE(text.find(R"("performance":{"frame_ms_median":null,"frame_ms_p95":1.5})"), std::string::npos) << text;
    auto back = report_from_json(text);
    ASSERT_TRUE(back);
    // The null reads back as no value, so a NaN does not survive the round trip.
    EXPECT_FALSE(back->performance->frame_ms_median);
}

TEST(Report, IsoTime) {
    using namespace std::chrono;
    // Times before 1970 are held at the epoch. The third case is the last second of a leap day,
    // and the fourth needs leading zeros in several fields.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "1970-01-01T00:00:00Z"},
        {-5, "1970-01-01T00:00:00Z"},
        {951868799, "2000-02-29T23:59:59Z"},
        {1796205845, "2026-12-02T10:04:05Z"},
    };
    for (auto [s, text] : cases) EXPECT_EQ(iso_time(system_clock::time_point(seconds(s))), text);
}

TEST(Report, BrandAndFeatures) {
    // The length is passed because a plain C string would end at the first NUL. 19 is 2 blanks, 13
    // letters, 3 NULs and the terminator of the literal.
    EXPECT_EQ(cpu::brand_name(std::string("  AMD EPYC 7B13\0\0\0", 19)), "AMD EPYC 7B13");
    EXPECT_EQ(cpu::brand_name(std::string(" \0 \0", 4)), "");
    // The flags stand in a fixed order: a set one gives the bare name, a clear one the name with a
    // minus in front.
    bool none[10] = {};
    bool all[10] = {true, true, true, true, true, true, true, true, true, true};
    EXPECT_EQ(cpu::feature_text(all), "sse4.2 popcnt avx avx2 fma bmi1 bmi2 f16c movbe avx512f");
    EXPECT_TRUE(cpu::feature_text(none).ends_with("-movbe -avx512f"));
}

TEST(Report, GameIdsAsFileNames) {
    // An id is used whole or not at all: a leading dot, a slash, an empty id or more than 64
    // characters gives "unknown", so different unusable ids share one name.
    const std::pair<std::string, std::string> cases[] = {
        {"my-game_2", "my-game_2"},
        {"a.b", "a.b"},
        {".hidden", "unknown"},
        {"../x", "unknown"},
        {"", "unknown"},
        {"a/b", "unknown"},
        {std::string(65, 'a'), "unknown"},
        {std::string(64, 'a'), std::string(64, 'a')},
    };
    for (auto [in, out] : cases) EXPECT_EQ(file_stem_of_game(in), out) << in;
}

}  // namespace
}  // namespace pennon_reports::report_test
