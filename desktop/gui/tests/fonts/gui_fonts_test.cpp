/*
 * Checks when the GUI's fonts are built again and when an existing build is reused. `prepare`
 * returns true when the caller has an atlas to take over, and `version` counts builds, so the
 * tests read the two together: a true with an unchanged version means a build made earlier was
 * only handed on. The first test switches languages on one thread and needs the Noto CJK fonts;
 * the second bakes ahead on a thread of its own.
 */
#include "desktop/gui/fonts/gui_fonts.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <thread>

#include "desktop/gui/locale/text.hpp"

namespace pennon_gui::gui_fonts_test {
namespace {

using pennon_desktop::LanguageIdentifier;

TEST(GuiFonts, ALanguageChosenWhileRunningIsBakedBeforeItsFirstFrame) {
    pennon_frontend::SystemFonts database(pennon_frontend::SystemFonts::list_fontconfig_faces());
    if (!database.best_face("Noto Sans CJK KR", false, false)) GTEST_SKIP() << "fonts-noto-cjk is not installed";
    const auto en = *LanguageIdentifier::parse("en-US");
    const auto ko = *LanguageIdentifier::parse("ko-KR");
    GuiFonts fonts(database, en);
    ImFontAtlas atlas;
    EXPECT_TRUE(fonts.prepare(atlas, en));
    EXPECT_FALSE(fonts.prepare(atlas, en));
    const std::string tab = locale::text(ko, "movie-tabs-main");
    ASSERT_NE(tab, "movie-tabs-main");
    const char32_t first = [&] {
        unsigned int c = 0;
        ImTextCharFromUtf8(&c, tab.data(), tab.data() + tab.size());
        return static_cast<char32_t>(c);
    }();
    // This guards the test itself: if English alone already baked the character, the check after
    // the switch to Korean would show nothing.
    EXPECT_FALSE(fonts.atlas().baked(first));
    EXPECT_TRUE(fonts.prepare(atlas, ko));
    EXPECT_TRUE(fonts.atlas().baked(first));
    EXPECT_NE(atlas.Fonts[0]->FindGlyphNoFallback(static_cast<ImWchar>(first)), nullptr);
    // Back to English: nothing new to bake.
    EXPECT_FALSE(fonts.prepare(atlas, en));
    // A new device's context gets the same fonts.
    ImFontAtlas fresh;
    // The fresh atlas gets the Korean characters too, hence equal glyph counts. Builds so far:
    // English 1, Korean 2, this one 3.
    fonts.use_again();
    EXPECT_TRUE(fonts.prepare(fresh, en));
    EXPECT_EQ(fresh.Fonts[0]->Glyphs.Size, atlas.Fonts[0]->Glyphs.Size);
    EXPECT_EQ(fonts.version(), 3u);
}

TEST(GuiFonts, AnAtlasBakedOnAnotherThreadIsOnlyUploadedByTheFirstFrame) {
    pennon_frontend::SystemFonts database(pennon_frontend::SystemFonts::list_fontconfig_faces());
    const auto en = *LanguageIdentifier::parse("en-US");
    GuiFonts fonts(database, en);
    // The join ends the bake before this thread reads the version or the atlas.
    std::thread([&] { fonts.bake(); }).join();
    EXPECT_EQ(fonts.version(), 1u);
    ASSERT_TRUE(fonts.own_atlas().IsBuilt());
    const int glyphs = fonts.own_atlas().Fonts[0]->Glyphs.Size;
    EXPECT_GT(glyphs, 0);
    // The first frame uploads it, built once; the next has nothing to do.
    EXPECT_TRUE(fonts.prepare(fonts.own_atlas(), en));
    EXPECT_FALSE(fonts.prepare(fonts.own_atlas(), en));
    EXPECT_EQ(fonts.version(), 1u);
    EXPECT_EQ(fonts.own_atlas().Fonts[0]->Glyphs.Size, glyphs);
    // A text the frame meets still rebuilds it.
    fonts.note_text("\xce\xa9");  // Greek capital omega
    EXPECT_TRUE(fonts.prepare(fonts.own_atlas(), en));
    EXPECT_EQ(fonts.version(), 2u);
}

}  // namespace
}  // namespace pennon_gui::gui_fonts_test
