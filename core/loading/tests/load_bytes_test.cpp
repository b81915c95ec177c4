// Loader.loadBytes: a movie is preloaded at once and completes when the
// frame it was given in ends; an image completes one frame later.
#include <gtest/gtest.h>

#include "core/loading/tests/load_player.hpp"

namespace load_bytes_test {

namespace {

using namespace pennon_loading::testing;

// Each file gets its own player, so a log starts empty of the other case's events.
TEST(LoadBytes, AMovieCompletesAtTheFramesEndAnImageAFrameLater) {
    struct Case {
        const char* file;
        // Number of run_frame calls needed after the load call: 1 for the movie, 2 for the image.
        int frames_to_complete;
        bool init_and_complete;  // an image's LoaderInfo hears them at its completion
    };
    for (const auto& c : {Case{"testsrc.swf", 1, false}, Case{"plasma.jpg", 2, true}}) {
        LoadPlayer p;
        const auto target = p.level(3);
        const Bytes bytes = read_file(c.file);
        const auto n = std::to_string(bytes.size());
        std::optional<pennon_loading::LoaderHandle> handle;
        p.update([&](UpdateContext& ctx) {
            auto info = ctx.mc.alloc<pennon_core::PropertyBag>().erase();
            auto domain = ctx.mc.alloc<pennon_core::PropertyBag>().erase();
            auto loaded = pennon_loading::load_bytes_into_loader(
                ctx, target, bytes,
                pennon_loading::Avm2LoaderData{std::nullopt, info, domain,
                                               pennon_common::tag_utils::SandboxType::LocalWithFile},
                "http://pennon.test/testsrc.swf");
            ASSERT_TRUE(loaded) << c.file;
            // handles() lists by slot, so back() is the load in the highest slot.
            handle = pennon_loading::load_manager(ctx)->handles().back();
        });
        // Gives an empty optional once the manager no longer knows the handle, which equals no
        // LoaderState, so a load retired too early fails the comparisons below.
        auto state = [&] {
            std::optional<pennon_loading::LoaderState> s;
            p.update([&](UpdateContext& ctx) {
                if (const auto* l = pennon_loading::load_manager(ctx)->get(*handle)) s = l->state;
            });
            return s;
        };
        // Both the first progress and the whole one came inside the call.
        ASSERT_GE(p.log->size(), 2u) << c.file;
        // Read from index 0, so anything the player logged before the load call would shift these
        // two entries.
        EXPECT_EQ((*p.log)[0], (Heard{"progress", {"0", n}})) << c.file;
        EXPECT_EQ((*p.log)[1].name, "progress") << c.file;
        EXPECT_EQ((*p.log)[1].args[0], (*p.log)[1].args[1]) << c.file << ": everything loaded";
        // state() takes the player's mutex through update(), so it is read before this pass locks
        // it. For the image the state is checked twice, before frame 1 and before frame 2, and
        // Loaded is expected only after the second.
        for (int frame = 1; frame <= c.frames_to_complete; ++frame) {
            EXPECT_EQ(state(), pennon_loading::LoaderState::Parsing) << c.file << " before frame " << frame;
            std::lock_guard lock(p.shared->mutex);
            p.shared->player->run_frame();
        }
        EXPECT_EQ(state(), pennon_loading::LoaderState::Loaded) << c.file;
        // The movie is Loaded here without "complete" in the log.
        const bool heard = std::find(p.log->begin(), p.log->end(), Heard{"complete", {}}) != p.log->end();
        EXPECT_EQ(heard, c.init_and_complete) << c.file;
    }
}

}  // namespace

}  // namespace load_bytes_test
