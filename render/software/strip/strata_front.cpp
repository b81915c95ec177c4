/*
 * Keeps a registry of the fill paths held between frames, frees those not drawn lately, and writes
 * a finished recording into a caller's pixels. Paths are entered as weak pointers, through a batch
 * per thread, so the registry finds them without keeping them alive. count_frame advances the
 * frame number that the sweeps compare with each path's drawn mark. A byte counter goes down when
 * lists are released or a kept path is destroyed. The registry's lock is taken before a path's own
 * locks, an order that new code must keep.
 */
#include "render/software/strip/strata_front.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>

#include "base/log.hpp"
#include "base/panic.hpp"
#include "memory/alloc_admission.hpp"
#include "memory/memory_ceiling.hpp"
#include "memory/memory_return.hpp"
#include "memory/refusal_window.hpp"
#include "render/software/backend/drawing_work.hpp"
#include "render/software/bitmaps/tint.hpp"
#include "strata/common/simd/level.hpp"
#include "strata/cpu/coarse.hpp"

namespace pennon_render_software::strata {

namespace {

constexpr const char* kStrataFrontLog = "pennon_render_software::strata";
constexpr std::uint16_t DEPTH_CELL = 8;
// In frames: both how often count_frame sweeps and how long a path may go undrawn before a sweep
// takes it.
constexpr std::uint32_t SWEEP_EVERY = 240;
constexpr std::uint64_t LOOK_EVERY_MS = 1000;

// lock guards both list and swept.
struct KeptPaths {
    std::mutex lock;
    std::vector<std::weak_ptr<KeptPath>> list;
    // The list's size after its last sweep of dropped paths.
    std::size_t swept = 0;
};
// Never destroyed: drawing threads may still drop kept paths at exit.
KeptPaths& kept_paths() {
    static KeptPaths* const p = new KeptPaths;
    return *p;
}

// Paths a drawing thread entered but has not yet handed to the registry: a
// shape remade every frame enters thousands of fills a frame from every band
// thread, each of which took the registry's lock.
constexpr std::size_t ENTER_BATCH = 256;
// Dropped paths the registry may hold beyond its live ones: each holds its
// path's memory (made with make_shared) until its weak entry goes. Few
// sweeps: their frees, from a band thread into the main thread's heap, slowed
// the main thread's allocations when they came every frame or two.
constexpr std::size_t DEAD_SLACK = std::size_t{1} << 18;

// The caller must hold reg.lock. Dead entries are erased just when the list has outgrown its last
// swept size: with 1000 left after a sweep, the next comes above 2 * 1000 + 262144 = 264144
// entries.
void hand_over(KeptPaths& reg, std::vector<std::weak_ptr<KeptPath>>& pending) {
    if (pending.empty()) return;
    reg.list.insert(reg.list.end(), std::make_move_iterator(pending.begin()), std::make_move_iterator(pending.end()));
    pending.clear();
    if (reg.list.size() > 2 * reg.swept + DEAD_SLACK) {
        std::erase_if(reg.list, [](const std::weak_ptr<KeptPath>& w) { return w.expired(); });
        reg.swept = reg.list.size();
    }
}

struct Pending {
    std::vector<std::weak_ptr<KeptPath>> list;
    Pending() = default;
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    // A thread may end with a batch that is not full. Without this hand-over the release functions
    // would never find those paths.
    ~Pending() {
        KeptPaths& reg = kept_paths();
        std::lock_guard lock(reg.lock);
        hand_over(reg, list);
    }
};
thread_local Pending PENDING;

// The calling thread's entries into the registry, under its lock.
void take_pending(KeptPaths& reg) { hand_over(reg, PENDING.list); }

// Time in milliseconds of the last look made without a memory ceiling; the largest value means
// none yet.
std::atomic<std::uint64_t> BLIND_AT{std::numeric_limits<std::uint64_t>::max()};

// Counts elements in use, not the vector's capacity. A missing path counts as zero.
std::uint64_t bytes_of(const SharedPath& p) { return p ? p->size() * PATH_EL_BYTES : 0; }

struct Released {
    std::uint64_t lists = 0, bytes = 0;
};

// Takes a kept path's lists, one lock after the other.
void drop_lists(KeptPath& kp, Released& r) {
    // The lists are moved out under the locks and freed at the end of the function, after both are
    // let go. The move leaves the path's slots empty, so its destructor does not count the same
    // bytes again.
    SharedPath plain;
    {
        std::lock_guard lock(kp.path_lock);
        plain = std::move(kp.path);
    }
    std::array<SharedPath, 2> pushed;
    {
        std::lock_guard lock(kp.pushed_lock);
        for (std::size_t i = 0; i < 2; ++i) pushed[i] = std::move(kp.pushed[i].path);
    }
    for (const SharedPath* p : {&plain, &pushed[0], &pushed[1]}) {
        if (!*p) continue;
        ++r.lists;
        r.bytes += bytes_of(*p);
    }
}

// Drops the lists of each registered path that pred accepts and returns how many lists and bytes
// went. Released paths leave the registry, and dead entries go too, uncounted. It sees what has
// been handed over and the calling thread's own batch, not the batches of other threads.
template <class Pred>
std::pair<std::uint64_t, std::uint64_t> release_kept_paths_where(Pred pred) {
    Released r;
    {
        KeptPaths& reg = kept_paths();
        std::lock_guard lock(reg.lock);
        take_pending(reg);
        std::erase_if(reg.list, [&](const std::weak_ptr<KeptPath>& w) {
            // This may become the last owner, and the path is then destroyed with the registry
            // locked. KeptPath's destructor must therefore not take that lock.
            const std::shared_ptr<KeptPath> kp = w.lock();
            if (!kp) return true;
            if (!pred(*kp)) return false;
            drop_lists(*kp, r);
            return true;
        });
        reg.swept = reg.list.size();
    }
    take_bytes(KEPT_PATH_BYTES, r.bytes);
    return {r.lists, r.bytes};
}

std::atomic<RampSweep> RAMP_SWEEP{nullptr};

std::pair<std::uint64_t, std::uint64_t> release_kept_ramps_below(std::uint32_t cutoff) {
    // The acquire pairs with the release in set_ramp_sweep. Until a sweep is set, nothing is
    // released.
    const RampSweep sweep = RAMP_SWEEP.load(std::memory_order_acquire);
    return sweep ? sweep(cutoff) : std::pair<std::uint64_t, std::uint64_t>{0, 0};
}

// With 10 frames counted the cutoff is 9: what was last drawn at 8 or before goes, and 9 stays. At
// frame 0 a plain subtraction would wrap and release everything.
std::uint32_t undrawn_cutoff() {
    const std::uint32_t f = FRAMES.load(std::memory_order_relaxed);
    return f == 0 ? 0 : f - 1;
}

}  // namespace

// Takes off what the path still holds; lists already dropped count as zero.
KeptPath::~KeptPath() {
    std::uint64_t b = bytes_of(path);
    for (const Slot& s : pushed) b += bytes_of(s.path);
    if (b) take_bytes(KEPT_PATH_BYTES, b);
}

void set_ramp_sweep(RampSweep sweep) { RAMP_SWEEP.store(sweep, std::memory_order_release); }

// Subtracts without going below zero: 5 less 8 gives 0. A failed exchange reloads v, so the result
// is worked out again from the current value.
void take_bytes(std::atomic<std::uint64_t>& counter, std::uint64_t n) {
    std::uint64_t v = counter.load(std::memory_order_relaxed);
    while (!counter.compare_exchange_weak(v, v >= n ? v - n : 0, std::memory_order_relaxed)) {}
}

// Takes no lock until the thread's batch holds 256 paths.
void enter_kept_path(const std::shared_ptr<KeptPath>& kept) {
    auto& pending = PENDING.list;
    pending.push_back(kept);
    if (pending.size() >= ENTER_BATCH) hand_over_kept_paths();
}

void hand_over_kept_paths() {
    if (PENDING.list.empty()) return;
    KeptPaths& reg = kept_paths();
    std::lock_guard lock(reg.lock);
    take_pending(reg);
}

// Includes dead entries that no sweep has erased yet, so it can exceed the number of live paths.
std::size_t kept_path_count() {
    KeptPaths& reg = kept_paths();
    std::lock_guard lock(reg.lock);
    take_pending(reg);
    return reg.list.size();
}

// ---- the front ---------------------------------------------------------------

Strata Strata::new_() {
    static std::once_flag depth_width;
    // The cell width is set once for the whole process, before the first Strata is made.
    std::call_once(depth_width, [] {
        strata_cpu::coarse::depth::set_bucket_width(DEPTH_CELL);
        PENNON_INFO(kStrataFrontLog, "strata_cpu depth cell width: {} px", DEPTH_CELL);
    });
    Strata s;
    s.settings.threads = 0;
    s.settings.level = strata_common::simd::detect();
    return s;
}

// Writes the recording to pixels, four bytes each, and returns whether it did and a pixel count.
// With an area, just that part is drawn, and the rest of clear is zeroed. All layers must have
// been popped.
std::pair<bool, std::uint64_t> Strata::rasterize_held(const strata_cpu::ImageRegistry& images,
                                                      strata_cpu::RenderContext& ctx, std::uint16_t width,
                                                      std::uint16_t height, std::optional<ClearRect> area,
                                                      std::span<std::uint8_t> pixels, ClearRect clear,
                                                      std::size_t stride) {
    drawing_work::sample();  // the recording is whole
    const std::uint64_t whole = std::uint64_t{width} * height;
    const std::size_t row = std::size_t{4} * width;
    // A stride of 0 means packed rows and an exact buffer size. With a wider stride the last row
    // needs no padding: width 10, height 3 and stride 64 need 2 * 64 + 40 = 168 bytes.
    if (stride == 0) {
        if (pixels.size() != whole * 4) return {false, whole};
        stride = row;
    } else if (stride < row || (height > 0 && pixels.size() < std::size_t{height - 1u} * stride + row)) {
        return {false, whole};
    }
    const strata_cpu::region::Target target{pixels, width, height, stride};
    auto zero = [&](std::uint32_t y, std::uint32_t x0, std::uint32_t x1) {
        if (x1 > x0)
            std::memset(pixels.data() + std::size_t{y} * stride + std::size_t{x0} * 4, 0, std::size_t{x1 - x0} * 4);
    };
    if (area) {
        const std::uint32_t cx0 = std::min<std::uint32_t>(clear.x0, width),
                            cx1 = std::min<std::uint32_t>(clear.x1, width);
        const std::uint32_t cy0 = std::min<std::uint32_t>(clear.y0, height);
        const std::uint32_t cy1 = std::min<std::uint32_t>(clear.y1, height);
        // The area is cut to the clear rectangle, and its inside is left to the rasterizer. With
        // clear from 0 to 100 and the area from 20 to 60, a row inside it is zeroed from 0 to 20
        // and from 60 to 100.
        const std::uint32_t ax0 = std::clamp(area->x0, cx0, std::max(cx0, cx1));
        const std::uint32_t ax1 = std::clamp(area->x1, cx0, std::max(cx0, cx1));
        for (std::uint32_t y = cy0; y < cy1; ++y) {
            if (y >= area->y0 && y < area->y1) {
                zero(y, cx0, std::max(cx0, ax0));
                zero(y, std::min(cx1, std::max(ax1, cx0)), cx1);
            } else {
                zero(y, cx0, cx1);
            }
        }
        if (ctx.dispatcher->has_layers()) pennon::panic("some layers haven't been popped yet");
        if (!ctx.dispatcher->whole_only()) {
            const auto x0 = static_cast<std::uint16_t>(area->x0), y0 = static_cast<std::uint16_t>(area->y0);
            const auto x1 = static_cast<std::uint16_t>(area->x1), y1 = static_cast<std::uint16_t>(area->y1);
            const std::uint64_t count =
                std::uint64_t{area->x1 - std::min(area->x0, area->x1)} * (area->y1 - std::min(area->y0, area->y1));
            // An empty area counts as done: the clearing above was all there was to do.
            if (x0 >= x1 || y0 >= y1) return {true, count};
            // If the dispatcher declines the area, control falls through to the whole drawing
            // below.
            if (ctx.dispatcher->rasterize_area(target, ctx.width, ctx.height, strata_cpu::RasterOptions{}, ctx.paints,
                                               images, strata_cpu::RectU16{x0, y0, x1, y1}))
                return {true, count};
        }
    }
    if (ctx.dispatcher->has_layers()) pennon::panic("some layers haven't been popped yet");
    // A context smaller than the target would leave old pixels beyond its edge, so the target is
    // zeroed first.
    if (ctx.width < width || ctx.height < height)
        for (std::uint32_t y = 0; y < height; ++y) zero(y, 0, width);
    ctx.dispatcher->rasterize(target, ctx.width, ctx.height, strata_cpu::RasterOptions{}, ctx.paints, images);
    return {true, whole};
}

void warn(std::set<std::string>& warned, const std::string& feature) {
    // insert reports whether the name is new, so each feature is warned of once per set.
    if (warned.insert(feature).second)
        PENNON_WARN(kStrataFrontLog, "The software renderer (strata) doesn't support {}; drawing without", feature);
}

// ---- frames and sheds --------------------------------------------------------

void note_shed() { SHED_FOR.store(pennon_memory::refusal::entry(), std::memory_order_relaxed); }

std::uint32_t end_frame() {
    tints::drop_frame_tints();
    tints::frame_done();
    return count_frame();
}

// Advances the frame number, serves an open refusal window and sweeps every 240th frame. Returns
// the new number.
std::uint32_t count_frame() {
    namespace pr = pennon_render;
    const std::uint64_t state = pennon_memory::refusal::state();
    // The low eight bits are the kind and the rest the mark: 0x1201 is kind 1 with mark 0x12. Kind
    // 0 skips the whole block.
    const std::uint8_t kind = static_cast<std::uint8_t>(state & 0xff);
    if (kind != 0) {
        const auto mark = static_cast<std::uint32_t>(state >> 8);
        // The first frame to end after a shed for this mark is noted here; the lane below waits
        // for that.
        if (SHED_FOR.load(std::memory_order_relaxed) == mark && FRAME_FOR.load(std::memory_order_relaxed) != mark)
            FRAME_FOR.store(mark, std::memory_order_relaxed);
        if (pennon_memory::memory_ceiling::limit() == 0) {
            const std::uint64_t now = pennon_memory::alloc_admission::now_ms();
            const std::uint64_t blind = BLIND_AT.load(std::memory_order_relaxed);
            // A look is due if none was made yet, if the clock went back, or after a second.
            if (blind == std::numeric_limits<std::uint64_t>::max() || now < blind || now - blind >= LOOK_EVERY_MS) {
                BLIND_AT.store(now, std::memory_order_relaxed);
                pennon_memory::alloc_admission::look_window(pennon_memory::refusal::Reading::no_ceiling(),
                                                            pennon_memory::memory_ceiling::level());
            }
        }
        // The lane itself serves each (mark, failure count) pair once.
        if (kind == 1 && FRAME_FOR.load(std::memory_order_relaxed) == mark)
            pennon_memory::memory_return::lane_frame(true);
    }
    const std::uint32_t n = FRAMES.fetch_add(1, std::memory_order_relaxed) + 1;
    // At frame 480 the cutoff is 240, so paths last drawn at 239 or before go; at 240 it is 0 and
    // nothing does. The first test keeps a counter that wrapped to 0 from giving a huge cutoff.
    if (n >= SWEEP_EVERY && n % SWEEP_EVERY == 0) {
        const std::uint32_t cutoff = n - SWEEP_EVERY;
        release_kept_paths_where(
            [cutoff](const KeptPath& kp) { return kp.drawn.load(std::memory_order_relaxed) < cutoff; });
        release_kept_ramps_below(cutoff);
    }
    return n;
}

std::pair<std::uint64_t, std::uint64_t> release_all_kept_paths() {
    return release_kept_paths_where([](const KeptPath&) { return true; });
}

// Spares what was drawn in the current or the previous frame, where the periodic sweep allows 240
// frames.
std::pair<std::uint64_t, std::uint64_t> release_undrawn_kept_paths_counted() {
    const std::uint32_t cutoff = undrawn_cutoff();
    return release_kept_paths_where(
        [cutoff](const KeptPath& kp) { return kp.drawn.load(std::memory_order_relaxed) < cutoff; });
}

std::pair<std::uint64_t, std::uint64_t> release_undrawn_kept_ramps() {
    return release_kept_ramps_below(undrawn_cutoff());
}

void testing::reset() {
    {
        KeptPaths& reg = kept_paths();
        std::lock_guard lock(reg.lock);
        // Clears the calling thread's batch; those of other threads stay.
        PENDING.list.clear();
        reg.list.clear();
        reg.swept = 0;
    }
    FRAMES.store(0);
    // Paths still alive take their bytes off later, which take_bytes stops at zero.
    KEPT_PATH_BYTES.store(0);
    SHED_FOR.store(0);
    FRAME_FOR.store(0);
    BLIND_AT.store(std::numeric_limits<std::uint64_t>::max());
}

}  // namespace pennon_render_software::strata
