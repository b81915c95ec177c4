// The costs paid on hot paths: asking whether a log line passes, and reading the clock.
#include "base/log.hpp"
#include "base/log_filter.hpp"
#include "platform/clock.hpp"

#include <benchmark/benchmark.h>

namespace {

using pennon::log::Level;

void set_filter() {
    pennon::log::set_filter(
        pennon::log::parse_filter("warn,pennon_core=info,pennon_core::avm1=debug,avm_trace=info").filter);
}

// Below every threshold: decided without looking at the target.
void BM_LogEnabledTraceRejected(benchmark::State& state) {
    set_filter();
    for (auto _ : state) benchmark::DoNotOptimize(pennon::log::enabled("pennon_core::player", Level::Trace));
}
BENCHMARK(BM_LogEnabledTraceRejected)->ThreadRange(1, 4);

// Between thresholds: the per-thread cache of target decisions.
void BM_LogEnabledByTarget(benchmark::State& state) {
    set_filter();
    for (auto _ : state) benchmark::DoNotOptimize(pennon::log::enabled("pennon_core::avm1::activation", Level::Debug));
}
BENCHMARK(BM_LogEnabledByTarget)->ThreadRange(1, 4);

// A debug line that doesn't pass, through the macro.
void BM_LogMacroRejected(benchmark::State& state) {
    set_filter();
    int x = 0;
    for (auto _ : state) {
        PENNON_DEBUG("pennon_core::player", "value {}", ++x);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LogMacroRejected);

void BM_ClockNow(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(pennon_platform::now());
}
BENCHMARK(BM_ClockNow);

}  // namespace
