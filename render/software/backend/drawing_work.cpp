/*
 * Estimates how much memory a drawing needs at its peak and publishes the largest figure of the
 * last few frames to the memory ceiling. A job start takes a baseline when memory use is high
 * enough to matter, the drawing's threads then add samples and the bytes they made, and the job
 * end turns these into one figure. When the next drawing would pass the ceiling, freed memory is
 * handed back to the system. The readings sit in file-wide atomics, so they describe one job at a
 * time.
 */
#include "render/software/backend/drawing_work.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <mutex>
#include <string_view>

#include "memory/memory_ceiling.hpp"
#include "memory/memory_return.hpp"
#include "platform/memory_footprint.hpp"

namespace pennon_render_software::drawing_work {

namespace {

using Clock = std::chrono::steady_clock;

constinit std::atomic<std::uint64_t (*)()> READER{nullptr};
constinit std::atomic<bool> MEASURING{false};
constinit std::atomic<std::uint64_t> AT_START{0};
constinit std::atomic<std::uint64_t> MOST{0};
constinit std::atomic<std::uint64_t> MADE{0};
constinit std::atomic<std::int64_t> LAST_SAMPLE_NS{0};
constinit std::atomic<std::int64_t> EVERY_NS{std::chrono::nanoseconds(SAMPLE_EVERY).count()};
constinit std::atomic<std::int64_t> HAND_BACK_NS{std::chrono::nanoseconds(HAND_BACK_EVERY).count()};
// Far enough back that the first hand-back is never held off; halved so that subtracting it from
// the clock can't overflow.
constinit std::atomic<std::int64_t> LAST_HAND_BACK_NS{std::numeric_limits<std::int64_t>::min() / 2};
constinit std::atomic<bool> SAID_BEFORE{false};
constinit std::atomic<bool> SAID_AFTER{false};

// A ring of the latest figures. The lock covers both the array and `next`, the slot to overwrite.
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
    // A failed exchange reloads `seen`, so the loop ends once this value is stored or another
    // thread has stored one at least as high.
    while (bytes > seen && !MOST.compare_exchange_weak(seen, bytes, std::memory_order_relaxed)) {}
}

// Freed memory back to the system, unless it was given back just now. Past
// the ceiling this runs every few frames: the first of each kind is said.
void hand_back(std::string_view reason, std::atomic<bool>& said) {
    const std::int64_t now = now_ns();
    // Of several threads arriving together, the exchange lets one through. A call turned away
    // leaves `said` alone, so the first release that does run is the one logged.
    std::int64_t last = LAST_HAND_BACK_NS.load(std::memory_order_relaxed);
    if (now - last < HAND_BACK_NS.load(std::memory_order_relaxed) ||
        !LAST_HAND_BACK_NS.compare_exchange_strong(last, now, std::memory_order_relaxed))
        return;
    if (said.exchange(true, std::memory_order_relaxed)) (void)pennon_memory::memory_return::release_unsaid(reason);
    else (void)pennon_memory::memory_return::release(reason);
}

}  // namespace

std::uint64_t footprint() {
    if (auto* reader = READER.load(std::memory_order_relaxed)) return reader();
    return pennon_platform::process_footprint().value_or(0);
}

// Takes the larger of two estimates: memory given up again by the end, and growth that `made`
// doesn't explain. With start 100, peak 180, end 130 and made 60, they are 50 and 20, giving 50;
// with made 10 the second is 70 and wins.
std::uint64_t taken(std::uint64_t at_start, std::uint64_t most, std::uint64_t at_end, std::uint64_t made) {
    const std::uint64_t held = std::max(at_start, at_end);
    const std::uint64_t given_up = most > held ? most - held : 0;
    const std::uint64_t grown = most > at_start ? most - at_start : 0;
    return std::max(given_up, grown > made ? grown - made : 0);
}

bool worth_reading() {
    namespace mc = pennon_memory::memory_ceiling;
    const std::uint64_t limit = mc::limit();
    // A limit of 0 means no ceiling. Without this return both comparisons below would be against 0
    // and always hold.
    if (limit == 0) return false;
    // The published figure may be older than this frame's scripts.
    return mc::used() >= limit / READ_FROM_SHARE || footprint() >= limit / READ_FROM_SHARE;
}

bool passes(std::uint64_t footprint, std::uint64_t drawing, std::uint64_t limit) {
    // Subtracts rather than adds so that huge figures can't wrap; the first test ensures footprint
    // is no more than limit. With limit 100 and footprint 70, a drawing of 30 fits and 31 passes.
    return limit != 0 && (footprint > limit || drawing > limit - footprint);
}

// Must finish before the job's threads call sample or note_made, because the stores at its end
// would overwrite what they had recorded.
void job_start() {
    namespace mc = pennon_memory::memory_ceiling;
    const std::uint64_t began = mc::take_drawing_began();
    const bool on = worth_reading();
    MEASURING.store(on, std::memory_order_relaxed);
    if (!on) return;
    std::uint64_t now = footprint();
    // The command lists and what the walk made for them came before the job.
    std::uint64_t start = began != 0 ? std::min(began, now) : now;
    // The last frame's drawing and the caches let go of since are in the
    // arenas; this drawing's threads can't all reuse them.
    if (passes(now, mc::drawing_work(), mc::limit())) {
        hand_back("before a drawing that would pass the ceiling; later ones aren't logged", SAID_BEFORE);
        const std::uint64_t after = footprint();
        // Lowers the baseline by what was released, so growth from before the job still counts:
        // start 450, now 500 and after 420 give start 370, keeping the difference of 50. The min
        // stops it going below 0.
        start -= std::min(start, now > after ? now - after : 0);
        now = after;
    }
    AT_START.store(start, std::memory_order_relaxed);
    // The peak begins at the current footprint, not at `start`, so what the frame took before the
    // job is included.
    MOST.store(now, std::memory_order_relaxed);
    MADE.store(0, std::memory_order_relaxed);
    LAST_SAMPLE_NS.store(now_ns(), std::memory_order_relaxed);
}

void sample() {
    if (!MEASURING.load(std::memory_order_relaxed)) return;
    const std::int64_t now = now_ns();
    std::int64_t last = LAST_SAMPLE_NS.load(std::memory_order_relaxed);
    const std::int64_t every = EVERY_NS.load(std::memory_order_relaxed);
    // The exchange leaves one thread per interval to read the footprint; the others return at
    // once.
    if (now - last < every || !LAST_SAMPLE_NS.compare_exchange_strong(last, now, std::memory_order_relaxed)) return;
    raise_most(footprint());
}

void note_made(std::uint64_t bytes) {
    if (MEASURING.load(std::memory_order_relaxed)) MADE.fetch_add(bytes, std::memory_order_relaxed);
}

std::uint64_t job_end() {
    namespace mc = pennon_memory::memory_ceiling;
    std::uint64_t figure = 0, at_end = 0;
    // Clearing the flag first makes later samples and notes no-ops until the next measured job.
    const bool measured = MEASURING.exchange(false, std::memory_order_relaxed);
    if (measured) {
        at_end = footprint();
        // The closing reading counts towards the peak, which matters for jobs too short to be
        // sampled.
        raise_most(at_end);
        figure = taken(AT_START.load(std::memory_order_relaxed), MOST.load(std::memory_order_relaxed), at_end,
                       MADE.load(std::memory_order_relaxed));
        mc::set_drawing_measured(true);
    } else if (mc::drawing_work() == 0) {
        // Nothing is published, so no older figure needs to age out. Otherwise an unmeasured job
        // records 0, and an old peak drops out after FRAMES_KEPT jobs.
        return 0;
    }
    std::uint64_t published = 0;
    {
        Kept& k = kept();
        std::lock_guard guard(k.lock);
        k.figures[k.next] = figure;
        k.next = (k.next + 1) % FRAMES_KEPT;
        published = *std::max_element(k.figures.begin(), k.figures.end());
        // Published under the lock, so that a slower thread can't replace a newer maximum with an
        // older one.
        mc::set_drawing_work(published);
    }
    // This job's own figure decides whether there is enough to release, while the published
    // maximum stands for the next drawing.
    if (measured && figure >= HAND_BACK_FROM && passes(at_end, published, mc::limit()))
        hand_back("a drawing's freed memory, the next one past the ceiling; later ones aren't logged", SAID_AFTER);
    return figure;
}

// Leaves the footprint reader, the intervals, the last hand-back time and the logged-once flags as
// they are.
void testing::reset() {
    Kept& k = kept();
    std::lock_guard guard(k.lock);
    k.figures.fill(0);
    k.next = 0;
    MEASURING.store(false);
    pennon_memory::memory_ceiling::set_drawing_work(0);
    pennon_memory::memory_ceiling::set_drawing_measured(false);
}

// Null goes back to the platform's own reading.
void testing::set_footprint_reader(std::uint64_t (*reader)()) { READER.store(reader); }

void testing::sample_every_time(bool on) {
    // Elapsed time of 0 or more is never below -1, so the interval test stops holding calls back.
    EVERY_NS.store(on ? std::int64_t{-1} : std::chrono::nanoseconds(SAMPLE_EVERY).count());
    HAND_BACK_NS.store(on ? std::int64_t{-1} : std::chrono::nanoseconds(HAND_BACK_EVERY).count());
}

}  // namespace pennon_render_software::drawing_work
