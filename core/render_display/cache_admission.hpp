#pragma once
// Whether a cache may have a new texture now, against the memory ceiling:
// textures admitted but not yet seen in the memory reading, holds that keep
// refusable caches refused after memory was near the ceiling, the per-frame
// readmission budget, and the episode of refusals the log tells of.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/clock.hpp"

namespace pennon_display {
class BitmapCache;
}

namespace pennon_render_display::cache_admission {

// One reading of the memory ceiling's published figures.
struct Reading {
    bool no_ceiling = true;
    std::uint64_t limit = 0;
    // What is in use, with unseen GPU memory, frame textures and the drawing's
    // measured working memory (saturating).
    std::uint64_t base = 0;
    // Room held back below the ceiling for a frame's drawing before one has
    // been measured: new textures must leave it, as the drawing comes on top.
    std::uint64_t unmeasured_reserve = 0;
    bool near_ceiling() const;
    // The published figures; the in-use one at least the footprint the
    // rendering thread read at its frame's start.
    static Reading take();
};

// The floor held back for the drawing before one is measured, a share of the ceiling.
inline constexpr std::uint64_t kReserveShare = 3;

struct Episode {
    pennon_platform::Instant since{};
    const char* reason = "";
    std::uint32_t max_count = 0;
    std::uint64_t max_bytes = 0;
    bool said = false;
};

struct Entry {
    std::uint64_t publishes = 0, frame = 0, bytes = 0;
};

struct State {
    std::vector<Entry> entries;
    pennon_platform::Duration hold{0};
    std::optional<pennon_platform::Instant> near_ceiling_at;
    std::optional<pennon_platform::Instant> last_bounce;
    std::optional<pennon_platform::Instant> last_large_admission;
    std::optional<pennon_platform::Instant> bounce_pending;
    std::optional<Episode> episode;
    std::uint64_t frame = 0;
    std::uint64_t admitted_this_frame = 0;
    // The process's footprint read as this frame's drawing started, 0 when
    // not read: a frame's scripts may have grown memory far past the last
    // published figure before its caches are admitted.
    std::uint64_t footprint = 0;
    std::uint32_t refused_count_this_frame = 0;
    std::uint64_t refused_bytes_this_frame = 0;
    bool bounced = false;
    // How far the frame's start was past the ceiling, the drawing's working
    // memory counted: kept caches are let go of until their bytes cover it.
    std::uint64_t over = 0;
    std::uint64_t over_base = 0, over_limit = 0;
    std::uint64_t let_go_this_frame = 0;
    std::uint64_t shed_this_frame = 0;
    std::uint64_t release_due = 0;  // the first frame that may give memory back
    bool let_go_said = false;

    // Drops the entries both two publications and two frames old.
    void prune();
    // The fit test; records what it admits.
    bool admits(const Reading& reading, std::uint64_t bytes, std::uint64_t headroom);
    // The same test, recording nothing.
    bool fits(const Reading& reading, std::uint64_t bytes, std::uint64_t headroom);
    // Records a texture about to be made without a test.
    void record(std::uint64_t bytes);
    // A refusable cache stays refused.
    bool holds(const Reading& reading, std::uint8_t join_state, bool drawn_directly, bool large,
               pennon_platform::Instant now) const;
    // The frame start: counters, the bounce folded into the hold, the episode's lines.
    void frame_start(const Reading& reading, pennon_platform::Instant now);
    // A room join starts: the pending bounce, the time memory was last near the
    // ceiling, the refusal episode and this picture's refusals are forgotten.
    void join_started();
};

// The rendering thread's state, borrowed for one operation.
State& state();

enum class Outcome : std::uint8_t { Kept, Admitted, RefusedUsable, Refused };

// A cache without filters wanting its texture.
struct Request {
    std::uint32_t width = 0, height = 0;
    bool makes_texture = false;
    bool refusable = false;
    bool drawn_directly = false;
    std::uint8_t join_state = 0;
    bool short_of_memory = false;
    std::uint64_t cost = 0;
};

Outcome admit_unfiltered(const Request& request, State& state, const Reading& reading, pennon_platform::Instant now);
Outcome admit_unfiltered(const Request& request);

using CostFn = std::function<std::uint64_t(double, double)>;
// The test of a filtered cache (and of a refused one when frame textures exist): true refuses.
bool refuses(const CostFn& cost, bool skip, bool readmitting, const pennon_display::BitmapCache& cache,
             std::uint32_t width, std::uint32_t height, bool exact);
bool refuses(const CostFn& cost, bool skip, bool readmitting, bool makes_texture, std::uint32_t width,
             std::uint32_t height, State& state, const Reading& reading, pennon_platform::Instant now);

void note_admitted(std::uint64_t bytes);
// A refused cache's frame texture: it must fit under the ceiling with what
// is pending (the frame textures made so far are in the reading).
bool frame_texture_fits(std::uint64_t bytes);
// A kept cache of `bytes` while the frame started past the ceiling: true lets
// it go (it is drawn directly), its bytes taken off what is still over.
bool lets_go(std::uint64_t bytes);
// Run by the render entry for every rendered frame: past the ceiling, the
// renderers' caches are shed first.
void frame_start();

}  // namespace pennon_render_display::cache_admission
