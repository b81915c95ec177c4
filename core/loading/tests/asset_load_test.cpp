// ImportAssets through the scripted navigator: a root movie waits at its
// import until the imported movie has been fetched and preloaded, then holds
// the imported definitions under its own ids; failures and other content
// release it without them; three movies importing in a circle stop at the
// first repeat.
#include <gtest/gtest.h>

#include "core/library/library.hpp"
#include "core/loading/tests/load_player.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/logs/log_lines.hpp"
#include "wstr/utf8.hpp"

namespace asset_load_test {

namespace {

using namespace pennon_loading::testing;
constexpr std::uint16_t kExportAssets = 56, kImportAssets = 57;

// Builds the body of either tag: an import starts with its zero-terminated URL, an export has
// none. Then come the count and, for each entry, the id with its low byte first and the
// zero-terminated name. {5, "Btn"} without a URL gives 01 00 05 00, the three letters and 00.
Bytes names_body(std::optional<std::string_view> url, const std::vector<std::pair<std::uint16_t, std::string>>& list) {
    Bytes b;
    if (url) {
        b.insert(b.end(), url->begin(), url->end());
        b.push_back(0);
    }
    // The count's high byte is always written as 0, so a list may have at most 255 entries.
    b.push_back(static_cast<std::uint8_t>(list.size()));
    b.push_back(0);
    for (const auto& [id, name] : list) {
        b.push_back(static_cast<std::uint8_t>(id));
        b.push_back(static_cast<std::uint8_t>(id >> 8));
        b.insert(b.end(), name.begin(), name.end());
        b.push_back(0);
    }
    return b;
}

// A movie that imports `names` from `url` in its first frame; a sprite 9
// follows in its second.
Bytes importer(std::string_view url, const std::vector<std::pair<std::uint16_t, std::string>>& names) {
    swfbuild::MovieBuilder m(8);
    swfbuild::TagStream empty;
    empty.show_frame().end();
    // The import stands before the first show_frame, so no frame can finish while it is open.
    // Sprite 9 lies behind it and shows whether loading went on.
    m.raw(kImportAssets, names_body(url, names)).show_frame().define_sprite(9, empty).show_frame().end();
    return m.build();
}

// A library: sprites 1 and 2 exported as Btn and Clip, then its own import.
Bytes library(std::optional<std::string_view> import_url) {
    swfbuild::MovieBuilder m(8);
    swfbuild::TagStream empty;
    empty.show_frame().end();
    m.define_sprite(1, empty).define_sprite(2, empty).raw(kExportAssets,
                                                          names_body(std::nullopt, {{1, "Btn"}, {2, "Clip"}}));
    // The list of names is empty: this import causes a fetch but asks for no character, which is
    // enough to close a circle.
    if (import_url) m.raw(kImportAssets, names_body(*import_url, {}));
    m.show_frame().end();
    return m.build();
}

// Plain values copied out of the player, so that a test can compare them after the update has
// ended. The defaults are what a movie without a library shows.
struct RootState {
    bool preloaded = false;
    bool waiting = false;
    std::uint16_t frames_loaded = 0;
    bool has5 = false, has6 = false, has9 = false;
    // The ids under which the root finds the two export names; empty when it doesn't know the
    // name.
    std::optional<std::uint16_t> btn, clip;
};

RootState root_state(LoadPlayer& p) {
    RootState s;
    p.update([&](UpdateContext& ctx) {
        auto root = LoadPlayer::level0(ctx);
        const auto* d = pennon_timeline::clip_data(root);
        s.preloaded = d->shared->preload_done();
        s.waiting = d->shared->import_pending;
        s.frames_loaded = d->shared->frames_loaded();
        auto lib = pennon_library::Library(ctx).library_for_movie(ctx.root.root_movie);
        // No library for the root movie yet: the character fields keep their defaults, while the
        // loading state above is already filled in.
        if (!lib) return;
        s.has5 = (*lib)->character_by_id(5) != nullptr;
        s.has6 = (*lib)->character_by_id(6) != nullptr;
        s.has9 = (*lib)->character_by_id(9) != nullptr;
        if (auto e = (*lib)->character_by_export_name(pennon_wstr::WString::from_utf8("Btn"))) s.btn = e->first;
        if (auto e = (*lib)->character_by_export_name(pennon_wstr::WString::from_utf8("Clip"))) s.clip = e->first;
    });
    return s;
}

// Serves a.swf as the root in every test. The lambda holds its own copy of the routes, since it
// may run after this function has returned.
LoadPlayer::Options with_routes(std::vector<std::pair<std::string, Route>> routes) {
    return LoadPlayer::Options{.root = "a.swf", .routes = [routes](TestNavigator& n) {
                                   for (const auto& [url, r] : routes) n.route(url, r);
                               }};
}

TEST(ImportAssets, TheRootWaitsThenHoldsTheImportsUnderItsIds) {
    pennon::testing::LogLines lines("pennon_core::loader");
    LoadPlayer p(
        with_routes({{"a.swf", Route{.bytes = importer("lib.swf", {{5, "Btn"}, {6, "Clip"}})}},
                     {"lib.swf", Route{.bytes = library(std::nullopt), .delay = std::chrono::milliseconds(250)}}}));
    // The delay on lib.swf keeps the import open for this first look.
    p.settle(1);
    auto before = root_state(p);
    EXPECT_TRUE(before.waiting);
    EXPECT_FALSE(before.preloaded);
    // Not even the first of the two frames counts as loaded, because the import comes before its
    // end.
    EXPECT_EQ(before.frames_loaded, 0);
    p.settle(10);
    const auto after = root_state(p);
    EXPECT_FALSE(after.waiting);
    EXPECT_TRUE(after.preloaded);
    EXPECT_EQ(after.frames_loaded, 2);
    EXPECT_TRUE(after.has5 && after.has6 && after.has9);
    // The library calls them 1 and 2. The root must find them under 5 and 6, the ids its own
    // import gave.
    EXPECT_EQ(after.btn, 5);
    EXPECT_EQ(after.clip, 6);
    // Exactly one line: the library is loaded once for both names.
    EXPECT_EQ(lines.starting("Loading imported movie: \"http://pennon.test/lib.swf\"").size(), 1u);
}

TEST(ImportAssets, FailuresAndOtherContentReleaseTheRootWithoutImports) {
    // result_ok tells whether the import's future ends without an error. A picture or a broken
    // movie was fetched well, so it counts as ok and shows only in the log; line is null where no
    // log line is looked for.
    struct Case {
        const char* name;
        Route lib;
        const char* line;
        bool result_ok;
    };
    // The last case has a movie's signature but nothing after its first eight bytes, so it gets
    // past the content check and fails as a movie.
    const Case cases[] = {
        {"not found", Route{.status = 404}, nullptr, false},
        {"a picture", Route{.file = "red.png"}, "Unsupported content type for ImportAssets: Png", true},
        {"not a movie", Route{.bytes = {'F', 'W', 'S', 8, 1, 0, 0, 0}},
         "Imported movie http://pennon.test/lib.swf not loaded", true},
    };
    for (const auto& c : cases) {
        // Log and player are new for each case, so the counts below belong to that case alone.
        pennon::testing::LogLines lines("pennon_core::loader");
        LoadPlayer p(with_routes({{"a.swf", Route{.bytes = importer("lib.swf", {{5, "Btn"}})}}, {"lib.swf", c.lib}}));
        p.settle(5);
        const auto s = root_state(p);
        EXPECT_FALSE(s.waiting) << c.name;
        EXPECT_TRUE(s.preloaded) << c.name;
        // The same two frames as after a good import: a failed one must not hold the root back, it
        // only leaves character 5 out.
        EXPECT_EQ(s.frames_loaded, 2) << c.name;
        EXPECT_TRUE(s.has9) << c.name;
        EXPECT_FALSE(s.has5) << c.name;
        // Must hold before results()[0] is read below. The one result is the import's.
        ASSERT_EQ(p.navigator->results().size(), 1u) << c.name;
        EXPECT_EQ(p.navigator->results()[0].has_value(), c.result_ok) << c.name;
        if (!c.result_ok) {
            EXPECT_EQ(p.navigator->results()[0].error().kind(), pennon_core::LoadError::Kind::FetchError);
            // rfind from position 0 tests for a prefix, so the reason after "because" is left
            // open.
            EXPECT_EQ(p.navigator->results()[0].error().payload().rfind(
                          "Could not fetch: \"http://pennon.test/lib.swf\" because ", 0),
                      0u)
                << p.navigator->results()[0].error().payload();
        }
        if (c.line) {
            EXPECT_EQ(lines.starting(c.line).size(), 1u) << c.name;
        }
    }
}

TEST(ImportAssets, ThreeMoviesImportingInACircleStopAtTheFirstRepeat) {
    // The refusal is logged under another target than the loads in the tests above.
    pennon::testing::LogLines lines("pennon_timeline::imports");
    // a imports b, b imports c, c imports a again.
    LoadPlayer p(with_routes({{"a.swf", Route{.bytes = importer("b.swf", {{5, "Btn"}})}},
                              {"b.swf", Route{.bytes = library("c.swf")}},
                              {"c.swf", Route{.bytes = library("a.swf")}}}));
    p.settle(10);
    const auto s = root_state(p);
    EXPECT_FALSE(s.waiting);
    EXPECT_TRUE(s.preloaded);
    // Refusing the last link costs the root nothing: b still gives it Btn, under id 5.
    EXPECT_EQ(s.btn, 5);
    std::vector<std::string> fetched;
    for (const auto& r : p.navigator->requests()) fetched.push_back(r.url);
    // a.swf is there once, as the root. The repeat is refused before a second fetch is made.
    EXPECT_EQ(fetched, (std::vector<std::string>{"http://pennon.test/a.swf", "http://pennon.test/b.swf",
                                                 "http://pennon.test/c.swf"}));
    EXPECT_EQ(
        lines.starting("Refused asset import from http://pennon.test/a.swf: that movie is already importing this one")
            .size(),
        1u);
    // Every load in the chain has ended, the one with the refused import too; a movie still
    // waiting in the circle would be counted here.
    EXPECT_EQ(p.navigator->live_loads(), 0u);
}

}  // namespace

}  // namespace asset_load_test
