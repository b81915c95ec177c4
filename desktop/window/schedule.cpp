/*
 * Runs the window's timing: when the movies advance, when pictures are drawn and when the loop
 * must wake. about_to_wait is the centre of a turn: it sends pointer moves, handles passed
 * deadlines, runs tick unless the last frame still waits to be shown, and then plans the next
 * present. tick advances the players and sets wake_at from their next due frames; redraw draws,
 * presents and feeds the measured times to advance_schedule, which widens or narrows the spacing
 * of presents. next_wake reduces the pending times to the one the loop sleeps until. The methods
 * share `pacing`, wake_at and next_present_at, so their order within a turn matters.
 */
#include "desktop/window/schedule.hpp"

#include <algorithm>
#include <cmath>

#include "base/log.hpp"
#include "desktop/report_hooks.hpp"
#include "desktop/reports/facts.hpp"

namespace pennon_window {
namespace {

constexpr const char* kScheduleLog = "pennon_desktop::app";

// An empty `t` changes nothing, and an empty `into` takes the first time offered.
void earliest(std::optional<Instant>& into, std::optional<Instant> t) {
    if (t && (!into || *t < *into)) into = t;
}

Instant min_i(Instant a, Instant b) { return a < b ? a : b; }
Instant max_i(Instant a, Instant b) { return a > b ? a : b; }

// Whole nanoseconds, rounded up, so that a wake at the result finds the time due.
Duration ms_up(double ms) { return std::chrono::nanoseconds(static_cast<std::int64_t>(std::ceil(ms * 1e6))); }

}  // namespace

WindowSchedule::WindowSchedule(WindowSurface& surface, std::function<std::optional<RefreshReading>()> display_clock)
    : surface_(surface), display_clock_(std::move(display_clock)) {
    // One reading for all the clocks, so the first tick and the first present measure from the
    // same moment.
    const Instant now = pennon_platform::now();
    pacing.last_redraw_at = now;
    pacing.present_slot = now;
    pacing.last_tick_slot = now;
    pacing.last_tick_at = now;
    next_present_at = now;
    last_move_sent_at = now;
}

bool WindowSchedule::player_needs_render() const {
    if (!pacing.movie_start.draws() || players.empty()) return false;
    if (players[0]->needs_render()) return true;
    // The companion counts only while it is shown beside the movie; otherwise its wish for a
    // picture would ask for redraws that don't draw it.
    return beside_shown && players.size() > 1 && players[1]->needs_render();
}

void WindowSchedule::check_redraw() {
    if (pacing.window_zero_size || pacing.window_occluded) return;
    // The movie asks for pictures, and the GUI for one after its delay.
    const Instant now = pennon_platform::now();
    if (!player_needs_render() && !surface_.gui_repaint_due(now)) return;
    // Before the gate nothing is requested and no wake is set here; schedule_present, at the end
    // of about_to_wait, sets the wake for it.
    if (present_gate(pacing) > now) return;
    // Keeps the time of the first request while one is open, so repeated calls don't restart the
    // hold. redraw clears it.
    if (!pacing.redraw_requested_at) pacing.redraw_requested_at = now;
    surface_.request_redraw();
}

// Plans one present: at the gate when a new picture is wanted, at next_present_at when there is
// only an in-between to show, and none otherwise.
void WindowSchedule::schedule_present() {
    if (pacing.window_zero_size || pacing.window_occluded) return;
    const Instant now = pennon_platform::now();
    const bool wanted = player_needs_render() || surface_.gui_repaint_due(now);
    const bool in_between =
        pacing.movie_start.draws() && !players.empty() &&
        (players[0]->wants_in_between() || (beside_shown && players.size() > 1 && players[1]->wants_in_between()));
    Instant at{};
    if (wanted) {
        at = present_gate(pacing);
    } else {
        if (!in_between) return;
        const Duration half = pacing.frame_grid ? pacing.frame_grid->period / 2 : Duration::zero();
        // Leaves the in-between out when a movie frame comes before it or within half a refresh
        // after it. On a 60 Hz grid, half is 8.3 ms: with the present at 100 ms, a frame due at
        // 108 ms drops the in-between and one due at 109 ms keeps it.
        if (next_frame_at && *next_frame_at <= next_present_at + half) return;
        // note_screen sets the flag when the screen held a present up. Clearing it here and moving
        // one period on skips a single in-between, not all that follow.
        if (queue_full && now >= next_present_at) {
            queue_full = false;
            next_present_at += schedule_period(pacing);
        }
        at = next_present_at;
    }
    if (now >= at) {
        if (!pacing.redraw_requested_at) pacing.redraw_requested_at = now;
        surface_.request_redraw();
    } else {
        // Can only bring the wake forward, so a frame planned earlier by tick keeps its time.
        wake_at = wake_at ? min_i(*wake_at, at) : at;
    }
}

void WindowSchedule::send_mouse_move() {
    if (!pending_move) return;
    // Copied before the reset, which destroys the stored move.
    const PendingMove move = *pending_move;
    pending_move.reset();
    last_move_sent_at = pennon_platform::now();
    ++counts.moves_sent;
    ++perf.turn.moves_sent;
    // A move for a pane that no longer exists is dropped, though it has been counted and restarts
    // the wait before the next one.
    if (move.pane < players.size()) players[move.pane]->mouse_move(move.x, move.y);
    // The move may have changed the picture, so a redraw is asked for now if the gate allows it.
    check_redraw();
}

// None means that nothing timed is pending and the loop can sleep until an event.
std::optional<Instant> WindowSchedule::next_wake() const {
    std::optional<Instant> at;
    earliest(at, wake_at);
    earliest(at, resize_ends_at);
    earliest(at, surface_settles_at);
    earliest(at, gpu_poll_at);
    // In the other states the deadline isn't meaningful; a default one would look long overdue and
    // keep the loop awake.
    if (pacing.movie_start.kind == StartKind::SizingUntil) earliest(at, pacing.movie_start.deadline);
    if (pending_move) earliest(at, last_move_sent_at + pacing.refresh_interval);
    return at;
}

void WindowSchedule::about_to_wait() {
    Instant now = pennon_platform::now();
    // Pointer moves: the newest goes out once a refresh has passed since the last.
    if (pending_move && now >= last_move_sent_at + pacing.refresh_interval) send_mouse_move();
    else if (wake_at && now >= *wake_at) send_mouse_move();
    perf.add(Work::Input, since(now, pennon_platform::now()));
    if (!gpu_poll_at || now >= *gpu_poll_at) poll_gpu(now);

    // The callback runs before the state changes to Started. The block further down then sees
    // Started in this same turn, so the first tick doesn't wait for another wake.
    if (pacing.movie_start.kind == StartKind::SizingUntil && now >= pacing.movie_start.deadline) {
        if (on_sized_start) on_sized_start();
        pacing.movie_start = {StartKind::Started, {}};
        surface_.request_redraw();
    }
    if (resize_ends_at && now >= *resize_ends_at) {
        resize_ends_at.reset();
        if (on_resize_end) on_resize_end();
        surface_.request_redraw();
    }
    if (surface_settles_at && now >= *surface_settles_at) surface_settles_at.reset();

    // Old wake times are dropped while no movie runs. schedule_present below can still set a new
    // one, for the GUI or for a movie being sized.
    if (pacing.movie_start.kind != StartKind::Started) {
        wake_at.reset();
        next_frame_at.reset();
    } else {
        bool ticks = true;
        // A hidden or zero-sized window skips this wait: redraw returns early for it, so the frame
        // would not be drawn and the movie would stand still.
        if (!(pacing.window_zero_size || pacing.window_occluded) && !players.empty() && !players[0]->frame_drawn()) {
            // The movie waits for its last frame to be shown, within the redraw hold.
            if (!surface_.gpu_idle()) gpu_idle_since.reset();
            else if (!gpu_idle_since) gpu_idle_since = now;
            // A present handed to its own thread leaves the GPU drawing the
            // last picture while the next turn comes: it isn't idle then.
            const bool idle_a_refresh = gpu_idle_since && now >= *gpu_idle_since + pacing.refresh_interval;
            const std::optional<Instant> hold_end = redraw_hold_ends(pacing);
            // The end of the hold isn't enough: the GPU must also have been idle for a whole
            // refresh, so a picture still being drawn isn't taken for one that the window system
            // keeps back.
            const bool held = hold_end && now >= *hold_end && idle_a_refresh;
            bool runs_on = false;
            // Frames run on without their redraw only when the display's refresh is known;
            // otherwise the movie keeps waiting.
            if (pacing.refresh_known) {
                if (held && !hold_logged) {
                    hold_logged = true;
                    PENNON_INFO(kScheduleLog,
                                "Screen: the window's redraw was held for {} ms; the movie's frames run on without "
                                "waiting for it, as in Flash Player, the newest drawn when it comes (KX-127, logged "
                                "once)",
                                pacing.redraw_requested_at ? to_ms(since(*pacing.redraw_requested_at, now)) : 0.0);
                }
                runs_on = held || held_a_frame;
            }
            if (!runs_on) {
                // Starts at the end of the hold, not at `now`, and is kept until tick or redraw
                // clears it, so tick measures the whole wait past the hold.
                if (hold_end && now >= *hold_end && !held_since) held_since = hold_end;
                const Duration p = present_interval(pacing);
                Instant wake{};
                if (!gpu_idle_since) {
                    wake = now + kGpuPollEvery;
                } else if (hold_end && now >= *hold_end) {
                    wake = *hold_end;
                } else if (!idle_a_refresh) {
                    wake = *gpu_idle_since + pacing.refresh_interval;
                } else {
                    Duration w = p;
                    // The longer the wait, the rarer the checks: after 300 ms the next comes in
                    // 150 ms, and after 800 ms half would be 400 ms but the limit makes it 250 ms.
                    // It is not shorter than the present interval.
                    if (held_since && now - *held_since >= std::chrono::milliseconds(100)) {
                        const Duration held_for = now - *held_since;
                        w = std::min(std::max(p, held_for / 2), std::max(p, Duration(std::chrono::milliseconds(250))));
                    }
                    wake = now + w;
                }
                wake_at = wake;
                ticks = false;
            }
        }
        if (ticks) {
            // No more than two pictures in flight when a tick starts.
            perf.add(Work::GpuWait, surface_.wait_for_gpu());
            // Reads the clock again, because wait_for_gpu may have taken a while and the movie
            // must advance by the real time.
            tick(pennon_platform::now());
        }
    }
    // Must follow tick, which overwrites wake_at; a present planned before it would lose its wake.
    schedule_present();
    // Without a new wait this only writes a line held back earlier, once its minute is over.
    count_late(pennon_platform::now(), std::nullopt);
    perf.log_stats(pennon_platform::now());
    write_summary(pennon_platform::now());
}

// Finished GPU work is collected soon after it is done while frames are sent
// from here; the loop wakes for it only while work younger than 250 ms waits.
void WindowSchedule::poll_gpu(Instant now) {
    const bool pending = !players.empty() && players[0]->poll_young_gpu_work();
    if (pending) gpu_poll_at = now + kGpuPollEvery;
    else gpu_poll_at.reset();
}

// The zero durations leave the CPU figures of frame_stats at 0; only its percentiles are used.
pennon_desktop::reports::Summary run_facts(const SummaryFigures& f, std::vector<std::uint32_t> frame_us,
                                           std::string quality) {
    pennon_desktop::reports::Summary r;
    r.game_fps = f.seconds > 0 ? static_cast<double>(f.frames) / f.seconds : 0;
    const FrameStats stats = frame_stats(std::move(frame_us), f.seconds, {}, {}, {});
    r.frame_ms_median = stats.p50;
    r.frame_ms_p95 = stats.p95;
    r.quality = std::move(quality);
    return r;
}

void WindowSchedule::write_summary(Instant now) {
    // Does nothing until summary_at has been set, which marks the start of the first minute.
    if (!summary_at || now - *summary_at < std::chrono::seconds(60)) return;
    const std::uint64_t drawn = players.empty() ? 0 : players[0]->pictures_drawn();
    SummaryFigures f;
    f.seconds = to_seconds(now - *summary_at);
    f.presents = counts.presents - summary_base_.presents;
    f.drawn = drawn - drawn_base_;
    f.frames = counts.frames_run - summary_base_.frames_run;
    f.wakes = counts.ticks - summary_base_.ticks;
    f.freezes = perf.freezes - freezes_base_;
    f.longest = perf.longest;
    f.longest_cause = perf.longest_cause;
    f.late_wakes = perf.late_wakes - late_wakes_base_;
    // Long callbacks are taken and zeroed, whereas the counts beside them keep growing and are
    // compared with a base saved at the last summary. A new counter must follow one of the two
    // ways.
    f.long_callbacks = std::exchange(perf.long_callbacks, 0);
    f.longest_callback = std::exchange(perf.longest_callback, Duration{});
    f.footprint = read_memory().footprint;
    f.clock_frames = counts.clock_frames - summary_base_.clock_frames;
    f.clock_off_plan = counts.clock_off_plan - summary_base_.clock_off_plan;
    f.clock_timer_wakes = counts.clock_timer_wakes - summary_base_.clock_timer_wakes;
    PENNON_INFO("pennon_desktop::perf_log", "{}", summary_line(f));
    summary_base_ = counts;
    drawn_base_ = drawn;
    freezes_base_ = perf.freezes;
    late_wakes_base_ = perf.late_wakes;
    summary_at = now;
    if (f.footprint) {
        const std::uint64_t mb = *f.footprint >> 20;
        auto& peak = pennon_reports::PEAK_MEMORY;
        // Raises the shared peak without ever lowering it. A failed exchange loads the current
        // value into `was`: with 300 stored and 340 measured it tries again, but if another thread
        // has stored 350 the loop ends.
        for (std::uint64_t was = peak.load(); was < mb && !peak.compare_exchange_weak(was, mb);) {}
    }
    pennon_desktop::reports::performance(
        run_facts(f, summary_frame_us_, players.empty() ? std::string{} : players[0]->quality_name()));
    summary_frame_us_.clear();
}

void WindowSchedule::count_late(Instant now, std::optional<Duration> wait) {
    // Waits under 100 ms aren't counted. The worst one and the count gather until a line may be
    // written, and then both start afresh.
    if (wait && *wait >= std::chrono::milliseconds(100)) {
        ++counts.late_count;
        counts.late_worst = std::max(counts.late_worst, *wait);
    }
    if (counts.late_count == 0) return;
    if (late_line_at_ && now - *late_line_at_ < std::chrono::seconds(60)) return;
    late_line_at_ = now;
    PENNON_WARN(kScheduleLog,
                "Frames: a frame waited {} ms past its held redraw for the GPU to draw the window's pictures, {} such "
                "waits of 100 ms or more since the last line (KX-137, at most once a minute)",
                to_ms(counts.late_worst), counts.late_count);
    counts.late_count = 0;
    counts.late_worst = {};
}

void WindowSchedule::tick(Instant now) {
    if (held_since) {
        const Instant h = *held_since;
        held_since.reset();
        count_late(now, since(h, now));
    }
    Instant t = now;
    if (pacing.frame_grid && pacing.planned_due && pacing.planned_slot) {
        // On a 60 Hz grid an eighth is 2.1 ms, so the slack is 1 ms; at 240 Hz it is 0.52 ms. Once
        // the planned time is reached, the tick counts as at least that far past the planned
        // refresh, so rounding can't put it on the one before.
        const Duration slack = std::min(pacing.frame_grid->period / 8, Duration(std::chrono::milliseconds(1)));
        if (now >= max_i(*pacing.planned_due, *pacing.planned_slot))
            t = max_i(max_i(now, *pacing.planned_due), *pacing.planned_slot + slack);
    }
    t += seconds(pacing.clock_offset);
    // The movie's time doesn't run backwards: if the offset or a plan puts `t` before the last
    // tick, dt is 0 and the tick ends without touching the players.
    const Instant slot = max_i(pacing.last_tick_slot, t);
    const double dt = to_ms(slot - pacing.last_tick_slot);
    if (!(dt > 0)) return;
    const Instant tick_started = pennon_platform::now();
    // Two clocks are kept: last_tick_slot is the adjusted time the players have reached,
    // last_tick_at the real time of this tick.
    pacing.last_tick_slot = slot;
    pacing.last_tick_at = now;
    const MemoryTurn memory = memory_.at_tick(now, [] { return read_memory(); });

    const double refresh_ms = to_ms(pacing.refresh_interval);
    const double present_ms = to_ms(present_interval(pacing));
    std::optional<Instant> planned, wish;
    double planned_rate = 0, wish_rate = 0;
    std::uint32_t main_frames = 0;
    Duration scripts{};
    for (std::size_t i = 0; i < players.size(); ++i) {
        PacedPlayer& p = *players[i];
        p.set_hints(refresh_ms > 0 ? std::optional(refresh_ms) : std::nullopt,
                    present_ms > 0 ? std::optional(present_ms) : std::nullopt);
        const Instant ticked = pennon_platform::now();
        p.tick(dt);
        scripts += since(ticked, pennon_platform::now());
        p.memory_turn(memory);
        if (i == 0) main_frames = p.frames_last_tick();
        const double rate = p.frame_rate();
        if (!(rate > 0)) continue;  // a stopped clock wishes nothing
        // At 24 fps a frame lasts 41.67 ms; with 30 ms accumulated the next is due 11.67 ms after
        // the slot. A frame already overdue gives 0, so it is due at the slot itself.
        const double remainder = std::max(1000.0 / rate - p.accumulated_ms(), 0.0);
        const Instant next = slot + ms_up(remainder);
        // `planned` follows the main movie alone, while `wish` is the earliest due frame of any
        // player.
        if (i == 0) {
            planned = next;
            planned_rate = rate;
        }
        if (!wish || next < *wish) {
            wish = next;
            wish_rate = rate;
        }
    }
    counts.frames_run += main_frames;
    perf.turn.frames_run += main_frames;
    ++counts.ticks;

    const std::optional<RefreshReading> reading = display_clock_ ? display_clock_() : std::nullopt;
    const bool grid_was_on = pacing.frame_grid.has_value();
    // Saved before the calls to align, which can change `pacing` and with it the planned slot that
    // this tick was meant to hit.
    const std::optional<Instant> planned_slot_before = pacing.planned_slot;
    std::optional<Instant> wake;
    if (!planned) {
        // The main movie's clock is stopped, so the companion's next frame, if there is one,
        // decides the wake.
        if (wish) wake = align(pacing, now, reading, *wish, true, wish_rate);
        next_frame_at.reset();
        earliest_wake.reset();
    } else {
        next_frame_at = align(pacing, now, reading, *planned, true, planned_rate);
        if (wish && *wish < *planned) {
            // The companion is due first. It is aligned without `plan`, so the refresh just chosen
            // for the main movie's frame isn't replaced.
            wake = align(pacing, now, reading, *wish, false, wish_rate);
            earliest_wake = wish;
        } else {
            wake = next_frame_at;
            earliest_wake.reset();
        }
    }
    // The grid must have been on both before and after align, so the tick that switches it on or
    // off isn't counted as either kind.
    if (grid_was_on && main_frames == 0 && pacing.frame_grid) ++counts.clock_timer_wakes;
    if (grid_was_on && main_frames > 0 && pacing.frame_grid) {
        ++counts.clock_frames;
        if (planned_slot_before && pacing.frame_grid->at_or_before(t) != *planned_slot_before) ++counts.clock_off_plan;
    }
    perf.add(Work::Game, since(tick_started, pennon_platform::now()));
    perf.note_cpu(scripts, {}, {});
    wake_at = wake;
    check_redraw();
}

// Sets how many present intervals lie between pictures (present_multiple) and when the next is
// due. Falling behind raises the multiple by one step at once; lowering it needs a stretch of
// keeping up that lasts at least backoff_.
void WindowSchedule::advance_schedule(Instant now, bool consulted, Instant gate) {
    const Duration p = present_interval(pacing);
    std::uint32_t& n_now = pacing.present_multiple;
    std::uint32_t n = 1;
    const double rate = players.empty() ? 0 : players[0]->frame_rate();
    if (rate > 0 && p.count() > 0)
        n = std::max(1u, static_cast<std::uint32_t>(std::ceil((1.0 / rate) / to_seconds(p))));
    // At one picture per movie frame no in-betweens are drawn, so d1_ would be stale; d2_, the
    // longest drawing time of the movie's own pictures since it was last cleared, is used instead.
    const bool use_d2 = !(n < 2 || n_now < n);
    const Duration d = use_d2 ? d2_ : d1_;
    const Duration at_n = p * n_now;
    presenting_ += at_n;
    // After nearly a minute at one multiple the spacing counts as settled, and the next attempt to
    // lower it needs only a second again.
    if (presenting_ > std::chrono::seconds(59)) backoff_ = std::chrono::seconds(1);
    const bool kept_up = surface_.gpu_kept_up();
    // Drawing in 20 ms doesn't fit one 16.7 ms interval, so the multiple goes from 1 to 2, if `n`
    // allows it.
    if (!kept_up || at_n < d) {
        const std::uint32_t next = std::min(n, n_now + 1);
        if (next != n_now) {
            // A lowering that had to be taken back within two seconds doubles the wait before the
            // next attempt, up to 64 s, so the spacing doesn't keep switching to and fro.
            if (presenting_ < std::chrono::seconds(2) && just_lowered_)
                backoff_ = std::min(backoff_ * 2, Duration(std::chrono::seconds(64)));
            just_lowered_ = false;
            presenting_ = {};
            n_now = next;
            if (n > 1 && next == n)
                PENNON_INFO(kScheduleLog,
                            "Presents: one per SWF frame now (every {} refreshes), drawing one took {:.1f} ms of a "
                            "{:.1f} ms refresh, GPU kept up: {} ({} like this left out since the last)",
                            n_now, to_ms(d), to_ms(p), kept_up, 0);
        }
        kept_up_ = 0;
        d2_ = {};
    } else {
        ++kept_up_;
        // Whole seconds of keeping up in a row: at three intervals of 16.7 ms, 20 pictures make
        // one second.
        const auto whole = std::chrono::duration_cast<std::chrono::seconds>(at_n * kept_up_);
        if (whole < backoff_) {
        } else if (n_now < 2 || p * (n_now - 1) < d) {
            if (use_d2) {
                kept_up_ = 0;
                d2_ = {};
            }
        } else {
            --n_now;
            just_lowered_ = true;
            presenting_ = {};
            // In-betweens are about to be drawn again but have no recent time of their own, so the
            // movie picture's time stands in until redraw measures one.
            if (use_d2) d1_ = d;
            kept_up_ = 0;
            d2_ = {};
        }
    }
    const Duration period = schedule_period(pacing);
    Instant base = now;
    // In-betweens keep their rhythm: with one due at 100 ms, a period of 16.7 ms and a redraw at
    // 105 ms, the next is due at 116.7 ms. At 120 ms that is already past, so counting starts from
    // now.
    if (!consulted) base = next_present_at + period > now ? next_present_at : now;
    if (!pacing.frame_grid) {
        next_present_at = base + period;
    } else {
        const Duration step = pacing.frame_grid->period;
        // Starts from a refresh of the grid and adds the slack, so the wake falls just after a
        // refresh and not just before it.
        next_present_at =
            pacing.frame_grid->at_or_before(base) + period + std::min(step / 8, Duration(std::chrono::milliseconds(1)));
    }
    (void)gate;
}

void WindowSchedule::redraw() {
    const Instant start = pennon_platform::now();
    // Cleared before the early returns, so a redraw that can't draw still closes its request and
    // the next one gets its own time.
    pacing.redraw_requested_at.reset();
    held_since.reset();
    if (pacing.window_zero_size || pacing.window_occluded) return;
    if (!surface_.device_ready()) return;

    // Asked once, before anything is drawn, so that the gate, the schedule and the timing at the
    // end all treat this picture the same way.
    const bool consulted = player_needs_render();
    Instant gate = next_present_at;
    if (consulted) {
        // Must be read before advance_schedule, which can change the multiple in `pacing`.
        gate = present_gate(pacing);
        advance_schedule(start, true, gate);
    } else if (start >= next_present_at) {
        advance_schedule(start, false, gate);
    }
    pacing.last_redraw_at = start;
    // A late redraw records the time it was due rather than when it ran, so its delay isn't
    // carried on in the slot.
    pacing.present_slot = min_i(start, gate);

    const double t = time_since_tick(pacing, start);
    bool rendered = false;
    if (pacing.movie_start.draws() && !players.empty()) {
        players[0]->render_at(t);
        rendered = true;
        // The companion beside draws when it has a new picture or one between frames.
        if (beside_shown && players.size() > 1 && (players[1]->needs_render() || players[1]->wants_in_between()))
            players[1]->render_at(t);
    }
    const Instant rendered_at = pennon_platform::now();
    const bool presented = surface_.present(rendered);
    const Instant end = pennon_platform::now();
    // The time blocked on the screen is taken out here, so it counts neither as drawing in the log
    // nor as slow drawing in advance_schedule.
    const Duration drawing = note_screen(since(start, end));
    perf.add(Work::Drawing, drawing);
    perf.note_cpu({}, since(start, rendered_at), since(rendered_at, end));
    if (presented) {
        ++counts.presents;
        if (last_present_at_) {
            // Measured from the start of one presented redraw to the start of the next, so redraws
            // that presented nothing make the interval longer.
            const Duration frame = since(*last_present_at_, start);
            const auto us = static_cast<std::uint32_t>(std::min<std::int64_t>(
                std::chrono::duration_cast<std::chrono::microseconds>(frame).count(), UINT32_MAX));
            if (present_intervals.size() < 16'384) present_intervals.push_back(us);
            if (summary_frame_us_.size() < 16'384) summary_frame_us_.push_back(us);
            perf.note_frame(frame);
        }
        last_present_at_ = start;
    }
    // Read by the next advance_schedule: movie pictures keep the worst time until d2_ is cleared,
    // in-betweens just the latest.
    if (consulted) d2_ = std::max(d2_, drawing);
    else d1_ = drawing;
}

Duration WindowSchedule::note_screen(Duration drawing) {
    const ScreenTimes screen = surface_.screen_times();
    perf.add(Work::ScreenWait, screen.wait);
    if (screen.wait >= std::chrono::milliseconds(100)) {
        ++screen_wait_count;
        screen_wait_worst = std::max(screen_wait_worst, screen.wait);
    }
    const Instant now = pennon_platform::now();
    // Also reached by redraws that waited little, so waits counted during the quiet minute are
    // still reported after it.
    if (screen_wait_count != 0 &&
        (!screen_wait_line_at || since(*screen_wait_line_at, now) >= std::chrono::seconds(60))) {
        screen_wait_line_at = now;
        PENNON_WARN(kScheduleLog,
                    "Screen wait: waited {} ms for the screen to take or give back the window's pictures, {} waits of "
                    "100 ms or more since the last line; {}, window focused: {} (KX-137, at most once a minute)",
                    to_ms(screen_wait_worst), screen_wait_count, surface_.graphics_api(),
                    surface_.has_focus() ? "true" : "false");
        screen_wait_count = 0;
        screen_wait_worst = {};
    }
    const double hold_ms = to_ms(screen.hold);
    const double refresh_ms = to_ms(pacing.refresh_interval);
    if (hold_ms > 0) {
        // The frames that came due while the screen held the picture run on.
        for (PacedPlayer* p : players) p->add_screen_hold(hold_ms);
        const double rate = players.empty() ? 0 : players[0]->frame_rate();
        // At 24 fps and 60 Hz the hold must reach 41.7 ms, a whole frame; at 60 fps a frame is
        // 16.7 ms, so 1.5 refreshes, 25 ms, is the limit. about_to_wait then lets the frames run
        // on.
        held_a_frame = rate > 0 && hold_ms >= std::max(1000.0 / rate, 1.5 * refresh_ms);
        // The exchange runs only when a frame was held, so the flag is set together with the line
        // it guards.
        if (held_a_frame && !std::exchange(held_frame_logged_, true))
            PENNON_INFO(
                kScheduleLog,
                "Screen: the window's picture was held up {:.1f} ms by the screen, more than a frame of the "
                "movie at {:.1f} fps; the frames due meanwhile run on, as in Flash Player (KX-127, logged once)",
                hold_ms, rate);
    } else {
        held_a_frame = false;
    }
    // Half a refresh is 8.3 ms at 60 Hz. schedule_present acts on the flag, and the next present
    // sets it anew.
    queue_full = refresh_ms > 0 && hold_ms >= refresh_ms / 2;
    if (queue_full && !players.empty() && players[0]->wants_in_between() && !std::exchange(queue_full_logged_, true))
        PENNON_INFO(kScheduleLog,
                    "Presents: the screen held a present up {:.1f} ms of a {:.1f} ms refresh, a full queue of "
                    "pictures; the next in-between is left out to empty it, so pictures show a refresh sooner and the "
                    "main thread doesn't wait for room; {} (logged once)",
                    hold_ms, refresh_ms, surface_.graphics_api());
    // Stops at zero if the surface reports a longer wait than the span measured here.
    return drawing > screen.wait ? drawing - screen.wait : Duration::zero();
}

}  // namespace pennon_window
