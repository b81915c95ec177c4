#pragma once
// A movie file fed in chunks to background decompression as a download
// would, then its root timeline preloaded slice by slice until complete, with
// the heap held above the starting point sampled after every chunk and slice.
#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>

#include "core/common/movie_decompress.hpp"
#include "core/common/swf_movie.hpp"
#include "core/common/tests/movie_test_support.hpp"
#include "core/library/library.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/define_target.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/preload.hpp"
#include "core/timeline/preload_env.hpp"
#include "core/timeline/timeline_seams.hpp"
#include "gc/arena.hpp"
#include "platform/clock.hpp"

namespace pennon_timeline::testing {

// Bytes the allocator has handed out and not had back (small blocks and mapped ones).
inline std::size_t heap_in_use() {
    const auto m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

struct StreamedRun {
    std::size_t body_len = 0;
    // Held above the start: the worst sample while the chunks went out (the
    // decompressor's buffer grows by doubling), the worst while preloading,
    // and once preload completed.
    std::size_t heap_download_peak = 0;
    std::size_t heap_peak = 0;
    std::size_t heap_done = 0;
    std::size_t slices = 0;
    std::uint16_t frames_loaded = 0;
    std::uint16_t header_frames = 0;
    bool background = false;
    bool complete = false;
    double preload_ms = 0;
    std::shared_ptr<MovieClipShared> root;
    // The headless player whose library the definitions go to.
    std::shared_ptr<pennon_core::SharedPlayer> player;
    pennon_gc::Gc<pennon_library::MovieLibrary> library;
    pennon_common::tag_utils::SwfMovie handle;
    std::optional<pennon_common::tag_utils::SwfMovieData> movie;
};

// `time_limit` is each slice's time; 0 stops every slice at its first clock
// read, so slices end every `ops` bytes whatever the machine's speed.
// `paced`, when given, is called before each chunk goes out (a benchmark's
// download rate; tests send as fast as they can).
template <class Pace = std::nullptr_t>
StreamedRun stream_and_preload(std::span<const std::uint8_t> file, std::size_t chunk, std::size_t ops,
                               pennon_platform::Duration time_limit, bool parse_ahead, Pace paced = nullptr) {
    using pennon_common::tag_utils::BackgroundDecompress;
    using pennon_common::tag_utils::SwfMovieData;
    StreamedRun run;
    const std::size_t start = heap_in_use();
    auto sample = [&](std::size_t& peak) {
        const std::size_t now = heap_in_use();
        if (now > start && now - start > peak) peak = now - start;
    };
    std::optional<BackgroundDecompress> bg;
    for (std::size_t pos = 0; pos < file.size(); pos += chunk) {
        const std::size_t end = std::min(file.size(), pos + chunk);
        if constexpr (!std::is_same_v<Pace, std::nullptr_t>) paced(end);
        if (!bg) bg = BackgroundDecompress::start(file.first(end));
        else bg->send_chunk(file.subspan(pos, end - pos));
        sample(run.heap_download_peak);
    }
    if (bg) {
        bg->finish();
        auto r = movie_test::wait(bg->result());
        if (r && *r) {
            run.background = true;
            run.movie = SwfMovieData::from_swf_buf(std::move(**r), file.size(), "http://h.test/big.swf", std::nullopt);
        }
        bg.reset();
    }
    if (!run.movie) {
        auto m = SwfMovieData::from_data(file, "http://h.test/big.swf", std::nullopt);
        if (!m) return run;
        run.movie = std::move(*m);
    }
    sample(run.heap_download_peak);
    if (parse_ahead) run.movie->parse_ahead();
    run.body_len = run.movie->data->size();
    run.header_frames = run.movie->header.header.num_frames;
    run.root = make_shared_for_movie(*run.movie);
    run.player = pennon_timeline::install_timelines(pennon_core::PlayerBuilder()).build();
    auto& handle = run.handle;
    run.player->player->mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        ctx.root.root_movie = handle = pennon_common::tag_utils::SwfMovie::make(ctx.mc, *run.movie);
        run.library = pennon_library::Library(ctx).library_for_movie_mut(handle);
    });
    PreloadEnv env;
    env.movie = &*run.movie;
    const auto t0 = std::chrono::steady_clock::now();
    for (;;) {
        auto budget = ExecutionBudget::limited(ops, time_limit, pennon_platform::now());
        ++run.slices;
        bool done = false;
        run.player->player->mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
            DefineTarget target{ctx, handle, run.library};
            env.ctx = &ctx;
            env.define = &target;
            done = preload_timeline(*run.root, budget, 0, &env);
            env.ctx = nullptr;
            env.define = nullptr;
        });
        sample(run.heap_peak);
        if (done) break;
    }
    run.preload_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    run.complete = run.root->preload_done();
    run.frames_loaded = run.root->frames_loaded();
    const std::size_t now = heap_in_use();
    run.heap_done = now > start ? now - start : 0;
    return run;
}

}  // namespace pennon_timeline::testing
