/*
 * Decides when caches are refused and when they may be kept again. look_window turns a reading
 * into one figure and, under the window lock, moves the single Window through Off, Refusing and
 * Lifting: look_fixed goes by the shed level, look_moving by the time spent past a moving limit.
 * Stage and entry count go out in the atomic STATE word, which readers take without the lock. What
 * the log lines need is copied to an Outcome, and say writes them once the lock is released.
 */
#include "memory/refusal_window.hpp"
#include "memory/state_internal.hpp"

#include "memory/alloc_admission.hpp"
#include "memory/host_hooks.hpp"
#include "memory/memory_ceiling.hpp"
#include "memory/memory_log.hpp"
#include "memory/memory_owners.hpp"
#include "memory/memory_time.hpp"
#include "memory/reserve_alloc.hpp"
#include "memory/saturating.hpp"

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pennon_memory::refusal {

// stage() casts the word's low byte unchecked, so a value outside the enum can arrive here; it
// gives "Unknown".
std::string_view stage_name(Stage stage) noexcept {
    switch (stage) {
        case Stage::Off: return "Off";
        case Stage::Refusing: return "Refusing";
        case Stage::Lifting: return "Lifting";
    }
    return "Unknown";
}

Reading Reading::current() noexcept {
    const std::uint64_t limit = memory_ceiling::LIMIT.load();
    // A stored limit of 0 stands for no ceiling; has_ceiling then tells callers not to compare
    // with the zero figures.
    if (limit == 0) return no_ceiling();
    return Reading{true, limit, memory_ceiling::USED.load(), memory_ceiling::GPU_IN_USED.load()};
}

namespace {

using namespace saturating;
using memory_log::Level;
using memory_time::Instant;

constexpr const char* kRefusalWindowLog = "pennon_render::refusal";
// How long a failure counts as fresh: at 9999 ms it still does, at 10000 ms it doesn't.
constexpr std::uint64_t FAILING_MS = 10000;

enum class Event : unsigned char { None, Opened, ReEntered, Lifting, FineAgain };

// State of the one window, used under window_lock(). past_since, lift_hold_since and
// long_stay_since are running timers, empty while nothing is counted. last_lift and episode_start
// are marks that outlast the stage they were set in.
struct Window {
    Stage stage = Stage::Off;
    std::uint32_t entries = 0;
    // Entries in a row that came within two minutes of a lift; each one lengthens the next lift
    // hold, up to its cap.
    std::uint32_t streak = 0;
    std::optional<Instant> past_since;
    std::optional<Instant> lift_hold_since;
    std::optional<Instant> last_lift;
    std::optional<Instant> episode_start;
    std::optional<Instant> long_stay_since;
    // Largest cache total seen at this episode's entries under a moving limit; a lift needs this
    // much room under the limit.
    std::uint64_t most_give_back = 0;
    bool failed = false;
    bool reserve_spent = false;
    bool needs_more = false;
    bool long_stay_said = false;
};

std::mutex& window_lock() {
    // Left on the heap like the window, so threads still running at exit can take it.
    static auto* lock = new std::mutex;
    return *lock;
}
Window& window() {
    static auto* w = new Window;
    return *w;
}

// 5, 10, 20, 40, then 60 s.
std::uint64_t lift_hold_seconds(std::uint32_t streak) {
    // The inner min keeps the shift small. Streak 3 gives 5 << 3 = 40; streak 4 gives 80, cut to
    // 60.
    return std::min<std::uint64_t>(5ull << std::min<std::uint32_t>(streak, 8), 60);
}

std::string ledger_text(const LedgerFigures& l) {
    return fmt::format(
        "{:.1f} MB (kept paths {:.1f}, gradient ramps {:.1f}, shape strips {:.1f}, tinted copies {:.1f})",
        mb(l.total()), mb(l.kept_paths), mb(l.gradient_ramps), mb(l.shape_strips), mb(l.tinted_copies));
}

// What the log lines after the lock need.
struct Outcome {
    Event event = Event::None;
    bool moving = false;
    bool failing = false;
    Stage stage = Stage::Off;
    std::uint32_t entries = 0;
    std::uint64_t lift_hold = 5;
    double episode_seconds = 0;
    std::uint64_t most_give_back = 0;
    bool long_stay = false;
    bool failed = false;
    bool reserve_spent = false;
    bool needs_more = false;
    bool has_ceiling = false;
    std::uint64_t figure = 0;
    std::uint64_t ceiling = 0;
};

void stop_lift_hold(Window& w) { w.lift_hold_since.reset(); }

// Window rule for a ceiling that doesn't move. A failure or a level above 1 refuses at once. Level
// 1 keeps the stage but empties the lift timer. Level 0 with enough room lets the timer run: 5 s
// to Lifting, then 2 s more to Off.
void look_fixed(Window& w, const Reading& r, std::uint8_t level, bool failing, std::uint64_t figure, Instant now,
                Outcome& out) {
    if (failing || level > 1) {
        stop_lift_hold(w);
        if (w.stage != Stage::Refusing) {
            const Stage from = w.stage;
            w.stage = Stage::Refusing;
            w.entries = w.entries == UINT32_MAX ? w.entries : w.entries + 1;
            if (from == Stage::Off) {
                w.episode_start = now;
                // A new episode counts its yield from zero; a re-entry from Lifting goes on adding
                // to the same one.
                YIELD.store(0);
                EPISODE.fetch_add(1);
                out.event = Event::Opened;
            } else {
                out.event = Event::ReEntered;
            }
        }
        return;
    }
    if (w.stage == Stage::Off) return;
    if (level == 1) {
        stop_lift_hold(w);
        return;
    }
    // With a limit of 512 MiB the figure must be 448 MiB or less.
    if (!r.has_ceiling || r.limit >= add(figure, 64 * MIB)) {
        if (!w.lift_hold_since) w.lift_hold_since = now;
        const std::uint64_t e = memory_time::whole_seconds(*w.lift_hold_since, now);
        if (w.stage == Stage::Refusing && e >= 5) {
            w.stage = Stage::Lifting;
            // Restarted, or the 2 s test would pass at the next look, with 5 s already counted.
            w.lift_hold_since = now;
            out.event = Event::Lifting;
        } else if (w.stage == Stage::Lifting && e >= 2) {
            w.stage = Stage::Off;
            stop_lift_hold(w);
            out.event = Event::FineAgain;
        }
    } else {
        stop_lift_hold(w);
    }
}

// Step 4's hold branch of the moving wall.
void hold(Window& w, bool not_under, bool spent, Instant now) {
    stop_lift_hold(w);
    // The first look of a stay sets the reasons afresh and later ones add to them, so a cause that
    // came and went is still named.
    if (!w.long_stay_since) {
        w.long_stay_since = now;
        w.failed = false;
        w.needs_more = not_under;
        w.reserve_spent = spent;
    } else {
        w.needs_more = w.needs_more || not_under;
        w.reserve_spent = w.reserve_spent || spent;
    }
}

// Reached while the lift condition is met, which ends any long stay. The condition has to last
// lift_hold_seconds for Lifting and 2 s more for Off; a hold or an entry in between empties the
// timer and the count starts again.
void lift(Window& w, Instant now, Outcome& out) {
    w.long_stay_since.reset();
    if (!w.lift_hold_since) w.lift_hold_since = now;
    const std::uint64_t e = memory_time::whole_seconds(*w.lift_hold_since, now);
    if (w.stage == Stage::Refusing && e >= lift_hold_seconds(w.streak)) {
        w.stage = Stage::Lifting;
        w.lift_hold_since = now;
        w.last_lift = now;
        out.event = Event::Lifting;
    } else if (w.stage == Stage::Lifting && e >= 2) {
        w.stage = Stage::Off;
        stop_lift_hold(w);
        // Moves the mark to the end of the lift, so the two minutes in enter count from here.
        w.last_lift = now;
        out.event = Event::FineAgain;
    }
}

// Handles a failure, or 5 s past the limit. While Refusing it only updates the reasons and stops
// the lift timer. From Off it opens an episode; from Lifting it goes back to Refusing within the
// same one.
void enter(Window& w, bool failing, bool spent, bool past_5_s, std::uint64_t give_back, Instant now, Outcome& out) {
    stop_lift_hold(w);
    if (w.stage != Stage::Off) {
        // lift empties this timer, so a relapse from Lifting begins a new stay here.
        if (!w.long_stay_since) {
            w.long_stay_since = now;
            w.failed = failing;
            w.reserve_spent = spent;
            w.needs_more = past_5_s;
        } else {
            w.failed = w.failed || failing;
            w.reserve_spent = w.reserve_spent || spent;
            w.needs_more = w.needs_more || past_5_s;
        }
        if (w.stage == Stage::Refusing) return;
    }
    // A clock that went back counts as a recent lift. After a lift at 100 s, an entry at 219 s
    // gives 119 and adds to the streak; at 220 s it gives 120 and the streak is 0.
    if (!w.last_lift) {
        w.streak = 0;
    } else if (now < *w.last_lift || memory_time::whole_seconds(*w.last_lift, now) <= 119) {
        w.streak = w.streak == UINT32_MAX ? w.streak : w.streak + 1;
    } else {
        w.streak = 0;
    }
    const Stage from = w.stage;
    w.entries = w.entries == UINT32_MAX ? w.entries : w.entries + 1;
    w.stage = Stage::Refusing;
    // Without a new failure, a figure still past the limit now needs another 5 s to come back
    // here.
    w.past_since.reset();
    if (from == Stage::Lifting) {
        // The caches may hold less by now; keeping the larger total stops the room asked for from
        // shrinking within an episode.
        w.most_give_back = std::max(w.most_give_back, give_back);
        out.event = Event::ReEntered;
    } else {
        w.episode_start = now;
        w.most_give_back = give_back;
        w.long_stay_since = now;
        w.failed = failing;
        w.reserve_spent = spent;
        w.needs_more = past_5_s;
        w.long_stay_said = false;
        YIELD.store(0);
        EPISODE.fetch_add(1);
        out.event = Event::Opened;
    }
}

// Window rule for a moving limit; the shed level plays no part. Entry takes a failure or 5 s at or
// past the limit. Once an episode is on, each other look either holds it or lets the lift timer
// run.
void look_moving(Window& w, const Reading& r, bool failing, std::uint64_t figure, std::uint64_t give_back, bool spent,
                 Instant now, Outcome& out) {
    const bool episode_on = w.stage != Stage::Off;
    auto hold_or_lift = [&] {
        // Leaves room for what the caches may take back once they are kept: with a limit of 1000
        // MB and 150 MB to give back, the figure has to be 850 MB or less.
        const bool under = r.limit >= add(figure, w.most_give_back);
        if (!under || spent) {
            hold(w, !under, spent, now);
        } else {
            lift(w, now, out);
        }
    };
    if (r.has_ceiling && figure >= r.limit) {
        if (!w.past_since) w.past_since = now;
        const std::uint64_t p = memory_time::whole_seconds(*w.past_since, now);
        if (failing || p >= 5) {
            enter(w, failing, spent, p >= 5, give_back, now, out);
        } else if (episode_on) {
            hold_or_lift();
        }
        return;
    }
    // One look under the limit, or without one, starts the count of time past it over.
    w.past_since.reset();
    if (failing) {
        enter(w, failing, spent, false, give_back, now, out);
    } else if (!episode_on) {
        return;
    } else if (!r.has_ceiling) {
        // Without a limit there is no room to measure, so the reserve alone decides.
        if (!spent) {
            lift(w, now, out);
        } else {
            hold(w, false, true, now);
        }
    } else {
        hold_or_lift();
    }
}

// Joins the reasons of a long stay. The calls that start a stay pass at least one true reason, so
// the text isn't empty.
std::string long_stay_text(const Outcome& o) {
    std::vector<std::string> reasons;
    if (o.failed) reasons.push_back(fmt::format("allocations kept failing (each holds caches refused {} s)", 10));
    if (o.reserve_spent) {
        // Zero failures means Reserve::retry has not run, so the block can't have been spent by
        // it.
        if (alloc_reserve::PROCESS.failures.load() != 0) {
            reasons.push_back(fmt::format(
                "the emergency reserve's {} MB block, spent at a failure, isn't held again: it's taken back once the "
                "figure is {} MB under the line (the block and a band), or {} MB under its level at the failure after "
                "the episode's give-back",
                32, 96, 32));
        } else {
            reasons.push_back(fmt::format(
                "the emergency reserve's {} MB block was never had (no allocation has failed): it's had once the "
                "figure is {} MB under the line (the block and a band)",
                32, 96));
        }
    }
    if (o.needs_more) {
        std::string f = o.has_ceiling ? fmt::format("{}", mb_down(o.figure)) : std::string("unread");
        std::string c = o.has_ceiling ? fmt::format("{}", mb_down(o.ceiling)) : std::string("unread");
        reasons.push_back(fmt::format(
            "the game needs more than the system leaves now with every cache refused ({} MB, ceiling {} MB)", f, c));
    }
    std::string joined;
    for (std::size_t i = 0; i < reasons.size(); ++i) {
        if (i != 0) joined += "; and ";
        joined += reasons[i];
    }
    return joined;
}

// Takes stage, entry and reasons from the Outcome, but reads the ledger and YIELD live, so those
// figures may be newer than the look.
void say(const Outcome& o) {
    switch (o.event) {
        case Event::None: break;
        case Event::Opened: {
            std::string reason = o.failing  ? std::string("an allocation failed")
                                 : o.moving ? fmt::format("past the memory ceiling for {} s", 5)
                                            : std::string("past the memory ceiling");
            memory_log::say(Level::Warn, kRefusalWindowLog,
                            "Memory: short of memory ({}): kept fill paths, shape strips and tinted copies are made "
                            "for each frame and not kept until memory is fine again (slower frames); they hold {} now, "
                            "let go of at the shed (said once an episode; shed-design B3)",
                            reason, ledger_text(read_ledger()));
            break;
        }
        case Event::ReEntered:
        case Event::Lifting: {
            std::string hold = o.moving ? fmt::format(", lift hold {} s", o.lift_hold) : std::string();
            memory_log::say(Level::Debug, kRefusalWindowLog, "Memory: refusal window {} (entry {}{})",
                            stage_name(o.stage), o.entries, hold);
            break;
        }
        case Event::FineAgain: {
            std::string stayed = o.moving
                                     ? fmt::format(
                                           "under the line by what they give back ({:.1f} MB) for {} s, at any level "
                                           "(trio redesign, rule D)",
                                           mb(o.most_give_back), o.lift_hold)
                                     : fmt::format("{} MB under the line for {} s", 64, 5);
            memory_log::say(
                Level::Info, kRefusalWindowLog,
                "Memory: fine again after {:.1f} s, caches are kept again: memory stayed {}, {} came back "
                "first, kept paths and tinted copies {} s later; the episode's sheds let go of {:.1f} MB of "
                "them, they hold {} now (shed-design B3, B4)",
                o.episode_seconds, stayed, "the shape strips", 2, mb(YIELD.load()), ledger_text(read_ledger()));
            break;
        }
    }
    // Kept apart from the switch because a stay can reach its 60 s on a look without an event.
    if (o.long_stay) {
        memory_log::say(Level::Warn, kRefusalWindowLog,
                        "Memory: caches stay refused while {}: slower frames; past the hard line, filtered objects "
                        "lose their filters on those frames (said once an episode, {} s on with the lift never met; "
                        "trio redesign, rule E); {}",
                        long_stay_text(o), 60, memory_owners::summary());
    }
}

}  // namespace

// Stage and entry share one word, so a reader can't pair the stage of one entry with the number of
// another.
std::uint64_t state() noexcept { return STATE.load(std::memory_order_relaxed); }
void add_yield(std::uint64_t bytes) noexcept { YIELD.fetch_add(bytes); }
bool past_refusing() noexcept { return PAST_REFUSING.load(); }
void testing::set_past_refusing(bool past) noexcept { PAST_REFUSING.store(past); }
void testing::set_state(std::uint64_t state) noexcept { STATE.store(state); }

void testing::reset() {
    std::lock_guard lock(window_lock());
    // FAILED_AT isn't reset here: a failure that is still fresh counts at the next look.
    window() = Window{};
    STATE = 0;
    PAST_REFUSING = false;
    YIELD = 0;
    EPISODE = 0;
}

}  // namespace pennon_memory::refusal

namespace pennon_memory::alloc_admission {

void look_window(const refusal::Reading& reading, std::uint8_t level) {
    using namespace refusal;
    const Instant now = memory_time::now();
    const std::uint64_t unseen = reading.gpu_in_used ? 0 : memory_ceiling::UNSEEN.load();
    const std::uint64_t figure = add(add(reading.used, unseen), memory_transient::TRANSIENT.load());
    const std::uint64_t failed_at = FAILED_AT.load();
    const std::uint64_t now_in_ms = now_ms();
    // The first compare keeps the unsigned subtraction from wrapping when the clock went back;
    // such a failure counts as fresh.
    const bool failing = failed_at != NEVER && (now_in_ms < failed_at || now_in_ms - failed_at < FAILING_MS);
    const bool moving = memory_ceiling::MOVING_WALL.load();
    // Read before the window lock.
    const std::uint64_t give_back = moving ? read_ledger().total() : 0;
    bool spent = false;
    if (moving) {
        alloc_reserve::Arm* arm = alloc_reserve::installed();
        // With no arm installed nothing counts as spent. ReserveAlloc::armed accepts the full
        // block alone, so a cushion in the slot still means spent.
        spent = arm != nullptr && !arm->armed();
    }

    Outcome out;
    {
        std::lock_guard lock(window_lock());
        Window& w = window();
        const Stage before = w.stage;
        const std::uint32_t entries_before = w.entries;
        if (moving) {
            look_moving(w, reading, failing, figure, give_back, spent, now, out);
        } else {
            look_fixed(w, reading, level, failing, figure, now, out);
        }
        // Entry 3 while Refusing gives 3 * 256 + 1 = 769. Stored only on a change, so a word put
        // there by testing::set_state outlasts quiet looks.
        if (out.event != Event::None || w.stage != before || w.entries != entries_before)
            STATE.store(static_cast<std::uint64_t>(w.entries) * 256 + static_cast<std::uint64_t>(w.stage));
        if (w.stage != Stage::Off && !w.long_stay_said && w.long_stay_since &&
            memory_time::whole_seconds(*w.long_stay_since, now) >= 60) {
            // Set under the lock, so when several threads look at once only one of them writes the
            // line.
            w.long_stay_said = true;
            out.long_stay = true;
            out.failed = w.failed;
            out.reserve_spent = w.reserve_spent;
            out.needs_more = w.needs_more;
        }
        // Written at each look, so it drops at the first one that finds the figure under the limit
        // or the stage no longer Refusing.
        PAST_REFUSING.store(reading.has_ceiling && figure >= reading.limit && w.stage == Stage::Refusing && moving);
        out.moving = moving;
        out.failing = failing;
        out.stage = w.stage;
        out.entries = w.entries;
        out.lift_hold = lift_hold_seconds(w.streak);
        // episode_start survives the move to Off, which lets the closing line give the episode's
        // full length.
        out.episode_seconds = w.episode_start ? memory_time::seconds(*w.episode_start, now) : 0.0;
        out.most_give_back = w.most_give_back;
        out.has_ceiling = reading.has_ceiling;
        out.figure = figure;
        out.ceiling = reading.limit;
    }
    say(out);
}

}  // namespace pennon_memory::alloc_admission
