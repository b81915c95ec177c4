// Device-font lookup against the system's own fonts (fontconfig, DejaVu and
// Droid Sans Fallback): what is asked of the host, once, and what is cached.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/backend/ui.hpp"
#include "core/font/font_face.hpp"
#include "core/library/device_fonts.hpp"
#include "core/library/glyph_release.hpp"
#include "core/library/library.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "frontend-utils/system_fonts.hpp"
#include "gc/arena.hpp"
#include "testlib/logs/log_lines.hpp"
#include "wstr/common.hpp"

namespace pennon_library::device_fonts_test {
namespace {

using pennon::testing::LogLines;
using pennon_core::DefaultFont;
using pennon_core::UpdateContext;
using pennon_wstr::WString;

// The system's fonts behind the UI backend's font slots, with a record of
// what was asked.
class SystemFontsUi : public pennon_core::NullUiBackend {
public:
    // The list of faces is read from fontconfig when the object is built, so results depend on the
    // fonts installed on the machine that runs the tests.
    SystemFontsUi() : fonts(pennon_frontend::SystemFonts::list_fontconfig_faces()) {}

    void load_device_font(const pennon_core::FontQuery& q, const pennon_core::RegisterFont& reg) override {
        // Recorded before the query is passed on, so one that finds nothing counts as a load too.
        loads.push_back(q);
        fonts.load_device_font(q, reg);
    }
    std::vector<pennon_core::FontQuery> sort_device_fonts(const pennon_core::FontQuery& q,
                                                          const pennon_core::RegisterFont& reg) override {
        ++sorts;
        return fonts.sort_device_fonts(q, reg);
    }
    void load_sorted_device_font(const pennon_core::FontQuery& q, const pennon_core::RegisterFont& reg) override {
        ++sorted_loads;
        fonts.load_sorted_device_font(q, reg);
    }
    bool device_font_query_spare() override { return true; }
    std::optional<pennon_core::FontQuery> load_fallback_font_for_char(const pennon_core::FontQuery& q, char32_t c,
                                                                      std::optional<pennon_core::CjkHint> hint,
                                                                      const pennon_core::RegisterFont& reg) override {
        fallbacks.push_back(c);
        // SystemFonts gets a callback of its own here, which hands the definition on and then
        // returns true whatever became of it.
        return fonts.load_fallback_font_for_char(q, c, hint, [&](pennon_core::FontDefinition d) {
            reg(std::move(d));
            return true;
        });
    }

    // Calls made directly on this member bypass the records below. The test of the later sorted
    // faces reads its expected ranking that way and can still expect a single counted sort.
    pennon_frontend::SystemFonts fonts;
    std::vector<pennon_core::FontQuery> loads;
    int sorts = 0;
    int sorted_loads = 0;
    std::vector<char32_t> fallbacks;
};

// A host that has one face of one family, under a chosen style, and sorts
// to a list it chooses.
class ScriptedUi : public pennon_core::NullUiBackend {
public:
    void load_device_font(const pennon_core::FontQuery& q, const pennon_core::RegisterFont& reg) override {
        loads.push_back(q);
        // The style asked for plays no part: a query with the family's exact spelling registers
        // the face under the two style fields. By default a bold query therefore registers an
        // italic face, and the exact bold font is still missing afterwards.
        if (q.name == family) reg(definition(family, bold, italic));
    }
    std::vector<pennon_core::FontQuery> sort_device_fonts(const pennon_core::FontQuery&,
                                                          const pennon_core::RegisterFont&) override {
        // Nothing is registered here, so the list may name faces the caller was never given.
        return sorted;
    }
    // Builds a definition from the regular DejaVu Sans file under the given name and style flags,
    // so the flags need not match the outlines. DejaVu Sans has to be installed for this to work.
    static pennon_core::FontDefinition definition(std::string name, bool b, bool i) {
        auto faces = pennon_frontend::SystemFonts(pennon_frontend::SystemFonts::list_fontconfig_faces());
        auto face = faces.best_face("DejaVu Sans", false, false);
        auto d =
            pennon_frontend::load_font_from_file(faces.faces()[*face].file, name, faces.faces()[*face].index, b, i);
        return *d;
    }

    std::string family = "Script Face";
    bool bold = false, italic = true;
    std::vector<pennon_core::FontQuery> sorted;
    std::vector<pennon_core::FontQuery> loads;
};

class DeviceFontsTest : public ::testing::Test {
protected:
    DeviceFontsTest() : shared_(pennon_core::PlayerBuilder().build()) {}
    // Library and DeviceFonts are built anew at each call, so what a second run finds without
    // asking the host was kept by the player's state. A failed ASSERT inside fn leaves just the
    // lambda, and the checks after run are still made.
    template <class F>
    void run(pennon_core::UiBackend& ui, F&& fn) {
        shared_->player->mutate_with_update_context([&](UpdateContext& ctx) {
            Library lib(ctx);
            DeviceFonts fonts(lib, ui);
            fn(ctx, lib, fonts);
        });
    }
    static FontQuery device(const char* name, bool b = false, bool i = false) {
        return {FontType::Device, FontDescriptor::from_parts(name, b, i)};
    }
    std::shared_ptr<pennon_core::SharedPlayer> shared_;
};

// Makes four lookups, two that succeed and two spellings of one missing name, and counts how many
// of them reach the host.
TEST_F(DeviceFontsTest, AnExactFontComesFromTheSystemAndAMissingOneIsAskedForOnce) {
    SystemFontsUi ui;
    LogLines log("pennon_core::library");
    run(ui, [&](UpdateContext&, Library&, DeviceFonts& fonts) {
        auto sans = fonts.get_or_load_exact_device_font(device("DejaVu Sans"));
        ASSERT_TRUE(sans);
        EXPECT_EQ((*sans)->glyph_source(), GlyphSource::FontFace);
        EXPECT_TRUE((*sans)->has_glyph_for_char(U'A'));
        EXPECT_TRUE((*sans)->has_glyph_for_char(U'\u00E9'));
        // A katakana letter, which DejaVu Sans lacks: an exact lookup gives the face alone, with
        // no fallback behind it.
        EXPECT_FALSE((*sans)->has_glyph_for_char(U'\u30A2'));
        // Any case finds it, under the name as the text wrote it.
        auto lower = fonts.get_or_load_exact_device_font(device("dejavu sans", true));
        ASSERT_TRUE(lower);
        EXPECT_EQ((*lower)->descriptor.name, "dejavu sans");
        EXPECT_TRUE((*lower)->descriptor.is_bold);

        EXPECT_FALSE(fonts.get_or_load_exact_device_font(device("No Such Face")));
        EXPECT_FALSE(fonts.get_or_load_exact_device_font(device("no such face")));
    });
    // The three queries are DejaVu Sans regular, dejavu sans bold and No Such Face. The fourth
    // lookup differs from the third in case alone and is answered from the remembered miss, which
    // is also why the log has one line, in the first spelling.
    EXPECT_EQ(ui.loads.size(), 3u);
    EXPECT_EQ(log.starting("Unknown device font").size(), 1u);
    EXPECT_EQ(log.starting("Unknown device font")[0],
              "Unknown device font \"No Such Face\" (bold: false, italic: false)");
}

TEST_F(DeviceFontsTest, ExistenceTriesTheStylesInOrderAskingEachOnce) {
    ScriptedUi ui;  // only the italic face exists
    run(ui, [&](UpdateContext&, Library&, DeviceFonts& fonts) {
        // No bold face exists, yet the answer is true: it is enough that some style of the name is
        // found.
        EXPECT_TRUE(fonts.has_exact_device_font("Script Face", true, false));
    });
    // Bold, regular, (regular again from the maps), bold italic; the host
    // registered the italic face on the first ask, so the fifth style is
    // answered from the maps.
    ASSERT_EQ(ui.loads.size(), 3u);
    const std::vector<std::pair<bool, bool>> want{{true, false}, {false, false}, {true, true}};
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(ui.loads[i].bold, want[i].first) << i;
        EXPECT_EQ(ui.loads[i].italic, want[i].second) << i;
    }
    // This run has a new DeviceFonts over the same player. The italic face is already known and
    // adds no load; the empty name matches no family, so its styles are tried to the end and add
    // four: 3 + 0 + 4 = 7.
    run(ui, [&](UpdateContext&, Library&, DeviceFonts& fonts) {
        EXPECT_TRUE(fonts.has_exact_device_font("Script Face", false, true));
        EXPECT_FALSE(fonts.has_exact_device_font("", false, false));
    });
    EXPECT_EQ(ui.loads.size(), 7u);  // the empty name's four styles, nothing for the known one
}

// The kept answer belongs to the name in any case together with the style, so the second spelling
// does not sort again.
TEST_F(DeviceFontsTest, SortedFontsFollowFontconfigAndAreKeptPerQuery) {
    SystemFontsUi ui;
    run(ui, [&](UpdateContext&, Library&, DeviceFonts& fonts) {
        auto list = fonts.get_or_sort_device_fonts("DejaVu Sans", true, false);
        ASSERT_FALSE(list.empty());
        // The descriptor carries the name of the ranked face, style included, and not the family
        // name that was asked for.
        EXPECT_EQ(list[0]->descriptor.name, "DejaVu Sans Bold");
        EXPECT_TRUE(list[0]->descriptor.is_bold);
        auto again = fonts.get_or_sort_device_fonts("dejavu sans", true, false);
        ASSERT_EQ(again.size(), list.size());
        EXPECT_TRUE(again[0] == list[0]);
    });
    EXPECT_EQ(ui.sorts, 1);
}

// The sort's first face is loaded at once; the others, in rank, only when a
// character of the text lacks in the faces before them, and the answer is
// the ranking's prefix the eager load would have searched.
TEST_F(DeviceFontsTest, SortedFacesAfterTheFirstLoadWhenACharacterNeedsThem) {
    SystemFontsUi ui;
    // Taken from the fonts directly, with a callback that drops the definitions, so it neither
    // loads anything into the library nor moves the counters.
    const auto ranking = ui.fonts.sort_device_fonts({"DejaVu Sans", false, false}, [](pennon_core::FontDefinition) {});
    auto droid = std::find_if(ranking.begin(), ranking.end(),
                              [](const pennon_core::FontQuery& q) { return q.name == "Droid Sans Fallback"; });
    ASSERT_NE(droid, ranking.end()) << "fonts-droid-fallback ranks after DejaVu";
    // The number of faces up to and including Droid: at index 2, for example, this is 3.
    const auto through_droid = static_cast<std::size_t>(droid - ranking.begin()) + 1;
    // At least one face has to rank after Droid. Otherwise loading the whole ranking would give
    // the same list as stopping at the right place, and the test could not tell them apart.
    ASSERT_LT(through_droid, ranking.size());
    run(ui, [&](UpdateContext&, Library&, DeviceFonts& fonts) {
        auto list = fonts.get_or_sort_device_fonts("DejaVu Sans", false, false);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0]->descriptor.name, "DejaVu Sans");
        EXPECT_EQ(ui.sorted_loads, 1);
        // The list the text is searched in stays the one-face list for both cases, even after the
        // second has loaded more.
        const std::vector<const Font*> first{list[0].get()};
        struct Case {
            const char* what;
            const char* text;  // UTF-8
            bool loads;
        };
        // The case without a load comes first because the other one lengthens the kept list. Its
        // text holds a carriage return, which must not be taken for a missing character, and a
        // letter beyond ASCII that DejaVu Sans has.
        const Case cases[] = {
            {"text the first face has", "n 42\r\u00e9", false},
            {"a character only Droid has, after DejaVu's", "a\u4e2d", true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const int before = ui.sorted_loads;
            auto more = fonts.load_sorted_for_text(first, WString::from_utf8(c.text).as_wstr());
            EXPECT_EQ(more.has_value(), c.loads);
            if (!more) {
                EXPECT_EQ(ui.sorted_loads, before);
                continue;
            }
            // The search ends at the first face that has the character, but the faces it passed on
            // the way stay in the list. Keeping them preserves the ranking, so the names can be
            // compared index by index.
            ASSERT_EQ(more->size(), through_droid);
            for (std::size_t i = 0; i < more->size(); ++i) EXPECT_EQ((*more)[i]->descriptor.name, ranking[i].name);
            EXPECT_TRUE(more->back()->has_glyph_for_char(U'\u4e2d'));
            // Loaded once: the sort's answer now holds them.
            EXPECT_EQ(fonts.get_or_sort_device_fonts("DejaVu Sans", false, false).size(), through_droid);
        }
        // Asking again with the full kept list, whose last face has the character, must give no
        // new list and load nothing, although lower-ranked faces are still not loaded.
        std::vector<const Font*> now;
        for (auto f : fonts.get_or_sort_device_fonts("DejaVu Sans", false, false)) now.push_back(f.get());
        const int loads = ui.sorted_loads;
        EXPECT_FALSE(fonts.load_sorted_for_text(now, WString::from_utf8("\u4e2d").as_wstr()));
        EXPECT_EQ(ui.sorted_loads, loads);
    });
    EXPECT_EQ(ui.sorts, 1);
}

TEST_F(DeviceFontsTest, SortedNamesTheHostDidNotRegisterFallBackToTheNearestStyle) {
    ScriptedUi ui;
    // The ranking names a face that ScriptedUi never registers, so it yields no usable font and
    // the lookup has to turn to the family name itself.
    ui.sorted = {{"Never Registered", false, false}};
    run(ui, [&](UpdateContext&, Library&, DeviceFonts& fonts) {
        // The exact regular face is missing; its italic is the nearest style.
        auto list = fonts.get_or_sort_device_fonts("Script Face", false, false);
        ASSERT_EQ(list.size(), 1u);
        // Asking for the regular style made the host register its italic face, and the search
        // through the other styles then finds that one.
        EXPECT_TRUE(list[0]->descriptor.is_italic);
    });
}

TEST_F(DeviceFontsTest, DefaultFontsComeFromTheirNamesAndAreAskedAgainAfterARegistration) {
    SystemFontsUi ui;
    run(ui, [&](UpdateContext&, Library&, DeviceFonts& fonts) {
        // Without names set for it, a default font is an empty list and not some font of the
        // system.
        EXPECT_TRUE(fonts.default_font(DefaultFont::Serif, false, false).empty());
        // The first name is missing from the system. It is passed over without leaving a gap, so
        // the list below has one entry, from the second name.
        fonts.set_default_font(DefaultFont::Serif, {"No Such Serif", "DejaVu Serif"});
        auto serif = fonts.default_font(DefaultFont::Serif, true, false);
        ASSERT_EQ(serif.size(), 1u);
        EXPECT_EQ(serif[0]->descriptor.name, "DejaVu Serif");
        EXPECT_TRUE(serif[0]->descriptor.is_bold);
        // The count is taken after the first lookup, which had to try both names; the repeated
        // lookup must not add to it.
        const auto loads = ui.loads.size();
        EXPECT_TRUE(fonts.default_font(DefaultFont::Serif, true, false)[0] == serif[0]);
        EXPECT_EQ(ui.loads.size(), loads);
        // No bold italic face in the fonts every build has: the nearest style of a name.
        fonts.set_default_font(DefaultFont::Typewriter, {"DejaVu Sans Mono"});
        auto mono = fonts.default_font(DefaultFont::Typewriter, true, false);
        ASSERT_EQ(mono.size(), 1u);
        // Just the family name is compared, so any style of DejaVu Sans Mono passes.
        EXPECT_EQ(mono[0]->descriptor.lowercase_name, "dejavu sans mono");
    });
}

// Glyphs not handed out since the last release go, and come back on use.
TEST_F(DeviceFontsTest, GlyphsNotShownLatelyAreLetGoOf) {
    SystemFontsUi ui;
    LogLines log("pennon_core::library", LogLines::AllLevels);
    run(ui, [&](UpdateContext&, Library& lib, DeviceFonts& fonts) {
        auto sans = fonts.get_or_load_exact_device_font(device("DejaVu Sans"));
        ASSERT_TRUE(sans);
        auto a = (*sans)->get_glyph_for_char(U'A');
        auto b = (*sans)->get_glyph_for_char(U'B');
        ASSERT_TRUE(a && b);
        // A release also starts a new period: both glyphs were handed out before this one and
        // survive it, but that use no longer counts at the next. Only the glyph fetched in between
        // survives there.
        EXPECT_EQ(release_unused_device_glyphs(lib), 0u);  // both shown since
        (void)(*sans)->get_glyph_for_char(U'A');
        EXPECT_EQ(release_unused_device_glyphs(lib), 1u);  // "B" was not
        EXPECT_EQ(log.starting("Device font glyphs not shown lately let go of: 1").size(), 1u);
        auto again = (*sans)->get_glyph_for_char(U'B');
        ASSERT_TRUE(again);
        // A different object shows that the glyph was made again and not found in the cache, so
        // the release really dropped it.
        EXPECT_NE(again.get(), b.get());
    });
}

TEST_F(DeviceFontsTest, FallbackFontsSupplyMissingCharactersAndAreRemembered) {
    SystemFontsUi ui;
    run(ui, [&](UpdateContext&, Library&, DeviceFonts& fonts) {
        auto sans = fonts.get_or_load_exact_device_font(device("DejaVu Sans"));
        ASSERT_TRUE(sans);
        // A primary font with no fallbacks yet, so any fallback in the results below was added by
        // the call being tested.
        const FontSet set{*sans, {}};
        // ASCII text never reaches the host.
        auto plain = fonts.with_char_fallbacks(set, WString::from_utf8("Hello").as_wstr(), false, false);
        EXPECT_TRUE(plain.fallbacks.empty());
        // Latin-1 letters the font has: nothing to add.
        EXPECT_TRUE(
            fonts.with_char_fallbacks(set, WString::from_utf8("caf\u00e9").as_wstr(), false, false).fallbacks.empty());
        EXPECT_TRUE(ui.fallbacks.empty());

        // Of these three characters the halfwidth katakana letter alone is missing from DejaVu
        // Sans, so the host gets a single request.
        auto kana = fonts.with_char_fallbacks(set, WString::from_utf8("x \uff76").as_wstr(), false, false);
        ASSERT_EQ(kana.fallbacks.size(), 1u);
        EXPECT_TRUE(kana.fallbacks[0]->has_glyph_for_char(U'\uff76'));
        // Noto CJK (installed for the font tests) comes before Droid Sans Fallback.
        EXPECT_EQ(kana.fallbacks[0]->descriptor.name, "Noto Sans CJK JP");
        EXPECT_EQ(ui.fallbacks.size(), 1u);
        // Another kana text of the style finds the remembered font.
        auto more = fonts.with_char_fallbacks(set, WString::from_utf8("\u30a2\u30a4").as_wstr(), false, false);
        ASSERT_EQ(more.fallbacks.size(), 1u);
        EXPECT_EQ(ui.fallbacks.size(), 1u);

        // A character no system font has: asked once per style.
        const auto nowhere = WString::from_utf8("\U0010FFFD");
        EXPECT_TRUE(fonts.with_char_fallbacks(set, nowhere.as_wstr(), false, false).fallbacks.empty());
        EXPECT_TRUE(fonts.with_char_fallbacks(set, nowhere.as_wstr(), false, false).fallbacks.empty());
        EXPECT_EQ(ui.fallbacks.size(), 2u);
        // The same character in bold is a new question, because misses are kept per style: the
        // count goes from 2 to 3.
        fonts.with_char_fallbacks(set, nowhere.as_wstr(), true, false);
        EXPECT_EQ(ui.fallbacks.size(), 3u);
    });
}

// Both halves use a character the primary font lacks, so a missing glyph alone is shown not to be
// enough for a fallback.
TEST_F(DeviceFontsTest, AHostWithoutFallbacksOrAnEmbeddedPrimaryIsNotAsked) {
    pennon_core::NullUiBackend null_ui;
    SystemFontsUi ui;
    run(ui, [&](UpdateContext& ctx, Library& lib, DeviceFonts& fonts) {
        auto sans = fonts.get_or_load_exact_device_font(device("DejaVu Sans"));
        ASSERT_TRUE(sans);
        // Shares the library, and with it the loaded font, but puts its questions to a backend
        // that supplies no fonts.
        DeviceFonts without(lib, null_ui);
        EXPECT_TRUE(without.with_char_fallbacks({*sans, {}}, WString::from_utf8("\u30a2").as_wstr(), false, false)
                        .fallbacks.empty());
        // Given a descriptor and no glyphs, this font lacks the letter too. The backend could
        // supply it, so what keeps the host from being asked is that the primary is not a device
        // font.
        Font embedded;
        embedded.descriptor = FontDescriptor::from_parts("Mine", false, false);
        auto mine = ctx.mc.alloc<Font>(std::move(embedded));
        EXPECT_TRUE(fonts.with_char_fallbacks({mine, {}}, WString::from_utf8("\u30a2").as_wstr(), false, false)
                        .fallbacks.empty());
    });
    // This speaks for the embedded font; the null backend keeps no record, and its half rests on
    // the empty result above.
    EXPECT_TRUE(ui.fallbacks.empty());
}

// Class 1 stands for kana, 2 for Hangul and 0 for text with neither. A Han character decides
// nothing, and with both scripts present the earlier one counts: kana before Hangul gives 1, the
// reverse order 2. Halfwidth forms count like the full ones.
TEST(ScriptClass, TheFirstKanaOrHangulDecides) {
    struct Case {
        const char* text;
        std::uint8_t cls;
    };
    const Case cases[] = {
        {"", 0}, {"abc \u4e2d", 0}, {"a\uff76", 1}, {"\u3042\ud55c", 1}, {"\ud55c\u3042", 2}, {"\uffa0", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(script_class_of(WString::from_utf8(c.text).as_wstr()), c.cls) << c.text;
    // Narrow (Latin-1) text is always class 0.
    const std::uint8_t latin1[] = {0xE9, 0x41};
    EXPECT_EQ(script_class_of(pennon_wstr::WStr::from_units(pennon_wstr::Bytes(latin1))), 0);
}

TEST(FontFile, DataThatHoldsNoFaceIsRefusedWithTheReadersText) {
    // Two ways to hold no face: no bytes at all, and 64 bytes that are not a font. Both must come
    // back as an error value.
    const auto empty = pennon::shared_bytes({});
    const auto junk = pennon::shared_bytes(std::vector<std::uint8_t>(64, 0x41));
    EXPECT_FALSE(Font::from_font_file(FontDescriptor::from_parts("x", false, false), empty, 0, FontType::Device));
    auto r = Font::from_font_file(FontDescriptor::from_parts("x", false, false), junk, 0, FontType::Device);
    ASSERT_FALSE(r);
    // The wording is left open; the error just has to format to some text.
    EXPECT_FALSE(fmt::format("{}", r.error()).empty());
}

}  // namespace
}  // namespace pennon_library::device_fonts_test
