// Core texts and the built-in context menu, and running its items.
#include <gtest/gtest.h>

#include <set>

#include "core/input/context_menu.hpp"
#include "core/input/input_service.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/services/core_texts.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_core::context_menu_test {
namespace {

using pennon_render::StageQuality;
// The built-in menu's twelve text ids. The locale test expects twelve distinct texts, so its count
// has to change along with this list.
const char* const kIds[] = {"context-menu-play",         "context-menu-rewind",      "context-menu-forward",
                            "context-menu-back",         "context-menu-quality-low", "context-menu-quality-medium",
                            "context-menu-quality-high", "context-menu-cut",         "context-menu-copy",
                            "context-menu-paste",        "context-menu-delete",      "context-menu-select-all"};

TEST(CoreTexts, LanguagesAndFallbacks) {
    struct Case {
        const char* language;
        const char* id;
        const char* text;
    };
    // A bare language such as "de" still finds its texts, and a language without texts falls back
    // to English. The region matters where it has texts of its own: "pt-PT" and "pt-BR" differ for
    // the same id.
    const Case cases[] = {
        {"de-DE", "context-menu-play", "Abspielen"},
        {"fr-FR", "context-menu-play", "Lire"},
        {"en-US", "context-menu-select-all", "Select All"},
        {"en-GB", "context-menu-play", "Play"},
        {"de", "context-menu-copy", "Kopieren"},
        {"eo-UY", "context-menu-rewind", "Rewind"},
        {"gl-ES", "context-menu-back", "Back"},
        {"xx-YY", "context-menu-quality-low", "Quality: Low"},
        {"pt-PT", "context-menu-back", "Recuar"},
        {"pt-BR", "context-menu-back", "Voltar"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(i18n::core_text(i18n::parse_language(c.language), c.id), c.text) << c.language << " " << c.id;
}

TEST(CoreTexts, EveryLocaleWithTextsTranslatesAllTwelve) {
    const char* const locales[] = {"ar-SA", "bs-BA", "ca-ES", "cs-CZ", "de-DE", "es-ES", "fi-FI", "fr-FR", "he-IL",
                                   "hr-HR", "hu-HU", "id-ID", "it-IT", "ja-JP", "ko-KR", "nb-NO", "nl-NL", "pl-PL",
                                   "pt-BR", "pt-PT", "ro-RO", "ru-RU", "sk-SK", "sl-SI", "sr-CS", "sr-SP", "sv-SE",
                                   "th-TH", "tr-TR", "tt-RU", "uk-UA", "vi-VN", "zh-CN", "zh-TW"};
    pennon::testing::LogLines log("pennon_core::i18n");
    for (const char* l : locales) {
        std::set<std::string> texts;
        for (const char* id : kIds) {
            auto text = i18n::core_text(i18n::parse_language(l), id);
            // A text equal to the English one would mean that the lookup fell back, so a locale
            // that lacks a single entry fails here.
            EXPECT_NE(text, i18n::core_text(i18n::parse_language("en-US"), id)) << l << " " << id;
            texts.insert(text);
        }
        // Two ids with the same text would collapse in the set and give fewer than twelve, which
        // catches a translation entered under the wrong id.
        EXPECT_EQ(texts.size(), 12u) << l;
    }
    // An id missing from the texts would log an error, so silence shows that all twelve are known.
    EXPECT_TRUE(log.lines().empty());
}

TEST(CoreTexts, UnknownIdGivesTheIdAndOneError) {
    pennon::testing::LogLines log("pennon_core::i18n");
    // The caller still gets something to show: the id itself stands in for the text, whatever the
    // language.
    EXPECT_EQ(i18n::core_text(i18n::parse_language("de-DE"), "context-menu-fly"), "context-menu-fly");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Unknown core text id 'context-menu-fly'"});
}

// Flattens each item into one string so that a whole menu compares in one step. The marks come in
// a fixed order, [off], [x], then | for a separator before the item: a disabled, checked item
// reads "Quality: High [off] [x]".
std::vector<std::string> captions(const ContextMenuState& s) {
    std::vector<std::string> out;
    for (const auto& i : s.items)
        out.push_back(i.caption + (i.enabled ? "" : " [off]") + (i.checked ? " [x]" : "") +
                      (i.separator_before ? " |" : ""));
    return out;
}

TEST(ContextMenu, MovieItems) {
    struct Case {
        const char* what;
        ContextMenuFacts facts;
        BuiltinItemFlags flags;
        std::vector<std::string> items;
    };
    ContextMenuFacts one_frame;
    one_frame.root_clip = ContextMenuFacts::RootClip{true, 1};
    ContextMenuFacts german = one_frame;
    german.language = i18n::parse_language("de-DE");
    // Going from 1 frame to 5 is what enables Rewind and Back in the second case; Forward is
    // enabled in both.
    german.root_clip->total_frames = 5;
    // The current quality's item is checked and disabled, so this moves both marks from High to
    // Low.
    german.quality = StageQuality::Low;
    BuiltinItemFlags only_play{false, true, true, true, false, false, true, true};
    const Case cases[] = {
        {"one frame",
         one_frame,
         {},
         {"Play [x] |", "Rewind [off] |", "Forward", "Back [off]", "Quality: Low |", "Quality: Medium",
          "Quality: High [off] [x]"}},
        {"de-DE, low quality",
         german,
         {},
         {"Abspielen [x] |", "Zurückspulen |", "Vorwärts", "Zurück", "Qualität: Niedrig [off] [x] |",
          "Qualität: Mittel", "Qualität: Hoch"}},
        {"play only", one_frame, only_play, {"Play [x] |"}},
        {"no root clip", ContextMenuFacts{}, {}, {}},
    };
    for (const Case& c : cases) {
        ContextMenuState s;
        s.build_builtin_items(c.flags, c.facts);
        EXPECT_EQ(captions(s), c.items) << c.what;
        // Items and callbacks are parallel lists: the index of a chosen item also picks its
        // callback, so the two must grow together.
        EXPECT_EQ(s.items.size(), s.callbacks.size());
    }
}

TEST(ContextMenu, TextFieldItems) {
    using F = ContextMenuFacts::TextField;
    struct Case {
        const char* what;
        F field;
        bool clipboard;
        std::vector<std::string> items;
    };
    // A password field keeps Cut and Copy off even with a selection, but allows Delete. Paste also
    // depends on the clipboard, as the first two cases show. A read-only field leaves just Copy
    // and Select All enabled.
    const Case cases[] = {
        {"password with a selection",
         F{true, true, true, true, true},
         true,
         {"Cut [off] |", "Copy [off]", "Paste", "Delete", "Select All |"}},
        {"password, empty clipboard",
         F{true, true, true, true, true},
         false,
         {"Cut [off] |", "Copy [off]", "Paste [off]", "Delete", "Select All |"}},
        {"read-only selectable",
         F{true, true, false, false, true},
         true,
         {"Cut [off] |", "Copy", "Paste [off]", "Delete [off]", "Select All |"}},
        {"no selection",
         F{false, false, true, false, true},
         true,
         {"Cut [off] |", "Copy [off]", "Paste [off]", "Delete [off]", "Select All [off] |"}},
    };
    for (const Case& c : cases) {
        ContextMenuFacts facts;
        // A root clip is present as well, yet the expected lists hold only the five editing items:
        // a text field replaces the movie items instead of adding to them.
        facts.root_clip = ContextMenuFacts::RootClip{true, 3};
        facts.text_field = c.field;
        facts.clipboard_available = c.clipboard;
        ContextMenuState s;
        s.build_builtin_items({}, facts);
        EXPECT_EQ(captions(s), c.items) << c.what;
        // Paste sits at index 2 in every case, and its callback is there even when the item is
        // off.
        EXPECT_EQ(s.callbacks[2].action, ContextMenuAction::TextControl);
        EXPECT_EQ(s.callbacks[2].command, TextMenuCommand::Paste);
    }
}

// A root clip the menu plays, stops and moves.
class RootClipInput final : public InputService {
public:
    // The overrides below change this flag and menu_facts reports it, so the menu sees the effect
    // of its own actions.
    bool playing = true;
    std::uint32_t frame = 3;
    std::vector<std::string> done;
    void menu_facts(UpdateContext&, ContextMenuFacts& f) override {
        f.root_clip = ContextMenuFacts::RootClip{playing, 10};
    }
    void root_play(UpdateContext&) override { playing = true, done.push_back("play"); }
    void root_stop(UpdateContext&) override { playing = false, done.push_back("stop"); }
    void root_rewind(UpdateContext&) override { playing = false, frame = 1, done.push_back("rewind"); }
    void root_next_frame(UpdateContext&) override { ++frame, done.push_back("next"); }
    void root_prev_frame(UpdateContext&) override { --frame, done.push_back("prev"); }
};

TEST(ContextMenu, ActionsRunByIndex) {
    auto shared = PlayerBuilder{}.build();
    Player& p = *shared->player;
    auto input = std::make_unique<RootClipInput>();
    // Taken before the pointer moves into the player. The object itself stays where it is, so the
    // test can go on reading it while the player owns it.
    RootClipInput& root = *input;
    p.set_input_service(std::move(input));

    p.run_context_menu_callback(0);  // no menu open: nothing
    EXPECT_TRUE(root.done.empty());

    const ContextMenuState& menu = p.prepare_context_menu({});
    // Three frames would do as well as ten: any root clip with movie items gives Play, Rewind,
    // Forward, Back and the three qualities, at indexes 0 to 6.
    ASSERT_EQ(menu.items.size(), 7u);
    // Index 0 runs twice without the menu being prepared again. The first run finds the clip
    // playing and stops it, the second plays it, so the choice between the two cannot be fixed
    // when the menu is built.
    for (std::size_t i : {0u, 0u, 1u, 2u, 3u}) p.run_context_menu_callback(i);
    EXPECT_EQ(root.done, (std::vector<std::string>{"stop", "play", "rewind", "next", "prev"}));
    // The frame goes from 3 to 1 by the rewind, to 2 by the next step and back to 1.
    EXPECT_EQ(root.frame, 1u);

    p.run_context_menu_callback(4);  // quality low
    EXPECT_EQ(p.quality(), StageQuality::Low);
    p.run_context_menu_callback(6);
    EXPECT_EQ(p.quality(), StageQuality::High);

    // An index outside the menu is ignored, and so is every index once it closed.
    root.done.clear();
    // With seven items, 7 is the first index past the end. SIZE_MAX would wrap to 0 in a bounds
    // check that adds one to the index.
    p.run_context_menu_callback(7);
    p.run_context_menu_callback(SIZE_MAX);
    // Closes the menu, so even index 0, valid a moment ago, must do nothing.
    p.clear_custom_menu_items();
    p.run_context_menu_callback(0);
    EXPECT_TRUE(root.done.empty());
    EXPECT_EQ(p.quality(), StageQuality::High);
}

}  // namespace
}  // namespace pennon_core::context_menu_test
