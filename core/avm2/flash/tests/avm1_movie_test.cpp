// An ActionScript 1/2 movie's clip inside an ActionScript 3 player gets its
// AVM1Movie object without a constructor run, and joins the orphans while
// it has no parent.
#include <gtest/gtest.h>

#include "core/avm2/flash/avm2_side.hpp"
#include "core/avm2/flash/class_lookup.hpp"
#include "core/avm2/flash/display_link.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/display/ops.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/clip_unload.hpp"
#include "core/timeline/movie_clip.hpp"
#include "harness_run.hpp"

namespace avm1_movie_test {

namespace {

TEST(FlashAvm1Movie, AnAvm1ClipGetsItsAvm1MovieObject) {
    pennon_loading::testing::HeadlessOptions options;
    options.movie = flash_test::program("Support");
    options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
    options.trace = [](std::string_view) {};
    auto opened = pennon_loading::testing::Headless::open(options);
    ASSERT_TRUE(opened) << opened.error();
    auto& h = **opened;
    h.step();
    // The rest of the test runs inside this callback, because ctx is handed out only here. A
    // failed ASSERT in it returns from the lambda alone, skipping the checks below it.
    h.player().mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        auto movie =
            pennon_display::SwfMovie::make(ctx.mc, pennon_common::tag_utils::SwfMovieData::empty(8, std::nullopt));
        const auto clip = pennon_timeline::new_movie_clip(ctx, movie);
        // From here on the clip must carry its script object: avm2_object is asked for it straight
        // after, with no script run in between. The clip was never given a parent, which is what
        // the orphans check at the end rests on.
        pennon_timeline::set_avm1movie(ctx, clip);
        const auto obj = pennon_display::avm2_object(clip);
        ASSERT_TRUE(obj);
        auto* pm = pennon_avm2_flash::machine_of(ctx);
        ASSERT_NE(pm, nullptr);
        EXPECT_EQ(pennon_avm2_flash::object_from_erased(obj).ptr->instance_class,
                  pennon_avm2_flash::builtin_class(pm->cx(), "flash.display.AVM1Movie"));
        // The line above went from clip to object; this one asks the clip for its script object
        // and must arrive at the same erased pointer.
        EXPECT_EQ(pennon_avm2_flash::script_object_of(clip)->ptr.erase(), obj) << "linked both ways";
        EXPECT_TRUE(ctx.root.orphans.contains(clip.erase()));
    });
}

}  // namespace

}  // namespace avm1_movie_test
