/*
 * Turns a crash in the GPU's first frames into a few runs drawn on the CPU, through a note on disk
 * that outlives the process. While a Ticket lives the note carries an open window; a run that dies
 * leaves it there, and the next run's decide finds it, adds a strike and uses up one held run. A
 * ticket that passed clears the strikes when it is destroyed. The first decide has to come before
 * a ticket opens, or it would read this process's own window as an earlier run's. Guard and Ticket
 * change the note and the ticket list under the guard's one lock.
 */
#include "render/software/hybrid/notes/trial_guard.hpp"

#include <unistd.h>

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "base/log.hpp"
#include "render/software/hybrid/notes/gpu_note.hpp"
#include "render/software/hybrid/notes/note_file.hpp"

namespace pennon_render_software::hybrid::gpu_trial {

namespace {

constexpr std::string_view kTrialTarget = "pennon_render_software::gpu_trial";

// Held by guard() for its whole search and insert, so two threads asking for the same path can't
// each make a Guard.
std::mutex guards_lock;
std::vector<std::shared_ptr<Guard>>& guards_by_path() {
    static std::vector<std::shared_ptr<Guard>> guards;
    return guards;
}

}  // namespace

// Also serves as the test for a decision that holds frames: None and TriedAgain give nullopt, and
// decide relies on that when a store fails.
std::optional<std::string> held_reason(Decision decision) {
    switch (decision) {
        case Decision::Held:
            return "the last run had a native crash while the GPU side was being made or drawing its first frames "
                   "(blind fix KX-151): this run";
        case Decision::HeldAgain:
            return "runs had a native crash again while the GPU side was being made or drawing its first frames "
                   "(blind fix KX-151): for a few runs (2, then 4, doubling up to 64 while each try crashes), or "
                   "until the app, GPU driver or system is updated";
        case Decision::None:
        case Decision::TriedAgain: break;
    }
    return std::nullopt;
}

void log_start(const ReadOutcome& read, Decision decision, const Note& note, std::string_view adapter_name,
               std::string_view driver_info, std::string_view trial_key) {
    if (read.other_key) {
        PENNON_INFO(kTrialTarget,
                    "GPU trial (KX-151): forgot the note of another app build, GPU, driver or system ({}): this is {}",
                    *read.other_key, trial_key);
    }
    if (read.not_counted) {
        PENNON_INFO(kTrialTarget,
                    "GPU trial (KX-151): the last run ended during the GPU side's first frames on {} ({}) with no "
                    "native crash recorded for it (the system ended it, the phone shut down, a crash elsewhere, or "
                    "a clock that can't tell): not counted",
                    adapter_name, driver_info);
    }
    switch (decision) {
        case Decision::TriedAgain: {
            // The largest strike count is passed as it is because adding one would wrap to 0 and
            // announce no held runs. With strikes 1 the message names cap(2), which is 2 runs.
            const std::uint32_t next =
                note.strikes == std::numeric_limits<std::uint32_t>::max() ? cap(note.strikes) : cap(note.strikes + 1);
            PENNON_INFO(kTrialTarget,
                        "GPU trial (KX-151): runs crashed in the GPU side's first frames on {} ({}) before (strikes "
                        "{}): the GPU is tried again; a trial that passes clears them, another crash in one keeps "
                        "frames on the CPU for the next {} runs",
                        adapter_name, driver_info, note.strikes, next);
            break;
        }
        case Decision::Held:
            PENNON_WARN(kTrialTarget,
                        "GPU trial (KX-151): the last run crashed in the GPU side's first frames on {} ({}): frames "
                        "stay on the CPU this run; the next tries the GPU again",
                        adapter_name, driver_info);
            break;
        case Decision::HeldAgain:
            PENNON_WARN(kTrialTarget,
                        "GPU trial (KX-151): the GPU side's first frames crashed again on {} ({}) (strikes {}): "
                        "frames stay on the CPU this run and {} more (runs of the game, not time), then the GPU is "
                        "tried again; a try whose first frames pass clears the strikes, and an update of the app, "
                        "the GPU driver or the system ends this at once",
                        adapter_name, driver_info, note.strikes, note.held);
            break;
        case Decision::None: break;
    }
}

Guard::Guard(std::filesystem::path path) : path_(std::move(path)) {}

// The steps depend on their order: read the note, settle a window left open, use up a held run,
// then store the result. The lock is held throughout, so a second renderer waits and then gets the
// finished decision.
Decision Guard::decide(const std::string& trial_key, std::string_view adapter_name, std::string_view driver_info,
                       const CrashRecorded& crash_recorded) {
    std::lock_guard lock(lock_);
    // Without this a second renderer would read the note again and use up another held run in the
    // same process. A different key is decided afresh.
    if (decided_ && decided_->first == trial_key) return decided_->second;

    std::optional<Note> read;
    if (auto text = read_note_file(path_)) {
        // A note that can't be parsed leaves read empty, so the run starts with zero strikes, and
        // with no ticket alive the store below deletes the file.
        read = Note::parse(*text);
        if (!read) warn_once_locked(fmt::format("the note {} isn't readable", path_.string()));
    } else if (text.error() != std::errc::no_such_file_or_directory) {
        warn_once_locked(fmt::format("couldn't read {}: {}", path_.string(), text.error().message()));
    }
    ReadOutcome outcome;
    Note note{trial_key, 0, 0, std::nullopt};
    // Strikes, held runs and an open window of another key are all dropped; just the key is kept,
    // for the log.
    if (read && read->key != trial_key) {
        outcome.other_key = read->key;
    } else if (read) {
        note = *read;
    }
    const bool window_open = note.open.has_value();
    bool counted = false;
    if (note.open) {
        // With no crash_recorded callback there is nothing to rule a crash out, so an open window
        // counts as one. With a callback, it counts when a crash was recorded for that time and
        // process id.
        if (crash_recorded && !crash_recorded(note.open->first, note.open->second)) {
            outcome.not_counted = true;
        } else {
            // Clamping before the addition rules out overflow and costs nothing, since cap already
            // gives 64 from 7 strikes on.
            note.strikes = std::min<std::uint32_t>(note.strikes, 8) + 1;  // at most 9
            note.held = cap(note.strikes);
            counted = true;
        }
    }
    Decision decision = Decision::None;
    // This run is taken off the count before the note is stored. After a second crash cap(2) is 2:
    // this run stores held=1 and stays on the CPU, the next stores held=0 and does too, and the
    // one after finds 0 and tries the GPU.
    if (note.held > 0) {
        --note.held;
        decision = note.strikes < 2 ? Decision::Held : Decision::HeldAgain;
    } else if (note.strikes > 0) {
        decision = Decision::TriedAgain;
    }
    note.key = trial_key;
    note.open.reset();
    // A window found open forces a write even when the counts are the same, because leaving it in
    // the file would have it judged again at the next start.
    const bool unchanged =
        read && read->key == trial_key && read->strikes == note.strikes && read->held == note.held && !window_open;
    note_ = note;
    log_start(outcome, decision, note_, adapter_name, driver_info, trial_key);

    // A hold that can't be stored would leave the old count in the file, and later runs could be
    // held by it again and again. So the note is deleted instead; this run keeps its decision and
    // the next finds no strikes.
    if (!unchanged && !store_locked() && (counted || held_reason(decision))) {
        if (delete_note_file(path_)) {
            PENNON_WARN(kTrialTarget,
                        "GPU trial (KX-151): couldn't keep the strike or its runs; its note was deleted, so the next "
                        "run tries the GPU");
        } else {
            PENNON_WARN(kTrialTarget,
                        "GPU trial (KX-151): couldn't keep the strike or its runs nor delete its note: not honoured, "
                        "the GPU may draw");
            // The file can be neither updated nor removed, so the hold is given up in memory as
            // well and this run may use the GPU.
            note_.strikes = 0;
            note_.held = 0;
            decision = Decision::None;
        }
    }
    decided_ = std::make_pair(trial_key, decision);
    return decision;
}

bool Guard::store() {
    std::lock_guard lock(lock_);
    return store_locked();
}

// The caller must hold lock_. The mutex isn't recursive, so code that already has it calls this
// and not store().
bool Guard::store_locked() {
    const bool open = !tickets_.empty();
    // With no strikes and no ticket the file has nothing to tell the next run. Held runs need no
    // check, as cap(0) is 0.
    if (!open && note_.strikes == 0) {
        if (auto deleted = delete_note_file(path_); !deleted) {
            warn_once_locked(fmt::format("couldn't write {}: {}", path_.string(), deleted.error().message()));
            return false;
        }
        was_open_ = false;
        return true;
    }
    Note written = note_;
    written.open.reset();
    // The time is that of this write, so a rewrite while tickets are alive moves it forward.
    if (open) written.open = std::make_pair(unix_ms_now(), static_cast<std::uint32_t>(::getpid()));
    if (auto done = write_atomic(path_, written.text()); !done) {
        warn_once_locked(fmt::format("couldn't write {}: {}", path_.string(), done.error().message()));
        return false;
    }
    // Set after a successful write only, so after a failed one the next ticket to open or close
    // sees the mismatch and tries again.
    was_open_ = open;
    return true;
}

void Guard::keyed(std::string key) {
    std::lock_guard lock(lock_);
    // Once decide has run, its key stays, so the note can't be stored under a key it wasn't judged
    // by.
    if (!decided_) note_.key = std::move(key);
}

bool Guard::counted_open() const {
    std::lock_guard lock(lock_);
    return !tickets_.empty();
}

void Guard::warn_once(std::string_view what) {
    std::lock_guard lock(lock_);
    warn_once_locked(what);
}

void Guard::warn_once_locked(std::string_view what) {
    // One flag covers read and write failures alike, so a failed read silences a later failed
    // write.
    if (warned_) return;
    warned_ = true;
    PENNON_WARN(kTrialTarget, "GPU trial (KX-151): {}; taken as no note, nothing is kept off", what);
}

Note Guard::note() const {
    std::lock_guard lock(lock_);
    return note_;
}

std::shared_ptr<Guard> guard(const std::filesystem::path& path) {
    std::lock_guard lock(guards_lock);
    auto& guards = guards_by_path();
    // Entries are never removed, so a guard and its cached decision last as long as the process.
    for (const auto& g : guards) {
        if (same_note_path(g->path(), path)) return g;
    }
    guards.push_back(std::make_shared<Guard>(path));
    return guards.back();
}

Ticket::Ticket(std::shared_ptr<Guard> guard, std::uint64_t number, pennon_platform::Instant opened)
    : guard_(std::move(guard)), number_(number), opened_(opened) {}

std::unique_ptr<Ticket> Ticket::open(std::shared_ptr<Guard> guard) {
    std::uint64_t number = 0;
    {
        // The block ends before guard is moved from below, so the lock is released while the
        // pointer is still valid.
        std::lock_guard lock(guard->lock_);
        number = guard->counter_++;
        guard->tickets_.emplace_back(number, std::this_thread::get_id());
        // The window is written before the caller gets its ticket, so a crash in the very first
        // GPU call already finds it on disk. Further tickets share the window and don't write
        // again.
        if (!guard->was_open_) guard->store_locked();
    }
    return std::unique_ptr<Ticket>(new Ticket(std::move(guard), number, pennon_platform::now()));
}

bool Ticket::gpu_frame(pennon_platform::Instant at) {
    if (frames_ != std::numeric_limits<std::uint32_t>::max()) ++frames_;
    if (!first_frame_) first_frame_ = at;
    // Taking the later time keeps the span from shrinking when frames are reported out of order.
    latest_ = latest_ ? std::max(*latest_, at) : at;
    // The cast drops fractions, so 4.9 s counts as 4. At a steady 60 frames a second the 120
    // frames are there after 2 s and the time decides; at 10 a second the time is reached first
    // and the frames decide.
    const auto whole_seconds = std::chrono::duration_cast<std::chrono::seconds>(*latest_ - *first_frame_);
    if (frames_ >= 120 && whole_seconds >= std::chrono::seconds(5)) passed_ = true;
    return passed_;
}

Ticket::~Ticket() {
    Guard& g = *guard_;
    std::lock_guard lock(g.lock_);
    std::erase_if(g.tickets_, [this](const auto& t) { return t.first == number_; });
    // Only a passed ticket with strikes to clear comes here. If other tickets are still alive, the
    // store keeps the window open for them.
    if (passed_ && g.note_.strikes > 0) {
        PENNON_INFO(kTrialTarget, "GPU trial (KX-151): the GPU side drew its first frames (strikes {} cleared)",
                    g.note_.strikes);
        g.note_ = Note{g.note_.key, 0, 0, std::nullopt};
        // A passed ticket with no strikes, or one that didn't pass, writes only when the list's
        // state differs from the file's, which is normally when the last ticket goes.
        g.store_locked();
    } else if (!g.tickets_.empty() != g.was_open_) {
        g.store_locked();
    }
}

}  // namespace pennon_render_software::hybrid::gpu_trial
