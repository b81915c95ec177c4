// The font database's character test against fontconfig's own character
// sets, and the fallback and sorted searches over the installed faces:
// hints, the four-face cap, CFF faces, an empty face file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "frontend-utils/font_fallback.hpp"
#include "frontend-utils/system_fonts.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_frontend::font_db_test {
namespace {

using pennon::testing::LogLines;
// Log target that LogLines captures; it must match the one the font code writes to, or the counts
// below come out as zero.
constexpr const char* kUiTarget = "pennon_desktop::backends::ui";

// fc-list's character set of every face, by (file, index).
std::map<std::pair<std::string, std::uint32_t>, std::vector<std::pair<char32_t, char32_t>>> fc_list_charsets() {
    // Runs fc-list with one output line for each face and parses the text into inclusive ranges.
    // The map is empty when the pipe can't be opened or the command prints nothing, and the caller
    // skips its test then.
    std::map<std::pair<std::string, std::uint32_t>, std::vector<std::pair<char32_t, char32_t>>> out;
    // popen starts a shell, so a missing fc-list still gives a valid pipe, just with no output.
    // The doubled backslash leaves the newline escape for fc-list to expand.
    FILE* p = ::popen("fc-list --format '%{file}|%{index}|%{charset}\\n' 2>/dev/null", "r");
    if (!p) return out;
    std::string text;
    char buf[65536];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) text.append(buf, n);
    ::pclose(p);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // For "/f/a.ttf|0|20-7e a0", a is 8 and b is 10: the index is the text between them, and
        // the ranges become 20 to 7E and A0 to A0. With no bar at all, a + 1 wraps to 0, which is
        // still a valid start, and the next line drops the row.
        const auto a = line.find('|'), b = line.find('|', a + 1);
        if (a == std::string::npos || b == std::string::npos) continue;
        // The entry is created before any range is read, so a face with an empty character set is
        // still found by the comparison.
        auto& ranges = out[{line.substr(0, a), static_cast<std::uint32_t>(std::stoul(line.substr(a + 1, b - a - 1)))}];
        std::istringstream words(line.substr(b + 1));
        std::string w;
        while (words >> w) {
            const auto dash = w.find('-');
            const auto lo = static_cast<char32_t>(std::stoul(w.substr(0, dash), nullptr, 16));
            // A word without a dash is a single character, stored as a range whose ends are equal.
            const auto hi =
                dash == std::string::npos ? lo : static_cast<char32_t>(std::stoul(w.substr(dash + 1), nullptr, 16));
            ranges.emplace_back(lo, hi);
        }
    }
    return out;
}

// Both ends of a range count as inside it.
bool in_ranges(const std::vector<std::pair<char32_t, char32_t>>& ranges, char32_t c) {
    for (auto [lo, hi] : ranges)
        if (c >= lo && c <= hi) return true;
    return false;
}

// 300 characters spread over the scripts the installed faces cover and miss.
std::vector<char32_t> sample_chars() {
    const std::pair<char32_t, char32_t> spans[] = {
        {0x21, 0x7E},     {0xA1, 0x24F},    {0x370, 0x52F},   {0x590, 0x6FF},     {0x900, 0xE7F},
        {0x1E00, 0x1FFF}, {0x2000, 0x2BFF}, {0x3000, 0x30FF}, {0x3130, 0x318F},   {0x4E00, 0x9FFF},
        {0xAC00, 0xD7AF}, {0xF900, 0xFAFF}, {0xFF00, 0xFFEF}, {0x1F300, 0x1F6FF}, {0x20000, 0x2A6DF},
    };
    std::vector<char32_t> out;
    // The seed is fixed, so each run tests the same characters and a failure can be repeated. The
    // unsigned arithmetic wraps at 32 bits by definition.
    std::uint32_t seed = 12345;
    while (out.size() < 300) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of this kind of generator repeat after short periods, so they are shifted
        // out before the remainder is taken. The first step picks span 3, 0x590 to 0x6FF; the
        // second gives offset 221 of its 368 characters, so the first sample is U+066D.
        const auto& [lo, hi] = spans[(seed >> 8) % std::size(spans)];
        seed = seed * 1103515245u + 12345u;
        out.push_back(lo + (seed >> 4) % (hi - lo + 1));
    }
    return out;
}

// GoogleTest builds a new fixture for each test, so loaded faces and remembered misses don't carry
// over.
class FontDbTest : public ::testing::Test {
protected:
    FontDbTest() : fonts(SystemFonts::list_fontconfig_faces()) {}
    SystemFonts fonts;
};

TEST_F(FontDbTest, HasCharAgreesWithFontconfigOverEveryFace) {
    const auto sets = fc_list_charsets();
    if (sets.empty()) GTEST_SKIP() << "fc-list is not installed";
    ASSERT_FALSE(fonts.faces().empty());
    const auto chars = sample_chars();
    // Each face is parsed once for all the characters (has_char asks the same
    // question one character at a time); four threads share the faces.
    struct Mismatch {
        std::size_t face;
        char32_t c;
        bool want;
    };
    // Each worker writes only to its own slot in these vectors, so no lock is needed; the totals
    // and failures are gathered after the joins.
    std::vector<std::vector<Mismatch>> mismatches(4);
    std::vector<std::size_t> counted(4), found(4);
    std::vector<std::thread> workers;
    for (std::size_t w = 0; w < 4; ++w)
        workers.emplace_back([&, w] {
            // Workers take every fourth face: worker 1 gets faces 1, 5, 9 and so on, so no two
            // workers are given the same face.
            for (std::size_t i = w; i < fonts.faces().size(); i += 4) {
                const auto& face = fonts.faces()[i];
                auto set = sets.find({face.file, face.index});
                // A face that fc-list doesn't know is passed over here, but it leaves the compared
                // total short and so fails the check at the end.
                if (set == sets.end()) continue;
                const std::vector<bool> has = fonts.has_chars(i, chars);
                bool asked_held = false;
                for (std::size_t k = 0; k < chars.size(); ++k) {
                    const char32_t c = chars[k];
                    const bool want = in_ranges(set->second, c);
                    if (has[k] != want) mismatches[w].push_back({i, c, want});
                    // One character at a time too: the first, and the first the face holds.
                    const bool ask_alone = k == 0 || (want && !asked_held);
                    asked_held = asked_held || want;
                    // The single-character call must agree with the batch call. Asking it for just
                    // one or two characters a face keeps the repeated parsing small.
                    if (ask_alone && fonts.has_char(i, c) != want) mismatches[w].push_back({i, c, want});
                    ++counted[w];
                    found[w] += want;
                }
            }
        });
    for (auto& t : workers) t.join();
    std::size_t compared = 0, present = 0;
    for (std::size_t w = 0; w < 4; ++w) {
        compared += counted[w];
        present += found[w];
        for (const auto& m : mismatches[w])
            ADD_FAILURE() << fonts.faces()[m.face].file << " #" << fonts.faces()[m.face].index << " U+" << std::hex
                          << static_cast<std::uint32_t>(m.c) << ": fontconfig says " << m.want;
    }
    // Proves that no face was passed over.
    EXPECT_EQ(compared, fonts.faces().size() * chars.size());
    // Rules out an agreement in which both sides answer no for everything.
    EXPECT_GT(present, 0u);
}

// An unreadable or empty file is answered with false, not an error. The second face's path is
// never created, and index 2 is one past the two faces, which is also false.
TEST_F(FontDbTest, AnEmptyOrVanishedFaceFileHasNoCharacters) {
    const std::string empty = ::testing::TempDir() + "pennon_empty_face.ttf";
    { std::ofstream(empty, std::ios::binary); }
    SystemFace face;
    face.families = {"Empty Face"};
    face.file = empty;
    SystemFace gone = face;
    gone.file = empty + ".gone";
    SystemFonts db({face, gone});
    EXPECT_FALSE(db.has_char(0, U'A'));
    EXPECT_FALSE(db.has_char(1, U'A'));
    EXPECT_FALSE(db.has_char(2, U'A'));
    std::remove(empty.c_str());
}

TEST_F(FontDbTest, AKoreanHintTriesTheKoreanFacesFirst) {
    if (!fonts.best_face("Noto Sans CJK KR", false, false)) GTEST_SKIP() << "Noto Sans CJK is not installed";
    auto take = [](pennon_core::FontDefinition) { return true; };
    // The start order puts Simplified Chinese first; the hint wins.
    auto han = fonts.load_fallback_font_for_char({"x", false, false}, U'\u4e2d', pennon_core::CjkHint::Korean, take);
    ASSERT_TRUE(han);
    EXPECT_EQ(han->name, "Noto Sans CJK KR");
    // A second database, because the first has already loaded the Korean face and its state could
    // affect the unhinted answer.
    SystemFonts plain(SystemFonts::list_fontconfig_faces());
    auto unhinted = plain.load_fallback_font_for_char({"x", false, false}, U'\u4e2d', std::nullopt, take);
    ASSERT_TRUE(unhinted);
    EXPECT_EQ(unhinted->name, "Noto Sans CJK SC");
}

TEST_F(FontDbTest, AtMostFourFallbackFacesAreLoaded) {
    if (!fonts.best_face("Noto Sans CJK KR", false, false) || !fonts.best_face("DejaVu Sans", false, false))
        GTEST_SKIP() << "Noto Sans CJK or DejaVu Sans is not installed";
    LogLines logs(kUiTarget);
    int taken = 0;
    // The comma expression counts the call and then returns true, which accepts the face.
    auto take = [&](pennon_core::FontDefinition) { return ++taken, true; };
    using H = pennon_core::CjkHint;
    // All four faces hold this character, yet each hint loads another one: a loaded face for one
    // language does not satisfy the hint for another.
    for (H h : {H::Japanese, H::Korean, H::SimplifiedChinese, H::TraditionalChinese})
        ASSERT_TRUE(fonts.load_fallback_font_for_char({"x", false, false}, U'\u4e2d', h, take));
    ASSERT_EQ(fonts.loaded_fallback_faces(), 4u);
    // A character that DejaVu Sans has and none of the four.
    auto dejavu = *fonts.best_face("DejaVu Sans", false, false);
    std::vector<std::size_t> cjk;
    for (const char* n : {"Noto Sans CJK JP", "Noto Sans CJK KR", "Noto Sans CJK SC", "Noto Sans CJK TC"})
        cjk.push_back(*fonts.best_face(n, false, false));
    std::optional<char32_t> only;
    // Takes the first match from U+0250 to U+2BFF. Checking against the installed faces makes sure
    // that the failed searches below are not due to the character being absent from every font.
    for (char32_t c = 0x250; c < 0x2C00 && !only; ++c)
        if (fonts.has_char(dejavu, c) &&
            std::none_of(cjk.begin(), cjk.end(), [&](std::size_t f) { return fonts.has_char(f, c); }))
            only = c;
    ASSERT_TRUE(only);
    // The regular and bold searches both come up empty, yet the cap message and the
    // missing-character message must each appear once.
    EXPECT_FALSE(fonts.load_fallback_font_for_char({"x", false, false}, *only, std::nullopt, take));
    EXPECT_FALSE(fonts.load_fallback_font_for_char({"x", true, false}, *only, std::nullopt, take));
    // Still four, so no fifth face was even offered to the callback.
    EXPECT_EQ(taken, 4);
    auto cap = logs.starting("Device font fallback: 4 faces loaded (");
    ASSERT_EQ(cap.size(), 1u);
    EXPECT_NE(
        cap[0].find("MB mapped), so " + describe_char(*only) + " takes one of them or stays undrawn (logged once)"),
        std::string::npos);
    EXPECT_EQ(logs.starting("Device font fallback: no installed fallback font has " + describe_char(*only)).size(), 1u);
}

TEST_F(FontDbTest, TheSortedSearchSkipsCffFaces) {
    if (!fonts.best_face("Noto Sans CJK JP", false, false)) GTEST_SKIP() << "Noto Sans CJK is not installed";
    // All levels are captured, so the skip message is found whatever level it is logged at.
    LogLines logs(kUiTarget, LogLines::AllLevels);
    std::vector<pennon_core::FontDefinition> got;
    auto answer = fonts.sort_device_fonts({"Noto Sans CJK JP", false, false},
                                          [&](pennon_core::FontDefinition d) { got.push_back(std::move(d)); });
    // Without this check, an empty answer would pass the loop below without testing a name.
    EXPECT_FALSE(answer.empty());
    for (const auto& q : answer) EXPECT_EQ(q.name.find("Noto Sans CJK"), std::string::npos) << q.name;
    EXPECT_FALSE(logs.starting("Skipping font 'Noto Sans CJK JP").empty());
    EXPECT_TRUE(got.empty());  // faces load when asked for
}

}  // namespace
}  // namespace pennon_frontend::font_db_test
