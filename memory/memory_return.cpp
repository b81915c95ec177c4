/*
 * Runs the heap relief function on detached threads and counts the runs and the bytes given back.
 * Plain requests wait for a 5 s gap and leave one reason parked while a run is busy; joined
 * requests start at once or are dropped; lane runs read the footprint before and after the relief.
 * A shed request is parked for the lane or handed to the plain route. Relief calls from these
 * routes take turns on `releasing`. When a plain or joined run gets no relief it clears AVAILABLE,
 * and later plain and joined requests return at once.
 */
#include "memory/memory_return.hpp"
#include "memory/state_internal.hpp"

#include "memory/alloc_admission.hpp"
#include "memory/memory_log.hpp"
#include "memory/memory_time.hpp"
#include "memory/refusal_window.hpp"
#include "memory/saturating.hpp"
#include "platform/memory.hpp"
#include "platform/memory_footprint.hpp"
#include "platform/thread.hpp"

#include <pthread.h>

#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace pennon_memory::memory_return {

namespace {

using memory_log::Level;
using memory_time::Instant;
using namespace std::chrono_literals;

constexpr const char* kMemoryReturnLog = "pennon_render::memory_return";
constexpr std::size_t STACK_BYTES = 131072;
constexpr std::string_view LANE_REASON = "a shed while short of memory";

// `served` stays 0 until the slot is used, so an entry numbered 0 isn't mistaken for one already
// served.
struct Served {
    std::uint32_t served = 0;
    std::uint32_t entry = 0;
};

struct State {
    Served slots[2];
    std::optional<Instant> last_plain_run;
    // Set by plain and joined runs alike, whereas last_plain_run spaces the plain runs alone.
    std::optional<Instant> last_release_start;
    std::uint32_t last_joined_entry = 0;
    std::optional<Instant> last_joined_time;
    // Holds the first reason that arrives during a busy plain run; later ones are dropped because
    // the same follow-on run serves them.
    std::optional<std::string_view> parked;
    bool plain_busy = false;
    bool joined_busy = false;
};

struct LaneServed {
    std::uint32_t flag = 0;
    std::uint32_t entry = 0;
    std::uint32_t failures = 0;
};

struct Lane {
    std::optional<Instant> last_start;
    std::optional<std::string_view> parked;
    LaneServed last_served;
    bool busy = false;
    // Kept apart from `busy`: a lane thread waiting for its late footprint reading doesn't stop
    // the next lane run.
    bool follow_up_waiting = false;
};

// Never destroyed: the detached threads may outlive main.
struct Shared {
    // state_lock and lane_lock are never held together. relief_lock is taken while `releasing` is
    // held, so nothing may take `releasing` under relief_lock.
    std::mutex state_lock;
    State state;
    std::mutex releasing;
    std::mutex lane_lock;
    Lane lane;
    std::mutex relief_lock;
    std::optional<Relief> relief_override;
    bool overridden = false;
    std::atomic<bool> fail_spawns{false};
};

Shared& shared() {
    static auto* s = new Shared;
    return *s;
}

std::uint64_t system_relief() {
    auto before = pennon_platform::process_footprint();
    pennon_platform::release_free_memory();
    auto after = pennon_platform::process_footprint();
    // An unreadable footprint, or one that grew during the call, counts as 0 bytes released.
    return before && after ? saturating::sub(*before, *after) : 0;
}

// The relief function, looked up at each call (a test may swap it).
std::optional<Relief> find_relief() {
    Shared& s = shared();
    std::lock_guard lock(s.relief_lock);
    // An override holding no value stands for a missing relief, which is why `overridden` is a
    // flag of its own.
    if (s.overridden) return s.relief_override;
    return Relief{"malloc_trim", &system_relief};
}

std::string_view mechanism_name() {
    Shared& s = shared();
    std::lock_guard lock(s.relief_lock);
    if (s.overridden && s.relief_override) return s.relief_override->name;
    return "malloc_trim";
}

void spawn_failed(std::string_view error) {
    // The flag is shared by the three routes, so one warning covers them all.
    if (SPAWN_FAILED.exchange(true)) return;
    memory_log::say(Level::Warn, kMemoryReturnLog, "Could not start a thread to give freed memory back: {} (said once)",
                    error);
}

void* thread_main(void* arg) {
    // Takes ownership of the heap-allocated body, freeing it and its captures when the thread
    // ends.
    std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(arg));
    (void)pennon_platform::set_current_thread_name("memory return");
    (*body)();
    return nullptr;
}

// Starts a detached "memory return" thread with a 128 KiB stack; the system's
// error text on failure.
std::optional<std::string> spawn(std::function<void()> body) {
    // EAGAIN is what pthread_create reports when the system lacks the resources for another
    // thread.
    if (shared().fail_spawns.load()) return std::string(std::strerror(EAGAIN));
    pthread_attr_t attr;
    if (int e = pthread_attr_init(&attr); e != 0) return std::string(std::strerror(e));
    pthread_attr_setstacksize(&attr, STACK_BYTES);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    // The new thread owns this once pthread_create succeeds. On failure thread_main never runs, so
    // it is deleted here.
    auto* heap_body = new std::function<void()>(std::move(body));
    pthread_t thread;
    int e = pthread_create(&thread, &attr, &thread_main, heap_body);
    pthread_attr_destroy(&attr);
    if (e != 0) {
        delete heap_body;
        return std::string(std::strerror(e));
    }
    return std::nullopt;
}

double millis_of(pennon_platform::Duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Caller holds `releasing`.
Measurement measured(std::string_view reason) {
    // Two increments a run make the count odd while one is in progress. `releasing` keeps runs
    // from overlapping, which would break that, and every return below must add the second one.
    RELEASES.fetch_add(1);
    Measurement m;
    m.mechanism = mechanism_name();
    if (!AVAILABLE.load()) {
        RELEASES.fetch_add(1);
        return m;
    }
    std::optional<Relief> relief = find_relief();
    if (!relief) {
        AVAILABLE.store(false);
        memory_log::say(Level::Info, kMemoryReturnLog,
                        "Giving freed memory back to the system is not available here ({}; {})", "no malloc_trim",
                        reason);
        RELEASES.fetch_add(1);
        return m;
    }
    m.available = true;
    m.mechanism = relief->name;
    m.before = pennon_platform::process_footprint();
    const Instant start = memory_time::now();
    relief->call();
    m.took = memory_time::now() - start;
    m.after = pennon_platform::process_footprint();
    // Counts the drop in footprint here, not the relief's own answer as release_saying does. A
    // footprint that grew adds nothing, which also keeps the unsigned subtraction from wrapping.
    if (m.before && m.after && *m.before >= *m.after) GIVEN.fetch_add(*m.before - *m.after);
    RELEASES.fetch_add(1);
    return m;
}

void plain_run(std::string_view reason, Instant start_at) {
    Shared& s = shared();
    // Sleeps before taking any lock, so requests made during the delay can still park.
    memory_time::sleep_until(start_at);
    {
        std::lock_guard lock(s.state_lock);
        s.state.last_plain_run = s.state.last_release_start = memory_time::now();
        s.state.parked.reset();  // served by this run
    }
    bool ok = release(reason);
    while (ok) {
        std::string_view next;
        {
            std::lock_guard lock(s.state_lock);
            if (!s.state.parked) {
                // Cleared under the same lock that found nothing parked. Otherwise a request could
                // see the run as busy and park a reason that no thread would pick up.
                s.state.plain_busy = false;
                return;
            }
            next = *s.state.parked;
        }
        // The reason stays parked during the wait, so further requests fold into it. It is cleared
        // just before the release; a request made after that parks anew and gets another round.
        memory_time::sleep_for(5s);
        {
            std::lock_guard lock(s.state_lock);
            s.state.last_plain_run = s.state.last_release_start = memory_time::now();
            s.state.parked.reset();
        }
        ok = release(next);
    }
    // Reached when release() answered false, so plain and joined requests stop starting threads.
    AVAILABLE.store(false);
    std::lock_guard lock(s.state_lock);
    s.state.plain_busy = false;
    s.state.parked.reset();
}

void lane_run(std::string_view reason, std::uint32_t episode, bool run) {
    Shared& s = shared();
    Measurement m;
    if (run) {
        std::lock_guard releasing(s.releasing);
        m = measured(reason);
        if (m.available) LANE_RAN.fetch_add(1);
    }
    {
        std::lock_guard lock(s.lane_lock);
        // Cleared before the 5 s wait below, so that a new lane run needn't wait for this one's
        // log line.
        s.lane.busy = false;
    }
    if (!m.available) return;

    // Read before the wait, so sheds during those 5 s don't enter the figure in the line.
    const std::uint64_t yield = refusal::YIELD.load();
    bool wait_here = false;
    {
        std::lock_guard lock(s.lane_lock);
        // One thread at a time waits for a follow-up reading; another that finishes meanwhile
        // writes its line without one.
        if (!s.lane.follow_up_waiting) {
            s.lane.follow_up_waiting = true;
            wait_here = true;
        }
    }
    std::string follow_up;
    if (wait_here) {
        memory_time::sleep_for(5s);
        auto then = pennon_platform::process_footprint();
        {
            std::lock_guard lock(s.lane_lock);
            s.lane.follow_up_waiting = false;
        }
        if (then && m.before) {
            follow_up = fmt::format("{:.1f} MB ({:+.1f} MB)", saturating::mb(*then),
                                    saturating::mb(*then) - saturating::mb(*m.before));
        } else {
            follow_up = "unread";
        }
    } else {
        follow_up = "not read (another give-back's follow-up waits)";
    }
    std::string text;
    // Both differences are taken from the reading before the relief: 500 MB before, 450 MB after
    // and 470 MB later give -50.0 MB at once and -30.0 MB at +5 s.
    if (m.before && m.after) {
        const bool on = refusal::stage() != refusal::Stage::Off;
        text = fmt::format("{} {:.1f} -> {:.1f} MB at once ({:+.1f} MB), {} at +{} s{}", "footprint",
                           saturating::mb(*m.before), saturating::mb(*m.after),
                           saturating::mb(*m.after) - saturating::mb(*m.before), follow_up, 5,
                           on ? ", caches still refused" : ", caches kept again by then");
    } else {
        text = fmt::format("{} can't be read: given, unmeasured", "footprint");
    }
    // The first line with a new episode number goes out at Info, repeats of that number at Debug.
    const Level level = LANE_SAID.exchange(episode) != episode ? Level::Info : Level::Debug;
    memory_log::say(level, kMemoryReturnLog,
                    "Memory: gave freed memory back after the first frame drawn short of memory ({}): {}; the call "
                    "took {:.1f} ms ({}); the episode's sheds let go of {:.1f} MB of the refusable caches (said once "
                    "an episode; shed-design B4)",
                    reason, text, millis_of(m.took), m.mechanism, saturating::mb(yield));
}

}  // namespace

namespace {

bool release_saying(std::string_view reason, bool say) {
    Shared& s = shared();
    // The relief runs on the calling thread, which first waits here for any run in progress.
    std::lock_guard releasing(s.releasing);
    if (!AVAILABLE.load()) return false;
    RELEASES.fetch_add(1);
    const Instant start = memory_time::now();
    std::optional<Relief> relief = find_relief();
    // AVAILABLE is left as it is here; the plain and joined threads clear it when they get false.
    if (!relief) {
        memory_log::say(Level::Info, kMemoryReturnLog,
                        "Giving freed memory back to the system is not available here ({})", "no malloc_trim");
        RELEASES.fetch_add(1);
        return false;
    }
    const std::uint64_t bytes = relief->call();
    const double took = millis_of(memory_time::now() - start);
    // The relief's own answer is counted, so a replacement relief decides the figure.
    GIVEN.fetch_add(bytes);
    if (say)
        memory_log::say(Level::Info, kMemoryReturnLog,
                        "Gave freed memory back to the system ({}): {} in {:.1f} ms ({})", reason,
                        fmt::format("{:.1f} MB released", saturating::mb(bytes)), took, relief->name);
    RELEASES.fetch_add(1);
    return true;
}

}  // namespace

bool release(std::string_view reason) { return release_saying(reason, true); }

bool release_unsaid(std::string_view reason) { return release_saying(reason, false); }

void give_back(std::string_view reason) {
    if (!AVAILABLE.load()) return;
    Shared& s = shared();
    std::unique_lock lock(s.state_lock);
    State& st = s.state;
    if (st.plain_busy) {
        if (!st.parked) st.parked = reason;
        return;
    }
    // Set under the lock before the thread exists, so a request arriving meanwhile parks instead
    // of starting a second thread.
    st.plain_busy = true;
    const Instant now = memory_time::now();
    pennon_platform::Duration delay{0};
    if (st.last_plain_run) {
        // A last run 3 s ago leaves a delay of 2 s. If the clock reads earlier than that run, the
        // time since counts as 0 and the full 5 s apply.
        const auto since = now > *st.last_plain_run ? now - *st.last_plain_run : pennon_platform::Duration{0};
        if (since < 5s) delay = std::chrono::duration_cast<pennon_platform::Duration>(5s) - since;
    }
    // The delay counts from the ask, however late the thread starts.
    const Instant start_at = now + delay;
    if (auto error = spawn([reason, start_at] { plain_run(reason, start_at); })) {
        st.plain_busy = false;
        st.parked.reset();
        // Unlocked before logging, so a log observer may call back into this code without blocking
        // on state_lock.
        lock.unlock();
        spawn_failed(*error);
    }
}

std::uint32_t joins_started() noexcept { return JOIN_STARTED.load(); }
std::uint32_t joins_done() noexcept { return JOIN_DONE.load(); }
void raise_longest_frame(std::uint64_t micros) noexcept {
    std::uint64_t cur = LONGEST_FRAME.load();
    // A failed exchange reloads `cur`, so the loop ends as soon as another thread has stored a
    // value at least as long.
    while (micros > cur && !LONGEST_FRAME.compare_exchange_weak(cur, micros)) {}
}

void give_back_join(std::uint32_t entry, unsigned slot, std::string_view reason) {
    if (!AVAILABLE.load() || slot > 1) return;
    Shared& s = shared();
    std::unique_lock lock(s.state_lock);
    State& st = s.state;
    // A request that meets a busy joined run is dropped without marking its slot, so a later call
    // for the same entry can still run.
    if ((st.slots[slot].served != 0 && st.slots[slot].entry == entry) || st.joined_busy) return;
    const Instant now = memory_time::now();
    // A plain or joined run begun within the last second stands in for this one. That uses up slot
    // 0 for the entry, while slot 1 stays open for a later request.
    if (st.last_release_start && now >= *st.last_release_start && now - *st.last_release_start < 1s) {
        if (slot == 0) st.slots[0] = Served{1, entry};
        return;
    }
    // A different entry must come 2 s after the last joined run; the same entry needn't. If entry
    // 7 ran at 0 s, its other slot may run at 1.2 s, but entry 8 asking at 1.2 s is turned down.
    const bool run = !st.last_joined_time || entry == st.last_joined_entry || now < *st.last_joined_time ||
                     now - *st.last_joined_time >= 2s;
    if (!run) return;
    st.slots[slot] = Served{1, entry};
    st.joined_busy = true;
    st.last_joined_entry = entry;
    st.last_joined_time = now;
    st.last_release_start = now;
    auto error = spawn([reason] {
        // Raised before the release and matched by JOIN_DONE after it, so the two counts differ
        // while a joined release is under way.
        JOIN_STARTED.fetch_add(1);
        const bool ok = release(reason);
        JOIN_DONE.fetch_add(1);
        if (!ok) AVAILABLE.store(false);
        Shared& sh = shared();
        std::lock_guard done(sh.state_lock);
        sh.state.joined_busy = false;
    });
    if (error) {
        st.joined_busy = false;
        lock.unlock();
        spawn_failed(*error);
    }
}

void give_back_shed(std::string_view reason) {
    if (refusal::stage() == refusal::Stage::Refusing) {
        // Entry in the high half, allocation failures in the low half: entry 3 with 2 failures
        // gives 0x300000002. A change in either makes a new key, which the lane hasn't served yet.
        // lane_frame must build it the same way.
        const std::uint64_t key =
            (static_cast<std::uint64_t>(refusal::entry()) << 32) | alloc_admission::FAILURES.load();
        if (LANE_SERVED.load() != key) {
            Shared& s = shared();
            std::lock_guard lock(s.lane_lock);
            if (!s.lane.parked) s.lane.parked = reason;
            return;
        }
    }
    give_back(reason);
}

void lane_frame(bool shed_then_frame) {
    const std::uint32_t entry = refusal::entry();
    const std::uint32_t failures = alloc_admission::FAILURES.load();
    const std::uint64_t key = (static_cast<std::uint64_t>(entry) << 32) | failures;
    // Spares frames the lock once the lane has served this entry and failure count.
    if (LANE_SERVED.load() == key) return;
    Shared& s = shared();
    std::unique_lock lock(s.lane_lock);
    Lane& lane = s.lane;
    const Instant now = memory_time::now();
    const bool new_entry = lane.last_served.flag == 0 || lane.last_served.entry != entry;
    const bool new_failures = lane.last_served.flag == 0 || lane.last_served.failures != failures;
    const bool recent = lane.last_start && now >= *lane.last_start && now - *lane.last_start < 2s;
    // A new entry is enough by itself, but new failures within a served entry also need a parked
    // reason. Returning here leaves LANE_SERVED alone, so a later frame tries again once the lane
    // is free and 2 s have passed since its last start.
    if (refusal::stage() != refusal::Stage::Refusing || !shed_then_frame || !(new_entry || new_failures) ||
        !(new_entry || lane.parked) || lane.busy || recent)
        return;
    lane.last_served = LaneServed{1, entry, failures};
    lane.last_start = now;
    lane.busy = true;
    // From here on, sheds under the same key go to the plain route instead of parking.
    LANE_SERVED.store(key);
    std::string_view reason = LANE_REASON;
    if (lane.parked) {
        reason = *lane.parked;
        lane.parked.reset();
    }
    // Taken now, since the line is written seconds later and a new episode may have begun by then.
    const std::uint32_t episode = refusal::EPISODE.load();
    if (auto error = spawn([reason, episode, new_entry] { lane_run(reason, episode, new_entry); })) {
        lane.busy = false;
        lock.unlock();
        spawn_failed(*error);
    }
}

void testing::set_relief(std::optional<Relief> relief) {
    Shared& s = shared();
    std::lock_guard lock(s.relief_lock);
    // Set even for an empty relief, so that find_relief reports it missing instead of falling back
    // to the system's.
    s.overridden = true;
    s.relief_override = relief;
}

void testing::fail_spawns(bool fail) { shared().fail_spawns.store(fail); }

bool testing::busy() {
    Shared& s = shared();
    bool busy;
    {
        std::lock_guard lock(s.state_lock);
        busy = s.state.plain_busy || s.state.joined_busy;
    }
    std::lock_guard lock(s.lane_lock);
    // A waiting follow-up counts as busy, because that thread still has a footprint to read and a
    // line to write.
    return busy || s.lane.busy || s.lane.follow_up_waiting;
}

// Running threads aren't stopped and would still write to the fresh state and counters, so a test
// should wait until busy() is false first.
void testing::reset() {
    Shared& s = shared();
    {
        std::lock_guard lock(s.state_lock);
        s.state = State{};
    }
    {
        std::lock_guard lock(s.lane_lock);
        s.lane = Lane{};
    }
    {
        std::lock_guard lock(s.relief_lock);
        s.overridden = false;
        s.relief_override.reset();
    }
    s.fail_spawns = false;
    AVAILABLE = true;
    RELEASES = 0;
    GIVEN = 0;
    LANE_RAN = 0;
    JOIN_STARTED = 0;
    JOIN_DONE = 0;
    LONGEST_FRAME = 0;
    SPAWN_FAILED = false;
    LANE_SERVED = 0;
    LANE_SAID = 0;
}

std::uint32_t releases() noexcept { return RELEASES.load(); }
std::uint64_t given() noexcept { return GIVEN.load(); }
std::uint32_t lane_ran() noexcept { return LANE_RAN.load(); }

}  // namespace pennon_memory::memory_return
