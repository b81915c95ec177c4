// A 50 MB zlib movie loaded as a child through the test navigator at
// 100 MB/s (100,000-byte pieces, one each millisecond of the fake clock,
// which follows the wall clock): the time from its last body byte to the
// hand-off (the target holding the movie), against Python's zlib.decompress
// of the same compressed body in the same run. While the body arrives, a
// "pennon-decompress" thread inflates it, so little is left at the end.
// Prints the medians of 5 alternating rounds and their ratio (goal <= 0.2).
// PIECE=N sets the bytes served each millisecond (other rates); NOISE=2
// makes the payload two bits of noise a byte (fewer literals, more inflated).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/loading/movie_load.hpp"
#include "core/loading/player_loads.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/loading/tests/test_navigator.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/movie_clip.hpp"
#include "swfbuild/swf_builder.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

const std::size_t kPiece = std::getenv("PIECE") ? std::strtoul(std::getenv("PIECE"), nullptr, 10) : 100000;

void write(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Binary data of four bits of noise a byte, which zlib halves.
Bytes big_movie() {
    swfbuild::MovieBuilder m(10);
    m.stage(160, 120).frame_rate(5).compression(swfbuild::Compression::Zlib);
    std::uint32_t state = 12345;
    Bytes block(1 << 20);
    // Zlib's default level makes about 0.6 byte of each of four bits of
    // noise (84 blocks give 50 MB), 0.3 of two bits (166 blocks).
    const bool two_bits = std::getenv("NOISE") && std::string(std::getenv("NOISE")) == "2";
    const std::uint16_t blocks = two_bits ? 166 : 84;
    for (std::uint16_t id = 1; id <= blocks; ++id) {
        for (auto& b : block) {
            state = state * 1664525u + 1013904223u;
            b = static_cast<std::uint8_t>('a' + (state >> (two_bits ? 30 : 28)));
        }
        Bytes body = {static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8), 0, 0, 0, 0};
        body.insert(body.end(), block.begin(), block.end());
        m.raw(87, body, true);
    }
    m.show_frame().end();
    return m.build();
}

Bytes host() {
    swfbuild::MovieBuilder m(10);
    m.stage(160, 120).frame_rate(5);
    m.show_frame().end();
    return m.build();
}

double ours(const fs::path& dir) {
    using namespace pennon_loading::testing;
    TestNavigator* nav = nullptr;
    std::atomic<bool> served{false};
    Clock::time_point last_byte{};
    HeadlessOptions o;
    o.url = "http://pennon.test/host.swf";
    o.navigator = [&] {
        auto n = std::make_unique<TestNavigator>(dir);
        n->route(
            "big.swf",
            Route{.file = "big.swf", .chunks = {kPiece}, .delay = std::chrono::milliseconds(1), .on_last_byte = [&] {
                      last_byte = Clock::now();
                      served = true;
                  }});
        nav = n.get();
        return n;
    };
    auto opened = Headless::open(o);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error().c_str());
        std::exit(1);
    }
    auto& h = **opened;
    auto& shared = *h.shared();
    std::optional<pennon_display::DisplayObject> target;
    {
        std::lock_guard lock(shared.mutex);
        std::optional<pennon::Future<pennon_core::LoadResult>> f;
        shared.player->mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
            auto root = *pennon_display::root_clip_timeline(ctx);
            target = pennon_timeline::new_movie_clip(ctx, root.base().movie);
            pennon_display::replace_at_depth(ctx, *pennon_display::stage_of(ctx), *target, 1);
            pennon_timeline::post_instantiation(ctx, *target, true, false);
            f = pennon_loading::load_movie_into_clip(
                ctx, *target, pennon_core::Request::get("big.swf"), std::nullopt,
                pennon_loading::LoaderVmData(pennon_loading::Avm1LoaderData{root, std::nullopt}));
        });
        nav->spawn_future(std::move(*f));
    }
    auto handed_off = [&] {
        std::lock_guard lock(shared.mutex);
        bool done = false;
        shared.player->mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
            const auto* l = pennon_loading::load_manager(ctx)->get(pennon_loading::load_manager(ctx)->handles().back());
            done = !l || l->state != pennon_loading::LoaderState::Waiting;
        });
        return done;
    };
    nav->run();
    // The fake clock follows the wall clock a millisecond at a time.
    const auto start = Clock::now();
    for (int ms = 1; !served; ++ms) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(ms));
        h.advance_clock(std::chrono::milliseconds(1));
        nav->wake_due();
    }
    // The end of the body is one more piece's wait on the fake clock.
    for (int i = 0; i < 1000 && !handed_off(); ++i) {
        h.advance_clock(std::chrono::milliseconds(1));
        nav->wake_due();
    }
    const auto end = Clock::now();
    if (!handed_off()) {
        std::fprintf(stderr, "the load never reached its hand-off\n");
        std::exit(1);
    }
    return std::chrono::duration<double>(end - last_byte).count();
}

double python(const fs::path& zlib_body) {
    const std::string cmd =
        "python3 -c \"import sys,time,zlib; d=open(sys.argv[1],'rb').read(); "
        "t=time.perf_counter(); zlib.decompress(d); print(time.perf_counter()-t)\" '" +
        zlib_body.string() + "'";
    double s = -1;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        if (std::fscanf(p, "%lf", &s) != 1) s = -1;
        pclose(p);
    }
    return s;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    char tmpl[] = "/tmp/pennon-child-bench-XXXXXX";
    const fs::path dir = ::mkdtemp(tmpl);
    const Bytes movie = big_movie();
    write(dir / "big.swf", movie);
    write(dir / "host.swf", host());
    write(dir / "body.zlib", Bytes(movie.begin() + 8, movie.end()));
    const std::uint32_t declared =
        movie[4] | movie[5] << 8 | movie[6] << 16 | static_cast<std::uint32_t>(movie[7]) << 24;
    std::printf("movie: %.1f MB zlib, %.1f MB inflated\n", movie.size() / 1e6, declared / 1e6);
    std::vector<double> a, b;
    for (int round = 0; round < 5; ++round) {
        a.push_back(ours(dir));
        b.push_back(python(dir / "body.zlib"));
    }
    fs::remove_all(dir);
    const double o = median(a), p = median(b);
    std::printf(
        "last body byte to hand-off, median of 5: %.4f s; python3 zlib.decompress of the body: %.4f s; "
        "ratio %.3f (goal <= 0.2)\n",
        o, p, o / p);
    return 0;
}
