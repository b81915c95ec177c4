// Preload of a 50 MB zlib movie of shapes, lossless and JPEG bitmaps and
// sprites (bench/swf/make_movie.py) beside the anchor, the SWF reader's bare
// tag walk of the same decompressed body (headers only, into every sprite),
// in the same run. Preload runs in the player's slices: 10,000 bytes between
// clock reads, three quarters of a 24 fps frame each. The streamed road feeds
// the file in 64 KiB chunks to background decompression first and reports
// the heap it holds against the body. A second anchor reads every tag's
// record with the SWF reader.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "core/common/preparse.hpp"
#include "core/timeline/tests/streamed_exact.hpp"
#include "core/timeline/timeline_seams.hpp"
#include "swf/read.hpp"
#include "swf/tag_utils.hpp"
#include "swf/tests/support/parse_all.hpp"
#include "swf/types/text.hpp"

namespace {

using namespace std::chrono_literals;
using pennon_common::tag_utils::SwfMovieData;

const std::vector<std::uint8_t>& file() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::ifstream in(TIMELINE_BENCH_MOVIE, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

const SwfMovieData& movie() {
    static const SwfMovieData m = *SwfMovieData::from_data(file(), "http://h.test/big.swf", std::nullopt);
    return m;
}

std::size_t walk(std::span<const std::uint8_t> tags, std::uint8_t version, int depth) {
    std::size_t count = 0;
    swf::read::Reader r(tags, version);
    (void)swf::tag_utils::decode_tags(r, [&](swf::read::Reader& body, swf::TagCode code, std::uint32_t) {
        ++count;
        if (code == swf::TagCode::End) return swf::tag_utils::HandlerResult(swf::tag_utils::ControlFlow::Exit);
        if (code == swf::TagCode::DefineSprite && depth < 16) {
            auto sprite = body.read_define_sprite();
            if (sprite) count += walk(sprite->tags, version, depth + 1);
        }
        return swf::tag_utils::HandlerResult(swf::tag_utils::ControlFlow::Continue);
    });
    return count;
}

void BM_BareTagWalk(benchmark::State& state) {
    const auto& m = movie();
    std::size_t tags = 0;
    for (auto _ : state) {
        tags = walk(*m.data, m.version(), 0);
        benchmark::DoNotOptimize(tags);
    }
    state.counters["tags"] = static_cast<double>(tags);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * m.data->size()));
}

// A second anchor: the SWF reader reading the record of every tag.
void BM_ReadEveryRecord(benchmark::State& state) {
    const auto& m = movie();
    for (auto _ : state) {
        swf_test::ParseReport report;
        swf_test::parse_all_tags(*m.data, m.version(), report);
        if (!report.failures.empty()) state.SkipWithError(report.failures.front().c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * m.data->size()));
}

// The timeline's preload of the whole body in the player's slices; the
// library is dropped outside the timing.
void BM_Preload(benchmark::State& state) {
    const auto& m = movie();
    std::size_t slices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto root = pennon_timeline::make_shared_for_movie(m);
        auto player = pennon_timeline::install_timelines(pennon_core::PlayerBuilder()).build();
        pennon_common::tag_utils::SwfMovie handle;
        player->player->mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
            ctx.root.root_movie = handle = pennon_common::tag_utils::SwfMovie::make(ctx.mc, m);
        });
        state.ResumeTiming();
        slices = 0;
        for (bool done = false; !done;) {
            auto budget = pennon_timeline::ExecutionBudget::limited(10'000, 750ms / 24, pennon_platform::now());
            player->player->mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
                pennon_timeline::DefineTarget target{ctx, handle,
                                                     pennon_library::Library(ctx).library_for_movie_mut(handle)};
                pennon_timeline::PreloadEnv env;
                env.movie = &m;
                env.ctx = &ctx;
                env.define = &target;
                done = pennon_timeline::preload_timeline(*root, budget, 0, &env);
            });
            ++slices;
        }
        state.PauseTiming();
        if (root->frames_loaded() != m.header.header.num_frames) state.SkipWithError("not every frame preloaded");
        root.reset();
        player.reset();
        state.ResumeTiming();
    }
    state.counters["slices"] = static_cast<double>(slices);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * m.data->size()));
}

// From the first chunk to the last frame preloaded, without and with
// pre-parsing (as a loaded movie has it).
void BM_StreamedPreload(benchmark::State& state) {
    const bool parse_ahead = state.range(0) != 0;
    pennon_timeline::testing::StreamedRun run;
    pennon_timeline::testing::ExactCheck exact;
    bool checked = false;
    for (auto _ : state) {
        // A download of 200 MB/s, so that chunks do not pile up in the
        // decompressor's channel as they would if sent all at once.
        const auto start = std::chrono::steady_clock::now();
        auto pace = [&](std::size_t sent) {
            std::this_thread::sleep_until(start +
                                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                              std::chrono::duration<double>(static_cast<double>(sent) / 200e6)));
        };
        run = pennon_timeline::testing::stream_and_preload(file(), 64 * 1024, 10'000, 750ms / 24, parse_ahead, pace);
        if (!run.complete || run.frames_loaded != run.header_frames) state.SkipWithError("preload incomplete");
        state.PauseTiming();
        if (!checked && run.complete) {
            // Once: the stage built from the result against where the
            // movie's script put the first frame (untimed).
            checked = true;
            exact = pennon_timeline::testing::check_stage_exact(
                run, pennon_timeline::testing::read_layout(std::string(TIMELINE_BENCH_MOVIE) + ".layout"));
            for (const auto& f : exact.faults) std::fprintf(stderr, "inexact: %s\n", f.c_str());
            if (!exact.faults.empty()) state.SkipWithError("picks or bounds inexact");
        }
        run.player.reset();
        run.root.reset();
        run.movie.reset();
        while (pennon_common::preparse::running_threads() > 0) std::this_thread::yield();
        state.ResumeTiming();
    }
    const double body = static_cast<double>(run.body_len);
    state.counters["frames"] = run.frames_loaded;
    state.counters["preload_ms"] = run.preload_ms;
    state.counters["heap_done_x_body"] = static_cast<double>(run.heap_done) / body;
    state.counters["heap_preload_peak_x_body"] = static_cast<double>(run.heap_peak) / body;
    state.counters["heap_download_peak_x_body"] = static_cast<double>(run.heap_download_peak) / body;
    state.counters["body_MB"] = body / (1 << 20);
    state.counters["exact_points"] = static_cast<double>(exact.points);
    state.counters["exact_fill_hits"] = static_cast<double>(exact.shape_hits);
    state.counters["exact_faults"] = static_cast<double>(exact.faults.size());
}

BENCHMARK(BM_BareTagWalk)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ReadEveryRecord)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Preload)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_StreamedPreload)->ArgName("parse_ahead")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
