/*
 * Times movie frames and presents against the display's refreshes. align runs first: it has
 * checked_grid vet the latest refresh reading, stores the grids for presenting and for frames in
 * Pacing, and moves a frame's due time to just after a refresh. present_gate, schedule_period and
 * time_since_tick then read those grids, and fall back to plain intervals when a grid is empty. A
 * grid is dropped while refreshes look uneven, so callers must expect it to come and go.
 */
#include "desktop/window/pacing.hpp"

#include <algorithm>
#include <cmath>

#include "base/log.hpp"

namespace pennon_window {
namespace {

constexpr const char* kPacingLog = "pennon_desktop::app";
constexpr const char* clock_name = "the refresh thread";

Duration min_d(Duration a, Duration b) { return a < b ? a : b; }
Duration max_d(Duration a, Duration b) { return a > b ? a : b; }
Instant max_i(Instant a, Instant b) { return a > b ? a : b; }

Instant add_seconds(Instant t, double s) { return t + seconds(s); }

// Halves away from zero, kept within 0 … 4,294,967,295.
std::uint64_t round_u32(double v) {
    // Written as a negation so that NaN gives 0 too.
    if (!(v > 0)) return 0;
    return static_cast<std::uint64_t>(std::min(std::round(v), 4294967295.0));
}

// Logs a reason the first time it is met; the list is searched by text, so a reason must be worded
// the same each time.
void note_reason(ClockCheck& c, const std::string& reason) {
    if (std::find(c.reasons_logged.begin(), c.reasons_logged.end(), reason) != c.reasons_logged.end()) return;
    c.reasons_logged.push_back(reason);
    PENNON_INFO(kPacingLog, "Display clock: {} not used for now: {}; SWF frames keep the player's own clock meanwhile",
                clock_name, reason);
}

// The refreshes are even when they keep their period and their grid.
bool looks_uneven(ClockCheck& c, Instant now, const Grid& g) {
    bool uneven = false;
    // Two looks are compared when they, and their anchors, are at most 1 s apart; over a longer
    // gap a tiny period error would add up to a false shift.
    if (c.last_look && c.previous && now - *c.last_look <= std::chrono::seconds(1) && g.anchor >= c.previous->anchor &&
        g.anchor - c.previous->anchor <= std::chrono::seconds(1) && c.previous->period.count() > 0) {
        const double prev = to_seconds(c.previous->period);
        const double period = to_seconds(g.period);
        if (std::abs(period / prev - 1.0) > 0.005) uneven = true;
        const double a = to_seconds(g.anchor - c.previous->anchor);
        // How far the new anchor lies from the old grid. At 60 Hz, an anchor 35 ms later is 2.1
        // periods on, so 1.67 ms off, beyond the 1.04 ms allowed (a sixteenth of the period, at
        // least 0.5 ms).
        const double off = std::abs(a / prev - std::round(a / prev)) * prev;
        if (off > std::max(prev * 0.0625, 0.0005)) uneven = true;
    }
    c.last_look = now;
    c.previous = g;
    return uneven;
}

std::optional<Grid> checked_grid(Pacing& p, Instant now, std::optional<RefreshReading> reading) {
    ClockCheck& c = p.check;
    if (p.window_zero_size || p.window_occluded || !reading || c.stopped) return std::nullopt;
    if (reading->last_refresh == Instant{} || reading->period.count() <= 0) return std::nullopt;
    // The stop latches: once set, later calls return no grid even if readings resume. A refresh
    // time ahead of now doesn't count as old.
    if (reading->last_refresh < now && now - reading->last_refresh > std::chrono::seconds(1)) {
        c.stopped = true;
        PENNON_WARN(kPacingLog, "Display clock: {} stopped ({}); SWF frames keep the player's own clock", clock_name,
                    "its refreshes stopped coming");
        return std::nullopt;
    }
    const Grid g{reading->last_refresh, reading->period};
    if (!p.refresh_known) return std::nullopt;

    bool holding = false;
    if (c.hold_until) {
        if (now < *c.hold_until) {
            holding = true;
        } else {
            // The planned end is kept, not the time it was noticed; 120 s after it, the next hold
            // starts again from 2 s.
            c.hold_ended_at = c.hold_until;
            c.hold_until.reset();
        }
    }
    if (c.hold_ended_at && now - *c.hold_ended_at >= std::chrono::seconds(120)) {
        c.hold_ended_at.reset();
        c.hold_exponent = 0;
    }
    const std::string uneven_reason =
        "its refreshes aren't evenly spaced (variable refresh, as FreeSync or G-SYNC in a window, shows each picture "
        "when it's presented)";
    // Looked at during a hold as well, so the previous grid stays current and another uneven look
    // extends the hold.
    if (looks_uneven(c, now, g)) {
        if (!holding) {
            if (c.hold_ended_at && c.hold_exponent < UINT32_MAX) ++c.hold_exponent;
            const bool first = c.uneven_count == 0;
            if (c.uneven_count < UINT32_MAX) ++c.uneven_count;
            // The hold runs 2, 4, 8, 16, 32, then 60 s. It steps up when refreshes turn uneven
            // within 120 s of the last hold's end; an extension during a hold keeps its length.
            const std::int64_t hold_s = c.hold_exponent < 5 ? std::int64_t{2} << c.hold_exponent : 60;
            if (!first && (!c.last_uneven_line_at || now - *c.last_uneven_line_at >= std::chrono::seconds(60))) {
                c.last_uneven_line_at = now;
                PENNON_INFO(kPacingLog,
                            "Display clock: off for uneven refreshes {} times this run (a line a minute at most); SWF "
                            "frames keep the player's own clock for {} s now, the hold doubling while they come back, "
                            "up to {} s (KX-208)",
                            c.uneven_count, hold_s, 60);
            }
        }
        const std::int64_t hold_s = c.hold_exponent < 5 ? std::int64_t{2} << c.hold_exponent : 60;
        c.hold_until = now + std::chrono::seconds(hold_s);
        note_reason(c, uneven_reason);
        return std::nullopt;
    }
    if (holding) {
        note_reason(c, uneven_reason);
        return std::nullopt;
    }
    // At a monitor rate of 60 Hz, refreshes at 59 Hz pass (ratio 1.017) and at 75 Hz fail (0.8).
    const double ratio = to_seconds(g.period) / to_seconds(p.refresh_interval);
    if (ratio < 0.95 || ratio > 1.05) {
        note_reason(c, "its refresh isn't the window's monitor's (another monitor's rate, or wrong values)");
        return std::nullopt;
    }
    if (!c.timed_logged) {
        c.timed_logged = true;
        PENNON_INFO(kPacingLog, "Display clock: SWF frames start right after a refresh, timed by {} ({} Hz)",
                    clock_name, 1.0 / to_seconds(g.period));
    }
    return g;
}

}  // namespace

Duration seconds(double s) { return std::chrono::nanoseconds(static_cast<std::int64_t>(std::llround(s * 1e9))); }
double to_seconds(Duration d) { return static_cast<double>(d.count()) / 1e9; }
double to_ms(Duration d) { return static_cast<double>(d.count()) / 1e6; }
// Time from a to b, zero when b isn't later.
Duration since(Instant a, Instant b) { return b > a ? b - a : Duration::zero(); }

Instant Grid::at_or_before(Instant t) const {
    if (period.count() <= 0) return t;
    const double d = to_seconds(t - anchor);
    // Floor, not truncation, so times before the anchor work: with an anchor at 100 ms and a
    // period of 10 ms, 127 gives 120 and 95 gives 90.
    const double k = std::floor(d / to_seconds(period));
    Instant r = anchor + std::chrono::nanoseconds(static_cast<std::int64_t>(k) * period.count());
    // The float division may land one step off; the point must be at or before t and the last such one.
    while (r > t) r -= period;
    while (r + period <= t) r += period;
    return r;
}

// The longest limit wins: the refresh, the render rate cap (0 means none), and about 33 ms when
// there is no movie.
Duration present_interval(const Pacing& p) {
    Duration d = p.refresh_interval;
    if (p.max_render_rate > 0)
        d = max_d(d, std::chrono::nanoseconds(1'000'000'000 / static_cast<std::int64_t>(p.max_render_rate)));
    if (p.movie_start.kind == StartKind::NoMovie && d <= std::chrono::nanoseconds(33'333'000))
        d = std::chrono::nanoseconds(33'333'000);
    return d;
}

Duration present_period(const Pacing& p) {
    return present_interval(p) * std::max<std::uint32_t>(p.present_multiple, 1);
}

Duration schedule_period(const Pacing& p) {
    const Duration period = present_period(p);
    if (!p.frame_grid || p.frame_grid->period.count() <= 0) return period;
    // Rounded to whole refreshes, at least one: 33.3 ms on a 16.7 ms grid gives two, 24 ms gives
    // one.
    std::uint64_t k =
        round_u32(static_cast<double>(period.count()) / static_cast<double>(p.frame_grid->period.count()));
    if (k < 2) k = 1;
    return p.frame_grid->period * static_cast<std::int64_t>(k);
}

Instant present_gate(const Pacing& p) {
    const Duration interval = present_interval(p);
    std::optional<std::uint64_t> n;
    if (p.present_grid && p.present_grid->period.count() > 0) {
        if (interval > p.refresh_interval) {
            const double t =
                static_cast<double>(interval.count()) / static_cast<double>(p.present_grid->period.count());
            const double u = std::round(t);
            // The grid serves a longer interval when it is within 1% of whole refreshes: 33.3 ms
            // over 16.7 ms gives 2, but 16.7 ms over 10 ms is 1.67 and is timed without the grid.
            if (std::abs(t - u) <= 0.01 * u) n = round_u32(u);
        } else {
            n = 1;
        }
    }
    const Duration slack = min_d(interval / 8, std::chrono::milliseconds(2));
    if (n) {
        // Snapping back to the grid keeps a late redraw from delaying the next one: at 60 Hz, a
        // redraw 3 ms after a refresh opens the gate at the next refresh, not 3 ms past it. The
        // slack keeps a redraw just before a refresh from being followed at once by another.
        const Instant on_grid =
            p.present_grid->at_or_before(p.last_redraw_at + p.present_grid->period * static_cast<std::int64_t>(*n));
        return max_i(on_grid, p.last_redraw_at + slack);
    }
    return max_i(p.present_slot + interval, p.last_redraw_at + interval - slack);
}

std::optional<Instant> redraw_hold_ends(const Pacing& p) {
    if (!p.redraw_requested_at) return std::nullopt;
    return *p.redraw_requested_at + 2 * max_d(present_interval(p), p.refresh_interval);
}

double time_since_tick(const Pacing& p, Instant t) {
    // Counted between grid points, so a tick that ran late within its slot doesn't shorten the
    // time.
    if (p.frame_grid) return to_ms(p.frame_grid->at_or_before(t) - p.last_tick_slot);
    return to_ms(since(p.last_tick_at, t));
}

Instant align(Pacing& p, Instant now, std::optional<RefreshReading> reading, Instant due, bool plan,
              double frame_rate) {
    const double f = frame_rate > 0 ? 1.0 / frame_rate : 0.0;
    const std::optional<Grid> grid = checked_grid(p, now, reading);
    p.present_grid = grid;
    if (grid) {
        const double period = to_seconds(grid->period);
        const bool on = p.frame_grid.has_value();
        // Frames shorter than a refresh can't each have their own, so they get no frame grid. The
        // looser bound while on stops flicker at the limit: a 16.660 ms frame on a 16.666 ms
        // refresh keeps a grid but doesn't take one up.
        p.frame_grid = f >= period * (on ? 0.9995 : 0.9998) ? grid : std::nullopt;
    } else {
        p.frame_grid.reset();
    }
    if (!p.frame_grid) {
        p.clock_offset = 0;
        p.planned_due.reset();
        p.planned_slot.reset();
        p.older_due.reset();
        p.older_slot.reset();
    }
    // Without a plan, the last shift is applied to this due time; with no frame grid it is 0.
    if (!p.frame_grid || !plan) return add_seconds(due, -p.clock_offset);

    const Grid& g = *p.frame_grid;
    const double period = to_seconds(g.period);
    // A due time over half a frame away belongs to another frame, so the plan becomes the older
    // one. A smaller change replans the same frame and leaves the older plan alone.
    if (p.planned_due && std::abs(to_seconds(due - *p.planned_due)) > f / 2) {
        p.older_due = p.planned_due;
        p.older_slot = p.planned_slot;
    }
    const double tol = std::max(period / 16, 0.00025);
    // The tolerance lets a due time slightly past a refresh keep it: at 60 Hz, due 17 ms after the
    // anchor takes the refresh at 16.7 ms, due 18 ms takes 33.3 ms.
    const double from_anchor = to_seconds(due - g.anchor) - tol;
    Instant slot = add_seconds(g.anchor, std::ceil(from_anchor / period) * period);
    if (p.older_due && p.older_slot) {
        // Steps from the previous slot keep the cadence steady. For 24 frames a second at 60 Hz, y
        // is 2.5: from slot 0, due 41.7 ms rejects two refreshes (33.3) and takes three (50); due
        // 83.3 ms then takes two. If neither step fits, the slot found above stands.
        const double y = f / period;
        const double k0 = std::round(to_seconds(*p.older_slot - g.anchor) / period);
        auto candidate = [&](double m) { return add_seconds(g.anchor, (k0 + m) * period); };
        auto acceptable = [&](Instant c) {
            const double off = to_seconds(c - due);
            return off >= -tol && off < period + tol;
        };
        const double older_offset = to_seconds(*p.older_slot - *p.older_due);
        const double lo = std::floor(y), hi = std::ceil(y);
        const Instant fc = candidate(lo), cc = candidate(hi);
        if (lo >= 1 && acceptable(fc)) {
            slot = fc;
            const double f_diff = std::abs(to_seconds(fc - due) - older_offset);
            const double c_diff = std::abs(to_seconds(cc - due) - older_offset);
            // The longer step wins when it matches the previous frame's lateness better by more
            // than the tolerance; ties stay with the shorter.
            if (acceptable(cc) && f_diff > tol + c_diff) slot = cc;
        } else if (hi >= 1 && acceptable(cc)) {
            slot = cc;
        }
    }
    p.planned_due = due;
    p.planned_slot = slot;
    const Duration slack = min_d(g.period / 8, std::chrono::milliseconds(1));
    const Instant result = max_i(due, slot + slack);
    // Subtracting this from the same due time gives the result less 1 µs, so a later call without
    // a plan lands just before the planned time.
    p.clock_offset = to_seconds(due - result) + 0.000001;
    return result;
}

}  // namespace pennon_window
