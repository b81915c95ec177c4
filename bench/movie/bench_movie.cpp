// Time from the last downloaded byte to a movie ready to play (built, and the
// shapes of its first frame parsed or taken by the main thread), for a zlib
// movie of about 50 MB of shapes; all_shapes_ms is the time until the main
// thread has every shape of the movie, walking them back to back. The download is fed in 64 KiB chunks at a fixed rate;
// only the time after its last byte counts. walk_ms is the main thread's walk over every shape alone; with `ahead` the
// main thread reaches the shapes after the workers (it waits for them before walking, as a timeline playing at its
// frame rate would), which is where pre-parsing pays.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "core/common/movie_decompress.hpp"
#include "core/common/preparse.hpp"
#include "core/common/swf_movie.hpp"
#include "core/common/tests/movie_test_support.hpp"
#include "swf/read.hpp"
#include "swfbuild/swf_builder.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using pennon_common::tag_utils::BackgroundDecompress;
using pennon_common::tag_utils::SwfMovieData;

constexpr std::size_t kTargetCompressed = 50u << 20;
constexpr std::size_t kChunk = 64 * 1024;
constexpr double kDownloadBytesPerSecond = 100e6;

// Shapes of pseudo-random edges, until the compressed file reaches the target.
const swfbuild::Bytes& movie_file() {
    static const swfbuild::Bytes* file = [] {
        std::uint32_t seed = 12345;
        auto rnd = [&](std::int32_t span) {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<std::int32_t>((seed >> 8) % static_cast<std::uint32_t>(span)) - span / 2;
        };
        swfbuild::MovieBuilder m(10);
        m.compression(swfbuild::Compression::Zlib).stage(800, 600);
        std::size_t shapes = 860000;
        for (std::size_t i = 0; i < shapes; ++i) {
            swfbuild::ShapeBuilder s(3, static_cast<std::uint16_t>(1 + i % 65000));
            s.bounds({-4000, 4000, -4000, 4000});
            swfbuild::Fill fill;
            fill.color = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 90, 255};
            s.fill(fill);
            s.move_to(rnd(2000), rnd(2000)).fill1(1);
            for (int e = 0; e < 12; ++e) {
                if (e % 3 == 2) s.curve_to(rnd(800), rnd(800), rnd(800), rnd(800));
                else s.line_to(rnd(1500), rnd(1500));
            }
            m.define_shape(s);
            if (i % 1000 == 999) m.show_frame();
        }
        m.show_frame();
        return new swfbuild::Bytes(m.build());
    }();
    return *file;
}

// The main thread's walk: every shape taken when pre-parsed, else parsed. With
// `first_frame`, it stops at the first ShowFrame.
std::size_t walk_shapes(const SwfMovieData& movie, bool first_frame) {
    std::span<const std::uint8_t> data(*movie.data);
    std::size_t pos = 0, shapes = 0;
    while (data.size() - pos >= 2) {
        std::uint16_t word = static_cast<std::uint16_t>(data[pos] | (data[pos + 1] << 8));
        std::uint32_t len = word & 0x3F;
        pos += 2;
        if (len == 0x3F) {
            std::memcpy(&len, data.data() + pos, 4);
            pos += 4;
        }
        std::uint16_t code = word >> 6;
        if (code == 0 || len > data.size() - pos) break;
        if (code == 1 && first_frame) break;
        auto body = data.subspan(pos, len);
        if (code == 32) {
            std::optional<pennon_common::preparse::Preparsed> got;
            if (movie.preparse) got = movie.preparse->take(data, body);
            if (!got) {
                swf::read::Reader r(body, movie.version());
                auto s = r.read_define_shape(3);
                benchmark::DoNotOptimize(s);
            }
            ++shapes;
        }
        pos += len;
    }
    return shapes;
}

void wait_preparse_idle() {
    while (pennon_common::preparse::running_threads() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void BM_LastByteToPlayable(benchmark::State& state) {
    const bool background = state.range(0) != 0;
    const bool preparse = state.range(1) != 0;
    const bool ahead = state.range(2) != 0;
    const auto& file = movie_file();
    std::span<const std::uint8_t> all(file);
    std::size_t shapes = 0;
    double all_ms = 0;
    double walk_ms = 0;
    for (auto _ : state) {
        // The download, paced; with background decompression every chunk goes
        // to the decompression thread as it arrives.
        std::optional<BackgroundDecompress> bg;
        auto start = Clock::now();
        for (std::size_t pos = 0; pos < file.size(); pos += kChunk) {
            std::size_t end = std::min(file.size(), pos + kChunk);
            auto due = start + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(static_cast<double>(end) / kDownloadBytesPerSecond));
            std::this_thread::sleep_until(due);
            if (background) {
                if (!bg) bg = BackgroundDecompress::start(all.first(end));
                else bg->send_chunk(all.subspan(pos, end - pos));
            }
        }
        auto last_byte = Clock::now();
        std::optional<SwfMovieData> movie;
        if (bg) {
            bg->finish();
            // The loader's await, done here by polling with a waking sink.
            std::optional<swf::SwfBuf> buf;
            auto r = movie_test::wait(bg->result());
            if (r && *r) buf = std::move(**r);
            if (buf) movie = SwfMovieData::from_swf_buf(std::move(*buf), file.size(), "http://h/big.swf", std::nullopt);
        }
        if (!movie) movie = *SwfMovieData::from_data(file, "http://h/big.swf", std::nullopt);
        if (preparse) movie->parse_ahead();
        walk_shapes(*movie, true);
        auto first_frame = Clock::now();
        if (ahead) wait_preparse_idle();
        auto walk_start = Clock::now();
        shapes = walk_shapes(*movie, false);
        auto all_shapes = Clock::now();
        walk_ms += std::chrono::duration<double, std::milli>(all_shapes - walk_start).count();
        state.SetIterationTime(std::chrono::duration<double>(first_frame - last_byte).count());
        all_ms += std::chrono::duration<double, std::milli>(all_shapes - last_byte).count();
        movie.reset();
        wait_preparse_idle();
    }
    state.counters["shapes"] = static_cast<double>(shapes);
    state.counters["all_shapes_ms"] = benchmark::Counter(all_ms, benchmark::Counter::kAvgIterations);
    state.counters["walk_ms"] = benchmark::Counter(walk_ms, benchmark::Counter::kAvgIterations);
    state.counters["compressed_MB"] = static_cast<double>(file.size()) / (1 << 20);
}

BENCHMARK(BM_LastByteToPlayable)
    ->ArgNames({"background", "preparse", "ahead"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({0, 1, 0})
    ->Args({1, 1, 0})
    ->Args({1, 1, 1})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
