/*
 * Supplies the common tools of the filter steps: SIMD level, saturating conversions, plane
 * sampling, and the choice, budgeting and use of threads. A step can ask wanted_extra how many
 * helpers it would like, reserve them with ExtraThreads, size its bands with band_rows from the
 * granted count, and hand the bands to run_tasks. The reservation lasts as long as the
 * ExtraThreads object, so that object has to outlive the work.
 */
#include "render/software/filters/support.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <pthread.h>
#include <unistd.h>

#include "base/log.hpp"
#include "base/switches.hpp"
#include "memory/cpu_budget.hpp"
#include "render/software/backend/cpus.hpp"
#include "render/software/backend/pool.hpp"
#include "strata/common/simd/level.hpp"

namespace pennon_render_software::blur_simd {

Level level() {
    // The static initialiser runs once even when several threads arrive together, so detection and
    // its log line are not repeated.
    static const Level stored = [] {
        Level l = Level::None;
        switch (strata_common::simd::detect()) {
            case strata_common::simd::Level::Avx2: l = Level::Avx2; break;
            case strata_common::simd::Level::Sse42: l = Level::Sse42; break;
            case strata_common::simd::Level::Fallback: l = Level::None; break;
        }
        // Indexed by the numeric value of Level, so the order must match the enum.
        static constexpr std::string_view names[] = {"None", "Some(Sse42)", "Some(Avx2)"};
        PENNON_DEBUG("pennon_render_software::blur_simd", "CPU blur SIMD level: {}", names[static_cast<int>(l)]);
        return l;
    }();
    return stored;
}

}  // namespace pennon_render_software::blur_simd

namespace pennon_render_software::filters {

// Casting NaN or an out-of-range float to an integer is undefined, so those cases are settled
// first. INT32_MAX has no exact float; the bound is 2^31, which does.
std::int32_t sat_i32(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

std::int32_t sat_i32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

std::uint32_t sat_u32(float v) {
    // Written as a negated comparison so that NaN also lands here.
    if (!(v > 0.0f)) return 0;
    if (v >= 4294967295.0f) return UINT32_MAX;
    return static_cast<std::uint32_t>(v);
}

float round_offset(double v) { return static_cast<float>(std::round(v)); }

float sample(const float* plane, std::uint32_t width, std::uint32_t height, float x, float y) {
    // Pixel centres lie at half coordinates. x = 2.25 gives px = 1.75, so columns 1 and 2 are
    // mixed with weights 0.25 and 0.75.
    const float px = x - 0.5f;
    const float py = y - 0.5f;
    const float flx = std::floor(px);
    const float fly = std::floor(py);
    const std::int32_t i = sat_i32(flx);
    const std::int32_t j = sat_i32(fly);
    auto at = [&](std::int64_t c, std::int64_t r) -> float {
        if (c < 0 || r < 0 || c >= width || r >= height) return 0.0f;
        return plane[static_cast<std::size_t>(r) * width + static_cast<std::size_t>(c)];
    };
    const float fx = px - flx;
    const float fy = py - fly;
    // Widened to 64 bits so that i0 + 1 cannot overflow when the conversion saturated at
    // INT32_MAX.
    const std::int64_t i0 = i, j0 = j;
    const float p00 = at(i0, j0), p10 = at(i0 + 1, j0), p01 = at(i0, j0 + 1), p11 = at(i0 + 1, j0 + 1);
    const float top = p00 + fx * (p10 - p00);
    const float bottom = p01 + fx * (p11 - p01);
    return top + fy * (bottom - top);
}

namespace {

// A whole number: decimal digits with an optional leading '+', at most 2^64 - 1.
std::optional<std::uint64_t> whole_number(const char* text) {
    if (text == nullptr) return std::nullopt;
    std::string_view s(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying that v * 10 + d still fits; a number too large is refused, not
        // wrapped.
        if (v > (UINT64_MAX - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

}  // namespace

std::size_t raster_threads() { return engine::raster_threads(); }

std::size_t filter_threads() {
    if (auto v = whole_number(pennon::read_switch("PENNON_FILTER_THREADS"))) {
        // At least 1, which wanted_extra relies on when it subtracts the calling thread.
        return static_cast<std::size_t>(std::max<std::uint64_t>(*v, 1));
    }
    return std::max<std::size_t>(raster_threads(), 1);
}

ExtraThreads::ExtraThreads(std::size_t wanted) noexcept {
    auto& budget = pennon_memory::cpu_budget::BUDGET;
    if (wanted == 0) return;
    if (!budget.active.load(std::memory_order_acquire)) {
        // With the budget off the wish is granted in full, but taken_ stays 0 so the destructor
        // returns nothing that was never reserved.
        granted_ = wanted;
        return;
    }
    const std::size_t limit = budget.allowance();
    std::size_t in_use = budget.in_use.load(std::memory_order_acquire);
    for (;;) {
        // The grant may be smaller than the wish: limit 6 with 4 in use and 3 wanted grants 2.
        // Callers must go by count().
        const std::size_t free = limit > in_use ? limit - in_use : 0;
        const std::size_t take = std::min(wanted, free);
        if (take == 0) return;
        // A failed exchange reloads in_use, and the loop works out the free share again.
        if (budget.in_use.compare_exchange_weak(in_use, in_use + take, std::memory_order_acq_rel)) {
            granted_ = take;
            taken_ = take;
            return;
        }
    }
}

ExtraThreads::~ExtraThreads() { pennon_memory::cpu_budget::give_back(taken_); }

std::size_t wanted_extra(std::uint64_t pixels) {
    if (pixels < 65536) return 0;
    return filter_threads() - 1;
}

std::size_t band_rows(std::size_t rows, std::size_t extra, std::size_t at_least) {
    // The result is never 0, even for no rows, so it can serve as a divisor.
    if (extra == 0) return std::max<std::size_t>(rows, 1);
    const std::size_t per = 4 * (extra + 1);
    // 1000 rows with 3 extra threads make ceil(1000 / 16) = 63 rows per band; 100 rows would make
    // 7 and are raised to at_least.
    return std::max((rows + per - 1) / per, at_least);
}

void run_tasks(std::size_t tasks, std::size_t extra, const std::function<void(std::size_t)>& task) {
    if (tasks == 0) return;
    if (extra == 0 || tasks < 2) {
        for (std::size_t i = 0; i < tasks; ++i) task(i);
        return;
    }
    // The band function is never called after wait() returns, so the
    // reference to `task` outlives every call.
    auto job = std::make_shared<engine::Lent>(tasks, [&task](std::size_t i) { task(i); });
    // Lent before the calling thread starts its own share, so helpers can join while it works. One
    // task fewer than the total is enough, as this thread takes part.
    engine::pool().lend(job, std::min(tasks - 1, extra));
    job->work();
    job->wait();
}

}  // namespace pennon_render_software::filters
