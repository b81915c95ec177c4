// Display properties from AVM1 scripts: 10^6 iterations of
// `c._x = c._x + 1; c._rotation += 1` on a placed clip in the headless
// player beside `node --jitless` running the same loop on an object whose
// accessors do the same twips rounding and rotation normalisation (same
// run); and the frame time of 500 clips each moved by its own onEnterFrame.
// The loop's time is the step that runs its frame less the step of the same
// movie whose frame does not call the loop, the best of three; five rounds
// alternate with node's best of three, and the median round's ratio is
// printed beside the ratio of the overall bests.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "avm1asm/avm1asm.hpp"
#include "bench/common/node_runs.hpp"
#include "core/avm1/player_side.hpp"
#include "core/loading/tests/headless.hpp"
#include "swfbuild/swf_builder.hpp"

namespace {

using Clock = std::chrono::steady_clock;

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A red square (sprite 2, exported as "sq") placed as "c"; frame 1 runs `code`.
std::vector<std::uint8_t> movie(const std::vector<std::uint8_t>& code) {
    swfbuild::MovieBuilder m(8);
    m.stage(100, 100).frame_rate(24).background({255, 255, 255, 255});
    swfbuild::ShapeBuilder shape(3, 1);
    shape.bounds({-200, 200, -200, 200});
    const auto fill = shape.fill(swfbuild::Fill::solid({255, 0, 0, 255}));
    shape.move_to(-200, -200).fill1(fill).line_to(400, 0).line_to(0, 400).line_to(-400, 0).line_to(0, -400);
    m.define_shape(shape);
    swfbuild::TagStream sprite;
    swfbuild::Place inner;
    inner.id = 1;
    sprite.place(inner).show_frame().end();
    m.define_sprite(2, sprite);
    swfbuild::ByteWriter w;
    w.u16(1).u16(2).str("sq");
    m.raw(56, w.data());
    swfbuild::Place c;
    c.id = 2;
    c.name = "c";
    c.matrix = swfbuild::Matrix::translate(400, 400);
    m.place(c);
    m.do_action(code);
    m.show_frame().end();
    return m.build();
}

std::unique_ptr<pennon_loading::testing::Headless> open(const std::vector<std::uint8_t>& swf, const char* name,
                                                        std::string* last_trace) {
    const std::string path = std::string("/tmp/bench_avm1_clips_") + name + ".swf";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(swf.data()), static_cast<std::streamsize>(swf.size()));
    pennon_loading::testing::HeadlessOptions o;
    o.movie = path;
    o.avm1 = [] { return std::make_unique<pennon_core::avm1::PlayerAvm1Side>(); };
    o.trace = [last_trace](std::string_view line) {
        if (last_trace) *last_trace = line;
    };
    auto h = pennon_loading::testing::Headless::open(o);
    if (!h) {
        std::fprintf(stderr, "%s\n", h.error().c_str());
        return nullptr;
    }
    return std::move(*h);
}

double first_step_seconds(const std::vector<std::uint8_t>& swf, std::string* last_trace) {
    auto h = open(swf, "loop", last_trace);
    if (!h) return -1;
    const auto t0 = Clock::now();
    h->step();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

}  // namespace

int main() {
    const std::string programs = BENCH_PROGRAMS;
    const auto loop = avm1asm::assemble_block(read_text(programs + "/loop.asm"));
    const auto many = avm1asm::assemble_block(read_text(programs + "/many.asm"));
    if (!loop || !many) {
        std::fprintf(stderr, "assembly failed\n");
        return 1;
    }
    // The same frame without the call of the loop.
    const auto idle = avm1asm::assemble_block("Push 1\nPop\nEnd\n");
    const auto with_loop = movie(*loop);
    const auto without = movie(*idle);
    // Five rounds, ours and node's taken in turn so that both see the same
    // load; each round's ratio of bests, and their median.
    std::string result, node_line;
    std::vector<double> ratios;
    double ours_best = 1e9, node_best = 1e9;
    for (int round = 0; round < 5; ++round) {
        double best = 1e9, base = 1e9;
        for (int i = 0; i < 3; ++i) {
            best = std::min(best, first_step_seconds(with_loop, &result));
            base = std::min(base, first_step_seconds(without, nullptr));
        }
        const double ours = best - base;
        const double node = bench_node::best_of_three(NODE_PROGRAM, programs + "/clips.js", "", node_line);
        ours_best = std::min(ours_best, ours);
        node_best = std::min(node_best, node);
        ratios.push_back(ours / node);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("%-24s %10s %16s %8s %8s\n", "loop", "avm1 s", "node --jitless s", "ratio", "median");
    std::printf("%-24s %10.4f %16.4f %8.2f %8.2f   (%s | %s)\n", "c._x, c._rotation 10^6", ours_best, node_best,
                ours_best / node_best, ratios[2], result.c_str(), node_line.c_str());

    // 500 clips, each moved by its own onEnterFrame.
    auto h = open(movie(*many), "many", nullptr);
    if (!h) return 1;
    h->step();
    for (int i = 0; i < 10; ++i) h->step();
    const int frames = 100;
    pennon_loading::testing::FrameTimes total;
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < frames; ++i) {
        const auto t = h->timed_frame(&pixels);
        total.run += t.run;
        total.build += t.build;
        total.draw += t.draw;
    }
    auto ms = [&](std::chrono::nanoseconds d) { return std::chrono::duration<double, std::milli>(d).count() / frames; };
    std::printf("500 clips by onEnterFrame: run %.3f ms, build %.3f ms, draw %.3f ms a frame (mean of %d)\n",
                ms(total.run), ms(total.build), ms(total.draw), frames);
    return 0;
}
