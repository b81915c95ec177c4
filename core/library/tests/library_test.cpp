// The library's rules: first definition wins, exports in any case, silent
// and logged misses of instantiation, JPEG tables, fonts by query, and
// libraries that go with their movies.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/display/kinds.hpp"
#include "core/library/layout_fonts.hpp"
#include "core/library/library.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "gc/arena.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_library::library_test {
namespace {

using pennon::testing::LogLines;
using pennon_core::UpdateContext;
namespace ch = pennon_display::character;

class LibraryTest : public ::testing::Test {
protected:
    LibraryTest() : shared_(pennon_core::PlayerBuilder().build()) {}

    // Each call is one update of the same player, so what the root keeps carries over from one run
    // to the next within a test.
    template <class F>
    void run(F&& fn) {
        shared_->player->mutate_with_update_context([&](UpdateContext& ctx) { fn(ctx); });
    }
    // A movie the root keeps, and its library.
    static pennon_gc::Gc<MovieLibrary> root_library(UpdateContext& ctx) {
        // The movie goes into the root before its library is asked for. A library does not keep
        // its movie alive, so without the root a collection could take both. A second call
        // replaces the root movie.
        ctx.root.root_movie = SwfMovie::make(ctx.mc, pennon_common::tag_utils::SwfMovieData::empty(10, std::nullopt));
        return Library(ctx).library_for_movie_mut(ctx.root.root_movie);
    }
    // An empty shape is enough here, since the tests look at identity and kind and never at the
    // drawing.
    static Character graphic(UpdateContext& ctx, SwfMovie movie) {
        auto shape = pennon_display::GraphicShared::from_shape(swf::types::Shape{});
        return ch::Graphic{pennon_display::make_graphic(ctx.mc, movie, shape)};
    }
    static Character font(UpdateContext& ctx, std::uint16_t id, const char* name, bool bold, bool italic) {
        // The font type is left at its default, which a query for an embedded font matches; no
        // glyphs are needed for lookups by name and style.
        Font f;
        f.id = id;
        f.descriptor = FontDescriptor::from_parts(name, bold, italic);
        return ch::Font{ctx.mc.alloc<Font>(std::move(f))};
    }

    std::shared_ptr<pennon_core::SharedPlayer> shared_;
};

TEST_F(LibraryTest, TheFirstDefinitionOfAnIdWins) {
    LogLines log("pennon_core::library");
    run([&](UpdateContext& ctx) {
        auto lib = root_library(ctx);
        auto first = graphic(ctx, lib->movie());
        EXPECT_TRUE(lib.write(ctx.mc).register_character(3, first));
        EXPECT_FALSE(lib.write(ctx.mc).register_character(3, graphic(ctx, lib->movie())));
        // Compares the underlying objects, since the refused graphic would be of the same kind and
        // could not be told apart by that.
        EXPECT_EQ(pennon_display::template_object(*lib->character_by_id(3)), pennon_display::template_object(first));
        auto made = instantiate_by_id(ctx, lib, 3);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->kind(), pennon_display::Kind::Graphic);
        // The template is a pattern and is not itself placed: an instance has to be a new object.
        EXPECT_NE(*made, *pennon_display::template_object(first));
    });
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Character ID collision: Tried to register ID 3 twice"}));
}

TEST_F(LibraryTest, ExportsCompareInAnyCaseAndKeepTheirFirstSpelling) {
    LogLines log("pennon_core::library");
    run([&](UpdateContext& ctx) {
        auto lib = root_library(ctx);
        auto& l = lib.write(ctx.mc);
        l.register_character(1, graphic(ctx, lib->movie()));
        l.register_character(2, graphic(ctx, lib->movie()));
        l.register_export(1, WString::from_utf8("MyClip"));
        // The same name in another case: the entry stays single and keeps the spelling MyClip, but
        // its ID changes from 1 to 2. The spelling is decided by the first export, the character
        // by the last.
        l.register_export(2, WString::from_utf8("myclip"));
        // Exported before its definition: refused for good.
        l.register_export(9, WString::from_utf8("Late"));
        l.register_character(9, graphic(ctx, lib->movie()));

        ASSERT_EQ(l.exports().size(), 1u);
        EXPECT_EQ(l.exports()[0].first, WString::from_utf8("MyClip"));
        EXPECT_EQ(l.exports()[0].second, 2);
        auto found = l.character_by_export_name(WString::from_utf8("MYCLIP"));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->first, 2);
        // Character 9 exists by now, but its export was refused earlier and is not taken up again.
        // This plain lookup is silent; the instantiation by name below is what logs the second of
        // the two expected lines.
        EXPECT_FALSE(l.character_by_export_name(WString::from_utf8("Late")));
        EXPECT_TRUE(instantiate_by_export_name(ctx, lib, WString::from_utf8("mYcLiP")));
        EXPECT_FALSE(instantiate_by_export_name(ctx, lib, WString::from_utf8("Late")));
    });
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Tried to register export 'Late' for a non-existent character 9",
                                                     "Tried to instantiate a non-registered character Late"}));
}

TEST_F(LibraryTest, SoundsFontsAndBinaryDataMakeNoInstanceSilently) {
    LogLines log("pennon_core::library");
    run([&](UpdateContext& ctx) {
        auto lib = root_library(ctx);
        auto& l = lib.write(ctx.mc);
        l.register_character(1, ch::Sound{});
        l.register_character(2, font(ctx, 2, "Serif", false, false));
        l.register_character(3, ctx.mc.alloc<pennon_display::BinaryData>());
        // These IDs are registered, so a missing instance is no error and logs nothing. The
        // unregistered ID 4 fails with the same empty result but does leave a line.
        for (std::uint16_t id : {1, 2, 3}) EXPECT_FALSE(instantiate_by_id(ctx, lib, id)) << id;
        EXPECT_FALSE(instantiate_by_id(ctx, lib, 4));
    });
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Tried to instantiate a non-registered character ID 4"}));
}

TEST_F(LibraryTest, JpegTablesTakeTheFirstNonEmptyTag) {
    LogLines log("pennon_core::library");
    run([&](UpdateContext& ctx) {
        auto& l = root_library(ctx).write(ctx.mc);
        // An empty tag does not take the place of the first one: the tables stay unset, and the
        // real tables that follow are stored without a warning.
        l.set_jpeg_tables({});
        EXPECT_FALSE(l.jpeg_tables());
        const std::vector<std::uint8_t> first{0xFF, 0xD8, 0xFF, 0xD9};
        l.set_jpeg_tables(first);
        EXPECT_TRUE(log.lines().empty());
        // Differs from the first tag in content, so the comparison below shows which one was kept.
        l.set_jpeg_tables(std::vector<std::uint8_t>{0xFF, 0xD8, 0x01, 0xFF, 0xD9});
        EXPECT_EQ(l.jpeg_tables(), first);
    });
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"SWF contains multiple JPEGTables tags"}));
}

TEST_F(LibraryTest, TwoFontsOfOneQueryAreBothCharactersAndTheMapKeepsTheFirst) {
    run([&](UpdateContext& ctx) {
        auto& l = root_library(ctx).write(ctx.mc);
        auto first = font(ctx, 1, "Verdana", true, false);
        EXPECT_TRUE(l.register_character(1, first));
        // Names compare without case, so this is the same query as the first font's. It still
        // registers as character 2, because the rule of one font per query belongs to the font map
        // and not to the character table.
        EXPECT_TRUE(l.register_character(2, font(ctx, 2, "VERDANA", true, false)));
        auto found = l.fonts().get({FontType::Embedded, FontDescriptor::from_parts("verdana", true, false)});
        ASSERT_TRUE(found);
        EXPECT_EQ((*found)->id, 1);
        EXPECT_EQ(l.fonts().size(), 1u);
    });
}

// Layouts stand while the fonts' revision does: it moves with every font and
// name a lookup could find, and with nothing that finds the same.
TEST_F(LibraryTest, TheFontsRevisionMovesWithWhatALookupCouldFind) {
    run([&](UpdateContext& ctx) {
        auto lib = root_library(ctx);
        Library library(ctx);
        // One context serves all the steps, so a change of revision comes from the step and not
        // from a new context.
        LibraryLayoutContext fonts(library, lib.get(), ctx);
        struct Step {
            const char* what;
            std::function<void()> run;
            bool moves;
        };
        // The steps build on one another and must keep their order: the second font needs the
        // first Verdana in place to be a duplicate, and the export needs character 1 to exist, or
        // it would be refused.
        const std::vector<Step> steps{
            {"a font", [&] { lib.write(ctx.mc).register_character(1, font(ctx, 1, "Verdana", false, false)); }, true},
            {"a font of the same query",
             [&] { lib.write(ctx.mc).register_character(2, font(ctx, 2, "verdana", false, false)); }, false},
            {"a shape", [&] { lib.write(ctx.mc).register_character(3, graphic(ctx, lib->movie())); }, false},
            {"an export", [&] { lib.write(ctx.mc).register_export(1, WString::from_utf8("Face")); }, true},
            {"a global font",
             [&] {
                 // This font never becomes a character of the movie; it goes into the global map
                 // alone, which shows that the revision covers that map too.
                 auto f = font(ctx, 4, "Global", false, false);
                 const auto& g = std::get<ch::Font>(f).font;
                 library.global_fonts_mut().register_with_descriptor(g, g->descriptor);
             },
             true},
            {"default font names", [&] { ctx.root.default_fonts.set(pennon_core::DefaultFont::Sans, {"Arimo"}); },
             true},
            {"nothing", [] {}, false},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            // Read anew before each step, so a step is measured against its predecessor and not
            // against the start.
            const auto before = fonts.fonts_revision();
            ASSERT_TRUE(before);
            step.run();
            EXPECT_EQ(fonts.fonts_revision() != before, step.moves);
        }
        // Without the UI backend's fonts, lookups answer otherwise.
        LibraryLayoutContext bare(library, lib.get(), nullptr);
        EXPECT_NE(bare.fonts_revision(), fonts.fonts_revision());
    });
}

TEST_F(LibraryTest, FontLookupFallsBackThroughTheOtherStylesInOrder) {
    struct Case {
        bool bold, italic;  // query
        std::vector<std::pair<bool, bool>> registered;
        std::pair<bool, bool> expected;  // style of the font found
    };
    // No case registers the exact style asked for, so each answer comes from the fallback order.
    // In the first, bold is asked for: bold italic is missing, regular comes next and is found,
    // and the italic font, though registered earlier, is never reached.
    const std::vector<Case> cases = {
        // One flag: (true, true), (false, false), then the flipped pair.
        {true, false, {{false, true}, {false, false}}, {false, false}},
        {true, false, {{false, true}}, {false, true}},
        {false, true, {{true, true}, {false, false}}, {true, true}},
        // Both: (false, false), (true, false), (false, true).
        {true, true, {{false, true}, {true, false}}, {true, false}},
        // Neither: (true, false), (false, true), (true, true).
        {false, false, {{true, true}, {false, true}}, {false, true}},
        {false, false, {{true, true}}, {true, true}},
    };
    run([&](UpdateContext& ctx) {
        for (const auto& c : cases) {
            // A new map for each case, or fonts of earlier cases would be found first.
            FontMap map;
            for (auto [b, i] : c.registered) {
                Font f;
                f.descriptor = FontDescriptor::from_parts("arial", b, i);
                auto g = ctx.mc.alloc<Font>(f);
                map.register_with_descriptor(g, g->descriptor);
            }
            auto hit = map.find({FontType::Embedded, FontDescriptor::from_parts("Arial", c.bold, c.italic)});
            ASSERT_TRUE(hit);
            EXPECT_EQ(std::pair((*hit)->descriptor.is_bold, (*hit)->descriptor.is_italic), c.expected);
            // The fallback varies the style but never the font type: with the same name and style,
            // a device query finds nothing among embedded fonts.
            EXPECT_FALSE(map.find({FontType::Device, FontDescriptor::from_parts("Arial", c.bold, c.italic)}));
        }
    });
}

TEST_F(LibraryTest, ALibraryGoesWithItsMovie) {
    LogLines log("pennon_core::library", LogLines::AllLevels);
    run([&](UpdateContext& ctx) {
        root_library(ctx);
        // Held by nothing but this local handle, unlike the root movie, so it may be collected
        // once the update has ended.
        auto gone = SwfMovie::make(ctx.mc, pennon_common::tag_utils::SwfMovieData::empty(10, std::nullopt));
        auto lib = Library(ctx).library_for_movie_mut(gone);
        // The template refers back to its movie: the library alone keeps nothing.
        lib.write(ctx.mc).register_character(1, graphic(ctx, gone));
        EXPECT_EQ(Library(ctx).movie_count(), 2u);
    });
    // Runs between two updates, when the handles of the first are gone and the root decides what
    // lives on.
    shared_->player->collect_all();
    run([&](UpdateContext& ctx) {
        EXPECT_EQ(Library(ctx).movie_count(), 1u);
        EXPECT_TRUE(Library(ctx).library_for_movie(ctx.root.root_movie));
    });
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Released the libraries of 1 movies, 1 remain"}));
}

}  // namespace
}  // namespace pennon_library::library_test
