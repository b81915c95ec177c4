// The Position tab's "Character" text over a movie from our SWF writer: an
// exported sprite shows its id and export name, another its id alone, the
// stage 65535.
#include <gtest/gtest.h>

#include <fstream>

#include "core/debug_ui/character_text.hpp"
#include "debug_ui_fixture.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/files/temp_folder.hpp"

namespace pennon_debug_ui::character_text_test {
namespace {

// Writes a small SWF into a temporary folder while the base SetUp asks for the movie's path, then
// plays it headless and checks the text for two placed sprites and the stage.
class DebugCharacterText : public testing::DebugUiTest {
protected:
    std::filesystem::path movie_path() override {
        constexpr std::uint16_t kExportAssets = 56;
        swfbuild::MovieBuilder movie(8);
        movie.stage(200, 100).frame_rate(30);
        swfbuild::TagStream empty;
        empty.show_frame().end();
        swfbuild::ByteWriter exports;
        // One entry, then character id 1 with its name; sprite 2 is left out, so its text stays
        // "2".
        exports.u16(1).u16(1).str("HeroClip");
        movie.define_sprite(1, empty).define_sprite(2, empty).raw(kExportAssets, exports.data());
        swfbuild::Place hero;
        hero.id = 1;
        hero.depth = 1;
        // The instance name is what named() looks up, separate from the export name "HeroClip".
        hero.name = "hero";
        swfbuild::Place plain;
        plain.id = 2;
        plain.depth = 2;
        plain.name = "plain";
        movie.place(hero).place(plain).show_frame().end();
        const auto path = folder.path / "exports.swf";
        const auto bytes = movie.build();
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before the player opens the path.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // As a member it exists before SetUp calls movie_path() and outlives the player, which
    // TearDown resets.
    testlib::TempFolder folder{"debug-character"};
};

TEST_F(DebugCharacterText, TheExportNameFollowsTheIdWhenTheMovieExportsIt) {
    with_ctx([&](UpdateContext& ctx) {
        EXPECT_EQ(character_text(ctx, named(ctx, "hero")), "1 HeroClip");
        EXPECT_EQ(character_text(ctx, named(ctx, "plain")), "2");
        EXPECT_EQ(character_text(ctx, *pennon_display::stage_of(ctx)), "65535");
    });
}

}  // namespace
}  // namespace pennon_debug_ui::character_text_test
