// Appending one unit at a time to a script string (`s = s + x`), to a narrow
// string and to one that starts with a CJK character (wide) beside the same
// appends to a std::u16string; interning distinct short names then looking
// each one up again.
#include <benchmark/benchmark.h>

#include <fmt/core.h>

#include <memory>
#include <string>
#include <vector>

#include "core/common/avm_string.hpp"
#include "core/common/string_context.hpp"
#include "gc/arena.hpp"

using namespace pennon_common::avm_string;
using pennon_gc::Arena;
using pennon_gc::Mutation;
using pennon_gc::Tracer;

namespace {

// The arena's root: the collector starts from what trace visits. Both members hold collected data,
// so a new member of that kind has to be added to trace too, or its data could be freed while in
// use.
struct Root {
    AvmStringInterner interner;
    AvmString s;
    void trace(Tracer& t) const {
        interner.trace(t);
        t.visit(s);
    }
};

// Held by pointer so that a benchmark can destroy the arena with reset() at a moment of its
// choosing, while the timer is paused. The new root starts with a fresh interner and an empty s.
std::unique_ptr<Arena<Root>> make_arena() {
    return std::make_unique<Arena<Root>>([](Mutation& mc) { return Root{AvmStringInterner::make(mc), {}}; });
}

// All appends inside one mutation: the cost of concatenation alone.
void BM_AppendOneUnit(benchmark::State& state) {
    const auto n = static_cast<int64_t>(state.range(0));
    for (auto _ : state) {
        // Building the arena is kept out of the measurement; the same is done for its destruction
        // at the end of the pass.
        state.PauseTiming();
        auto arena = make_arena();
        state.ResumeTiming();
        arena->mutate([&](Mutation& mc, Root& root) {
            StringContext ctx(mc, root.interner);
            AvmString s = ctx.common().empty();
            for (int64_t i = 0; i < n; ++i) {
                // concat returns the longer string as a new value, which replaces s. The unit
                // cycles through a to z: i = 27 gives 27 % 26 = 1, so 'b'.
                s = AvmString::concat(mc, s, ctx.make_char(static_cast<uint16_t>('a' + i % 26)));
            }
            // Using the length gives the loop a visible result, so the appends cannot be dropped
            // as dead code.
            benchmark::DoNotOptimize(s.len());
        });
        state.PauseTiming();
        arena.reset();
        state.ResumeTiming();
    }
    // One item is one append, so the reported rates can be compared between different n.
    state.SetItemsProcessed(state.iterations() * n);
}
// The second size is double the first: linear growth doubles the time, while copying the whole
// string on each append would make it about four times as long.
BENCHMARK(BM_AppendOneUnit)->Arg(1'000'000)->Arg(2'000'000)->Unit(benchmark::kMillisecond);

// `s = s + "a"` n times onto a string that starts with `first`: "中" makes
// it wide, so every ASCII piece is appended across widths.
void append_ascii(benchmark::State& state, uint16_t first) {
    const auto n = static_cast<int64_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto arena = make_arena();
        state.ResumeTiming();
        arena->mutate([&](Mutation& mc, Root& root) {
            StringContext ctx(mc, root.interner);
            AvmString s = ctx.make_char(first);
            for (int64_t i = 0; i < n; ++i) {
                s = AvmString::concat(mc, s, ctx.make_char(static_cast<uint16_t>('a' + i % 26)));
            }
            benchmark::DoNotOptimize(s.len());
        });
        state.PauseTiming();
        arena.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
// 0x4E2D does not fit in 8 bits, so the string needs 16-bit units from its first character on.
void BM_AppendToWide(benchmark::State& state) { append_ascii(state, 0x4E2D); }
void BM_AppendToNarrow(benchmark::State& state) { append_ascii(state, 'x'); }
BENCHMARK(BM_AppendToWide)->Arg(20'000)->Arg(250'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendToNarrow)->Arg(20'000)->Arg(250'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The anchor: the same appends to a std::u16string.
void BM_U16StringAppend(benchmark::State& state) {
    const auto n = static_cast<int64_t>(state.range(0));
    for (auto _ : state) {
        // Starts with the same character as the wide case. No timer pause is needed, as there is
        // no arena to set up; creating and freeing the string are included.
        std::u16string s(1, u'\u4E2D');
        for (int64_t i = 0; i < n; ++i) s += static_cast<char16_t>('a' + i % 26);
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_U16StringAppend)->Arg(20'000)->Arg(250'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// As a script runs it: batches of appends with the collector paying its debt
// between them, the growing string held by the root.
void BM_AppendOneUnitCollected(benchmark::State& state) {
    const auto n = static_cast<int64_t>(state.range(0));
    constexpr int64_t BATCH = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        auto arena = make_arena();
        state.ResumeTiming();
        // For n = 500,000 this makes 500 mutations, each followed by a collection step. The arena
        // is kept for the entire pass, so garbage from earlier batches is there to be dealt with.
        for (int64_t done = 0; done < n; done += BATCH) {
            arena->mutate([&](Mutation& mc, Root& root) {
                StringContext ctx(mc, root.interner);
                // In the first batch root.s is still unset, so the string starts from the shared
                // empty one.
                AvmString s = root.s ? root.s : ctx.common().empty();
                // The second condition cuts the last batch short if n is not a multiple of 1000.
                for (int64_t i = done; i < done + BATCH && i < n; ++i) {
                    s = AvmString::concat(mc, s, ctx.make_char(static_cast<uint16_t>('a' + i % 26)));
                }
                // Must happen before the mutation ends: the collection that follows sees what the
                // root holds, not the local s.
                root.s = s;
            });
            // Runs between mutations, when no local string from the batch is still in use.
            arena->collect_debt();
        }
        state.PauseTiming();
        arena.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AppendOneUnitCollected)
    ->Arg(500'000)
    ->Arg(1'000'000)
    ->Arg(2'000'000)
    ->Arg(4'000'000)
    ->Unit(benchmark::kMillisecond);

// Hexadecimal numbering makes the names differ and keeps them short: 255 becomes "nff" and 999,999
// becomes "nf423f".
std::vector<pennon_wstr::WString> distinct_names(int64_t n) {
    std::vector<pennon_wstr::WString> names;
    names.reserve(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) names.push_back(pennon_wstr::WString::from_utf8(fmt::format("n{:x}", i)));
    return names;
}

void BM_InternDistinct(benchmark::State& state) {
    const auto n = static_cast<int64_t>(state.range(0));
    // Built ahead of the benchmark loop, where the timer is not yet running, so formatting and
    // conversion are not measured.
    const auto names = distinct_names(n);
    for (auto _ : state) {
        state.PauseTiming();
        auto arena = make_arena();
        state.ResumeTiming();
        arena->mutate([&](Mutation& mc, Root& root) {
            StringContext ctx(mc, root.interner);
            // The interner is new in each pass and no name repeats, so these calls add entries
            // beyond finding them.
            for (const auto& name : names) benchmark::DoNotOptimize(ctx.intern_wstr(name.as_wstr()));
        });
        state.PauseTiming();
        arena.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_InternDistinct)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_InternLookupAgain(benchmark::State& state) {
    const auto n = static_cast<int64_t>(state.range(0));
    const auto names = distinct_names(n);
    for (auto _ : state) {
        state.PauseTiming();
        auto arena = make_arena();
        arena->mutate([&](Mutation& mc, Root& root) {
            StringContext ctx(mc, root.interner);
            std::vector<AvmAtom> atoms;
            atoms.reserve(names.size());
            // This first round fills the table untimed and keeps the atoms for comparison.
            for (const auto& name : names) atoms.push_back(ctx.intern_wstr(name.as_wstr()));
            // The timer runs for the second round alone, inside the same mutation, so the atoms
            // remain valid throughout.
            state.ResumeTiming();
            size_t same = 0;
            // A match adds 1, so the sum equals the number of names exactly when each lookup
            // returned the atom from the first round. Summing also keeps the lookups from being
            // optimised away.
            for (size_t i = 0; i < names.size(); ++i) same += ctx.intern_wstr(names[i].as_wstr()) == atoms[i];
            state.PauseTiming();
            if (same != names.size()) state.SkipWithError("lookup gave another atom");
        });
        arena.reset();
        // The pass has to end with the timer running, since the next one begins by pausing it.
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_InternLookupAgain)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
