// Admission of cache textures against the memory ceiling.
#include "core/render_display/cache_admission.hpp"

#include <algorithm>
#include <chrono>
#include <limits>

#include "base/log.hpp"
#include "core/display/bitmap_cache.hpp"
#include "memory/alloc_admission.hpp"
#include "memory/memory_ceiling.hpp"
#include "memory/memory_return.hpp"
#include "platform/memory_footprint.hpp"

namespace pennon_render_display::cache_admission {

namespace {

using namespace std::chrono_literals;
using pennon_platform::Duration;
using pennon_platform::Instant;

constexpr const char* kCacheAdmissionTarget = "pennon_core::display_object::cache_admission";
constexpr std::uint64_t kMiB = 1024 * 1024;
// Used in two ways: how close to the limit counts as near, and the spare room a large refusable
// cache needs to come back.
constexpr std::uint64_t kNear = 320 * kMiB;
// Both the amount of caches that may come back in one frame and the spare room asked for other
// returning caches.
constexpr std::uint64_t kBudget = 64 * kMiB;
// An area in pixels, equal to 512 by 512. The tests use "greater than", so a cache of exactly that
// size is not large.
constexpr double kLarge = 262144.0;
// Frames between two give-backs past the ceiling.
constexpr std::uint64_t kReleaseEvery = 8;

// Sums stop at the maximum instead of wrapping, so an absurdly large request compares as over the
// limit and not as a small number.
std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Never negative: an instant that lies later than the present one counts as no time passed.
Duration since(Instant from, Instant to) { return to > from ? to - from : Duration{0}; }

// Whole 120-second periods from the last bounce, at most 8 (8 without one).
int halvings(const std::optional<Instant>& last_bounce, Instant now) {
    if (!last_bounce) return 8;
    // 250 seconds after a bounce give 2. The minimum is taken in 64 bits, before narrowing.
    return static_cast<int>(std::min<std::int64_t>(since(*last_bounce, now) / 120s, 8));
}

// A hold of 64 s with m = 3 becomes 8 s; with m = 8 it would be 0.25 s and is raised to the floor
// of 2 s.
Duration halved_hold(Duration hold, int m) { return std::max<Duration>(hold / (std::int64_t{1} << m), Duration{2s}); }

// The first match wins, so a join hides the other causes. The text serves only the log.
const char* refusal_reason(std::uint8_t join_state) {
    if (join_state != 0) return "a room join";
    if (pennon_memory::alloc_admission::failed_lately()) return "a failed allocation";
    if (pennon_memory::memory_ceiling::level() != 0) return "near the ceiling";
    if (pennon_memory::memory_ceiling::physically_short()) return "physical memory short";
    return "the readmission line";
}

}  // namespace

// With a limit of 1000 MiB, a base above 680 MiB is near.
bool Reading::near_ceiling() const { return !no_ceiling && sat_add(base, kNear) > limit; }

Reading Reading::take() {
    namespace mc = pennon_memory::memory_ceiling;
    Reading r;
    r.limit = mc::limit();
    if (r.limit == 0) return r;
    r.no_ceiling = false;
    // Takes the larger of the ceiling's own figure and the footprint that frame_start() stored in
    // the state, so neither can hide use that the other sees.
    const std::uint64_t used = std::max(mc::used(), state().footprint);
    std::uint64_t base = mc::gpu_in_used() ? used : sat_add(used, mc::unseen());
    r.base = sat_add(sat_add(base, pennon_memory::memory_transient::transient()), mc::drawing_work());
    // A first frame's caches and frame textures could fill the room up to the
    // ceiling before anything says what its drawing takes on top (once
    // measured, the figure is in the base).
    const std::uint64_t floor = r.limit / kReserveShare;
    // Only the part of the floor beyond drawing_work() is reserved, because that work is already
    // in the base.
    if (!mc::drawing_measured() && floor > mc::drawing_work()) r.unmeasured_reserve = floor - mc::drawing_work();
    return r;
}

void State::prune() {
    const std::uint64_t pubs = pennon_memory::alloc_admission::publishes();
    // An admission counts as pending until the memory figures have had time to include it, and
    // both clocks must have moved on by two. One recorded at publish 10 and frame 50 goes at
    // publish 12 and frame 52 at the earliest.
    std::erase_if(entries,
                  [&](const Entry& e) { return pubs >= sat_add(e.publishes, 2) && frame >= sat_add(e.frame, 2); });
}

void State::record(std::uint64_t bytes) {
    const std::uint64_t pubs = pennon_memory::alloc_admission::publishes();
    // Admissions under the same publish and frame share one entry, which keeps the list short.
    if (!entries.empty() && entries.back().publishes == pubs && entries.back().frame == frame) {
        entries.back().bytes = sat_add(entries.back().bytes, bytes);
        return;
    }
    entries.push_back({pubs, frame, bytes});
}

// Answers without reserving anything, though it prunes old entries. With a limit of 1000 MiB, a
// base of 700, 100 pending and 64 of headroom, a request for 64 needs 928 and fits, while one for
// 200 needs 1064 and does not.
bool State::fits(const Reading& reading, std::uint64_t bytes, std::uint64_t headroom) {
    if (reading.no_ceiling) return true;
    prune();
    std::uint64_t pending = 0;
    for (const auto& e : entries) pending = sat_add(pending, e.bytes);
    const std::uint64_t needed =
        sat_add(sat_add(sat_add(sat_add(reading.base, pending), bytes), headroom), reading.unmeasured_reserve);
    return needed <= reading.limit;
}

// A yes is recorded as pending, so call it only when the texture will really be made; asking twice
// counts the bytes twice.
bool State::admits(const Reading& reading, std::uint64_t bytes, std::uint64_t headroom) {
    if (!fits(reading, bytes, headroom)) return false;
    if (!reading.no_ceiling) record(bytes);
    return true;
}

bool State::holds(const Reading& reading, std::uint8_t join_state, bool drawn_directly, bool large, Instant now) const {
    // State 1 holds back just what is already drawn directly, state 2 holds back everything.
    // Otherwise only large caches wait, for a window counted from the last time near the ceiling.
    if (join_state == 1) return drawn_directly;
    if (join_state == 2) return true;
    if (reading.no_ceiling || !drawn_directly || !large) return false;
    if (!near_ceiling_at) return false;
    const Duration window = halved_hold(hold, halvings(last_bounce, now));
    return since(*near_ceiling_at, now) < window;
}

void State::frame_start(const Reading& reading, Instant now) {
    frame += 1;
    admitted_this_frame = 0;
    prune();
    // Reported before over_base and over_limit are rewritten below, as they still describe the
    // frame in which the caches were let go.
    if (let_go_this_frame > 0 && !let_go_said) {
        let_go_said = true;
        PENNON_INFO(kCacheAdmissionTarget,
                    "Memory ceiling: {} MB in use with the drawing's working memory ({} MB) passed {} MB; kept bitmap "
                    "caches of {} MB let go of and drawn directly (said once; KX-152)",
                    over_base / kMiB, pennon_memory::memory_ceiling::drawing_work() / kMiB, over_limit / kMiB,
                    let_go_this_frame / kMiB);
    }
    let_go_this_frame = 0;
    over = 0;
    // The excess becomes this frame's quota, which lets_go() then works off.
    if (!reading.no_ceiling && reading.base > reading.limit) {
        over = reading.base - reading.limit;
        over_base = reading.base;
        over_limit = reading.limit;
    }
    if (bounce_pending) {
        const Instant t = *bounce_pending;
        bounce_pending.reset();
        // Doubles what is left of the hold after its halvings: 16 s with the last bounce 130 s
        // earlier is halved once to 8 and doubled to 16 again, while quick bounces climb to 64 s.
        // It must be computed before last_bounce is replaced.
        hold = std::min<Duration>(2 * halved_hold(hold, halvings(last_bounce, t)), Duration{64s});
        last_bounce = t;
        PENNON_INFO(kCacheAdmissionTarget,
                    "Memory ceiling: bitmap caches let go of again soon after coming back; they come back once "
                    "memory has been clear for {} s now (KX-152)",
                    std::chrono::duration_cast<std::chrono::seconds>(hold).count());
    }
    const std::uint32_t count = std::exchange(refused_count_this_frame, 0);
    const std::uint64_t bytes = std::exchange(refused_bytes_this_frame, 0);
    // The bytes belong to the frame with the most refusals, which need not be the frame with the
    // most bytes.
    if (episode && count > episode->max_count) {
        episode->max_count = count;
        episode->max_bytes = bytes;
    }
    if (!reading.no_ceiling && episode && !episode->said && since(episode->since, now) >= 64s) {
        episode->said = true;
        PENNON_INFO(kCacheAdmissionTarget,
                    "Memory ceiling: up to {} bitmap caches ({} MB) drawn directly for {} s so far ({}); tried again "
                    "every {} s at most (KX-152)",
                    episode->max_count, episode->max_bytes / kMiB,
                    std::chrono::duration_cast<std::chrono::seconds>(since(episode->since, now)).count(),
                    episode->reason, 64);
    }
}

// Ends the running episode and its waits. The learned hold, the last bounce and the pending
// admissions are kept.
void State::join_started() {
    bounce_pending.reset();
    near_ceiling_at.reset();
    episode.reset();
    refused_count_this_frame = 0;
    refused_bytes_this_frame = 0;
}

State& state() {
    // One state for each thread, so calls that are to share the same bookkeeping must come from
    // the same thread.
    static thread_local State s;
    return s;
}

Outcome admit_unfiltered(const Request& q, State& s, const Reading& reading, Instant now) {
    // Every such reading restarts the window that holds() measures.
    if (reading.near_ceiling()) s.near_ceiling_at = now;
    const double area = double(q.width) * q.height;
    const bool large = area > kLarge;
    Outcome out;
    bool readmitted = false;
    if (large && (q.short_of_memory || (q.drawn_directly && reading.near_ceiling()))) {
        // Short of room, a large cache that would need a new texture is refused. One whose texture
        // is still usable is given up only if it may be refused; otherwise it is kept.
        out = q.makes_texture ? Outcome::Refused : (q.refusable ? Outcome::RefusedUsable : Outcome::Kept);
    } else if (!q.makes_texture) {
        out = Outcome::Kept;
    } else if (q.refusable && s.holds(reading, q.join_state, q.drawn_directly, large, now)) {
        out = Outcome::Refused;
    } else if (!q.drawn_directly) {
        // A cache not yet drawn directly needs no spare room beyond its own cost, unlike one that
        // is coming back. The difference keeps caches from flipping in and out at the limit.
        out = s.admits(reading, q.cost, 0) ? Outcome::Admitted : Outcome::Refused;
    } else if (s.admitted_this_frame > 0 && sat_add(s.admitted_this_frame, q.cost) > kBudget) {
        out = Outcome::Refused;
    } else {
        const std::uint64_t headroom = q.refusable && large ? kNear : kBudget;
        if (s.admits(reading, q.cost, headroom)) {
            s.admitted_this_frame = sat_add(s.admitted_this_frame, q.cost);
            out = Outcome::Admitted;
            readmitted = true;
        } else {
            out = Outcome::Refused;
        }
    }
    // Requests that cannot be refused, or that have no ceiling, leave the episode and bounce
    // records untouched.
    if (!q.refusable || reading.no_ceiling) return out;
    if (out == Outcome::Refused || out == Outcome::RefusedUsable) {
        if (!s.episode) s.episode = Episode{now, refusal_reason(q.join_state), 0, 0, false};
        s.refused_count_this_frame += 1;
        s.refused_bytes_this_frame = sat_add(s.refused_bytes_this_frame, q.cost);
        // A bounce is a large cache given up within 60 s of the last large return. The bounced
        // flag lets one return cause only one bounce, and the next frame start lengthens the hold.
        if (large && out == Outcome::RefusedUsable && q.join_state == 0 && !s.bounced && s.last_large_admission &&
            since(*s.last_large_admission, now) < 60s) {
            s.bounced = true;
            s.bounce_pending = now;
        }
    } else if (readmitted) {
        if (large) {
            s.last_large_admission = now;
            s.bounced = false;
        }
        // Any return ends the episode, but only one of at least 2 s is logged. The current frame's
        // refusals are compared as well, since frame_start has not yet folded them into the
        // maxima.
        if (auto ep = std::exchange(s.episode, std::nullopt); ep && since(ep->since, now) >= 2s) {
            const double secs = std::chrono::duration<double>(since(ep->since, now)).count();
            PENNON_INFO(kCacheAdmissionTarget,
                        "Memory ceiling: up to {} bitmap caches ({} MB) drawn directly for {} s ({}) come back, at "
                        "most {} MB a frame (KX-152)",
                        std::max(ep->max_count, s.refused_count_this_frame),
                        std::max(ep->max_bytes, s.refused_bytes_this_frame) / kMiB, secs, ep->reason, 64);
        }
    }
    return out;
}

Outcome admit_unfiltered(const Request& request) {
    return admit_unfiltered(request, state(), Reading::take(), pennon_platform::now());
}

// True means the cache is not to be used. Where the ceiling presses, the answer is makes_texture
// itself: a texture already there stays in use and only a new one is refused.
bool refuses(const CostFn& cost, bool skip, bool readmitting, bool makes_texture, std::uint32_t width,
             std::uint32_t height, State& s, const Reading& reading, Instant now) {
    if (skip) return true;
    if (reading.near_ceiling()) s.near_ceiling_at = now;
    const double area = double(width) * height;
    const bool level = pennon_memory::memory_ceiling::level() != 0;
    if (readmitting) {
        if (area > kLarge && (level || reading.near_ceiling())) return makes_texture;
    } else if (area > kLarge && level) {
        return makes_texture;
    }
    if (!makes_texture) return false;
    // The cost is worked out only here, once it is clear that a texture has to be made.
    const std::uint64_t bytes = cost(width, height);
    if (readmitting) {
        if (s.admitted_this_frame > 0 && sat_add(s.admitted_this_frame, bytes) > kBudget) return true;
        if (s.admits(reading, bytes, kBudget)) {
            s.admitted_this_frame = sat_add(s.admitted_this_frame, bytes);
            return false;
        }
        return true;
    }
    // A cache that is not coming back needs just its own bytes, with no headroom.
    return !s.admits(reading, bytes, 0);
}

bool refuses(const CostFn& cost, bool skip, bool readmitting, const pennon_display::BitmapCache& cache,
             std::uint32_t width, std::uint32_t height, bool exact) {
    // A new texture is needed when the slot has none, or when the slot is unshared and its texture
    // cannot be drawn into at this size. A shared slot that has a texture counts as needing none.
    const bool makes =
        !cache.slot->texture || (!cache.is_slot_shared() && !cache.can_draw_in_place(width, height, exact));
    return refuses(cost, skip, readmitting, makes, width, height, state(), Reading::take(), pennon_platform::now());
}

// Counts bytes as pending without testing whether they fit.
void note_admitted(std::uint64_t bytes) { state().record(bytes); }

// A yes reserves nothing, so two calls in a row can both be granted the same room.
bool frame_texture_fits(std::uint64_t bytes) { return state().fits(Reading::take(), bytes, 0); }

bool lets_go(std::uint64_t bytes) {
    State& s = state();
    if (s.over == 0) return false;
    // With 50 MiB over, caches of 30 and 30 bring the excess to 20 and then 0, and a third is told
    // to stay.
    s.over = bytes >= s.over ? 0 : s.over - bytes;
    s.let_go_this_frame = sat_add(s.let_go_this_frame, bytes);
    return true;
}

void frame_start() {
    State& s = state();
    s.footprint = 0;
    // Stored before the reading is taken, because Reading::take() uses the footprint from the
    // state.
    if (pennon_memory::memory_ceiling::limit() != 0) s.footprint = pennon_platform::process_footprint().value_or(0);
    Reading reading = Reading::take();
    s.shed_this_frame = 0;
    if (!reading.no_ceiling && reading.base > reading.limit) {
        // What the renderers can make again goes first.
        s.shed_this_frame = pennon_memory::alloc_admission::shed_once(pennon_memory::alloc_admission::Kind::Cache);
        // Textures let go of and the drawing's working memory stay in the
        // allocator's arenas, where the footprint still counts them, until
        // handed back: here at once (the frame after a let-go, else every few
        // frames), as the next frames may need the room.
        if (s.frame >= s.release_due || s.let_go_this_frame > 0) {
            s.release_due = s.frame + kReleaseEvery;
            (void)pennon_memory::memory_return::release("past the ceiling at a frame's start");
            // Measured again after the release, so that the excess worked out below reflects what
            // was really handed back.
            s.footprint = pennon_platform::process_footprint().value_or(s.footprint);
            reading = Reading::take();
        }
    }
    // Has to come last: it clears let_go_this_frame, which the release test above still reads.
    s.frame_start(reading, pennon_platform::now());
}

}  // namespace pennon_render_display::cache_admission
