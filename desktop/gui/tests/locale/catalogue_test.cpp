/*
 * Checks the embedded FTL texts for consistency across locales. The tests walk
 * embedded_ftl_files(), parse each file with parse_ftl and gather message ids or placeables by
 * locale tag, with en-US as the reference that translations are measured against. The last two
 * tests format through the bundles of texts(), so they cover the loaded catalogue as well as the
 * parser. File and id counts are pinned, so adding an English text or a group means changing the
 * numbers here.
 */
#include "desktop/gui/locale/catalogue.hpp"

#include "desktop/gui/locale/embedded_catalogue.hpp"
#include "desktop/gui/locale/ftl_parser.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace pennon_gui::locale::catalogue_test {
namespace {

// Every embedded file parses, sits in a known locale and group, and each
// locale carries its ids once, all of them US English ids.
TEST(Catalogue, EveryEmbeddedFileParses) {
    std::map<std::string, std::set<std::string>> ids;  // by tag
    std::map<std::string, std::size_t> files;
    for (const auto& f : embedded_ftl_files()) {
        std::string where = std::string(f.tag) + "/" + std::string(f.group) + ".ftl";
        EXPECT_NE(std::find(catalogue_locales.begin(), catalogue_locales.end(), f.tag), catalogue_locales.end())
            << where;
        EXPECT_NE(std::find(catalogue_groups.begin(), catalogue_groups.end(), f.group), catalogue_groups.end())
            << where;
        auto r = parse_ftl(f.text);
        // Ends the test on a parse failure, because r is dereferenced below.
        ASSERT_TRUE(r) << where << ":" << r.error().line << ": " << r.error().reason;
        ++files[std::string(f.tag)];
        for (const auto& m : r->messages) {
            // The set is per tag, not per file, so an id repeated in another group of the same
            // locale fails too.
            EXPECT_TRUE(ids[std::string(f.tag)].insert(m.id).second) << where << " repeats " << m.id;
            EXPECT_TRUE(m.attributes.empty()) << where << " " << m.id;
        }
    }
    const auto& english = ids["en-US"];
    EXPECT_EQ(english.size(), 237u);
    EXPECT_EQ(files["en-US"], 18u);
    for (std::string_view tag : catalogue_locales) {
        std::string t(tag);
        if (t == "en-US") continue;
        // The report's texts are in German besides US English only.
        const bool reports = t == "de-DE";
        EXPECT_EQ(files[t], t == "eo-UY" ? 16u : reports ? 18u : 17u) << t;
        for (const auto& id : ids[t]) EXPECT_TRUE(english.contains(id)) << t << " has " << id;
        EXPECT_EQ(ids[t].contains("report-dialog-title"), reports) << t;
    }
    // An empty set means that no messages were found under the tag. operator[] gives the same for
    // a tag without files, so this alone doesn't show that the files exist.
    for (std::string_view tag : {"eo-UY", "gl-ES"}) EXPECT_TRUE(ids[std::string(tag)].empty()) << tag;
    EXPECT_TRUE(ids["de-DE"].contains("movie-tabs-main"));
}

// Variables become $name and literals keep quotes, so the two can't be confused. The multiset
// ignores order, which a translation may change, but keeps the count: a placeable used twice in
// English must be used twice in the translation.
std::multiset<std::string> catalogue_placeables(const FtlPattern& p) {
    std::multiset<std::string> out;
    for (const auto& e : p.elements) {
        if (const auto* placeable = std::get_if<FtlPlaceable>(&e)) {
            if (const auto* v = std::get_if<FtlVariable>(placeable)) out.insert("$" + v->name);
            else out.insert("\"" + std::get<FtlStringLiteral>(*placeable).value + "\"");
        }
    }
    return out;
}

// A translation keeps its English text's placeables: the same arguments, and
// the literal space of the suffixes.
TEST(Catalogue, TranslationsKeepTheEnglishPlaceables) {
    // English is collected in a pass of its own, so the comparison doesn't depend on where en-US
    // stands among the embedded files.
    std::map<std::string, std::multiset<std::string>> english;
    for (const auto& f : embedded_ftl_files()) {
        if (f.tag != "en-US") continue;
        auto parsed = parse_ftl(f.text);
        for (const auto& m : parsed->messages) english[m.id] = catalogue_placeables(*m.value);
    }
    std::size_t checked = 0;
    for (const auto& f : embedded_ftl_files()) {
        if (f.tag == "en-US") continue;
        auto parsed = parse_ftl(f.text);
        for (const auto& m : parsed->messages) {
            ASSERT_TRUE(m.value) << f.tag << " " << m.id;
            // An id unknown to English would get an empty multiset from operator[] and fail only
            // if its translation has placeables. The first test is the one that rejects such ids.
            EXPECT_EQ(catalogue_placeables(*m.value), english[m.id]) << f.tag << " " << m.id;
            ++checked;
        }
    }
    // Without this the test would pass even if there were no translation to compare.
    EXPECT_GT(checked, 0u);
}

TEST(Catalogue, EveryEnglishTextFormatsWithoutArgumentsButTwo) {
    const MessageBundle* en = texts().bundle(texts().fallback);
    ASSERT_NE(en, nullptr);
    std::set<std::string> failing;
    for (const auto& f : embedded_ftl_files()) {
        if (f.tag != "en-US") continue;
        auto parsed = parse_ftl(f.text);
        for (const auto& m : parsed->messages)
            if (!en->format(m.id, nullptr)) failing.insert(m.id);
    }
    // Comparing the whole set catches both a further text that needs an argument and one of these
    // two no longer needing it.
    EXPECT_EQ(failing, (std::set<std::string>{"max-render-rate-fps", "network-access-dialog-port"}));
}

TEST(Catalogue, EachLocaleHasItsOwnName) {
    const std::map<std::string, std::string> names = {
        {"ar-SA", "العربية"},       {"de-DE", "Deutsch"},       {"en-US", "English (United States)"},
        {"he-IL", "עברית (ישראל)"}, {"ja-JP", "日本語 (日本)"}, {"sr-SP", "Српски"},
        {"zh-TW", "繁體中文"}};
    for (const auto& [tag, name] : names) {
        const MessageBundle* b = texts().bundle(*pennon_desktop::LanguageIdentifier::parse(tag));
        ASSERT_NE(b, nullptr) << tag;
        EXPECT_EQ(b->format("language-name", nullptr).value_or("?"), name) << tag;
    }
}

}  // namespace
}  // namespace pennon_gui::locale::catalogue_test
