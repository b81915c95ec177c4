#include "desktop/gui/fonts/gui_font_atlas.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <memory>
#include <string>

#include "desktop/gui/fonts/build_gui_fonts.hpp"
#include "desktop/gui/fonts/language_texts.hpp"
#include "desktop/gui/locale/text.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_gui::gui_font_atlas_test {
namespace {

using pennon_frontend::SystemFonts;

// The Japanese texts of a few menu items.
constexpr const char* kJapanese = "ファイルを開く… 設定 終了";

class AtlasTest : public ::testing::Test {
protected:
    AtlasTest()
        : fonts(SystemFonts::list_fontconfig_faces()),
          db(fonts, GuiFontDatabase::system_sans_serif_family()),
          atlas(build_gui_fonts(db, *pennon_desktop::LanguageIdentifier::parse("ja-JP"))) {}
    void SetUp() override {
        if (!fonts.best_face("Noto Sans CJK JP", false, false)) GTEST_SKIP() << "fonts-noto-cjk is not installed";
    }
    static bool has_glyph(ImFontAtlas& a, char32_t c) {
        return a.Fonts.Size > 0 && a.Fonts[0]->FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr;
    }
    SystemFonts fonts;
    GuiFontDatabase db;
    GuiFontAtlas atlas;
    ImFontAtlas imgui_atlas;
};

TEST_F(AtlasTest, BakesLatinAndTheTextsCharactersOnly) {
    atlas.want_text(kJapanese);
    ASSERT_TRUE(atlas.prepare(imgui_atlas));
    EXPECT_EQ(atlas.version(), 1u);
    ASSERT_TRUE(imgui_atlas.IsBuilt());
    ASSERT_EQ(imgui_atlas.Fonts.Size, 1);  // the fallbacks merge into the toolkit's font
    for (char32_t c : {U'A', U'é', U'Ł', U'…', U'フ', U'開', U'設', U'終'})
        EXPECT_TRUE(has_glyph(imgui_atlas, c)) << static_cast<std::uint32_t>(c);
    // Nothing of the CJK ranges beyond the texts: the Noto CJK faces alone
    // have tens of thousands of glyphs.
    for (char32_t c : {U'龍', U'あ', U'한', U'א'})
        EXPECT_FALSE(has_glyph(imgui_atlas, c)) << static_cast<std::uint32_t>(c);
    EXPECT_LT(imgui_atlas.Fonts[0]->Glyphs.Size, 800);
    // Nothing new: no second build.
    atlas.want_text("設定");
    EXPECT_FALSE(atlas.prepare(imgui_atlas));
}

TEST_F(AtlasTest, TheFontsAreReadInPlace) {
    auto definitions = build_gui_fonts(db, *pennon_desktop::LanguageIdentifier::parse("ja-JP"));
    GuiFontAtlas own(definitions);
    ASSERT_TRUE(own.prepare(imgui_atlas));
    std::size_t system_fonts = 0;
    for (const auto& name : definitions.families.at(FontFamily::proportional()))
        if (definitions.font_data.at(name).bytes) ++system_fonts;
    // The faces of one collection file share its map: a face is its bytes and its index.
    std::size_t in_place = 0;
    for (const auto& config : imgui_atlas.ConfigData) {
        for (const auto& [name, data] : definitions.font_data) {
            if (!data.bytes || config.FontData != data.bytes->bytes().data() ||
                static_cast<std::uint32_t>(config.FontNo) != data.index)
                continue;
            // Neither copied nor to be freed by the atlas.
            EXPECT_FALSE(config.FontDataOwnedByAtlas) << name;
            ++in_place;
        }
    }
    EXPECT_EQ(in_place, system_fonts);
    EXPECT_GE(system_fonts, 5u);  // sans-serif and the four CJK faces
}

TEST_F(AtlasTest, AFrameMeetingAnUnbakedCharacterRebuildsOnce) {
    ImGuiContext* context = ImGui::CreateContext(&imgui_atlas);
    ImGui::GetIO().DisplaySize = ImVec2(320, 240);
    ImGui::GetIO().IniFilename = nullptr;
    auto frame = [&](const char* text) {
        const bool built = atlas.prepare(imgui_atlas);
        ImGui::NewFrame();
        ImGui::Begin("w");
        atlas.note_text(text);
        ImGui::TextUnformatted(text);
        ImGui::End();
        ImGui::Render();
        return built;
    };
    EXPECT_TRUE(frame("Open"));
    EXPECT_FALSE(frame("Open"));
    EXPECT_FALSE(has_glyph(imgui_atlas, U'龍'));
    // The frame that meets it draws the fallback glyph; the next has it.
    EXPECT_FALSE(frame("龍 movie"));
    EXPECT_EQ(atlas.waiting(), 1u);
    EXPECT_TRUE(frame("龍 movie"));
    EXPECT_EQ(atlas.version(), 2u);
    EXPECT_TRUE(has_glyph(imgui_atlas, U'龍'));
    EXPECT_TRUE(atlas.baked(U'龍'));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(frame("龍 movie"));
    // A character no font has is asked for once, then no longer.
    frame("\uE000");
    EXPECT_TRUE(frame("\uE000"));
    EXPECT_FALSE(frame("\uE000"));
    EXPECT_FALSE(has_glyph(imgui_atlas, U'\uE000'));
    // Beyond 16 bits the atlas holds nothing: never a build for them.
    frame("\U0001F600 \x01");
    EXPECT_FALSE(frame("\U0001F600"));
    EXPECT_EQ(atlas.version(), 3u);
    ImGui::DestroyContext(context);
}

// At start the atlas has every character of the language's catalogue texts,
// as the lookup gives them for drawing, and nothing of other languages.
TEST_F(AtlasTest, TheLanguagesCatalogueIsBakedAtStart) {
    const auto ja = *pennon_desktop::LanguageIdentifier::parse("ja-JP");
    want_language_texts(atlas, ja);
    ASSERT_TRUE(atlas.prepare(imgui_atlas));
    for (const char* id :
         {"movie-tabs-main", "about-pennon-fork", "bookmarks-dialog", "preferences-dialog", "language-name"}) {
        const std::string shown = locale::text(ja, id);
        ASSERT_NE(shown, id);
        const char* p = shown.data();
        const char* end = p + shown.size();
        while (p < end) {
            unsigned int c = 0;
            p += ImTextCharFromUtf8(&c, p, end);
            EXPECT_TRUE(atlas.baked(c)) << id << " U+" << std::hex << c;
            if (c >= 0x3000) {
                EXPECT_TRUE(has_glyph(imgui_atlas, c)) << id << " U+" << std::hex << c;
            }
        }
    }
    EXPECT_FALSE(atlas.baked(U'한'));
    EXPECT_LT(imgui_atlas.Fonts[0]->Glyphs.Size, 3000);
}

TEST(GuiFontAtlas, AnUnreadableFontIsLeftOut) {
    auto definitions = default_gui_font_definitions();
    auto empty = mmap_system_font("/dev/null");
    ASSERT_TRUE(empty.has_value());
    definitions.font_data["Broken"] = GuiFontData{*empty, 0};
    definitions.families[FontFamily::proportional()].push_back("Broken");
    GuiFontAtlas atlas(definitions);
    pennon::testing::LogLines logs("pennon_desktop::gui::fonts");
    ImFontAtlas imgui_atlas;
    ASSERT_TRUE(atlas.prepare(imgui_atlas));
    EXPECT_TRUE(imgui_atlas.IsBuilt());
    EXPECT_EQ(imgui_atlas.ConfigData.Size, 1);
    // Every build leaves it out; the warning comes once.
    atlas.set_definitions(definitions);
    ASSERT_TRUE(atlas.prepare(imgui_atlas));
    EXPECT_EQ(imgui_atlas.ConfigData.Size, 1);
    EXPECT_EQ(logs.starting("The GUI can't draw with the font Broken"),
              std::vector<std::string>{"The GUI can't draw with the font Broken: it can't be read"});
}

TEST(GuiFontAtlas, AFontStandingForSeveralGroupsIsBakedOnce) {
    auto definitions = default_gui_font_definitions();
    auto dejavu = mmap_system_font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(dejavu.has_value());
    definitions.font_data["Tahoma"] = GuiFontData{*dejavu, 0};
    auto& names = definitions.families[FontFamily::proportional()];
    names.insert(names.end(), {"Tahoma", "Tahoma", "Tahoma"});
    GuiFontAtlas atlas(definitions);
    atlas.want_text("שלום");
    ImFontAtlas imgui_atlas;
    ASSERT_TRUE(atlas.prepare(imgui_atlas));
    EXPECT_EQ(imgui_atlas.ConfigData.Size, 2);
    EXPECT_NE(imgui_atlas.Fonts[0]->FindGlyphNoFallback(static_cast<ImWchar>(U'ש')), nullptr);
}

TEST(GuiFontAtlas, NewDefinitionsBuildAgain) {
    GuiFontAtlas atlas(default_gui_font_definitions());
    ImFontAtlas imgui_atlas;
    EXPECT_TRUE(atlas.prepare(imgui_atlas));
    EXPECT_FALSE(atlas.prepare(imgui_atlas));
    atlas.set_definitions(default_gui_font_definitions());
    EXPECT_TRUE(atlas.prepare(imgui_atlas));
    EXPECT_EQ(atlas.version(), 2u);
}

}  // namespace
}  // namespace pennon_gui::gui_font_atlas_test
