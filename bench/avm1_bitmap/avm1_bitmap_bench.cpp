// BitmapData pixels from AVM1 scripts: 100 frames, each writing the 65,536
// pixels of a 256 x 256 bitmap with setPixel32 and reading them back with
// getPixel32 (programs/pixels.asm), in the headless player, beside `node --jitless` doing the same through a function
// per pixel that premultiplies into a Uint32Array (programs/pixels.js), in
// the same run. Ours is the time of the 100 steps less that of 100 steps of
// a movie whose onEnterFrame does nothing.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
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

// The baseline program in the JavaScript subset of the tests' twin.js.
std::string twin_asm(const std::string& js_file) {
    const std::string cmd = std::string(NODE_PROGRAM) + " " + TWIN_JS + " asm " + js_file;
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    std::string out;
    char buf[4096];
    size_t n;
    while (p && (n = fread(buf, 1, sizeof buf, p.get())) > 0) out.append(buf, n);
    return out;
}

// The seconds of 100 frames after the first of a movie running `code`.
double hundred_frames(const std::vector<std::uint8_t>& code, std::string* last_trace) {
    swfbuild::MovieBuilder m(8);
    m.stage(100, 100).frame_rate(24).background({255, 255, 255, 255});
    m.do_action(code).show_frame().end();
    const auto swf = m.build();
    const std::string path = "/tmp/bench_avm1_bitmap.swf";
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
        return -1;
    }
    (*h)->step();
    const auto t0 = Clock::now();
    for (int i = 0; i < 100; ++i) (*h)->step();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

}  // namespace

int main() {
    const std::string programs = BENCH_PROGRAMS;
    const auto pixels = avm1asm::assemble_block(read_text(programs + "/pixels.asm"));
    const auto idle = avm1asm::assemble_block(twin_asm(programs + "/idle_avm1.js"));
    if (!pixels || !idle) {
        std::fprintf(stderr, "assembly failed\n");
        return 1;
    }
    std::string result, node_line;
    // Ours and node's in turn, twice; the better of each.
    double ours = 1e9, node = 1e9;
    for (int round = 0; round < 2; ++round) {
        result.clear();
        const double with = hundred_frames(*pixels, &result);
        const double base = hundred_frames(*idle, nullptr);
        if (with < 0 || result.empty()) {
            std::fprintf(stderr, "the movie did not finish its 100 frames\n");
            return 1;
        }
        ours = std::min(ours, with - base);
        const double n = bench_node::run_once(NODE_PROGRAM, programs + "/pixels.js", "", node_line);
        if (n < 0) {
            std::fprintf(stderr, "node gave no time\n");
            return 1;
        }
        node = std::min(node, n);
    }
    std::printf("%-36s %10s %16s %8s\n", "pixels", "avm1 s", "node --jitless s", "ratio");
    std::printf("%-36s %10.4f %16.4f %8.2f   (sum %s | %s)\n", "setPixel32+getPixel32 65536 x 100", ours, node,
                ours / node, result.c_str(), node_line.c_str());
    return 0;
}
