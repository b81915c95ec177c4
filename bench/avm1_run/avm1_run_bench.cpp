// Assembled AVM1 programs (as a compiler writes them: DefineFunction2,
// registers, the constant pool) beside the same programs in JavaScript run
// by `node --jitless` and their haxe versions run by the AVM2 machine, in the
// same run: naive fib(25) and 2x10^5 one-character appends. Each runs three
// times; the best counts. Script time only: the AVM1 time is the frame
// script's run after the machine and its library are set up; the AVM2 time
// is the movie's run less that of an empty haxe movie (set-up and loading).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include "bench/common/node_runs.hpp"

#include "avm1asm/avm1asm.hpp"
#include "core/avm1/runtime.hpp"
#include "core/common/string_context.hpp"
#include "gc/arena.hpp"
#include "harness.hpp"

namespace {

using namespace pennon_core::avm1;
using Clock = std::chrono::steady_clock;

struct Root {
    pennon_common::avm_string::AvmStringInterner interner;
    void trace(pennon_gc::Tracer& t) const { interner.trace(t); }
};

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One run: the seconds of the frame script and the `result` it leaves.
double run_avm1(const std::vector<uint8_t>& bytes, std::string& result) {
    const auto data = std::make_shared<const std::vector<uint8_t>>(bytes);
    pennon_gc::Arena<Root> arena(
        [](pennon_gc::Mutation& mc) { return Root{pennon_common::avm_string::AvmStringInterner::make(mc)}; });
    double seconds = 0;
    arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
        pennon_common::avm_string::StringContext strings(mc, root.interner);
        Avm1 rt(mc, strings);
        Context context(strings, rt.host, &rt.index_names);
        rt.run_library_movie(context);
        const Object clip = Object::new_plain(mc, Value::object(rt.env7.object_proto));
        context.run_start = pennon_platform::now();
        const auto t0 = Clock::now();
        rt.run_frame_script(context, 10, data, 0, data->size(), clip);
        seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        auto v = clip.get_data(pennon_wstr::WStr::from_latin1("result"), 10);
        result = rt.halted ? "halted" : v ? fmt::format("{}", v->debug()) : "none";
    });
    return seconds;
}

double avm1_best_of_three(const std::string& asm_path, std::string& result) {
    const auto bytes = avm1asm::assemble_block(read_text(asm_path));
    if (!bytes) {
        result = "assembly failed: " + bytes.error().to_string();
        return -1;
    }
    double best = 1e9;
    for (int i = 0; i < 3; ++i) best = std::min(best, run_avm1(*bytes, result));
    return best;
}

double avm2_seconds(const std::string& swf, std::string& line) {
    const auto t0 = Clock::now();
    const avm2_run::Outcome out = avm2_run::run_swf(swf);
    const auto t1 = Clock::now();
    line = out.uncaught.empty() && !out.lines.empty() ? out.lines.back() : "failed: " + out.uncaught;
    return std::chrono::duration<double>(t1 - t0).count();
}

double avm2_best_of_three(const std::string& movie, std::string& line) {
    double best = 1e9, empty = 1e9;
    std::string ignored;
    for (int i = 0; i < 3; ++i) {
        best = std::min(best, avm2_seconds(std::string(BENCH_MOVIES) + "/" + movie + ".swf", line));
        empty = std::min(empty, avm2_seconds(std::string(BENCH_MOVIES) + "/BenchEmpty.swf", ignored));
    }
    return std::max(best - empty, 0.0);
}

double node_best_of_three(const char* which, std::string& line) {
    return bench_node::best_of_three(NODE_PROGRAM, std::string(BENCH_PROGRAMS) + "/bench.js", which, line);
}

}  // namespace

// Given a program name (fib, append), runs only that one; a second argument
// "avm1" runs only the AVM1 side (for profiling).
int main(int argc, char** argv) {
    const bool only_avm1 = argc > 2 && std::string(argv[2]) == "avm1";
    const struct {
        const char* name;
        const char* movie;
    } cases[] = {{"fib", "BenchFib"}, {"append", "BenchAppend"}};
    std::printf("%-8s %10s %16s %8s %10s %8s\n", "program", "avm1 s", "node --jitless s", "ratio", "avm2 s", "ratio");
    for (const auto& c : cases) {
        if (argc > 1 && std::string(argv[1]) != c.name) continue;
        std::string ours, node_line, avm2_line;
        const double avm1 = avm1_best_of_three(std::string(BENCH_PROGRAMS) + "/" + c.name + ".asm", ours);
        const double node = only_avm1 ? 1 : node_best_of_three(c.name, node_line);
        const double avm2 = only_avm1 ? 1 : avm2_best_of_three(c.movie, avm2_line);
        std::printf("%-8s %10.4f %16.4f %8.2f %10.4f %8.2f   (%s | %s | %s)\n", c.name, avm1, node, avm1 / node, avm2,
                    avm1 / avm2, ours.c_str(), node_line.c_str(), avm2_line.c_str());
    }
    return 0;
}
