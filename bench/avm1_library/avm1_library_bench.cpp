// The AVM1 library's heavy natives beside node --jitless on the same data in
// one run: Array.sort of 10^5 random integers with NUMERIC, of 2x10^4 random
// words with no options, and split, join and indexOf over a 1 MB text. Each
// side builds the data with the same program (not timed), then times the
// case; seven rounds alternate the sides and the medians count.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "avm1asm/avm1asm.hpp"
#include "bench/common/node_runs.hpp"
#include "core/avm1/runtime.hpp"
#include "core/common/string_context.hpp"
#include "gc/arena.hpp"

namespace {

using namespace pennon_core::avm1;
using Clock = std::chrono::steady_clock;

struct Root {
    pennon_common::avm_string::AvmStringInterner interner;
    void trace(pennon_gc::Tracer& t) const { interner.trace(t); }
};

std::vector<uint8_t> assemble(const std::string& name) {
    std::ifstream in(std::string(BENCH_ASM) + "/" + name + ".asm");
    std::stringstream s;
    s << in.rdbuf();
    auto bytes = avm1asm::assemble_block(s.str());
    if (!bytes) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), bytes.error().to_string().c_str());
        std::exit(1);
    }
    return *bytes;
}

// One run: the seconds of the case after the set-up, and the `result` it leaves.
double run_avm1(const std::vector<uint8_t>& setup, const std::vector<uint8_t>& work, std::string& result,
                int repeat = 1) {
    const auto setup_data = std::make_shared<const std::vector<uint8_t>>(setup);
    const auto work_data = std::make_shared<const std::vector<uint8_t>>(work);
    pennon_gc::Arena<Root> arena(
        [](pennon_gc::Mutation& mc) { return Root{pennon_common::avm_string::AvmStringInterner::make(mc)}; });
    double seconds = 0;
    arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
        pennon_common::avm_string::StringContext strings(mc, root.interner);
        Avm1 rt(mc, strings);
        Context context(strings, rt.host, &rt.index_names);
        context.max_execution_duration = std::chrono::seconds(600);
        rt.run_library_movie(context);
        const Object clip = Object::new_plain(mc, Value::object(rt.env7.object_proto));
        context.run_start = pennon_platform::now();
        rt.run_frame_script(context, 10, setup_data, 0, setup_data->size(), clip);
        context.action_counter = 0;
        context.run_start = pennon_platform::now();
        const auto t0 = Clock::now();
        rt.run_frame_script(context, 10, work_data, 0, work_data->size(), clip);
        seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        for (int r = 1; r < repeat; ++r) rt.run_frame_script(context, 10, work_data, 0, work_data->size(), clip);
        auto v = clip.get_data(pennon_wstr::WStr::from_latin1("result"), 10);
        result = rt.halted ? "halted" : v ? fmt::format("{}", v->debug()) : "none";
    });
    return seconds;
}

constexpr int kRounds = 7;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

// Given a case name, runs only that one; a second argument "avm1" runs only
// the AVM1 side and the case 50 times (or a third argument's count) after
// each set-up (for profiling).
int main(int argc, char** argv) {
    const bool only_avm1 = argc > 2 && std::string(argv[2]) == "avm1";
    const int repeat = only_avm1 ? (argc > 3 ? std::atoi(argv[3]) : 50) : 1;
    const auto setup = assemble("setup");
    std::printf("%-13s %10s %16s %8s\n", "case", "avm1 s", "node --jitless s", "ratio");
    for (const char* name : {"sort_numeric", "sort_words", "split", "join", "index_of"}) {
        if (argc > 1 && std::string(argv[1]) != name) continue;
        const auto work = assemble(name);
        std::string ours, node_line;
        // Rounds alternate the two sides, so that a change of the machine's
        // load falls on both; the medians count.
        std::vector<double> avm1_times, node_times;
        for (int i = 0; i < kRounds; ++i) {
            avm1_times.push_back(run_avm1(setup, work, ours, repeat));
            node_times.push_back(
                only_avm1
                    ? 1
                    : bench_node::run_once(NODE_PROGRAM, std::string(BENCH_PROGRAMS) + "/bench.js", name, node_line));
        }
        const double avm1 = median(avm1_times), node = median(node_times);
        std::printf("%-13s %10.4f %16.4f %8.2f   (%s | %s)\n", name, avm1, node, avm1 / node, ours.c_str(),
                    node_line.c_str());
    }
    return 0;
}
