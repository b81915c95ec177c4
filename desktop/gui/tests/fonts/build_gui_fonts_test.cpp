/*
 * Checks which faces build_gui_fonts() picks for a language and in what order, and how
 * mmap_system_font() maps font files. The font list tests build a SystemFonts, wrap it in a
 * GuiFontDatabase with a sans-serif family, and compare the resulting proportional family with the
 * expected names. One of them reads the machine's own fonts and is skipped without the Noto CJK
 * fonts; the others use made-up faces. Font groups that can't be registered are checked through
 * log lines, so the LogLines has to exist before build_gui_fonts() runs. The mapping tests write
 * their files into temporary folders of their own.
 */
#include "desktop/gui/fonts/build_gui_fonts.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "testlib/logs/log_lines.hpp"

namespace pennon_gui::build_gui_fonts_test {
namespace {

using pennon_desktop::LanguageIdentifier;
using pennon_frontend::SystemFace;
using pennon_frontend::SystemFonts;

// The log target that the tests listen on; it has to match the one the warnings are logged under,
// or the counts come out as zero.
constexpr const char* kBuildGuiFontsTestTarget = "pennon_desktop::gui::fonts";

// The parse result is dereferenced unchecked, so tag must be a valid language tag.
LanguageIdentifier language(const char* tag) { return *LanguageIdentifier::parse(tag); }

std::vector<std::string> proportional(const GuiFontDefinitions& d) { return d.families.at(FontFamily::proportional()); }

// A face of the fixture databases: a real font file under another family name.
SystemFace face_named(const std::string& family, const std::string& file, std::uint32_t index = 0) {
    // The family doubles as the PostScript name, the name under which a face appears in the
    // definitions. That lets the tests compare against plain family names.
    SystemFace f;
    f.families = {family};
    f.postscript_name = family;
    f.file = file;
    f.index = index;
    return f;
}

// The tests that use this path don't skip without it, so the file has to be installed.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// db is built from fonts, so fonts must be declared first.
class MachineFonts : public ::testing::Test {
protected:
    MachineFonts()
        : fonts(SystemFonts::list_fontconfig_faces()), db(fonts, GuiFontDatabase::system_sans_serif_family()) {}
    void SetUp() override {
        // Skipping in SetUp() keeps the test body from running. The Japanese face stands for the
        // whole collection here; the test itself relies on all four variants.
        if (!fonts.best_face("Noto Sans CJK JP", false, false)) GTEST_SKIP() << "fonts-noto-cjk is not installed";
    }
    SystemFonts fonts;
    GuiFontDatabase db;
};

// The machine has the Noto CJK collection (one file, a face per variant);
// each language orders the four variants its own way. The other groups give
// whatever the machine has of them, in their fixed places.
TEST_F(MachineFonts, TheLanguagesCjkGroupComesFirst) {
    // Gives the PostScript name of the face the database finds for a list of families, or nothing.
    // Expected names thus follow what the machine has installed.
    auto found = [&](std::vector<std::string> names) -> std::optional<std::string> {
        auto i = db.query(FontQuery::named(std::move(names)));
        if (!i) return std::nullopt;
        return db.face(*i).postscript_name;
    };
    // Dereferenced unchecked: the machine must have a face for the system's sans-serif family.
    const std::string sans = db.face(*db.query(FontQuery::sans_serif())).postscript_name;
    const auto cjk = found({"Noto Sans CJK", "Source Han Sans", "WenQuanYi Zen Hei", "Arial Unicode MS"});
    const std::vector<std::optional<std::string>> scripts{found({"Noto Sans Hebrew", "Tahoma"}),
                                                          found({"Noto Sans Arabic", "Tahoma"}),
                                                          found({"Noto Sans Thai", "Tahoma"})};
    struct Case {
        const char* tag;
        std::vector<std::string> cjk;
    };
    // The language's own variant moves to the front and the rest keep the order kr, jp, sc, tc.
    // English uses that order as it is. Simplified Chinese leads for zh-CN alone: zh and even
    // zh-Hans-CN start with tc, as zh-TW does.
    const Case cases[] = {
        {"en-US", {"NotoSansCJKkr-Regular", "NotoSansCJKjp-Regular", "NotoSansCJKsc-Regular", "NotoSansCJKtc-Regular"}},
        {"ko-KR", {"NotoSansCJKkr-Regular", "NotoSansCJKjp-Regular", "NotoSansCJKsc-Regular", "NotoSansCJKtc-Regular"}},
        {"ja-JP", {"NotoSansCJKjp-Regular", "NotoSansCJKkr-Regular", "NotoSansCJKsc-Regular", "NotoSansCJKtc-Regular"}},
        {"zh-CN", {"NotoSansCJKsc-Regular", "NotoSansCJKkr-Regular", "NotoSansCJKjp-Regular", "NotoSansCJKtc-Regular"}},
        {"zh-TW", {"NotoSansCJKtc-Regular", "NotoSansCJKkr-Regular", "NotoSansCJKjp-Regular", "NotoSansCJKsc-Regular"}},
        {"zh", {"NotoSansCJKtc-Regular", "NotoSansCJKkr-Regular", "NotoSansCJKjp-Regular", "NotoSansCJKsc-Regular"}},
        {"zh-Hans-CN",
         {"NotoSansCJKtc-Regular", "NotoSansCJKkr-Regular", "NotoSansCJKjp-Regular", "NotoSansCJKsc-Regular"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        pennon::testing::LogLines logs(kBuildGuiFontsTestTarget);
        auto d = build_gui_fonts(db, language(c.tag));
        // The expected order is the toolkit's font, the sans-serif face, the general CJK group,
        // the four variants, then Hebrew, Arabic and Thai. A group with no font leaves no gap in
        // the list but adds one warning.
        std::vector<std::string> want{kToolkitFontName, sans};
        std::size_t missing = 0;
        if (cjk) want.push_back(*cjk);
        else ++missing;
        want.insert(want.end(), c.cjk.begin(), c.cjk.end());
        for (const auto& s : scripts) {
            if (s) want.push_back(*s);
            else ++missing;
        }
        EXPECT_EQ(proportional(d), want);
        EXPECT_EQ(logs.starting("Failed to register ").size(), missing);
        // One collection file: each variant is registered with its face's index.
        std::vector<std::uint32_t> indices;
        for (const char* n :
             {"NotoSansCJKjp-Regular", "NotoSansCJKkr-Regular", "NotoSansCJKsc-Regular", "NotoSansCJKtc-Regular"})
            indices.push_back(d.font_data.at(n).index);
        // The index belongs to the face's place in the collection, so it is the same for each
        // language, whatever the order of the family list.
        EXPECT_EQ(indices, (std::vector<std::uint32_t>{0, 1, 2, 3}));
    }
}

TEST(GuiFonts, WithNoneOfTheNamedFontsTheSansSerifFaceStandsAlone) {
    SystemFonts fonts({face_named("Plain Sans", kDejaVu)});
    GuiFontDatabase db(fonts, "Plain Sans");
    pennon::testing::LogLines logs(kBuildGuiFontsTestTarget);
    auto d = build_gui_fonts(db, language("en-US"));
    EXPECT_EQ(proportional(d), (std::vector<std::string>{kToolkitFontName, "Plain Sans"}));
    // The monospace family gets none of the system faces, not even the sans-serif one.
    EXPECT_EQ(d.families.at(FontFamily::monospace()), std::vector<std::string>{kToolkitFontName});
    const auto warnings = logs.starting("Failed to register ");
    // One warning for each group: the general CJK one, four variants and three scripts. They come
    // in group order, so index 5 is Hebrew, the first after the five CJK groups.
    ASSERT_EQ(warnings.size(), 8u);
    EXPECT_EQ(warnings[0],
              "Failed to register [Name(\"Noto Sans CJK\"), Name(\"Source Han Sans\"), Name(\"WenQuanYi Zen Hei\"), "
              "Name(\"Arial Unicode MS\")] as Proportional: no unicode fonts found!");
    EXPECT_EQ(warnings[5],
              "Failed to register [Name(\"Noto Sans Hebrew\"), Name(\"Tahoma\")] as Proportional: no unicode fonts "
              "found!");
}

TEST(GuiFonts, TahomaServesThreeGroupsUnderOneName) {
    SystemFonts fonts({face_named("Plain Sans", kDejaVu), face_named("Tahoma", kDejaVu)});
    GuiFontDatabase db(fonts, "Plain Sans");
    auto d = build_gui_fonts(db, language("he-IL"));
    EXPECT_EQ(proportional(d),
              (std::vector<std::string>{kToolkitFontName, "Plain Sans", "Tahoma", "Tahoma", "Tahoma"}));
    // The family lists Tahoma once each for Hebrew, Arabic and Thai, but its data is stored once:
    // toolkit font, Plain Sans and Tahoma make three.
    EXPECT_EQ(d.font_data.size(), 3u);
}

TEST(GuiFonts, AGroupTakesItsFirstFamilyThatExists) {
    SystemFonts fonts({face_named("Plain Sans", kDejaVu), face_named("Microsoft JhengHei", kDejaVu),
                       face_named("WenQuanYi Zen Hei", kDejaVu), face_named("Arial Unicode MS", kDejaVu)});
    GuiFontDatabase db(fonts, "Plain Sans");
    auto d = build_gui_fonts(db, language("zh-TW"));
    // The general group passes over two missing families and stops at WenQuanYi Zen Hei, so Arial
    // Unicode MS isn't added. Microsoft JhengHei fills a later, variant group and therefore
    // follows it.
    EXPECT_EQ(proportional(d),
              (std::vector<std::string>{kToolkitFontName, "Plain Sans", "WenQuanYi Zen Hei", "Microsoft JhengHei"}));
}

TEST(GuiFonts, AFaceWhoseFileCantBeOpenedIsSkippedWithItsError) {
    SystemFonts fonts({face_named("Plain Sans", kDejaVu), face_named("Noto Sans Thai", "/nonexistent/Thai.ttf")});
    GuiFontDatabase db(fonts, "Plain Sans");
    pennon::testing::LogLines logs(kBuildGuiFontsTestTarget);
    auto d = build_gui_fonts(db, language("th-TH"));
    EXPECT_EQ(proportional(d), (std::vector<std::string>{kToolkitFontName, "Plain Sans"}));
    // The family was found, so the warning carries the error from opening the file in place of "no
    // unicode fonts found!". The other faces are still registered.
    EXPECT_EQ(logs.starting("Failed to register [Name(\"Noto Sans Thai\")"),
              std::vector<std::string>{"Failed to register [Name(\"Noto Sans Thai\"), Name(\"Tahoma\")] as "
                                       "Proportional: Couldn't open font file at \"/nonexistent/Thai.ttf\": No such "
                                       "file or directory (os error 2)"});
}

TEST(FontBytes, FilesAreMappedOrRefused) {
    // The process id keeps test runs at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("pennon-gui-fonts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto empty = dir / "empty.ttf";
    std::ofstream(empty).close();

    auto dejavu = mmap_system_font(kDejaVu);
    ASSERT_TRUE(dejavu.has_value());
    EXPECT_EQ((*dejavu)->bytes().size(), std::filesystem::file_size(kDejaVu));
    // The length is given because the expected bytes start with a zero; without it the string
    // would end there and be empty.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>((*dejavu)->bytes().data()), 4), std::string("\0\1\0\0", 4));

    // mmap refuses a length of zero, yet an empty file must come back as empty bytes and not as an
    // error.
    auto none = mmap_system_font(empty.string());
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE((*none)->bytes().empty());

    auto missing = mmap_system_font((dir / "gone.ttf").string());
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message(), "Couldn't open font file at \"" + (dir / "gone.ttf").string() +
                                             "\": No such file or directory (os error 2)");

    // A folder opens but can't be mapped.
    auto folder = mmap_system_font(dir.string());
    ASSERT_FALSE(folder.has_value());
    // rfind() from position 0 is a test for a prefix; the system's own error text after it is left
    // open.
    EXPECT_EQ(folder.error().message().rfind("Failed to mmap font file at \"" + dir.string() + "\": ", 0), 0u)
        << folder.error().message();
    std::filesystem::remove_all(dir);
}

TEST(FontBytes, AFileHeldIsMappedOnce) {
    const auto dir = std::filesystem::temp_directory_path() / ("pennon-gui-font-map-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "faces.ttc";
    std::ofstream(file, std::ios::binary) << "abcd";
    // Copies the mapped bytes by pointer and size, since they carry no terminating zero.
    auto text = [](const std::shared_ptr<const FontBytes>& b) {
        return std::string(reinterpret_cast<const char*>(b->bytes().data()), b->bytes().size());
    };
    {
        // Two faces of one collection: one map while either holds it.
        auto first = mmap_system_font(file.string());
        auto second = mmap_system_font(file.string());
        ASSERT_TRUE(first && second);
        // Compares the objects' addresses, not their contents: both results share one mapping.
        EXPECT_EQ(first->get(), second->get());
        EXPECT_EQ(text(*second), "abcd");
    }
    // Once let go, the file is mapped anew: what it holds now.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "wxyz!";
    auto again = mmap_system_font(file.string());
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(text(*again), "wxyz!");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pennon_gui::build_gui_fonts_test
