/*
 * Decides whether a memory request may go ahead by adding it to an estimate of what is in use: the
 * last reading, what was admitted since, and amounts the reading does not cover. admits_weighed
 * does this under pending_lock and, for some kinds, may shed memory and weigh again; a Needed
 * request that still does not fit can pass on a small allowance per time gap while the refusal
 * window holds. Booked bytes stay in the pending sums until roll sees newer readings. shed_once
 * limits how often it runs the shed hook.
 */
#include "memory/alloc_admission.hpp"
#include "memory/state_internal.hpp"

#include "memory/fixed_ceiling.hpp"
#include "memory/host_hooks.hpp"
#include "memory/memory_ceiling.hpp"
#include "memory/memory_log.hpp"
#include "memory/memory_owners.hpp"
#include "memory/memory_time.hpp"
#include "memory/refusal_window.hpp"
#include "memory/saturating.hpp"

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pennon_memory::alloc_admission {

namespace {

using namespace saturating;
using memory_log::Level;
using memory_time::Instant;

constexpr const char* kAllocAdmissionLog = "pennon_render::alloc_admission";
// A last-resort gap opened at 5000 ms takes requests up to 6999 ms; from 7000 ms the next one may
// open a new gap.
constexpr std::uint64_t GAP_MS = 2000;
constexpr unsigned GUESS_WEIGHT = 130;

Instant start_instant() {
    static const Instant START = memory_time::now();
    return START;
}

struct Pending {
    // The reading that the sums belong to: a publish count once there is one, before that the
    // bytes in USED. NEVER means roll has not run yet.
    std::uint64_t basis = NEVER;
    // Booked before the latest step of the basis and kept for one step more, since a reading taken
    // soon after an admission can miss memory not yet in use.
    std::uint64_t older = 0;
    std::uint64_t since = 0;
    std::optional<Instant> basis_time;
};

struct Shedding {
    std::optional<Instant> last;
    std::uint64_t publishes = 0;
    std::uint64_t freed = 0;
};

struct LastResort {
    bool open = false;
    std::uint64_t start_ms = 0;
    std::uint64_t bytes = 0;
};

struct Said {
    std::string label;
    Instant last;
    std::uint64_t unlogged = 0;
};

// Never destroyed: detached threads may ask after main returns.
struct State {
    // Taken before last_resort_lock where both are held. It is let go around sheds, because
    // note_freed and note_held lock it too and a std::mutex cannot be locked twice by one thread.
    std::mutex pending_lock;
    Pending pending;
    std::mutex shedding_lock;
    Shedding shedding;
    std::mutex last_resort_lock;
    LastResort last_resort;
    std::mutex said_lock;
    std::vector<Said> said;
    std::atomic<bool> guess_said{false};
    std::atomic<bool> after_shed_said{false};
};

State& state() {
    static State* s = new State;
    return *s;
}

// Under the pending lock.
void roll(Pending& p, Instant now) {
    // With publishes, one step moves since into older and drops the former older: older 10 and
    // since 30 become 30 and 0, and the next step makes both 0. A count below the basis is treated
    // as one step, as can happen when a byte basis from before the first publish gives way to a
    // count of 1.
    const std::uint64_t publishes = PUBLISHES.load();
    if (publishes != 0) {
        if (publishes == p.basis) return;
        if (p.basis == NEVER || publishes == p.basis + 1 || publishes < p.basis) {
            p.older = p.since;
        } else {
            // Two readings have seen everything admitted before.
            p.older = 0;
        }
        p.basis = publishes;
        p.basis_time = now;
        p.since = 0;
        return;
    }
    // Without publishes, a changed reading, or one second under an unchanged one, stands in for a
    // publish. The step is taken when somebody calls, so a long silence still ages the sums by one
    // step.
    const std::uint64_t used = memory_ceiling::USED.load();
    if (used != p.basis || !p.basis_time || now - *p.basis_time >= std::chrono::seconds(1)) {
        p.basis = used;
        p.basis_time = now;
        p.older = p.since;
        p.since = 0;
    }
}

struct Figures {
    std::uint64_t used = 0;
    std::uint64_t pending = 0;
    std::uint64_t in_flight = 0;
    std::uint64_t transient = 0;
    std::uint64_t unseen = 0;
    std::uint64_t in_use = 0;  // W
};

Figures in_use(const Pending& p, std::uint64_t transient, std::uint64_t unseen) {
    Figures f;
    f.used = memory_ceiling::USED.load();
    f.pending = add(p.older, p.since);
    f.in_flight = IN_FLIGHT.load();
    f.transient = transient;
    f.unseen = unseen;
    f.in_use = add(add(add(f.used, f.pending), add(f.in_flight, f.transient)), f.unseen);
    return f;
}

// The guess is the part of unseen above the counted amount: 130 unseen with 100 counted gives 30.
// The counted figure holds for the unseen value it was worked out from; with another value the
// guess is 0.
std::uint64_t guess_for(Kind kind, std::uint64_t unseen) {
    if (kind != Kind::Needed && kind != Kind::Frame && kind != Kind::Working) return 0;
    if (NO_GUESS) return 0;
    const memory_ceiling::NeededUnseen nu = memory_ceiling::needed_unseen();
    if (unseen != nu.evaluated_at) return 0;
    return unseen - std::min(unseen, nu.counted);
}

std::uint64_t transient_for(Kind kind) {
    using namespace memory_transient;
    if (kind == Kind::Needed || kind == Kind::Working) {
        // The transient bytes are left out once none is running and a publish came after the last
        // one ended; until then they weigh in full.
        const std::uint64_t publishes = PUBLISHES.load();
        if (publishes != 0 && STARTED.load() <= ENDED.load() && publishes > ENDED_AT.load()) return 0;
    }
    return TRANSIENT.load();
}

struct Reckoning {
    std::uint64_t bytes = 0;
    Kind kind = Kind::Needed;
    Figures figures;
    std::uint64_t ceiling = 0;
    std::uint64_t hard = 0;
    std::uint64_t sheddable = 0;
    std::uint64_t guess = 0;
    std::uint64_t shed = 0;
};

bool short_form(Kind kind) { return kind == Kind::Cache || kind == Kind::Accelerator || kind == Kind::Scratch; }

void refused(const Reckoning& r, std::string_view what) {
    const bool is_short = short_form(r.kind);
    const Instant now = memory_time::now();
    std::uint64_t unlogged = 0;
    {
        State& s = state();
        std::lock_guard lock(s.said_lock);
        auto it = std::find_if(s.said.begin(), s.said.end(), [&](const Said& e) { return e.label == what; });
        if (it == s.said.end()) {
            s.said.push_back(Said{std::string(what), now, 0});
        } else if (is_short) {
            it->unlogged = add(it->unlogged, 1);
            return;
        } else {
            const auto spacing = r.kind == Kind::Frame ? std::chrono::seconds(60) : std::chrono::seconds(1);
            if (now >= it->last && now - it->last < spacing) {
                it->unlogged = add(it->unlogged, 1);
                return;
            }
            unlogged = it->unlogged;
            it->unlogged = 0;
            it->last = now;
        }
    }
    const Figures& f = r.figures;
    if (is_short) {
        memory_log::say(Level::Warn, kAllocAdmissionLog,
                        "Memory ceiling: {} MB for {} refused, {} MB in use of {} MB (said once; KX-162)",
                        mb_up(r.bytes), what, mb_down(f.in_use), mb_down(r.ceiling));
        return;
    }
    std::string guess_part;
    if (r.guess > 0) {
        guess_part = fmt::format(
            " (unseen GPU guessed, weighed at {}% for needed data: {} MB, {} MB in use against the hard line)",
            GUESS_WEIGHT, mb_down(f.unseen - std::min(f.unseen, r.guess)), mb_down(sub(f.in_use, r.guess)));
    }
    std::string shed_part;
    if (r.shed > 0) shed_part = fmt::format(", less {} MB a shed just freed", mb_down(r.shed));
    std::string count_part;
    if (unlogged > 0) count_part = fmt::format("; {} more since the last line", unlogged);
    memory_log::say(Level::Warn, kAllocAdmissionLog,
                    "Memory ceiling: {} MB for {} REFUSED ({}): {} MB in use = max(reading {} + admitted since {} + "
                    "band scratch {} + frame textures {}, resident now {}) + unseen GPU {}{}{}; the ceiling {} MB, the "
                    "hard line {} MB ({} kill line, basis {} MB), {} MB sheddable{}; {} (KX-162)",
                    mb_up(r.bytes), what, kind_name(r.kind), mb_down(f.in_use), mb_down(f.used), mb_down(f.pending),
                    mb_down(f.in_flight), mb_down(f.transient), "unread", mb_down(f.unseen), guess_part, shed_part,
                    mb_down(r.ceiling), mb_down(r.hard), "estimated", mb_down(HARD_BASIS.load()), mb_down(r.sheddable),
                    count_part, memory_owners::summary());
}

void raise_most_past(std::uint64_t excess) {
    // An atomic maximum: a failed exchange reloads seen, and the loop ends once the stored value
    // is no smaller than excess.
    std::uint64_t seen = GUESS_MOST_PAST.load();
    while (excess > seen && !GUESS_MOST_PAST.compare_exchange_weak(seen, excess)) {}
}

}  // namespace

std::string_view kind_name(Kind kind) noexcept {
    switch (kind) {
        case Kind::Needed: return "Needed";
        case Kind::Cache: return "Cache";
        case Kind::Frame: return "Frame";
        case Kind::Accelerator: return "Accelerator";
        case Kind::Working: return "Working";
        case Kind::Scratch: return "Scratch";
    }
    return "Unknown";
}

std::uint64_t now_ms() { return memory_time::millis(start_instant(), memory_time::now()); }

// With a ceiling set, a true answer has already booked Needed, Cache and Accelerator bytes as
// pending, so asking twice for one block counts it twice.
bool admits_weighed(std::uint64_t bytes, Kind kind, std::string_view what) {
    const std::uint64_t ceiling = memory_ceiling::LIMIT.load();
    if (ceiling == 0) {
        // Nothing weighs the use yet; still no single request may pass what
        // the machine's own ceiling would be.
        const std::uint64_t fixed = memory_ceiling::default_limit();
        if (bytes <= fixed) return true;
        refused(Reckoning{bytes, kind, Figures{}, fixed, fixed, 0, 0, 0}, what);
        return false;
    }
    State& s = state();

    // When the reading already includes the GPU, adding unseen would count it twice.
    const std::uint64_t unseen = memory_ceiling::GPU_IN_USED.load() ? 0 : memory_ceiling::UNSEEN.load();
    const std::uint64_t guess = guess_for(kind, unseen);
    const std::uint64_t transient = transient_for(kind);
    // Half the basis lies between the ceiling and the hard line: a ceiling of 1000 and a basis of
    // 400 give 1200.
    const std::uint64_t hard = add(ceiling, HARD_BASIS.load() / 2);
    const std::uint64_t hard_guess = add(hard, guess);
    const std::uint64_t sheddable = SHEDDABLE.load();
    // With a moving wall, caches must leave the same 64 MIB margin as accelerators. The original
    // kind is kept for the booking and the messages.
    const Kind effective = (kind == Kind::Cache && memory_ceiling::MOVING_WALL.load()) ? Kind::Accelerator : kind;

    // From here to the booking the lock is held, except around a shed, so two threads cannot both
    // be admitted into the same free room.
    std::unique_lock pending(s.pending_lock);
    roll(s.pending, memory_time::now());
    Figures f = in_use(s.pending, transient, unseen);

    bool admitted = false;
    bool after_shed = false;
    std::uint64_t shed = 0;
    switch (effective) {
        case Kind::Cache:
        case Kind::Scratch: admitted = add(f.in_use, bytes) <= ceiling; break;
        case Kind::Accelerator: admitted = add(add(f.in_use, bytes), 64 * MIB) <= ceiling; break;
        case Kind::Needed:
        case Kind::Frame:
        case Kind::Working:
            // Take a ceiling of 1000, a hard line of 1200, no guess and 300 sheddable. Use of 1250
            // plus 40 passes the trial, as 1250 - 300 + 40 = 990 is within 1000. If the shed then
            // frees just 100, 1190 is over max(1000, 1100) and the request is not admitted here.
            if (add(f.in_use, bytes) <= ceiling) {
                admitted = true;
            } else if (add(sub(f.in_use, sheddable), bytes) <= std::max(ceiling, sub(hard_guess, sheddable))) {
                pending.unlock();
                shed = shed_once(kind);
                pending.lock();
                // Other threads may book or free while the lock is open, so the sums are rolled
                // and the use is read afresh; transient and unseen stay as first read.
                roll(s.pending, memory_time::now());
                f = in_use(s.pending, transient, unseen);
                // The freed bytes are taken off by hand, since the reading may still include them.
                // They lower the hard line as well, so a shed buys no extra room unless it brings
                // the use under the ceiling.
                if (add(sub(f.in_use, shed), bytes) <= std::max(ceiling, sub(hard_guess, shed))) {
                    admitted = true;
                    after_shed = true;
                }
            }
            break;
    }

    if (admitted) {
        // The guess is left out of this line. The block below counts and logs, and does not change
        // the answer.
        const std::uint64_t past_line = std::max(ceiling, sub(hard, shed));
        if (guess > 0 && add(f.in_use, bytes) > past_line) {
            GUESS_ADMITS.fetch_add(1);
            raise_most_past(add(f.in_use, bytes) - past_line);
            if (!s.guess_said.exchange(true)) {
                memory_log::say(Level::Warn, kAllocAdmissionLog,
                                "Memory ceiling: {} MB for {} admitted on the unseen GPU guessed, weighed at {}% for "
                                "needed data: {} MB in use against the hard line {} MB ({} MB with the guess at the "
                                "family's factor; said once; F4, KX-162)",
                                mb_up(bytes), what, GUESS_WEIGHT, mb_down(sub(f.in_use, guess)), mb_down(hard),
                                mb_down(f.in_use));
            }
        }
        // Frame, Working and Scratch bytes are not booked, so they weigh in their own request and
        // do not add to the pending sums for later ones.
        if (kind != Kind::Frame && kind != Kind::Working && kind != Kind::Scratch)
            s.pending.since = add(s.pending.since, bytes);
        pending.unlock();
        if (after_shed && !s.after_shed_said.exchange(true)) {
            memory_log::say(Level::Warn, kAllocAdmissionLog,
                            "Memory ceiling: {} MB for {} admitted after a shed, {} MB in use of {} MB, the hard line "
                            "{} MB (said once; KX-162)",
                            mb_up(bytes), what, mb_down(f.in_use), mb_down(ceiling), mb_down(hard));
        }
        return true;
    }

    if (kind == Kind::Needed) {
        // With the window off, the failure is reported first: note_alloc_failed looks at the
        // window anew and sheds, so the stage is read again below.
        if (refusal::stage() == refusal::Stage::Off) {
            pending.unlock();
            note_alloc_failed();
            pending.lock();
            roll(s.pending, memory_time::now());
            f = in_use(s.pending, transient, unseen);
        }
        const refusal::Stage stage = refusal::stage();
        if (stage == refusal::Stage::Refusing || stage == refusal::Stage::Lifting) {
            const std::uint64_t now = now_ms();
            std::unique_lock gap(s.last_resort_lock);
            LastResort& lr = s.last_resort;
            const bool in_gap = lr.open && now >= lr.start_ms && now - lr.start_ms < GAP_MS;
            // What one gap lets through is capped, the opening request included:
            // a single request past the hard line may not be of any size.
            if (in_gap && add(lr.bytes, bytes) <= GAP_ALLOWANCE) {
                lr.bytes = add(lr.bytes, bytes);
                gap.unlock();
                roll(s.pending, memory_time::now());
                f = in_use(s.pending, transient, unseen);
                s.pending.since = add(s.pending.since, bytes);
                pending.unlock();
                LAST_RESORTS.fetch_add(1);
                const std::uint32_t entry = refusal::entry();
                const Level level = LAST_RESORT_SAID.exchange(entry) != entry ? Level::Warn : Level::Debug;
                memory_log::say(level, kAllocAdmissionLog,
                                "Memory ceiling: {} MB for {} admitted past the hard line as a last resort, inside the "
                                "{} s gap of the one that shed and gave back (up to {} MB more a gap): {} MB in use "
                                "against the hard line {} MB (stall-2gb, shed-design B4)",
                                mb_up(bytes), what, 2, 64, mb_down(f.in_use), mb_down(hard));
                return true;
            }
            // When the gap's allowance is used up, or the request alone is larger than it, control
            // falls through to the refusal.
            if (!in_gap && bytes <= GAP_ALLOWANCE) {
                // The gap is marked open before the shed starts, so a thread arriving meanwhile
                // joins it instead of opening another.
                lr.open = true;
                lr.start_ms = now;
                lr.bytes = bytes;
                gap.unlock();
                const std::uint64_t before = f.in_use;
                pending.unlock();
                const std::uint64_t gap_shed = shed_once(Kind::Needed);
                pending.lock();
                roll(s.pending, memory_time::now());
                f = in_use(s.pending, transient, unseen);
                s.pending.since = add(s.pending.since, bytes);
                pending.unlock();
                LAST_RESORTS.fetch_add(1);
                const std::uint32_t entry = refusal::entry();
                const Level level = LAST_RESORT_SAID.exchange(entry) != entry ? Level::Warn : Level::Debug;
                memory_log::say(
                    level, kAllocAdmissionLog,
                    "Memory ceiling: {} MB for {} admitted past the hard line as a last resort (up to {} MB a {} s "
                    "while the refusal window holds; said once an entry, later ones at debug): {} MB in use against "
                    "the hard line {} MB; shed {} MB, freed memory given back ({}), {} MB in use after it ({}); "
                    "refused, the game would wait on it (a room's map that never loads; stall-2gb, shed-design B4)",
                    mb_up(bytes), what, 64, 2, mb_down(before), mb_down(hard), mb_down(gap_shed),
                    fmt::format("skipped: {}",
                                "not on the asking thread on Apple (the zone relief locks each "
                                "magazine; apple.md: off the main thread)"),
                    mb_down(f.in_use), add(f.in_use, bytes) <= hard ? "under the line now" : "still past it");
                return true;
            }
        }
    }

    // refused takes said_lock and writes the log, so other requests need not wait for that on
    // pending_lock.
    pending.unlock();
    refused(Reckoning{bytes, kind, f, ceiling, hard, sheddable, guess, shed}, what);
    return false;
}

bool admits_swf_body(std::uint64_t bytes) {
    if (bytes < MIB) return true;
    return admits_weighed(bytes, Kind::Needed, "a loaded SWF's body");
}

std::uint64_t pending_now() {
    if (memory_ceiling::LIMIT.load() == 0) return 0;
    State& s = state();
    std::lock_guard lock(s.pending_lock);
    roll(s.pending, memory_time::now());
    return add(add(s.pending.older, s.pending.since), IN_FLIGHT.load());
}

// Books memory taken without asking: nothing is refused here, but the next weighing sees the
// bytes. Amounts below MIB are ignored.
void note_held(std::uint64_t bytes) {
    if (bytes < MIB || memory_ceiling::LIMIT.load() == 0) return;
    State& s = state();
    std::lock_guard lock(s.pending_lock);
    roll(s.pending, memory_time::now());
    s.pending.since = add(s.pending.since, bytes);
}

void note_freed(std::uint64_t bytes) {
    if (memory_ceiling::LIMIT.load() == 0) return;
    State& s = state();
    std::lock_guard lock(s.pending_lock);
    roll(s.pending, memory_time::now());
    // The newest bookings go first: since 30, older 20 and 40 freed leave 0 and 10. Freed bytes
    // beyond both sums are dropped.
    const std::uint64_t from_since = std::min(bytes, s.pending.since);
    s.pending.since -= from_since;
    s.pending.older = sub(s.pending.older, bytes - from_since);
}

// Runs the shed hook directly, so the spacing kept by shed_once does not apply, and returns the
// hook's figure. Call it without holding pending_lock.
std::uint64_t note_alloc_failed() {
    FAILURES.fetch_add(1);
    FAILED_AT.store(now_ms());
    look_window(refusal::Reading::current(), memory_ceiling::LEVEL.load());
    return call_shed_hook();
}

bool failed_lately() {
    const std::uint64_t at = FAILED_AT.load();
    if (at == NEVER) return false;
    const std::uint64_t now = now_ms();
    // A failure stamped 5000 counts up to 6999. A stamp ahead of now counts too, which keeps the
    // unsigned difference from wrapping.
    return now < at || now - at < 2000;
}

std::uint64_t shed_once(Kind kind) {
    State& s = state();
    // Held while the hook runs: a second thread waits and can then share the figure. The hook must
    // therefore not lead back into shed_once.
    std::lock_guard lock(s.shedding_lock);
    Shedding& sh = s.shedding;
    const Instant now = memory_time::now();
    const std::uint64_t publishes = PUBLISHES.load();
    // A shed runs the first time, after one second, or at once on a new publish unless the kind is
    // Frame.
    const bool shed = !sh.last || (kind != Kind::Frame && publishes != sh.publishes) ||
                      (now >= *sh.last && now - *sh.last >= std::chrono::seconds(1));
    // Within the same publish the earlier figure still stands, as callers take it off a reading
    // that may not show it yet. Under another publish count it could be taken off twice, so the
    // answer is 0.
    if (!shed) return publishes == sh.publishes ? sh.freed : 0;
    const std::uint64_t freed = call_shed_hook();
    sh.last = now;
    sh.publishes = publishes;
    sh.freed = freed;
    return freed;
}

// The publish count, hard basis, sheddable and in-flight bytes are left as they are, so a test
// that depends on them must set them itself.
void testing::reset() {
    State& s = state();
    {
        std::lock_guard lock(s.pending_lock);
        s.pending = Pending{};
    }
    {
        std::lock_guard lock(s.shedding_lock);
        s.shedding = Shedding{};
    }
    {
        std::lock_guard lock(s.last_resort_lock);
        s.last_resort = LastResort{};
    }
    {
        std::lock_guard lock(s.said_lock);
        s.said.clear();
    }
    s.guess_said = false;
    s.after_shed_said = false;
    FAILURES = 0;
    FAILED_AT = NEVER;
    LAST_RESORTS = 0;
    LAST_RESORT_SAID = 0;
    GUESS_ADMITS = 0;
    GUESS_MOST_PAST = 0;
}

void set_hard_basis(std::uint64_t bytes) noexcept { HARD_BASIS.store(bytes); }
void set_sheddable(std::uint64_t bytes) noexcept { SHEDDABLE.store(bytes); }
// A new count ages the sums at the next roll and lets shed_once shed again without waiting out its
// second, except for Frame.
void note_publish() noexcept { PUBLISHES.fetch_add(1); }
std::uint64_t publishes() noexcept { return PUBLISHES.load(); }
std::uint64_t guess_admits() noexcept { return GUESS_ADMITS.load(); }
std::uint64_t guess_most_past() noexcept { return GUESS_MOST_PAST.load(); }

void add_in_flight(std::uint64_t bytes) noexcept { IN_FLIGHT.fetch_add(bytes); }

void drop_in_flight(std::uint64_t bytes) noexcept {
    std::uint64_t seen = IN_FLIGHT.load();
    // Clamped at 0: a plain subtraction past it would wrap to a huge amount in use and block
    // requests.
    while (!IN_FLIGHT.compare_exchange_weak(seen, seen > bytes ? seen - bytes : 0)) {}
}

std::uint64_t in_flight() noexcept { return IN_FLIGHT.load(); }

void testing::set_publishes(std::uint64_t count) noexcept { PUBLISHES.store(count); }

}  // namespace pennon_memory::alloc_admission
