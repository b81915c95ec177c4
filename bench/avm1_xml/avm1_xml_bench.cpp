// new XML(text).toString() on the shared MIME database (2.4 MB) beside
// Python's minidom parse and toxml of the same file in the same run: seven
// rounds each, alternating, and the medians compared.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/avm1/activation.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/runtime.hpp"
#include "core/common/string_context.hpp"
#include "gc/arena.hpp"

namespace {

using namespace pennon_core::avm1;
using Clock = std::chrono::steady_clock;

// Times the script machine's XML class against a Python process given the same file. The file is
// read once; each run_ours call then builds its own arena, machine and context, so no round
// inherits another's heap, while run_python starts a new process. Root keeps the string interner
// reachable for the collector through trace.
struct Root {
    pennon_common::avm_string::AvmStringInterner interner;
    void trace(pennon_gc::Tracer& t) const { interner.trace(t); }
};

// Seconds of parse and serialisation; the output length in `length`.
double run_ours(const std::string& text, size_t& length) {
    pennon_gc::Arena<Root> arena(
        [](pennon_gc::Mutation& mc) { return Root{pennon_common::avm_string::AvmStringInterner::make(mc)}; });
    double seconds = 0;
    arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
        pennon_common::avm_string::StringContext strings(mc, root.interner);
        Avm1 rt(mc, strings);
        Context context(strings, rt.host, &rt.index_names);
        context.max_execution_duration = std::chrono::seconds(600);
        rt.run_library_movie(context);
        // Restarts the run's clock here, after the library movie has run, so that its time falls
        // outside this run.
        context.run_start = pennon_platform::now();
        Activation a(context, 8);
        a.avm1 = &rt;
        a.scope = rt.env7.global_scope;
        // The UTF-8 text becomes a script string, and the class is looked up, before the timer
        // starts, so neither is measured.
        const Value source = Value::string(AvmString::new_utf8(mc, text));
        const auto cls = rt.env7.global.get_data(pennon_wstr::WStr::from_latin1("XML"), 8);
        const auto start = Clock::now();
        auto doc = cls->get_object().construct(a, std::span<const Value>(&source, 1));
        auto out =
            doc->get_object().call_method(AvmString::new_ascii_static(mc, "toString"), {}, a, CallReason::Special);
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // Read after the timer stops; 0 means the call failed or gave something other than a
        // string.
        length = out && out->is_string() ? out->get_string().len() : 0;
    });
    return seconds;
}

double run_python(const std::string& path) {
    const std::string cmd =
        "python3 -c \"import sys, time, xml.dom.minidom as m; t = time.perf_counter(); d = m.parse(sys.argv[1]); "
        "s = d.toxml(); print(time.perf_counter() - t)\" " +
        path;
    FILE* p = popen(cmd.c_str(), "r");
    double seconds = -1;
    if (p) {
        if (std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
        pclose(p);
    }
    return seconds;
}

// Sorts its own copy, so the caller's order stays. Needs at least one value; with seven it returns
// index 3, the fourth smallest.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : "/usr/share/mime/packages/freedesktop.org.xml";
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    // An unreadable file and an empty one both end here.
    if (text.empty()) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    std::vector<double> ours, python;
    size_t length = 0;
    for (int round = 0; round < 7; ++round) {
        ours.push_back(run_ours(text, length));
        python.push_back(run_python(path));
    }
    const double o = median(ours), p = median(python);
    std::printf("file %s: %zu bytes, serialised to %zu units\n", path.c_str(), text.size(), length);
    std::printf("new XML(text).toString(): %.1f ms; minidom parse + toxml: %.1f ms; ratio %.2fx\n", o * 1e3, p * 1e3,
                o / p);
    return 0;
}
