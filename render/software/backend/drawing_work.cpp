#include "render/software/backend/drawing_work.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>

#include "memory/memory_ceiling.hpp"
#include "platform/memory_footprint.hpp"

namespace pennon_render_software::drawing_work {

namespace {

using Clock = std::chrono::steady_clock;

constinit std::atomic<std::uint64_t (*)()> READER{nullptr};
constinit std::atomic<bool> MEASURING{false};
constinit std::atomic<std::uint64_t> AT_START{0};
constinit std::atomic<std::uint64_t> MOST{0};
constinit std::atomic<std::int64_t> LAST_SAMPLE_NS{0};
constinit std::atomic<std::int64_t> EVERY_NS{std::chrono::nanoseconds(SAMPLE_EVERY).count()};

struct Kept {
    std::mutex lock;
    std::array<std::uint64_t, FRAMES_KEPT> figures{};
    std::uint32_t next = 0;
};

Kept& kept() {
    static auto* k = new Kept;  // never destroyed: raster threads may end after statics
    return *k;
}

std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

void raise_most(std::uint64_t bytes) {
    std::uint64_t seen = MOST.load(std::memory_order_relaxed);
    while (bytes > seen && !MOST.compare_exchange_weak(seen, bytes, std::memory_order_relaxed)) {}
}

}  // namespace

std::uint64_t footprint() {
    if (auto* reader = READER.load(std::memory_order_relaxed)) return reader();
    return pennon_platform::process_footprint().value_or(0);
}

std::uint64_t given_up(std::uint64_t at_start, std::uint64_t most, std::uint64_t at_end) {
    const std::uint64_t kept = std::max(at_start, at_end);
    return most > kept ? most - kept : 0;
}

bool worth_reading() {
    namespace mc = pennon_memory::memory_ceiling;
    const std::uint64_t limit = mc::limit();
    return limit != 0 && mc::used() >= limit / READ_FROM_SHARE;
}

void job_start() {
    const bool on = worth_reading();
    MEASURING.store(on, std::memory_order_relaxed);
    if (!on) return;
    const std::uint64_t now = footprint();
    AT_START.store(now, std::memory_order_relaxed);
    MOST.store(now, std::memory_order_relaxed);
    LAST_SAMPLE_NS.store(now_ns(), std::memory_order_relaxed);
}

void sample() {
    if (!MEASURING.load(std::memory_order_relaxed)) return;
    const std::int64_t now = now_ns();
    std::int64_t last = LAST_SAMPLE_NS.load(std::memory_order_relaxed);
    const std::int64_t every = EVERY_NS.load(std::memory_order_relaxed);
    if (now - last < every || !LAST_SAMPLE_NS.compare_exchange_strong(last, now, std::memory_order_relaxed)) return;
    raise_most(footprint());
}

std::uint64_t job_end() {
    std::uint64_t figure = 0;
    if (MEASURING.exchange(false, std::memory_order_relaxed)) {
        const std::uint64_t at_end = footprint();
        raise_most(at_end);
        figure = given_up(AT_START.load(std::memory_order_relaxed), MOST.load(std::memory_order_relaxed), at_end);
        pennon_memory::memory_ceiling::set_drawing_measured(true);
    } else if (pennon_memory::memory_ceiling::drawing_work() == 0) {
        return 0;
    }
    Kept& k = kept();
    std::lock_guard guard(k.lock);
    k.figures[k.next] = figure;
    k.next = (k.next + 1) % FRAMES_KEPT;
    pennon_memory::memory_ceiling::set_drawing_work(*std::max_element(k.figures.begin(), k.figures.end()));
    return figure;
}

void testing::reset() {
    Kept& k = kept();
    std::lock_guard guard(k.lock);
    k.figures.fill(0);
    k.next = 0;
    MEASURING.store(false);
    pennon_memory::memory_ceiling::set_drawing_work(0);
    pennon_memory::memory_ceiling::set_drawing_measured(false);
}

void testing::set_footprint_reader(std::uint64_t (*reader)()) { READER.store(reader); }

void testing::sample_every_time(bool on) {
    EVERY_NS.store(on ? std::int64_t{-1} : std::chrono::nanoseconds(SAMPLE_EVERY).count());
}

}  // namespace pennon_render_software::drawing_work
