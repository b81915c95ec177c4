#pragma once
// Cutting a large drawing into horizontal bands for the band threads: each band
// gets its own command list with only the commands whose bounds touch it.
// Bands and parts start on the 4 × 4 tile grid, so that their strips are cut
// where a whole drawing cuts them.
#include "render/damage/rect.hpp"
#include "render/software/backend/engine.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pennon_render_software::engine {

using Bounds = std::span<const std::optional<pennon_render::damage::Rect>>;
// Per top-level command: bit 1 in a run, bit 0 joins the run of the one before.
using LinkMarks = std::optional<std::span<const std::uint8_t>>;

// Drawings of fewer pixels are never cut; bands are at least this many rows.
inline constexpr std::uint64_t kCutFromPixels = 65536;
inline constexpr std::uint32_t kMinBandRows = 32;
// Most draws a band layout may record per command on average.
inline constexpr double kMostRecordings = 8.0;

// What a band layout is expected to take: the frame's time on `threads`
// threads (ns) and the bands a command with bounds is recorded in, on average.
struct LayoutCost {
    double time = 0;
    double recorded = 0;
};
LayoutCost layout_cost(Bounds bounds, std::span<const pennon_render::damage::Rect> bands, std::size_t threads);

// The draws' bounds summed by row over one stack of bands (the rectangle
// `stack`): any layout of bands stacked over it is priced as layout_cost
// prices it, without a walk over the draws.
class RowProfile {
public:
    RowProfile(Bounds bounds, const pennon_render::damage::Rect& stack);
    // None when the bands are not stacked over exactly the stack's rows and
    // columns, or the stack is too tall to profile.
    std::optional<LayoutCost> price(std::span<const pennon_render::damage::Rect> bands, std::size_t threads) const;

private:
    static constexpr std::int64_t kMostRows = 1 << 16;
    pennon_render::damage::Rect stack_;
    bool usable_ = false;
    std::uint64_t unbounded_ = 0, counted_ = 0;
    std::vector<std::uint64_t> starts_, ends_;  // running counts by row
    std::vector<std::int64_t> covered_;         // running covered pixels by row
};

// The frame plan: Whole with the list, or Parts cut over the threads.
Plan whole_on_threads(Bounds bounds, pennon_render::CommandList commands, std::uint32_t width, std::uint32_t height,
                      std::size_t threads, LinkMarks links);

// Parts covering the damage, 1, 2 or 4 bands a thread, in chunks of 8 bands;
// each picks its commands from the shared list.
std::vector<Part> parts_on_threads(Bounds bounds, std::shared_ptr<const pennon_render::CommandList> commands,
                                   std::span<const pennon_render::damage::Rect> damage, std::size_t threads,
                                   LinkMarks links);

// One part per band (at most 8), in band order, picking from the shared list.
std::vector<Part> parts_of(Bounds bounds, std::shared_ptr<const pennon_render::CommandList> commands,
                           std::span<const pennon_render::damage::Rect> bands, LinkMarks links);

// The bands of `damage` with `per_thread` bands a thread.
std::vector<pennon_render::damage::Rect> cut(std::span<const pennon_render::damage::Rect> damage,
                                             std::size_t per_thread, std::size_t threads);

// The empty Normal blend that draws nothing and stops a run from joining the
// command before it.
pennon_render::Command run_break_marker();
// The empty Normal blend that opens every part of a partial redraw.
pennon_render::Command part_head_marker();

}  // namespace pennon_render_software::engine
