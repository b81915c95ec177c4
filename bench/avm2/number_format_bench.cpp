// Formats one million random doubles (random finite bit patterns) with the
// script machine's number-to-text coercion, and has node run String(x) over
// the same doubles in the same run. Prints nanoseconds per number, best of
// five rounds each, and the ratio.
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/avm2/number_format.hpp"
#include "core/avm2/value.hpp"
#include "core/common/string_context.hpp"
#include "gc/arena.hpp"

using namespace pennon_core::avm2;
using pennon_common::avm_string::AvmStringInterner;
using pennon_common::avm_string::StringContext;

namespace {

// Measures number formatting on two paths, a bare write into a stack buffer and a full coercion
// that yields a script string, and sets both against node. For each distribution, run makes one
// array, times both paths over it and hands the same array to node_ns, which passes it on through
// a temporary file. Summed text lengths go into a printed checksum, so the results of the timed
// calls are used.
constexpr int COUNT = 1'000'000;
constexpr int ROUNDS = 5;

struct Root {
    AvmStringInterner interner;
    void trace(pennon_gc::Tracer& t) const { interner.trace(t); }
};

double now_ns() {
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Random finite bit patterns, or uniform in [0, 1) with 53 random bits.
std::vector<double> random_doubles(bool bit_patterns) {
    // The fixed seed gives the same doubles on every run, so figures can be compared between runs.
    std::mt19937_64 rng(20261217);
    std::vector<double> xs;
    xs.reserve(COUNT);
    while (xs.size() < COUNT) {
        const uint64_t r = rng();
        // The shift keeps the top 53 bits, which a double holds exactly, and the factor 2^-53
        // scales them below 1. For example, r = 2^63 becomes 2^52 and then 0.5.
        const double x = bit_patterns ? std::bit_cast<double>(r) : static_cast<double>(r >> 11) * 0x1p-53;
        // Bit patterns that are infinite or NaN are dropped, and the loop draws again until COUNT
        // values are kept.
        if (std::isfinite(x)) xs.push_back(x);
    }
    return xs;
}

// Node's best round in ns per number.
double node_ns(const std::vector<double>& xs) {
    // mkstemp overwrites the six X's with the real name, so this must be a writable array.
    char path[] = "/tmp/pennon_bench_doublesXXXXXX";
    const int fd = mkstemp(path);
    // The doubles go out as raw 8-byte values in the machine's own byte order, which Float64Array
    // also uses. A short write counts as failure.
    if (fd < 0 || write(fd, xs.data(), xs.size() * 8) != static_cast<ssize_t>(xs.size() * 8)) {
        std::perror("writing the doubles");
        std::exit(1);
    }
    close(fd);
    // The script sits inside double quotes on the shell command line, so its own strings use
    // single quotes. It runs ROUNDS + 1 rounds and ignores round 0 as a warm-up, leaving five that
    // count.
    const std::string script =
        "const b=require('fs').readFileSync(process.argv[1]);"
        "const a=new Float64Array(b.buffer,b.byteOffset,b.length/8);"
        "let best=Infinity,sink=0;"
        "for(let r=0;r<" +
        std::to_string(ROUNDS + 1) +
        ";r++){"
        "const t=process.hrtime.bigint();"
        "for(let i=0;i<a.length;i++){sink+=String(a[i]).length;}"
        "const d=Number(process.hrtime.bigint()-t);if(r>0&&d<best)best=d;}"
        "console.log(best/a.length,sink);";
    const std::string cmd = std::string(NODE_PROGRAM) + " -e \"" + script + "\" " + path;
    FILE* p = popen(cmd.c_str(), "r");
    double ns = 0;
    long long sink = 0;
    if (p == nullptr || std::fscanf(p, "%lf %lld", &ns, &sink) != 2) {
        std::fprintf(stderr, "node gave no result\n");
        std::exit(1);
    }
    pclose(p);
    unlink(path);
    return ns;
}

void run(bool bit_patterns) {
    const std::vector<double> xs = random_doubles(bit_patterns);

    double best_text = 1e300;
    size_t sink = 0;
    for (int r = 0; r < ROUNDS; ++r) {
        char buf[40];
        const double t = now_ns();
        for (double x : xs) sink += number_format::format_number(x, buf);
        best_text = std::min(best_text, (now_ns() - t) / COUNT);
    }

    double best_coerce = 1e300;
    pennon_gc::Arena<Root> arena([](pennon_gc::Mutation& mc) { return Root{AvmStringInterner::make(mc)}; });
    for (int r = 0; r < ROUNDS; ++r) {
        arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
            StringContext strings(mc, root.interner);
            const ConvertContext cx{strings, 11};
            const double t = now_ns();
            for (double x : xs) sink += coerce_to_string(Value::number(x), cx).len();
            best_coerce = std::min(best_coerce, (now_ns() - t) / COUNT);
        });
        // Collects outside the timed span, so one round's strings neither pile up into the next
        // nor add to its time.
        arena.collect_all();
    }

    const double node = node_ns(xs);
    std::printf("%d doubles, %s, best of %d rounds (checksum %zu)\n", COUNT,
                bit_patterns ? "random finite bit patterns" : "uniform in [0, 1)", ROUNDS, sink);
    std::printf("  node String(x):            %7.1f ns/number\n", node);
    std::printf("  format_number (to buffer): %7.1f ns/number  ratio %.2f\n", best_text, best_text / node);
    std::printf("  coerce_to_string (arena):  %7.1f ns/number  ratio %.2f\n", best_coerce, best_coerce / node);
}

}  // namespace

int main() {
    run(true);
    run(false);
    return 0;
}
