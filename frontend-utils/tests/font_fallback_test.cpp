// The fallback search's pieces and the system-font operations, against the
// fonts every build installs (DejaVu core, Droid Sans Fallback).
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontend-utils/font_fallback.hpp"
#include "frontend-utils/system_fonts.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_frontend::font_fallback_test {
namespace {

using pennon::testing::LogLines;
// The tests that count log lines build their LogLines on this target before the calls that should
// write them.
constexpr const char* kFontFallbackTestTarget = "pennon_desktop::backends::ui";

// Reads through stream buffer iterators, which keep whitespace bytes. A file that can't be opened
// gives an empty vector.
std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Characters without a named script get the bare code point, padded to at least four hex digits:
// U+00E9, but U+1F600. The three halfwidth cases show that Kana is only part of that block, since
// U+FF61 and U+FFA0 on either side count as punctuation.
TEST(DescribeChar, NamesTheScriptAndTheCodePoint) {
    const std::pair<char32_t, const char*> cases[] = {
        {U'A', "U+0041"},
        {0x1F600, "U+1F600"},
        {0xFF61, "CJK punctuation (U+FF61)"},
        {0xFF66, "Kana (U+FF66)"},
        {0xFFA0, "CJK punctuation (U+FFA0)"},
        {0xAC00, "Hangul (U+AC00)"},
        {0x4E2D, "Han (U+4E2D)"},
        {0x0E01, "Thai (U+0E01)"},
        {0x0905, "Indic (U+0905)"},
        {0xE9, "U+00E9"},
    };
    for (auto [c, text] : cases) EXPECT_EQ(describe_char(c), text);
}

// The language's own entry moves to the front and the others keep their starting order, so "ko"
// gives Korean, Simplified, Traditional, Japanese. For "zh" the script outranks the region: Hans
// with TW keeps the starting order, while TW alone puts Traditional first. The three-letter "jpn"
// is not recognised.
TEST(CjkOrder, FollowsTheLanguage) {
    using C = Cjk;
    struct Case {
        std::optional<std::string_view> lang, script, region;
        std::array<Cjk, 4> order;
    };
    const std::array<Cjk, 4> start{C::SimplifiedChinese, C::TraditionalChinese, C::Japanese, C::Korean};
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, start},
        {"ja", std::nullopt, std::nullopt, {C::Japanese, C::SimplifiedChinese, C::TraditionalChinese, C::Korean}},
        {"ko", std::nullopt, std::nullopt, {C::Korean, C::SimplifiedChinese, C::TraditionalChinese, C::Japanese}},
        {"zh", "Hant", std::nullopt, {C::TraditionalChinese, C::SimplifiedChinese, C::Japanese, C::Korean}},
        {"zh", std::nullopt, "TW", {C::TraditionalChinese, C::SimplifiedChinese, C::Japanese, C::Korean}},
        {"zh", std::nullopt, "MO", {C::TraditionalChinese, C::SimplifiedChinese, C::Japanese, C::Korean}},
        {"zh", "Hans", "TW", start},
        {"jpn", std::nullopt, std::nullopt, start},
    };
    for (const auto& c : cases) EXPECT_EQ(cjk_order_for_language(c.lang, c.script, c.region), c.order);
    auto names = tagged_candidate_names(cjk_order_for_language("ko"), NameColumn::LinuxFamily);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0], (std::pair<std::string, Cjk>{"Noto Sans CJK KR", Cjk::Korean}));
}

// The database is built anew for each test, so counts of loaded faces start at zero.
class SystemFontsTest : public ::testing::Test {
protected:
    SystemFontsTest() : fonts(SystemFonts::list_fontconfig_faces()) {}
    SystemFonts fonts;
};

TEST_F(SystemFontsTest, AFaceHasTheCharactersOfItsUnicodeMaps) {
    auto sans = fonts.best_face("DejaVu Sans", false, false);
    ASSERT_TRUE(sans);
    EXPECT_TRUE(fonts.has_char(*sans, U'A'));
    EXPECT_FALSE(fonts.has_char(*sans, U'\u30a2'));
    // The lower-case query shows that family lookup ignores case.
    auto droid = fonts.best_face("droid sans fallback", false, false);
    ASSERT_TRUE(droid);
    EXPECT_TRUE(fonts.has_char(*droid, U'\u30a2'));
    // The index is one past the last face and is answered with false.
    EXPECT_FALSE(fonts.has_char(fonts.faces().size(), U'A'));
    const auto bytes = read_file(fonts.faces()[*sans].file);
    EXPECT_TRUE(face_has_char(bytes, 0, U'A'));
    EXPECT_FALSE(face_has_char(bytes, 1, U'A'));  // no second face in the file
    EXPECT_FALSE(face_has_char({}, 0, U'A'));
}

// The definition keeps the name as the query spelled it, while bold comes from the face that was
// found. An unknown family registers nothing, so the count stays at two.
TEST_F(SystemFontsTest, ExactLoadsMatchAnyCaseAndKeepTheQuerysName) {
    LogLines log(kFontFallbackTestTarget);
    std::vector<pennon_core::FontDefinition> got;
    auto reg = [&](pennon_core::FontDefinition d) { got.push_back(std::move(d)); };
    fonts.load_device_font({"dejavu serif", true, false}, reg);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "dejavu serif");
    EXPECT_TRUE(got[0].bold);
    EXPECT_EQ(log.starting("Device font \"dejavu serif\" matched case-insensitively to \"DejaVu Serif\"").size(), 1u);
    // Only a regular face: registered as not bold.
    fonts.load_device_font({"Droid Sans Fallback", true, false}, reg);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FALSE(got[1].bold);
    fonts.load_device_font({"No Such Family", false, false}, reg);
    EXPECT_EQ(got.size(), 2u);
}

TEST_F(SystemFontsTest, SortingLoadsNoFaceAndEachAnsweredFaceLoadsOnce) {
    std::vector<pennon_core::FontDefinition> got;
    auto reg = [&](pennon_core::FontDefinition d) { got.push_back(std::move(d)); };
    auto first = fonts.sort_device_fonts({"DejaVu Sans", false, false}, reg);
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(first[0].name, "DejaVu Sans");
    EXPECT_TRUE(got.empty());
    // The sort returns queries, and each is loaded separately. The repeated first[1] adds no
    // second registration, and the definitions arrive in the order of the loads, not of the sort.
    for (const auto& q : {first[1], first[0], first[1]}) fonts.load_sorted_device_font(q, reg);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].name, first[1].name);
    EXPECT_EQ(got[1].name, "DejaVu Sans");
    ASSERT_TRUE(got[1].data);
    EXPECT_FALSE(got[1].data->empty());
    // A query that no sort has answered is ignored.
    fonts.load_sorted_device_font({"Not Answered", false, false}, reg);
    // Sorting again gives as many answers and does not register the loaded faces a second time.
    auto second = fonts.sort_device_fonts({"DejaVu Sans", false, false}, reg);
    EXPECT_EQ(second.size(), first.size());
    EXPECT_EQ(got.size(), 2u);

    LogLines log(kFontFallbackTestTarget);
    // The length is passed because the name holds a zero byte: 3 + 1 + 4 = 8. Without it the
    // string would end at "Bad", which is a well-formed name.
    EXPECT_TRUE(fonts.sort_device_fonts({std::string("Bad\0Name", 8), false, false}, reg).empty());
    EXPECT_EQ(log.starting("Cannot sort device fonts: Malformed font family").size(), 1u);
}

// A database given its own faces answers the sort with those alone, in
// fontconfig's order, whatever else is installed.
TEST_F(SystemFontsTest, TheSortAnswersWithTheDatabasesFaces) {
    std::vector<SystemFace> own;
    for (const auto& f : fonts.faces())
        if (f.file.ends_with("/DejaVuSerif.ttf") || f.file.ends_with("/DejaVuSerif-Bold.ttf")) own.push_back(f);
    // The test needs exactly these two faces, since the checks below index both answers.
    ASSERT_EQ(own.size(), 2u) << "fonts-dejavu-core's serif faces";
    SystemFonts mine(own);
    std::vector<pennon_core::FontDefinition> got;
    auto reg = [&](pennon_core::FontDefinition d) { got.push_back(std::move(d)); };
    // The requested family is not in this database, so the bold flag is what decides between the
    // two faces. The answers carry the style in their names, which tells two faces of one family
    // apart.
    const auto sorted = mine.sort_device_fonts({"Times New Roman", true, false}, reg);
    ASSERT_EQ(sorted.size(), 2u);
    EXPECT_EQ(sorted[0].name, "DejaVu Serif Bold");
    EXPECT_EQ(sorted[1].name, "DejaVu Serif");
    EXPECT_TRUE(got.empty());
    for (const auto& q : sorted) mine.load_sorted_device_font(q, reg);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0].bold);
    EXPECT_FALSE(got[1].bold);
}

TEST_F(SystemFontsTest, AMissingCharacterIsSearchedForOnceAStyle) {
    LogLines log(kFontFallbackTestTarget);
    int taken = 0;
    auto reg = [&](pennon_core::FontDefinition) { return ++taken, true; };
    // The last private-use code point, which no installed font is expected to cover.
    const char32_t nowhere = 0x10FFFD;
    EXPECT_FALSE(fonts.load_fallback_font_for_char({"x", false, false}, nowhere, std::nullopt, reg));
    EXPECT_FALSE(fonts.load_fallback_font_for_char({"x", false, false}, nowhere, std::nullopt, reg));
    EXPECT_FALSE(fonts.load_fallback_font_for_char({"x", true, false}, nowhere, std::nullopt, reg));
    // Three searches in two styles leave a single line in the log.
    EXPECT_EQ(log.starting("Device font fallback: no installed fallback font has U+10FFFD").size(), 1u);

    // The installed packages put Noto's Japanese face first among the
    // Japanese candidates.
    auto kana = fonts.load_fallback_font_for_char({"x", false, false}, U'\u30a2', pennon_core::CjkHint::Japanese, reg);
    ASSERT_TRUE(kana);
    EXPECT_EQ(kana->name, "Noto Sans CJK JP");
    // The loaded face answers again without a second registration.
    auto han = fonts.load_fallback_font_for_char({"x", false, false}, U'\u4e2d', pennon_core::CjkHint::Japanese, reg);
    ASSERT_TRUE(han);
    EXPECT_EQ(han->name, kana->name);
    // The count covers the earlier misses too, so those registered nothing.
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(fonts.loaded_fallback_faces(), 1u);
}

TEST_F(SystemFontsTest, ARefusedFaceIsNotTriedAgain) {
    int asked = 0;
    // Returning false refuses the face, so the search moves on to the next candidate and ends with
    // no result.
    auto refuse = [&](pennon_core::FontDefinition) { return ++asked, false; };
    EXPECT_FALSE(fonts.load_fallback_font_for_char({"x", false, false}, U'\u30a2', std::nullopt, refuse));
    // Every installed face with kana was offered once.
    const int offered = asked;
    // If no face had been offered, the unchanged count below would prove nothing.
    EXPECT_GE(offered, 1);
    // A different character is used, so a remembered miss for the first one can't explain the
    // result: it is the refused faces that are remembered.
    EXPECT_FALSE(fonts.load_fallback_font_for_char({"x", false, false}, U'\u30a4', std::nullopt, refuse));
    EXPECT_EQ(asked, offered);
}

TEST(LoadFontFromFile, AMissingFileGivesTheOpenError) {
    auto r = load_font_from_file("/nonexistent/font.ttf", "X", 0, false, false);
    ASSERT_FALSE(r);
    // Finding the text at position 0 means the message starts with it; the system's error text
    // after the colon is not compared.
    EXPECT_EQ(fmt::format("{}", r.error()).rfind("Couldn't open font file at /nonexistent/font.ttf: ", 0), 0u);
}

// Whether the process maps the file now.
bool mapped(const std::string& path) {
    // Linux lists the process's current mappings here with the file path at the end of the line,
    // so a suffix match is enough. The size check keeps the subtraction from wrapping on short
    // lines.
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.size() >= path.size() && line.compare(line.size() - path.size(), path.size(), path) == 0) return true;
    return false;
}

TEST(LoadFontFromFile, MapsTheFileWholeWithTheDefinitionsFieldsUntilTheLastHolderLetsGo) {
    // The process id keeps test runs going on at the same time out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() / fmt::format("font_load_{}", ::getpid());
    std::filesystem::create_directories(dir);
    // Empty, one byte, either side of a page, and a megabyte and a bit.
    for (std::size_t size : {0u, 1u, 4095u, 4096u, 4097u, 1'048'583u}) {
        std::vector<std::uint8_t> bytes(size);
        // The multiplier scatters the values, so misplaced or missing bytes show up in the
        // comparison: byte 0 is 0 and byte 1 is 187.
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
        const auto path = (dir / fmt::format("f{}.ttf", size)).string();
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before it is loaded.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
        auto r = load_font_from_file(path, "Name", 3, true, false);
        ASSERT_TRUE(r) << size;
        EXPECT_TRUE(std::ranges::equal(r->data->bytes(), bytes)) << size;
        EXPECT_EQ(r->name, "Name");
        EXPECT_EQ(r->face_index, 3u);
        EXPECT_TRUE(r->bold);
        EXPECT_FALSE(r->italic);
        // A second owner of the same data. The mapping must outlive the definition's own pointer
        // and go away only when this one is reset too.
        auto holder = r->data;
        // A mapping of length zero is not possible, so the empty file loads successfully with no
        // bytes and no mapping.
        EXPECT_EQ(mapped(path), size > 0) << size;
        r->data.reset();
        EXPECT_EQ(mapped(path), size > 0) << size;  // still held
        holder.reset();
        EXPECT_FALSE(mapped(path)) << size;
    }
    // A directory opens but can't be mapped: the map's error.
    auto r = load_font_from_file(dir.string(), "X", 0, false, false);
    ASSERT_FALSE(r);
    EXPECT_EQ(fmt::format("{}", r.error()).rfind("Failed to mmap font file at " + dir.string() + ": ", 0), 0u);
    // The files are deleted only after the mapping checks, because Linux marks the path of a
    // deleted file in the maps list and the suffix match would then fail.
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pennon_frontend::font_fallback_test
