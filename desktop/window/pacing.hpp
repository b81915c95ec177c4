#pragma once
// Present pacing: how far apart pictures go to the screen, the gate before the
// next one, how long a requested redraw may be held, and the alignment of SWF
// frames to the display's refreshes when its clock can be trusted.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.hpp"

namespace pennon_window {

using Instant = pennon_platform::Instant;
using Duration = pennon_platform::Duration;

// Display refreshes: anchor + k × period for every whole k.
struct Grid {
    Instant anchor{};
    Duration period{};
    Instant at_or_before(Instant t) const;
};

enum class StartKind : std::uint8_t { NoMovie, Requested, SizingUntil, Started };
struct MovieStart {
    StartKind kind = StartKind::NoMovie;
    Instant deadline{};  // SizingUntil only
    bool draws() const { return kind == StartKind::SizingUntil || kind == StartKind::Started; }
};

// The latest refresh the display clock saw and its period; zero when none.
struct RefreshReading {
    Instant last_refresh{};
    Duration period{};
};

// What decides whether the display clock is used (uneven refreshes hold it off).
struct ClockCheck {
    std::optional<Instant> last_look;
    std::optional<Grid> previous;
    std::optional<Instant> hold_until, hold_ended_at;
    std::uint32_t hold_exponent = 0;
    std::uint32_t uneven_count = 0;
    std::optional<Instant> last_uneven_line_at;
    std::vector<std::string> reasons_logged;
    bool timed_logged = false;
    bool stopped = false;  // given up for the window's life
};

struct Pacing {
    // 0: follow the display; else 60, 120, 144 or 240.
    std::uint32_t max_render_rate = 0;
    Duration refresh_interval = std::chrono::nanoseconds(16'666'667);
    bool refresh_known = false;
    std::uint32_t present_multiple = 1;
    MovieStart movie_start;
    std::optional<Instant> redraw_requested_at;
    Instant last_redraw_at{};
    Instant present_slot{};
    Instant last_tick_slot{};
    Instant last_tick_at{};
    bool window_zero_size = false;
    bool window_occluded = false;

    std::optional<Grid> frame_grid, present_grid;
    double clock_offset = 0;  // seconds added to the tick time
    std::optional<Instant> planned_due, planned_slot, older_due, older_slot;
    ClockCheck check;
};

Duration present_interval(const Pacing& p);
Duration present_period(const Pacing& p);
Duration schedule_period(const Pacing& p);
Instant present_gate(const Pacing& p);
std::optional<Instant> redraw_hold_ends(const Pacing& p);
double time_since_tick(const Pacing& p, Instant t);

// Aligns a due frame (or in-between) to the display's refreshes. `reading` is
// absent when there is no display clock. `plan`: the due time is a frame whose
// refresh is to be chosen.
Instant align(Pacing& p, Instant now, std::optional<RefreshReading> reading, Instant due, bool plan, double frame_rate);

// Conversions kept exact to the nanosecond.
Duration seconds(double s);
double to_seconds(Duration d);
double to_ms(Duration d);
// b − a, zero when negative.
Duration since(Instant a, Instant b);

}  // namespace pennon_window
