// The preferences window's names: the languages in their sorted order under
// their own names, and the render rates.
#include "desktop/gui/dialogs/preference_names.hpp"

#include <gtest/gtest.h>

namespace pennon_gui::preference_names_test {
namespace {

using pennon_desktop::LanguageIdentifier;
using pennon_desktop::MaxRenderRate;

// Checks the names offered for languages and render rates against fixed tables. The language list
// is compared by position, so both its order and its length matter, and each entry's name is then
// looked up from its identifier. Render rates are named per language through tag(), which
// dereferences the parse result unchecked and so must be given a valid identifier.
LanguageIdentifier tag(const char* text) { return *LanguageIdentifier::parse(text); }

TEST(PreferenceNames, EveryLanguageInIdentifierOrderUnderItsOwnNameOrItsIdentifier) {
    // Rows are sorted by identifier, and a new language needs its row at the sorted place. Where
    // both columns match, as for "eo-UY", the language has no name and shows its identifier. A
    // nullptr marks a name that is not compared letter by letter.
    const std::vector<std::pair<const char*, const char*>> want = {
        {"ar-SA", "\u0629\u064a\u0628\u0631\u0639\u0644\u0627"},  // right to left, in visual order
        {"bs-BA", "Bosanski"},
        {"ca-ES", "Català"},
        {"cs-CZ", "Čeština"},
        {"de-DE", "Deutsch"},
        {"en-US", "English (United States)"},
        {"eo-UY", "eo-UY"},
        {"es-ES", "Español"},
        {"fi-FI", "Suomi"},
        {"fr-FR", "Français (France)"},
        {"gl-ES", "gl-ES"},
        {"he-IL", nullptr},
        {"hr-HR", "Hrvatski"},
        {"hu-HU", "Magyar"},
        {"id-ID", "Bahasa Indonesia"},
        {"it-IT", "Italiano (Italia)"},
        {"ja-JP", "日本語 (日本)"},
        {"ko-KR", "한국어"},
        {"nb-NO", "Norsk bokmål (Norge)"},
        {"nl-NL", "Nederlands"},
        {"pl-PL", "Polski (Polska)"},
        {"pt-BR", "Português brasileiro"},
        {"pt-PT", "Português (Portugal)"},
        {"ro-RO", "Română"},
        {"ru-RU", "Русский"},
        {"sk-SK", "Slovenčina (Slovensko)"},
        {"sl-SI", "Slovenščina"},
        {"sr-CS", "Srpski (latinica)"},
        {"sr-SP", "Српски"},
        {"sv-SE", "Svenska (Sverige)"},
        {"th-TH", "ไทย"},
        {"tr-TR", "Türkçe"},
        {"tt-RU", "Татар"},
        {"uk-UA", "Українська"},
        {"vi-VN", "Tiếng Việt"},
        {"zh-CN", "简体中文"},
        {"zh-TW", "繁體中文"},
    };
    const auto languages = languages_with_texts();
    // Fatal on purpose: the loop indexes languages by the table's size and would read past the end
    // of a shorter list.
    ASSERT_EQ(languages.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        // Adds the identifier to any failure inside the loop, since the index alone would not tell
        // which language is meant.
        SCOPED_TRACE(want[i].first);
        EXPECT_EQ(languages[i].text(), want[i].first);
        const auto name = language_name(languages[i]);
        if (want[i].second) EXPECT_EQ(name, want[i].second);
        else EXPECT_NE(name, want[i].first);  // a name of its own, mixed directions
    }
}

TEST(PreferenceNames, RenderRatesAreTheDisplaysOrTheirNumberOfFrames) {
    // This choice has no number of its own, so its whole name comes from the language's texts.
    EXPECT_EQ(max_render_rate_name(tag("en-US"), MaxRenderRate::Display), "Display Refresh Rate");
    EXPECT_EQ(max_render_rate_name(tag("de-DE"), MaxRenderRate::Display), "Bildwiederholrate des Bildschirms");
    // The first entry is written as std::pair because the bare braces after it have no type from
    // which the list's element type could be deduced.
    for (const auto& [rate, number] : {std::pair{MaxRenderRate::Hz60, "60"},
                                       {MaxRenderRate::Hz120, "120"},
                                       {MaxRenderRate::Hz144, "144"},
                                       {MaxRenderRate::Hz240, "240"}}) {
        // Drawn in visual order: no isolating marks left for the fonts to lack.
        EXPECT_EQ(max_render_rate_name(tag("en-US"), rate), std::string(number) + " FPS");
        // U+2068 is the Unicode mark that opens an isolated run of text, as may be put around a
        // number inside a right-to-left sentence. It must not reach the drawn name.
        EXPECT_EQ(max_render_rate_name(tag("ar-SA"), rate).find("\u2068"), std::string::npos);
    }
}

}  // namespace
}  // namespace pennon_gui::preference_names_test
