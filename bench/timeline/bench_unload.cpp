// Unloading a 100,000-clip tree of script-made AVM1 clips (the unloadMovie
// task: unload in place, an empty movie, the properties cleared) beside the
// same tree's removal through the display list's own remove path, in the
// same run. Each iteration builds a fresh tree with the timer paused.
#include <benchmark/benchmark.h>

#include <deque>

#include "core/display/ops.hpp"
#include "core/frame/action_queue.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/clip_unload.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/timeline_seams.hpp"

namespace {

using namespace pennon_display;
using pennon_core::UpdateContext;

// Times two ways of taking down the same clip tree, one tree per iteration. main builds the single
// player, movie and root clip, which both benchmarks reach through globals, so that setup has to
// finish before the registered benchmarks run. build_tree hangs a new tree under the root, run
// times the work passed to it, then clears up untimed.
constexpr int kClips = 100'000;
constexpr int kFanout = 10;

pennon_core::Player* g_player = nullptr;
SwfMovie g_movie;
DisplayObject g_root;

// Breadth first: each clip takes ten children until the tree holds kClips.
DisplayObject build_tree(UpdateContext& ctx) {
    auto make = [&](const DisplayObject& parent, std::int32_t depth) {
        auto clip = pennon_timeline::new_movie_clip(ctx, g_movie);
        clip.base_mut().flags |= flag::PLACED_BY_SCRIPT | flag::AVM1_SCRIPT_CREATED;
        replace_at_depth(ctx, parent, clip, depth);
        post_instantiation(ctx, clip, Instantiator::Avm1);
        return clip;
    };
    DisplayObject top = make(g_root, 1);
    std::deque<DisplayObject> open{top};
    int made = 1;
    // The count starts at 1 for the top clip, and the inner loop tests it too, so the tree stops
    // at exactly kClips: the other 99,999 clips fill 9,999 parents with ten children each and give
    // a tenth-thousandth parent nine.
    while (made < kClips) {
        DisplayObject parent = open.front();
        open.pop_front();
        for (int i = 0; i < kFanout && made < kClips; ++i, ++made) open.push_back(make(parent, i));
    }
    return top;
}

template <class Work>
void run(benchmark::State& state, Work work) {
    for (auto _ : state) {
        state.PauseTiming();
        DisplayObject top;
        g_player->mutate_with_update_context([&](UpdateContext& ctx) { top = build_tree(ctx); });
        state.ResumeTiming();
        g_player->mutate_with_update_context([&](UpdateContext& ctx) { work(ctx, top); });
        state.PauseTiming();
        g_player->mutate_with_update_context([&](UpdateContext& ctx) {
            remove_child_directly(ctx, top);
            // Drops whatever actions the iteration queued, so none carry over into the next one.
            ctx.root.actions = pennon_core::ActionQueue{};
        });
        g_player->collect_all();
        // The timer must be running again when the loop comes round, since the next pass begins by
        // pausing it.
        state.ResumeTiming();
    }
    state.counters["clips"] = kClips;
}

void BM_UnloadMovieTree(benchmark::State& state) {
    run(state, [](UpdateContext& ctx, const DisplayObject& top) { pennon_timeline::run_unload_movie_task(ctx, top); });
}

void BM_RemoveChildTree(benchmark::State& state) {
    run(state, [](UpdateContext& ctx, const DisplayObject& top) { remove_child(ctx, g_root, top); });
}

// The count is fixed because the library would otherwise pick it from the timed part alone,
// however long the untimed building takes.
BENCHMARK(BM_UnloadMovieTree)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RemoveChildTree)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    auto shared = pennon_timeline::install_timelines(pennon_core::PlayerBuilder()).build();
    // Borrowed: shared owns the player and outlives every use of this pointer.
    g_player = shared->player.get();
    g_player->set_display_list(make_display_list_service());
    g_player->mutate_with_update_context([&](UpdateContext& ctx) {
        create_stage(ctx);
        g_movie = SwfMovie::make(ctx.mc, pennon_common::tag_utils::SwfMovieData::empty(8, std::nullopt));
        ctx.root.root_movie = g_movie;
        g_root = pennon_timeline::new_movie_clip(ctx, g_movie);
        replace_at_depth(ctx, *stage_of(ctx), g_root, 0);
    });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The globals would otherwise keep their handles until static destruction, after the player
    // that shared holds has gone.
    g_root = DisplayObject();
    g_movie = SwfMovie();
    return 0;
}
