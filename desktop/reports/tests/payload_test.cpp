/*
 * Checks how a Report and the user's own words become the Payload that is sent. The tests start
 * from base_report and change only the parts they are about. They cover the reason labels, the
 * engine type for each platform, trimming and length limits, and the lines of the long description
 * with its short form. The last test compares the two outputs, form fields and JSON, member by
 * member.
 */
#include "desktop/reports/payload.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace pennon_reports::reportnow::payload_test {
namespace {

// The smallest report that still gives full App, OS and CPU lines. Reason, display, GPUs and
// settings stay unset, so a test adds what it needs.
Report base_report() {
    Report r;
    r.game = "unknownish";
    r.app = {"8.1.0", "0123456789abcdef", "linux"};
    r.os = {"Debian", "12", "x86_64"};
    r.cpu = {"Some CPU", 8, 16, "sse2,avx2"};
    return r;
}

TEST(Payload, Reasons) {
    ASSERT_EQ(REASONS.size(), 8u);
    EXPECT_EQ(reason_index("wont_start"), 0u);
    EXPECT_EQ(reason_index("other"), 7u);
    EXPECT_EQ(reason_index("Other"), std::nullopt);
    EXPECT_EQ(reason_index("nope"), std::nullopt);
    Report r = base_report();
    // No reason was set. An empty or unknown one, and one in the wrong case such as "SLOW", is
    // labelled like "other".
    EXPECT_EQ(problem_label(r), "Other");
    r.reason = "SLOW";
    EXPECT_EQ(problem_label(r), "Other");
    r.reason = "slow";
    EXPECT_EQ(problem_label(r), "Slow or laggy");
}

TEST(Payload, EngineTypes) {
    struct Case {
        const char* platform;
        std::optional<std::string> ios_device;
        std::optional<bool> tablet;
        std::uint32_t normal, alt;
    };
    // The last two columns are the results without and with the alternative flag, which changes
    // the number for macos, linux and windows only. An iOS device must begin with exactly "iPad"
    // to get 8. Android gives 5 or 6 when the tablet flag is known and 18 when it isn't. Any other
    // platform name, even "Linux", falls back to 16.
    const Case cases[] = {
        {"ios", "iPad13,1", {}, 8, 8}, {"ios", "ipad", {}, 7, 7},   {"ios", "iPa", {}, 7, 7},
        {"ios", {}, {}, 7, 7},         {"android", {}, true, 5, 5}, {"android", {}, false, 6, 6},
        {"android", {}, {}, 18, 18},   {"macos", {}, {}, 17, 10},   {"linux", {}, {}, 16, 9},
        {"windows", {}, {}, 19, 9},    {"Linux", {}, {}, 16, 16},   {"", {}, {}, 16, 16},
    };
    for (const Case& c : cases) {
        Report r = base_report();
        r.app.platform = c.platform;
        // The part stays absent when the case has no device, so a report without any iOS data is
        // tested too.
        if (c.ios_device) r.ios = Ios{c.ios_device, {}, {}};
        if (c.tablet) r.android = Android{{}, {}, {}, {}, {}, c.tablet};
        EXPECT_EQ(engine_type(r, false), c.normal) << c.platform;
        EXPECT_EQ(engine_type(r, true), c.alt) << c.platform;
    }
    Report r = base_report();
    r.app.platform = "android";
    // Android data without the tablet flag must give the same result as no Android data.
    r.android = Android{};
    EXPECT_EQ(engine_type(r, false), 18u);
}

TEST(Payload, MembersAndCaps) {
    Report r = base_report();
    r.game = "";
    ManualParts parts;
    // White space must be trimmed before the cut. The other way round, the two leading characters
    // would use up room and only 998 letters would be left.
    parts.description = " \n" + std::string(1000, 'x') + "  ";
    // The first two bytes are a no-break space, which is trimmed like a plain one.
    parts.character = "\xC2\xA0Hero\t";
    Payload p = payload(r, parts, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(p.short_desc, "Other: ");
    EXPECT_EQ(p.problem_name, "Other");
    EXPECT_EQ(p.gamechar, "Hero");
    EXPECT_EQ(p.problem_desc, std::string(1000, 'x'));
    EXPECT_EQ(p.engine_version, "8.1.0 - Pennon - Debian x86_64");
    EXPECT_EQ(p.resolution, "");
    EXPECT_EQ(p.device_id, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(p.crash_desc, "");
    // Cuts count characters: 1000 two-byte letters stay whole, 1001 lose one.
    std::string letters;
    for (int i = 0; i < 1001; ++i) letters += "\xC3\xA9";
    parts.description = letters;
    // Each letter has two bytes, so the 1000 characters that remain are 2000 bytes.
    EXPECT_EQ(payload(r, parts, "").problem_desc, letters.substr(0, 2000));
    parts.description = letters.substr(0, 2000);
    EXPECT_EQ(payload(r, parts, "").problem_desc, letters.substr(0, 2000));
}

TEST(Payload, Resolution) {
    Report r = base_report();
    r.display = Display{1920, 1080, 1.5, 60, {}, std::pair<std::uint32_t, std::uint32_t>{800, 600}};
    EXPECT_EQ(payload(r, {}, "").resolution, "800x600");
    // A window with no width gives an empty text and not the display's size, which is used only
    // when no window is known.
    r.display->window = std::pair<std::uint32_t, std::uint32_t>{0, 600};
    EXPECT_EQ(payload(r, {}, "").resolution, "");
    r.display->window.reset();
    EXPECT_EQ(payload(r, {}, "").resolution, "1920x1080");
}

TEST(Payload, LongLines) {
    Report r = base_report();
    r.memory_mb = {16000, 8000, {}};
    r.gpus = {Gpu{"GPU A", "0x10de", "0x1", "535", "vulkan", {}, 8192}};
    r.display = Display{1920, 1080, 1.25, 144, {}, std::pair<std::uint32_t, std::uint32_t>{1280, 720}};
    r.graphics = Graphics{{"vulkan", "gl"}, "vulkan", "hybrid", {}, 0.75, "high", 4, {}};
    r.settings = Settings{true, false, {}, 29.97, {}, true};
    r.session_seconds = 185;
    r.state = State{};
    r.state->power = "battery";
    // Values are shortened on the way: the build id to nine characters, 29.97 frames to 30, and
    // 185 seconds to 3 full minutes. The window size stands in the Settings line, not with the
    // display.
    const std::vector<std::string> want = {
        "App 8.1.0 (012345678)",
        "OS Debian 12 x86_64",
        "CPU Some CPU 16 threads sse2,avx2",
        "RAM 16000 MB total, 8000 free",
        "GPU GPU A 0x10de 0x1 driver 535 vulkan vram 8192 MB",
        "Display 1920x1080 scale 1.25 144Hz",
        "Graphics tried vulkan,gl used vulkan renderer hybrid scale 0.75 quality high msaa 4",
        "Settings smooth on lowres off stagefps 30 window 1280x720 fullscreen on",
        "Session 3 min power battery",
    };
    EXPECT_EQ(long_lines(r, false), want);
    r.android = Android{"Pixel", {}, {}, {}, 33, true};
    r.ios = Ios{{}, "nominal", {}};
    // The short form leaves out the CPU features. Unknown values leave their spaces behind, hence
    // the gaps in the Android and iOS lines.
    auto lines = long_lines(r, true);
    EXPECT_EQ(lines[2], "CPU Some CPU 16 threads");
    EXPECT_EQ(lines[lines.size() - 2], "Android Pixel  tablet GL   API 33");
    EXPECT_EQ(lines.back(), "iOS  thermal nominal low power ");
    r = base_report();
    r.memory_mb = {{}, 10, {}};
    // Without a total, the line names only the free memory.
    EXPECT_EQ(long_lines(r, false)[3], "RAM 10 MB free");
}

TEST(Payload, LongDescFallsBackToShortForm) {
    Report r = base_report();
    r.cpu.features = std::string(300, 'f');
    // Three names of 200 letters and 300 letters of features make 900, and the remaining text
    // takes the full form over 1000. The short form loses the features and fits.
    for (int i = 0; i < 3; ++i) r.gpus.push_back(Gpu{std::string(200, 'g'), "v", "d", "1", "gl", {}, {}});
    auto full = long_lines(r, false);
    Payload p = payload(r, {}, "");
    EXPECT_EQ(p.long_desc.find("ffff"), std::string::npos);
    EXPECT_LE(p.long_desc.size(), 1000u);
    // A full form of exactly 1000 characters stays.
    r = base_report();
    std::string head;
    for (const auto& l : long_lines(r, false)) head += l + "\n";
    // head has a line break after each line, but the joined text has none after the last, so it is
    // one character shorter. That is the 1 added here: with a head of 101 the text has 100
    // characters and needs 900 more.
    r.cpu.features += std::string(1000 - head.size() + 1, 'z');
    ASSERT_EQ(payload(r, {}, "").long_desc.size(), 1000u);
    EXPECT_NE(payload(r, {}, "").long_desc.find("zzz"), std::string::npos);
}

TEST(Payload, FieldsAndJsonAgree) {
    Report r = base_report();
    r.reason = "crashed";
    ManualParts parts;
    // Holds characters that JSON must escape next to a letter that goes out unchanged, so the
    // parsed text must equal the form field exactly.
    parts.description = "quote \" back \\ tab \t nul-free \x01 caf\xC3\xA9";
    Payload p = payload(r, parts, "id");
    p.app_id = 7;
    auto fields = p.fields();
    const char* names[] = {"appID",     "categoryID",   "engineType",  "engineVersion", "serverDesc",
                           "gamechar",  "emailAddress", "resolution",  "shortDesc",     "longDesc",
                           "crashDesc", "problemName",  "problemDesc", "deviceID"};
    ASSERT_EQ(fields.size(), 14u);
    for (std::size_t i = 0; i < 14; ++i) EXPECT_EQ(fields[i].first, names[i]);
    EXPECT_EQ(fields[0].second, "7");
    std::string body = p.to_json();
    EXPECT_TRUE(body.starts_with(R"({"appID":7,"categoryID":)"));
    EXPECT_NE(body.find(R"("serverDesc":"")"), std::string::npos);
    EXPECT_NE(body.find(R"("emailAddress":"")"), std::string::npos);
    EXPECT_NE(body.find("caf\xC3\xA9"), std::string::npos);
    // Nothing after the last key contains a space, so the JSON is written compactly.
    EXPECT_EQ(body.find(' ', body.find("\"deviceID\"")), std::string::npos);
    // The ordered type keeps the members as they were written; the plain one would sort them by
    // name and the comparison by position would fail.
    auto j = nlohmann::ordered_json::parse(body);
    std::size_t i = 0;
    for (auto& [k, v] : j.items()) {
        EXPECT_EQ(k, fields[i].first);
        // Numbers are compared by their text, so the JSON number 7 matches the field "7".
        EXPECT_EQ(v.is_string() ? v.get<std::string>() : v.dump(), fields[i].second);
        ++i;
    }
    // Without this count, a body with missing members at the end would pass the loop.
    EXPECT_EQ(i, 14u);
    EXPECT_EQ(j["shortDesc"], "Crashed: unknownish");
}

}  // namespace
}  // namespace pennon_reports::reportnow::payload_test
