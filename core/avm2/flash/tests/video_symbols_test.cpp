// A Video subclass bound by SymbolClass to a DefineVideoStream: a script's
// `new` of it makes an instance of the library video (its stream
// definition), while a plain Video gets a display object of its own.
#include <gtest/gtest.h>

#include "built_movie.hpp"
#include "core/avm2/flash/avm2_side.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/display/video_object.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "testlib/files/temp_folder.hpp"
#include "wstr/ops.hpp"

namespace video_symbols_test {

namespace {

TEST(FlashVideoSymbols, LinkedClassMakesTheLibraryVideo) {
    auto mb = flash_test::movie_around("LinkedVideos");
    mb.define_video_stream(5, 1, 64, 48, 2);
    mb.symbol_class({{5, "LinkedVideo"}});
    mb.show_frame();
    testlib::TempFolder folder("linked-videos");
    const auto path = folder.path / "linked_videos.swf";
    flash_test::write_movie(mb, path);
    auto lines = std::make_shared<std::vector<std::string>>();
    pennon_loading::testing::HeadlessOptions options;
    options.movie = path;
    options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
    options.trace = [lines](std::string_view line) { lines->emplace_back(line); };
    auto opened = pennon_loading::testing::Headless::open(options);
    ASSERT_TRUE(opened) << (opened ? "" : opened.error());
    auto& h = **opened;
    h.step();
    EXPECT_EQ(*lines, (std::vector<std::string>{"made true 2"}));
    // The source each Video shows: 1 for the library's stream definition.
    std::map<std::string, std::size_t> sources;
    h.player().mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        auto root = *pennon_display::container_of(*pennon_display::stage_of(ctx))->child_at_depth(0);
        for (const auto& child : *pennon_display::container_of(root)->render_list()) {
            if (child.kind() != pennon_display::Kind::Video || !child.base().name) continue;
            const bool linked = child.base().name->as_wstr() == pennon_wstr::WStr::from_latin1("linked");
            sources[linked ? "linked" : "plain"] = child.as<pennon_display::VideoRecord>()->source.index();
        }
    });
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources["linked"], 1u);
    EXPECT_NE(sources["plain"], 1u);
}

}  // namespace

}  // namespace video_symbols_test
