#pragma once
// The process-wide pool that tessellates shapes: one worker per logical CPU,
// started on first use and never ended. A job is a count of items split into
// contiguous runs; the caller takes runs too and returns when every run is done.
#include <cstddef>
#include <functional>

namespace pennon_render_gpu::work_pool {

// Runs `run(begin, end)` over contiguous ranges covering 0..count, at most one
// range per thread; waits for all. Exceptions
// must not escape `run`.
void parallel_runs(std::size_t count, const std::function<void(std::size_t, std::size_t)>& run);

// The number of threads the pool runs jobs on, the caller's included.
std::size_t threads();

}  // namespace pennon_render_gpu::work_pool
