/*
 * Decides at start whether advanced blends are on, off or still to be checked, and carries that
 * decision through the self-check and the watched first frames. The note on disk is the memory
 * between runs: a step is written before the risky work it names, so a step found unfinished tells
 * the next run where the last one ended. decide_advanced_blends reads it and answers an Advanced,
 * on which start_check comes before the check and checked() after it; gpu_frame, close_stale and
 * lost then follow the trial. A process-wide list of note paths tells a check made in this run
 * from one left by an earlier run.
 */
#include "render/software/hybrid/notes/advanced_verdict.hpp"

#include <algorithm>
#include <mutex>
#include <vector>

#include <fmt/format.h>

#include "base/log.hpp"
#include "render/software/hybrid/notes/note_file.hpp"

namespace pennon_render_software::hybrid {

namespace {

constexpr std::string_view kAdvancedTarget = "pennon_render_software::hybrid";
constexpr auto kStaleWindow = std::chrono::seconds(30);

// Guards the list below, which all backends of the process share. Paths are only added, so a mark
// lasts until the process ends.
std::mutex advanced_checked_lock;
std::vector<std::filesystem::path>& advanced_checked_paths() {
    static std::vector<std::filesystem::path> paths;
    return paths;
}

// A failed write only warns: the note in memory still rules this run, while the next run reads
// whatever the file held before.
void keep_verdict(const advanced_note::Note& note, const std::filesystem::path& path) {
    if (auto written = note.write(path); !written) {
        PENNON_WARN(kAdvancedTarget, "Advanced blends (KX-153): couldn't keep the verdict: {}",
                    written.error().message());
    }
}

}  // namespace

bool advanced_checked_here(const std::filesystem::path& note_path) {
    std::lock_guard lock(advanced_checked_lock);
    const auto& paths = advanced_checked_paths();
    return std::any_of(paths.begin(), paths.end(), [&](const auto& p) { return same_note_path(p, note_path); });
}

void mark_advanced_checked(const std::filesystem::path& note_path) {
    std::lock_guard lock(advanced_checked_lock);
    auto& paths = advanced_checked_paths();
    if (std::none_of(paths.begin(), paths.end(), [&](const auto& p) { return same_note_path(p, note_path); })) {
        paths.push_back(note_path);
    }
}

void Advanced::open_window() {
    // Does nothing without a trial guard or while a ticket is held, so it never opens a second
    // window over a running one.
    if (!trial_guard || ticket) return;
    ticket = gpu_trial::Ticket::open(trial_guard);
    window_closed = false;
}

// Must run before the self-check does: if the process dies inside the check, the "checking" left
// on disk is what makes the next run turn the blends off.
void Advanced::start_check() {
    note = advanced_note::checking(std::move(note));
    if (auto written = note.write(note_path); !written) {
        PENNON_WARN(kAdvancedTarget, "Advanced blends (KX-153): couldn't keep the note: {}", written.error().message());
    }
    // Marked even when the write failed, so that another backend in this process takes a
    // "checking" note as a check of this run and not as a crash.
    mark_advanced_checked(note_path);
}

bool Advanced::checked(const advanced_note::Answer& answer, std::string_view adapter_name,
                       std::string_view driver_info) {
    const bool trial_follows = trial_guard != nullptr;
    note = advanced_note::checked(std::move(note), answer, trial_follows);
    // Written before the window opens, so a crash in the first frames leaves "trying" on disk. The
    // next run then looks at the crash record instead of assuming an unfinished check.
    keep_verdict(note, note_path);
    switch (answer.kind) {
        case advanced_note::Answer::Kind::Pass:
            PENNON_INFO(kAdvancedTarget,
                        "Advanced blends (KX-153): on for {} ({}), their self-check passed: complex blends with an "
                        "equation onto opaque targets are drawn by the GL driver's blending, without reading the "
                        "target{}; a tester's check is asked",
                        adapter_name, driver_info,
                        trial_follows ? " (their first sessions are watched: a crash in them turns them off)" : "");
            if (trial_follows) open_window();
            return true;
        case advanced_note::Answer::Kind::Failure:
            PENNON_WARN(kAdvancedTarget, "Advanced blends (KX-153): off on {} ({}), their self-check failed: {}",
                        adapter_name, driver_info, answer.message);
            return false;
        case advanced_note::Answer::Kind::NoAnswer:
            PENNON_WARN(kAdvancedTarget,
                        "Advanced blends (KX-153): off on {} this run, their self-check got no answer in {} s ({} of "
                        "{}; the {}th turns them off)",
                        adapter_name, 2, note.timeouts, 2, 2);
            return false;
    }
    return false;
}

void Advanced::gpu_frame(pennon_platform::Instant at) {
    // Until the ticket answers true the trial goes on and the note stays at Trying. Then Passed is
    // written and the ticket dropped, so later frames return here at once.
    if (!ticket || !ticket->gpu_frame(at)) return;
    const std::uint32_t frames = ticket->frames();
    note.step = advanced_note::Step::Passed;
    PENNON_INFO(kAdvancedTarget, "Advanced blends (KX-153): drew {} frames with them without a crash: passed here",
                frames);
    keep_verdict(note, note_path);
    ticket.reset();
}

void Advanced::close_stale(pennon_platform::Instant now) {
    // A window opened at 100 s is still open at 129 s and closes at 130 s. A ticket that passed is
    // left alone, and so is one whose opening lies after `now`. The note stays at Trying, so
    // may_reopen() allows a new window later.
    if (!ticket || ticket->passed() || now < ticket->opened() || now - ticket->opened() < kStaleWindow) return;
    ticket.reset();
    window_closed = true;
}

bool Advanced::may_reopen() const { return trial_guard && !ticket && note.step == advanced_note::Step::Trying; }

void Advanced::lost(std::string_view description) {
    // Goes through the failure case of the self-check, so the stored reason starts with "its
    // self-check failed:" even when the loss came while drawing. The step becomes Failed, which
    // also keeps may_reopen() false.
    note =
        advanced_note::checked(std::move(note),
                               {advanced_note::Answer::Kind::Failure,
                                fmt::format("the GPU was lost while they were on or being checked ({})", description)},
                               false);
    keep_verdict(note, note_path);
    ticket.reset();
    PENNON_WARN(kAdvancedTarget,
                "Advanced blends (KX-153): off from now on: {}; kept off until the app, the GPU driver or the system "
                "is updated",
                note.why);
}

AdvancedVerdict decide_advanced_blends(const AdvancedInputs& in) {
    using advanced_note::Step;
    using Outcome = AdvancedVerdict::Outcome;
    AdvancedVerdict verdict;
    // This case and the next return before any note is read or written, so a verdict from an
    // earlier run outlives a run without the GPU. The answer's `advanced` stays as default-made.
    if (in.device_reason) {
        if (in.backend == pennon_webgpu::Api::Gl) {
            PENNON_INFO(kAdvancedTarget, "Advanced blends (KX-153): off on {} ({}); complex blends read the target",
                        in.adapter_name, *in.device_reason);
        }
        verdict.outcome = Outcome::DeviceOff;
        return verdict;
    }
    if (in.kept_from_gpu) {
        PENNON_INFO(kAdvancedTarget, "Advanced blends (KX-153): off this run on {}, frames kept from the GPU ({})",
                    in.adapter_name, *in.kept_from_gpu);
        verdict.outcome = Outcome::KeptFromGpu;
        return verdict;
    }

    const auto read = advanced_note::Note::read(in.note_path);
    // Read before the trial note may be deleted further down; afterwards the open window of the
    // last run couldn't be told any more.
    const auto open_window = in.trial_path ? advanced_note::window_left_open(*in.trial_path) : std::nullopt;
    const bool checked_here = advanced_checked_here(in.note_path);
    advanced_note::Note note(in.key);
    // Another key drops the old verdict, a Failed one included: after a driver update the fresh
    // note starts at Unchecked and the check is offered again.
    if (read && read->key != in.key) {
        PENNON_INFO(kAdvancedTarget,
                    "Advanced blends (KX-153): forgot the note of another GPU, driver, memory, app or system ({})",
                    read->key);
    } else if (read) {
        note = *read;
    }

    bool watched = false;
    Outcome outcome = Outcome::Offered;
    switch (note.step) {
        case Step::Unchecked: outcome = checked_here ? Outcome::Anothers : Outcome::Offered; break;
        case Step::Checking:
            // The same word on disk means two things. If run 1 writes "checking" and dies, run 2
            // has no mark for the path and the note fails. If a second movie opens in run 1, the
            // mark is there, the note stays untouched and only this movie goes without.
            if (checked_here) {
                outcome = Outcome::Anothers;
            } else {
                note = advanced_note::failed(std::move(note),
                                             "the self-check didn't finish in the last run (a crash, a hang or the "
                                             "app ended inside it)");
                outcome = Outcome::Off;
            }
            break;
        case Step::Trying:
            // An open window alone counts as a crash only when there is no crash_recorded to ask.
            // Otherwise that function decides from the window's opening time and process id, so an
            // app ended by the system isn't held against the blends.
            if (open_window && (!in.crash_recorded || in.crash_recorded(open_window->first, open_window->second))) {
                note =
                    advanced_note::failed(std::move(note), "the app crashed while drawing its first frames with them");
                outcome = Outcome::Off;
            } else {
                if (open_window) {
                    PENNON_INFO(kAdvancedTarget,
                                "Advanced blends (KX-153): the last run ended in their first frames with no native "
                                "crash recorded for it (the system ended it, or a clock that can't tell): not "
                                "counted, they're tried again");
                }
                outcome = Outcome::On;
                watched = true;
            }
            break;
        case Step::Passed: outcome = Outcome::On; break;
        case Step::Failed: outcome = Outcome::Off; break;
    }
    // Writes only a new or changed note: one read as Passed leaves the file alone, while a
    // missing, unreadable or foreign one is replaced.
    if (!read || *read != note) {
        if (auto written = note.write(in.note_path); !written) {
            PENNON_WARN(kAdvancedTarget, "Advanced blends (KX-153): couldn't keep the note: {}",
                        written.error().message());
        }
    }

    Advanced advanced;
    // Copied, not moved: the Off message below still reads `note.why`.
    advanced.note = note;
    advanced.note_path = in.note_path;
    if (in.trial_path) {
        advanced.trial_guard = gpu_trial::guard(*in.trial_path);
        advanced.trial_guard->keyed(in.key);
        // A leftover trial note is cleared unless the trial goes on in this run. It is also left
        // when the path was checked in this process, as another backend may have its window in
        // that file.
        if (!checked_here && !(outcome == Outcome::On && watched)) (void)delete_note_file(*in.trial_path);
    }
    switch (outcome) {
        case Outcome::Offered:
            PENNON_INFO(kAdvancedTarget,
                        "Advanced blends (KX-153): offered by {} ({}); their self-check runs when the GPU side is "
                        "made, off until it passed",
                        in.adapter_name, in.driver_info);
            break;
        case Outcome::On:
            PENNON_INFO(kAdvancedTarget, "Advanced blends (KX-153): on for {} ({}), as their self-check found before{}",
                        in.adapter_name, in.driver_info,
                        watched ? "; their first sessions are watched (a crash in them turns them off)" : "");
            // Needs trial_guard, set above; without a trial path no window opens, though the
            // blends are on.
            if (watched) advanced.open_window();
            break;
        case Outcome::Off:
            PENNON_WARN(kAdvancedTarget,
                        "Advanced blends (KX-153): off on {} ({}): {}; kept off until the app, the GPU driver or the "
                        "system is updated",
                        in.adapter_name, in.driver_info, note.why);
            break;
        case Outcome::Anothers:
            PENNON_INFO(kAdvancedTarget,
                        "Advanced blends (KX-153): off for this movie, this run's self-check is another's");
            break;
        // Both returned early above; they are listed so that the switch names every outcome.
        case Outcome::DeviceOff:
        case Outcome::KeptFromGpu: break;
    }
    verdict.outcome = outcome;
    verdict.watched = watched;
    verdict.advanced = std::move(advanced);
    return verdict;
}

}  // namespace pennon_render_software::hybrid
