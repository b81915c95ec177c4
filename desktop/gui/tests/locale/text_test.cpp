#include "desktop/gui/locale/text.hpp"

#include "desktop/gui/locale/catalogue.hpp"
#include "desktop/gui/locale/embedded_catalogue.hpp"
#include "desktop/gui/locale/ftl_parser.hpp"
#include "testlib/logs/log_lines.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace pennon_gui::locale::text_test {
namespace {

LanguageIdentifier text_lang(std::string_view tag) { return *LanguageIdentifier::parse(tag); }

const std::string fsi = "\u2068", pdi = "\u2069";

TEST(Text, LookupAndFallback) {
    struct Case {
        const char* tag;
        const char* id;
        std::string expected;
    };
    const Case cases[] = {
        {"en-US", "file-menu", "File"},
        {"en-US", "movie-tabs-main", "Game"},
        {"de-DE", "movie-tabs-main", "Spiel"},
        // The report group is in US English and German only.
        {"de-DE", "report-dialog-title", "Ein Problem melden"},
        {"fr-FR", "report-dialog-title", "Report a problem"},
        // No locale is German without a region, nor Austrian German.
        {"de-AT", "file-menu", "File"},
        {"de", "file-menu", "File"},
        {"de-DE", "file-menu", "Datei"},
        // A script or variant in the request does not keep it from its locale.
        {"zh-Hant-TW", "file-menu", "檔案"},
        {"de-DE-1901", "file-menu", "Datei"},
        // A language outside the catalogue is served in English.
        {"xx-YY", "file-menu-open-file", "Open File..."},
        {"en-US", "max-execution-duration-suffix", "  secs"},
        {"en-US", "custom-framerate-suffix", "  fps"},
        {"en-US", "scale-mode-noscale-tooltip",
         "Displays the movie at its original size, without any zoom.\n\nCorresponds to StageScaleMode.NO_SCALE"},
        {"en-US", "gamemode-tooltip",
         "GameMode temporarily applies a set of optimizations to your computer and/or The Fraymark Engine.\n"
         "The Fraymark Engine requests GameMode only when a movie is being played."},
        {"en-US", "report-dialog-needed", "(needed for Other)"},
        // Texts come out in visual order for the requested language.
        {"he-IL", "report-dialog-needed", "(needed for Other)"},
        // Hebrew has no export group: the English text, ordered for a right-to-left paragraph.
        {"he-IL", "export-bundle-dialog-exporting", "...Exporting"},
        // Hebrew texts (written here in visual order).
        {"he-IL", "file-menu-open-file", "...ץבוק תחיתפ"},
        {"he-IL", "network-access-dialog-title", "תשרל השיג תשקב"},
    };
    for (const auto& c : cases) EXPECT_EQ(text(text_lang(c.tag), c.id), c.expected) << c.tag << " " << c.id;
}

TEST(Text, PortugueseOfPortugalNeverTakesBrazilianTexts) {
    auto pt = text_lang("pt-PT"), br = text_lang("pt-BR");
    auto pt_bundle = texts().bundle(pt);
    ASSERT_NE(pt_bundle, nullptr);
    auto en = texts().bundle(text_lang("en-US"));
    std::size_t differing = 0;
    for (const auto& f : embedded_ftl_files()) {
        if (f.tag != "en-US") continue;
        auto parsed = parse_ftl(f.text);
        for (const auto& m : parsed->messages) {
            // The two texts with arguments are for the test of unknown ids.
            if (m.id == "network-access-dialog-port" || m.id == "max-render-rate-fps") continue;
            auto own = pt_bundle->format(m.id, nullptr);
            std::string shown = text(pt, m.id);
            if (own) {
                EXPECT_EQ(shown, *own) << m.id;
            } else if (auto english = en->format(m.id, nullptr)) {
                EXPECT_EQ(shown, *english) << m.id;
            }
            if (own && *own != text(br, m.id)) ++differing;
        }
    }
    EXPECT_GT(differing, 0u);
}

TEST(Text, Arguments) {
    auto en = text_lang("en-US");
    EXPECT_EQ(text_with_args(en, "network-access-dialog-port", {{"port", "8080"}}),
              "(port " + fsi + "8080" + pdi + ")");
    EXPECT_EQ(text_with_args(en, "max-render-rate-fps", {{"fps", "60"}}), fsi + "60" + pdi + " FPS");
    EXPECT_EQ(text_with_args(en, "max-render-rate-fps", {{"fps", 144.0}}), fsi + "144" + pdi + " FPS");
    EXPECT_EQ(text_with_args(text_lang("de-DE"), "network-access-dialog-port", {{"port", "80"}}),
              "(Port " + fsi + "80" + pdi + ")");
    // Unused arguments change nothing; a text without placeables gets no marks.
    EXPECT_EQ(text_with_args(en, "file-menu", {{"port", "1"}}), "File");
}

TEST(Text, UnknownIdsAreLoggedOncePerId) {
    pennon::testing::LogLines logs("pennon_gui::locale");
    auto en = text_lang("en-US");
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(text(en, "no-such-text-id"), "no-such-text-id");
        // Without its argument the port text fails in every locale.
        EXPECT_EQ(text(text_lang("he-IL"), "network-access-dialog-port"), "network-access-dialog-port");
        EXPECT_EQ(text(en, "another-missing-id"), "another-missing-id");
    }
    auto lines = logs.lines();
    std::multiset<std::string> logged(lines.begin(), lines.end());
    EXPECT_EQ(logged.size(), 3u);
    for (const char* id : {"no-such-text-id", "network-access-dialog-port", "another-missing-id"}) {
        std::string line = std::string("Unknown desktop text id '") + id + "'";
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.find(line) != std::string::npos; }),
                  1)
            << id;
    }
}

TEST(Text, OptionalTextNeitherFallsBackNorReorders) {
    EXPECT_EQ(optional_text(text_lang("de-DE"), "language-name").value(), "Deutsch");
    EXPECT_EQ(optional_text(text_lang("he-IL"), "language-name").value(), "עברית (ישראל)");
    for (std::string_view tag : {"eo-UY", "gl-ES"}) {
        auto r = optional_text(text_lang(tag), "language-name");
        ASSERT_FALSE(r) << tag;
        EXPECT_EQ(r.error().kind, LookupError::Kind::MessageNotFound);
    }
    // The report texts are in US English and German only.
    EXPECT_EQ(optional_text(text_lang("fr-FR"), "report-dialog-title").error().kind,
              LookupError::Kind::MessageNotFound);
    EXPECT_EQ(optional_text(text_lang("de-AT"), "file-menu").error().kind, LookupError::Kind::LanguageNotLoaded);
    EXPECT_EQ(optional_text(text_lang("en-US"), "file-menu.title").error().kind, LookupError::Kind::AttributeNotFound);
    EXPECT_EQ(optional_text(text_lang("en-US"), "network-access-dialog-port").error().kind,
              LookupError::Kind::FormattingErrors);
}

TEST(Text, AvailableLocalesAreTheCatalogues) {
    std::set<std::string> tags;
    for (const auto& l : available_locales()) tags.insert(l.text());
    EXPECT_EQ(tags, std::set<std::string>(catalogue_locales.begin(), catalogue_locales.end()));
}

}  // namespace
}  // namespace pennon_gui::locale::text_test
