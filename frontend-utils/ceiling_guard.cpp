/*
 * Each publication turns one reading into a smoothed total, a raw level from 0 to 2, a held level
 * and a rising flag, then hands them to memory_ceiling and alloc_admission. The order matters:
 * credit, peak and floor feed the rise test, and the level is settled before reserve_step may
 * raise it for this turn. Smoothing state belongs to a CeilingGuard, while the episode after a
 * failed allocation (strict) and the last turn's record (last_turn) are shared by the whole
 * process, each under its own mutex. Outside counters are cumulative, so both parts work from
 * differences against the value seen before.
 */
#include "frontend-utils/ceiling_guard.hpp"

#include <algorithm>
#include <chrono>
#include <limits>
#include <mutex>

#include "memory/alloc_admission.hpp"
#include "memory/memory_ceiling.hpp"
#include "memory/memory_log.hpp"
#include "memory/memory_owners.hpp"
#include "memory/memory_return.hpp"
#include "memory/refusal_window.hpp"
#include "memory/reserve_alloc.hpp"

namespace pennon_frontend {

namespace {

using pennon_memory::memory_log::Level;
using pennon_memory::memory_log::say;
using pennon_platform::Instant;
using std::chrono::seconds;

constexpr std::string_view kCeilingGuardLog = "pennon_frontend::ceiling";
constexpr std::uint64_t MiB = std::uint64_t{1} << 20;
constexpr std::uint64_t RESERVE_SIZES[] = {32 * MiB, 8 * MiB, 4 * MiB};

// Saturates instead of wrapping, so a huge reading compares as over the ceiling rather than as a
// small number.
std::uint64_t add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}
// Clamps at zero: sub(5, 8) is 0, which lets callers read "no rise" or "no headroom" from it
// directly.
std::uint64_t sub(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

// Whole seconds of an elapsed time (0 when the clock went backwards).
std::int64_t whole_seconds(Instant since, Instant now) {
    return now < since ? 0 : std::chrono::duration_cast<seconds>(now - since).count();
}

// An index past the table is taken as the last class, 4 MiB.
std::uint64_t reserve_size(unsigned index) { return RESERVE_SIZES[std::min(index, 2u)]; }

class ProcessFigures final : public MemoryFigures {
public:
    std::uint64_t unseen() override { return pennon_memory::memory_ceiling::unseen(); }
    std::uint64_t transient() override { return pennon_memory::memory_transient::transient(); }
    std::uint32_t releases() override { return pennon_memory::memory_return::releases(); }
    std::uint64_t given() override { return pennon_memory::memory_return::given(); }
    std::uint32_t lane_ran() override { return pennon_memory::memory_return::lane_ran(); }
    std::uint32_t failures() override { return pennon_memory::alloc_reserve::PROCESS.failures.load(); }
    std::uint32_t let_gos() override { return pennon_memory::alloc_reserve::PROCESS.releases.load(); }
    unsigned last_let_go() override { return pennon_memory::alloc_reserve::PROCESS.last_released_size.load(); }
    pennon_memory::alloc_reserve::Arm* reserve() override { return pennon_memory::alloc_reserve::installed(); }
    void note_alloc_failed() override { pennon_memory::alloc_admission::note_alloc_failed(); }
    std::string owners_summary() override { return pennon_memory::memory_owners::summary(); }
};

// Never lasts until the first turn that finds a failure or the reserve out. Strict starts with a
// failed allocation, and the end of an episode goes back to Relaxed, not to Never.
enum class Mode : std::uint8_t { Never, Relaxed, Strict };

struct Turn {
    std::uint64_t used = 0;
    std::uint32_t lane = 0;
};

// The reserve's episode, one for the process.
struct Strict {
    Mode mode = Mode::Never;
    std::optional<Instant> until;
    std::uint32_t failures_seen = 0;
    std::uint32_t episode_failures = 0;
    // The larger used figure of the failing turn and the turn before it; the take-back test wants
    // use to drop below this.
    std::uint64_t peak_used = 0;
    // The lane count from before the episode's first failure. A different count later shows that a
    // give-back run has happened since.
    std::uint32_t peak_lane = 0;
    std::optional<Turn> last;
    std::optional<Instant> take_back_at;
    std::optional<Instant> cushion_at;
    std::uint32_t take_back_doublings = 0;
    std::uint32_t cushion_doublings = 0;
    // Stays set once the reserve was seen out or an allocation failed, even if the reserve is
    // armed again at once; only reset() clears it.
    bool unarmed = false;
    bool said_no_take_back = false;
    bool said_no_cushion = false;
    std::uint8_t said_cushion_sizes = 0;
    std::uint32_t let_gos_seen = 0;

    // Leaves failures_seen, let_gos_seen and last alone: the counters behind them keep growing, so
    // zeroing failures_seen here would make old failures look fresh and start a new episode.
    void reset() {
        mode = Mode::Relaxed;
        take_back_at.reset();
        cushion_at.reset();
        take_back_doublings = 0;
        cushion_doublings = 0;
        unarmed = false;
        said_no_take_back = false;
        said_no_cushion = false;
        said_cushion_sizes = 0;
        episode_failures = 0;
    }
};

// Guards strict. It isn't held together with last_lock: reserve_step and reset_episode both
// release one before taking the other, so the two have no lock order to keep.
std::mutex strict_lock;
Strict strict;
std::mutex last_lock;
std::optional<Turn> last_turn;

// A retry is due when none was made or the doubling wait (at most 60 s) passed.
bool retry_due(const std::optional<Instant>& at, std::uint32_t doublings, Instant now) {
    if (!at) return true;
    // 0 doublings wait 1 s, 3 wait 8 s, and 6 would be 64 s but are capped at 60. The test for 32
    // comes first so that a large count can't shift past the width of the integer.
    const std::int64_t wait = doublings >= 32 ? 60 : std::min<std::int64_t>(std::int64_t{1} << doublings, 60);
    return whole_seconds(*at, now) >= wait;
}

// One bit for each block size, so said_cushion_sizes can remember which sizes were logged; any
// other size shares the top bit.
std::uint8_t cushion_bit(std::uint64_t bytes) {
    if (bytes == 32 * MiB) return 1;
    if (bytes == 8 * MiB) return 2;
    if (bytes == 4 * MiB) return 4;
    return 0x80;
}

}  // namespace

MemoryFigures& MemoryFigures::process() {
    static ProcessFigures figures;
    return figures;
}

// Needs calls in time order: both windows are trimmed from the front only, on the assumption that
// the oldest entry stands there.
void CeilingGuard::publish_with(Instant now, std::uint64_t used, std::uint64_t ceiling, bool from_room,
                                bool physically_short) {
    MemoryFigures& f = *figures_;
    // 1. The measured total.
    std::uint64_t total = from_room ? used : add(used, f.unseen());
    // From here on total drives the levels, while the plain used figure is what gets published and
    // what the reserve's episode compares.
    total = add(total, f.transient());

    // 2. Give-backs, read around the given figure so a run in between is seen.
    const std::uint32_t r1 = f.releases();
    const std::uint64_t given = f.given();
    const std::uint32_t r2 = f.releases();
    // A count that moved between the two reads is forced odd, which marks the turn unstable. With
    // r1 = 4 and r2 = 6 it becomes 7; the next turn reads 6, differs from 7 and is unstable too;
    // the turn after that sees 6 twice and is stable.
    const std::uint32_t releases = r1 != r2 ? (r2 | 1u) : r2;
    const bool stable = releases % 2 == 0 && (!releases_seen_ || releases == *releases_seen_);
    releases_seen_ = releases;

    // 3. Memory given back counts as used for 3 s.
    if (given_seen_ && given > *given_seen_) {
        // The first turn has nothing to compare with and only records the figure, so bytes given
        // back before this guard existed earn no credit.
        credit_ = add(credit_, given - *given_seen_);
        credit_until_ = now + seconds(3);
    } else if (credit_until_ && now >= *credit_until_) {
        credit_ = 0;
        credit_until_.reset();
    }
    given_seen_ = given;
    // Growth of the total uses up credit, since the new memory is already counted in total. With
    // 100 MiB of credit and a total going from 500 to 530 MiB, 70 MiB remain. Without this the
    // same bytes could count twice.
    if (total_seen_) credit_ = sub(credit_, sub(total, *total_seen_));
    total_seen_ = total;

    // 4. The peak of the last 3 s.
    while (!peak_window_.empty() && now - peak_window_.front().first > seconds(3)) peak_window_.pop_front();
    peak_window_.emplace_back(now, total);
    std::uint64_t peak = 0;
    for (const auto& e : peak_window_) peak = std::max(peak, e.second);
    // Credit can lift the total back to the recent peak but not past it. With a peak of 900 MiB
    // and a total of 700, a credit of 150 gives 850 and a credit of 300 gives 900.
    const std::uint64_t effective = add(total, std::min(sub(peak, total), credit_));

    // 5. The floor of about the last second.
    while (!floor_window_.empty()) {
        const auto age = now - floor_window_.front().first;
        // While give-backs make readings unstable, the last entry may live for 2 s instead of 1,
        // so that the floor isn't lost and reseeded from a reading taken in the middle of a run.
        const bool keep = floor_window_.size() == 1 && !stable ? age <= seconds(2) : age <= seconds(1);
        if (keep) break;
        floor_window_.pop_front();
    }
    std::uint64_t floor = effective;
    // An empty window is seeded with the current reading, which makes the rise 0 on this turn.
    if (floor_window_.empty()) {
        floor_window_.emplace_back(now, effective);
        refill_ = !stable;
    } else {
        // The floor comes from earlier readings only; the current one is added afterwards, so it
        // can't hide its own rise.
        floor = std::numeric_limits<std::uint64_t>::max();
        for (const auto& e : floor_window_) floor = std::min(floor, e.second);
        // Unstable readings are let in only while the window has had no stable one since it was
        // seeded. After a stable reading they stay out, because a dip during a give-back would
        // lower the floor and look like a rise later.
        if (refill_ || stable) {
            floor_window_.emplace_back(now, effective);
            refill_ = !stable;
        } else {
            refill_ = false;
        }
    }

    // 6. A fast rise near the ceiling. Without a ceiling nothing is near it.
    const std::uint64_t rise = sub(stable ? effective : total, floor);
    // Asks whether another rise of the same size, at least 256 MiB, would end within 256 MiB of
    // the ceiling. With a ceiling of 2048 MiB and a rise of 100, a total of 1536 is rising and
    // 1500 isn't; with a rise of 400, a total of 1400 already is.
    bool rising = ceiling != 0 && rise >= 100 * MiB && add(add(total, std::max(rise, 256 * MiB)), 256 * MiB) >= ceiling;

    // 7. The raw level.
    std::uint8_t raw = 0;
    if (ceiling != 0 && total >= ceiling) {
        raw = 2;
    } else if (ceiling != 0 && add(total, 256 * MiB) >= ceiling) {
        raw = 1;
    }
    if (raw == 0) {
        near_since_.reset();
        over_since_.reset();
    } else {
        if (!near_since_) near_since_ = now;
        if (raw == 2 && !over_since_) over_since_ = now;
        // Falling back under the ceiling restarts the 5 s for level 2, while near_since_ runs on
        // through raw levels 1 and 2.
        if (raw == 1) over_since_.reset();
    }

    // 8. A level is held only after 5 s at it.
    const auto held_5s = [&](const std::optional<Instant>& since) { return since && whole_seconds(*since, now) >= 5; };
    std::uint8_t candidate = 0;
    if (raw == 1) {
        candidate = held_5s(near_since_) ? 1 : 0;
    } else if (raw == 2) {
        // Near from 0 s and over from 4 s gives candidate 1 at 5 s and candidate 2 at 9 s.
        candidate = held_5s(over_since_) ? 2 : held_5s(near_since_) ? 1 : 0;
    }

    // 9. Rises at once; falls after 2 s and with 320 MiB of headroom.
    if (candidate >= published_level_) {
        published_level_ = candidate;
        // Also renewed on turns that merely confirm a nonzero level, so the 2 s before a fall
        // count from the last such turn, not from the first.
        if (candidate != 0) raised_at_ = now;
    } else if (add(total, 320 * MiB) < ceiling && (!raised_at_ || whole_seconds(*raised_at_, now) >= 2)) {
        // A fall lands on 0, even from level 2: a raw level of 1 needs the total within 256 MiB of
        // the ceiling, which already fails the 320 MiB test. With a ceiling of 2048 MiB, pressure
        // starts at 1792 and the level is let go only below 1728.
        published_level_ = candidate;
    }
    // Pressure that hasn't lasted its 5 s yet is at least published as rising.
    if (raw > candidate) rising = true;

    // 10.–11. The wall moves with the readings; the reserve's episode.
    const Forced forced = reserve_step(now, used, total, ceiling);
    std::uint8_t level = published_level_;
    // Forced into the local copy only: published_level_, its delays and the log of level changes
    // go on as if no allocation had failed.
    if (forced.level2) level = 2;
    rising = rising || forced.rising;
    physically_short = physically_short || forced.physically_short;

    // 12. Publish.
    namespace mc = pennon_memory::memory_ceiling;
    mc::set_used(used);
    mc::set_limit(ceiling);
    mc::set_gpu_in_used(from_room);
    mc::set_level(std::min<std::uint8_t>(level, 2));
    mc::set_rising(rising);
    mc::set_physically_short(physically_short);
    mc::set_moving_wall(true);
    mc::set_file(std::nullopt);
    if (ceiling != 0) {
        pennon_memory::refusal::Reading reading;
        reading.has_ceiling = true;
        reading.limit = ceiling;
        reading.used = used;
        reading.gpu_in_used = from_room;
        pennon_memory::alloc_admission::look_window(reading, std::min<std::uint8_t>(level, 2));
    } else {
        pennon_memory::alloc_admission::look_window(pennon_memory::refusal::Reading::no_ceiling(),
                                                    std::min<std::uint8_t>(level, 2));
    }
    pennon_memory::alloc_admission::note_publish();

    // 13. Each change of the held level is said.
    if (published_level_ != logged_level_) {
        // Starts at 0, so a guard that stays at level 0 logs nothing.
        logged_level_ = published_level_;
        std::string suffix;
        if (const std::uint64_t admits = pennon_memory::alloc_admission::guess_admits(); admits != 0) {
            const std::uint64_t past = pennon_memory::alloc_admission::guess_most_past();
            suffix = fmt::format(
                "; {} admitted on the unseen GPU guessed at the floor (F4), at most {} MB past the family's factor's "
                "line",
                admits, (past >> 20) + ((past & (MiB - 1)) != 0 ? 1 : 0));
        }
        say(Level::Info, kCeilingGuardLog,
            "Memory ceiling: {} MB in use of {} MB, the renderer sheds at level {}{} (KX-152)", total >> 20,
            ceiling >> 20, published_level_, suffix);
    }
}

// Works in three stages: a fresh failure opens or extends the episode and returns at once;
// otherwise the episode is held for its 10 s or the reserve is asked for again; last, a smaller
// block is tried while the reserve is out. The result applies to the current turn only.
CeilingGuard::Forced CeilingGuard::reserve_step(Instant now, std::uint64_t used, std::uint64_t total,
                                                std::uint64_t ceiling) {
    MemoryFigures& f = *figures_;
    Forced forced;
    pennon_memory::alloc_reserve::Arm* arm = f.reserve();
    // Having no reserve counts as armed, so an episode without one simply ends when its 10 s are
    // over.
    const bool armed = arm == nullptr || arm->armed();
    const std::uint32_t failures = f.failures();
    const std::uint32_t lane = f.lane_ran();
    std::optional<Turn> previous;
    {
        std::lock_guard lock(last_lock);
        previous = last_turn;
        // Recorded even on turns that return just below, so the first failure can still be
        // compared with the turn before it.
        last_turn = Turn{used, lane};
    }
    if (armed && failures == 0) return forced;

    std::lock_guard lock(strict_lock);
    if (strict.mode == Mode::Never) {
        strict = Strict{};
        strict.mode = Mode::Relaxed;
        strict.last = previous;
    }
    strict.unarmed = strict.unarmed || !armed;
    // Unsigned subtraction gives the right difference even when the counter wraps. Since the
    // episode is shared, a failure is fresh for whichever guard sees it first and for no other.
    const std::uint32_t fresh = failures - strict.failures_seen;
    strict.failures_seen = failures;
    const std::optional<Turn> before = std::exchange(strict.last, Turn{used, lane});
    const std::uint32_t let_gos = f.let_gos();

    if (fresh > 0) {
        const bool first = strict.episode_failures == 0;
        if (first) strict.take_back_doublings = 0;
        strict.episode_failures = strict.episode_failures > std::numeric_limits<std::uint32_t>::max() - fresh
                                      ? std::numeric_limits<std::uint32_t>::max()
                                      : strict.episode_failures + fresh;
        strict.unarmed = true;
        // Each turn with a fresh failure starts the 10 s again.
        strict.until = now + seconds(10);
        strict.peak_used = before ? std::max(before->used, used) : used;
        // Set by the episode's first failure and kept through later ones, so a lane run between
        // two failures still counts for the take-back test.
        if (!(strict.mode == Mode::Strict && !first)) strict.peak_lane = before ? before->lane : lane;
        strict.mode = Mode::Strict;
        forced = Forced{true, true, true};
        const unsigned last_class = f.last_let_go();
        if (first) {
            std::string suffix;
            if (arm != nullptr && let_gos != strict.let_gos_seen) {
                suffix = fmt::format("; the {} MB emergency reserve was let go of{}", reserve_size(last_class) >> 20,
                                     armed ? " and taken back at once" : "");
            }
            // The let-go is mentioned only if the counter moved since the last turn seen. Later
            // failures are logged only when they cost another block, which keeps repeated failures
            // from flooding the log.
            say(Level::Warn, kCeilingGuardLog,
                "Memory: an allocation failed ({} so far this time{}); the renderer sheds, refuses caches and draws "
                "directly for {} s, the reserve held again once memory is fine; {} (KX-185)",
                strict.episode_failures, suffix, 10, f.owners_summary());
        } else if (let_gos != strict.let_gos_seen) {
            say(Level::Warn, kCeilingGuardLog,
                "Memory: another allocation failed ({} so far this time); the {} MB {} and the request tried again "
                "(KX-228)",
                strict.episode_failures, reserve_size(last_class) >> 20,
                last_class == 0 ? "emergency reserve was let go of again"
                                : "block held in the emergency reserve's place was let go of and taken back at once");
        }
        f.note_alloc_failed();
        strict.let_gos_seen = let_gos;
        return forced;
    }

    // The cushion step below still runs during these 10 s; only the take-back of the full reserve
    // has to wait.
    if (strict.until && now < *strict.until) {
        forced.level2 = true;
        forced.physically_short = true;
    } else {
        strict.until.reset();
        if (strict.unarmed && armed) {
            strict.reset();
        } else if (strict.unarmed) {
            // The take-back test.
            const std::uint64_t headroom = sub(ceiling, total);
            // Two ways to pass: 96 MiB under the ceiling, or a lane run since the episode began
            // with use at least 32 MiB below the peak, such as 868 against 900. Without a ceiling
            // headroom is 0, so only the second can pass.
            const bool may = headroom >= 96 * MiB || (strict.mode == Mode::Strict && lane != strict.peak_lane &&
                                                      add(used, 32 * MiB) <= strict.peak_used);
            if (may && retry_due(strict.take_back_at, strict.take_back_doublings, now)) {
                strict.take_back_at = now;
                if (arm != nullptr && arm->arm()) {
                    // Copied first because reset() clears the count that the message reports.
                    const std::uint32_t before_it = strict.episode_failures;
                    strict.reset();
                    say(Level::Info, kCeilingGuardLog,
                        "Memory: the emergency reserve is held again ({} failed allocations before it) (KX-185)",
                        before_it);
                } else {
                    // The first refusal makes the next wait 2 s, then 4, 8 and so on. The count
                    // stops at its maximum, as wrapping to 0 would bring back the 1 s wait.
                    if (strict.take_back_doublings != std::numeric_limits<std::uint32_t>::max())
                        ++strict.take_back_doublings;
                    if (!strict.said_no_take_back) {
                        strict.said_no_take_back = true;
                        say(Level::Warn, kCeilingGuardLog,
                            "Memory: the emergency reserve can't be taken back yet: its {} MB block couldn't be "
                            "allocated (the commit or address-space limit is that close); asked again while memory is "
                            "fine, the wait doubling from {} s to {} s while it keeps failing (said once an episode; "
                            "KX-185)",
                            32, 2, 60);
                    }
                }
            }
        }
    }

    // 9. A smaller block in the reserve's place while it is out.
    strict.let_gos_seen = let_gos;
    // Asks the reserve again rather than using armed from above, because the take-back may just
    // have succeeded. A block already held means there is nothing to do.
    if (arm != nullptr && !arm->armed() && arm->held() == 0 && strict.unarmed &&
        retry_due(strict.cushion_at, strict.cushion_doublings, now)) {
        strict.cushion_at = now;
        if (arm->arm_cushion() && arm->held() != 0) {
            // Once this block is let go of in turn, the next try is due 1 s after this one instead
            // of after a grown wait.
            strict.cushion_doublings = 0;
            const std::uint64_t size = arm->held();
            const std::uint8_t bit = cushion_bit(size);
            if ((strict.said_cushion_sizes & bit) == 0) {
                strict.said_cushion_sizes |= bit;
                say(Level::Info, kCeilingGuardLog,
                    "Memory: a {} MB block is held in the {} MB emergency reserve's place while that can't be had, so "
                    "the next failed allocation also gets one let-go and a retry (said once a size an episode; "
                    "KX-228)",
                    size >> 20, 32);
            }
        } else {
            if (strict.cushion_doublings != std::numeric_limits<std::uint32_t>::max()) ++strict.cushion_doublings;
            if (!strict.said_no_cushion) {
                strict.said_no_cushion = true;
                say(Level::Warn, kCeilingGuardLog,
                    "Memory: not even a {} MB block can be held in the emergency reserve's place (the limit is that "
                    "close): asked again while it's out (said once an episode; KX-228)",
                    4);
            }
        }
    }
    return forced;
}

}  // namespace pennon_frontend

namespace pennon_frontend::ceiling_testing {
// Leaves the state of CeilingGuard objects alone. With failures_seen back at 0, a failure counter
// that isn't 0 counts in full as fresh on the next turn.
void reset_episode() {
    {
        std::lock_guard lock(strict_lock);
        strict = Strict{};
    }
    std::lock_guard lock(last_lock);
    last_turn.reset();
}
}  // namespace pennon_frontend::ceiling_testing
