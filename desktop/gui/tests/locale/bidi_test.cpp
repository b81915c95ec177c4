#include "desktop/gui/locale/bidi.hpp"

#include <gtest/gtest.h>

namespace pennon_gui::locale::bidi_test {
namespace {

pennon_desktop::LanguageIdentifier bidi_lang(std::string_view tag) {
    return *pennon_desktop::LanguageIdentifier::parse(tag);
}

TEST(ReorderBidi, ParagraphDirectionOfTheLocales) {
    for (std::string_view tag : {"he-IL", "ar-SA", "he", "ar-Arab-EG", "az-Arab-IR"})
        EXPECT_TRUE(right_to_left(bidi_lang(tag))) << tag;
    for (std::string_view tag : {"en-US", "de-DE", "sr-CS", "sr-SP", "zh-TW", "ja-JP", "tt-RU", "az-Latn-AZ"})
        EXPECT_FALSE(right_to_left(bidi_lang(tag))) << tag;
}

TEST(ReorderBidi, VisualOrder) {
    struct Case {
        const char* tag;
        std::string input;
        std::string visual;
    };
    const Case cases[] = {
        // The dots resolve to the right-to-left paragraph and move left; the Latin run keeps its order.
        {"he-IL", "Open File...", "...Open File"},
        // Parentheses are mirrored as the word is reversed.
        {"he-IL", "(שלום)", "(םולש)"},
        {"he-IL", "[א] <ב> {ג}", "{ג} <ב> [א]"},
        // Only the ASCII brackets are mirrored.
        {"he-IL", "«שלום»", "»םולש«"},
        // In a left-to-right text a Hebrew word is reversed in place.
        {"en-US", "Say שלום to everyone", "Say םולש to everyone"},
        {"en-US", "Arabic مرحبا here", "Arabic ابحرم here"},
        // The line feed ends its paragraph and comes first in its visual text.
        {"he-IL", "abc\ndef", "\nabcdef"},
        {"he-IL", "שלום\nעולם", "\nםולשםלוע"},
        // Numbers stay in their order inside right-to-left text.
        {"he-IL", "עמוד 12", "12 דומע"},
        // An isolate is ordered on its own: its first strong character makes it right to left,
        // and it does not pull the Latin text after it into its run.
        {"en-US", "x \u2068שלום abc\u2069 y", "x \u2068abc םולש\u2069 y"},
        {"en-US", "x שלום abc y", "x םולש abc y"},
        {"en-US", "x \u2066שלום abc\u2069 y", "x \u2066םולש abc\u2069 y"},
        // An argument isolated in a right-to-left paragraph keeps its digits together; the
        // marks themselves sit at the paragraph's level and trade places.
        {"he-IL", "(פורט \u20688080\u2069)", "(\u20698080\u2068 טרופ)"},
        // Explicit embeddings stay in the text: the opening mark at the level it opens, the
        // closing one at the level it returns to.
        {"en-US", "a\u202Bבג\u202Cd", "aגב\u202B\u202Cd"},
    };
    for (const auto& c : cases) {
        std::string out = reorder_bidi(bidi_lang(c.tag), c.input);
        EXPECT_EQ(out, c.visual) << c.tag << " " << c.input;
        EXPECT_EQ(out.size(), c.input.size());
    }
}

TEST(ReorderBidi, LeftToRightTextIsTheVeryTextGiven) {
    std::string text = "A long left-to-right label, long enough to live on the heap: (1) [2] {3}";
    const char* data = text.data();
    std::string out = reorder_bidi(bidi_lang("en-US"), std::move(text));
    EXPECT_EQ(out.data(), data);
    // Latin text in a right-to-left paragraph resolves to an even level too.
    std::string latin = "Game Game Game Game Game Game Game Game Game";
    data = latin.data();
    std::string shown = reorder_bidi(bidi_lang("he-IL"), std::move(latin));
    EXPECT_EQ(shown.data(), data);
    std::string accented = "Préférences du lecteur, assez longues pour vivre sur le tas : « Jeu »";
    data = accented.data();
    shown = reorder_bidi(bidi_lang("fr-FR"), std::move(accented));
    EXPECT_EQ(shown.data(), data);
    EXPECT_EQ(reorder_bidi(bidi_lang("he-IL"), ""), "");
}

TEST(ReorderBidi, KeepsBytesThatAreNotUtf8) {
    std::string input = "\xff(א\xc3)";
    std::string out = reorder_bidi(bidi_lang("he-IL"), input);
    EXPECT_EQ(out.size(), input.size());
    std::string sorted_in = input, sorted_out = out;
    std::sort(sorted_in.begin(), sorted_in.end());
    std::sort(sorted_out.begin(), sorted_out.end());
    EXPECT_EQ(sorted_in, sorted_out);
}

}  // namespace
}  // namespace pennon_gui::locale::bidi_test
