#pragma once
// The software renderer's front to the strip rasterizer: one `Strata` per
// drawing thread records an entry's command list into a fresh render context
// and rasterises it; around that, the process-wide drawing state: the frame
// counter, the kept fill paths with their byte count and the sweeps that let
// go of kept paths and ramps no longer drawn, and the once-per-feature
// warnings.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "render/bitmap_handle.hpp"
#include "strata/common/curve.hpp"
#include "strata/cpu/render_context.hpp"
#include "swf/value_types.hpp"

namespace pennon_render {
class CommandList;
}

namespace pennon_render_software::strata {

using strata_common::curve::PathEl;
// A kept list of path elements (56 bytes each in the byte counts).
using SharedPath = std::shared_ptr<const std::vector<PathEl>>;
inline constexpr std::uint64_t PATH_EL_BYTES = 56;
static_assert(sizeof(PathEl) == PATH_EL_BYTES);

// One finished raster frame each; kept paths and ramps stamp it when drawn.
inline constinit std::atomic<std::uint32_t> FRAMES{0};
// Bytes held by all kept paths.
inline constinit std::atomic<std::uint64_t> KEPT_PATH_BYTES{0};
// True while record_tracked records a frame entry without background bitmap.
inline thread_local bool FRAME = false;

// A shape fill's path in its own pixel space and its pushed-out outlines,
// kept for the next frame. Shared by the fill item and the KEPT_PATHS registry.
class KeptPath : public std::enable_shared_from_this<KeptPath> {
public:
    struct Slot {
        std::int32_t level = 0;
        SharedPath path;
    };

    std::mutex path_lock;
    SharedPath path;  // under path_lock
    std::mutex pushed_lock;
    std::array<Slot, 2> pushed;  // under pushed_lock; slot 0 most recently used
    std::atomic<std::uint32_t> drawn{0};

    KeptPath() = default;
    KeptPath(const KeptPath&) = delete;
    KeptPath& operator=(const KeptPath&) = delete;
    // Lowers KEPT_PATH_BYTES by what it still holds.
    ~KeptPath();
};

// Lowers a byte counter by n, stopping at 0.
void take_bytes(std::atomic<std::uint64_t>& counter, std::uint64_t n);
// Enters a kept path in the registry the sweeps walk (weakly), in batches per
// thread: the sweeps and counts of a thread see its own entries at once, the
// other threads' once they hand them over (at the end of each recording).
void enter_kept_path(const std::shared_ptr<KeptPath>& kept);
// Hands the calling thread's entries to the registry.
void hand_over_kept_paths();
// Registry size, for tests and the memory report.
std::size_t kept_path_count();

// Sweep of the kept-ramp registry (owned by the paint code): releases every
// kept ramp list whose drawn stamp is below `cutoff`; answers (ramps, bytes).
// Installed by the paint code when it first keeps a ramp.
using RampSweep = std::pair<std::uint64_t, std::uint64_t> (*)(std::uint32_t cutoff);
void set_ramp_sweep(RampSweep sweep);

// What the front hands the SDraw handler it builds (besides the context).
// record_tracked relies on the handler (sdraw.hpp) offering:
//   SDraw(strata_cpu::RenderContext ctx, const strata::HandlerSetup& setup);
//   void close_pending_layer();   // step after the walk: closes a layer left open
//   strata_cpu::RenderContext take_context() &&;
struct HandlerSetup {
    struct Strata* front = nullptr;
    std::set<std::string>* warned = nullptr;
    std::int32_t origin_x = 0, origin_y = 0;
    std::uint32_t width = 0, height = 0;
    std::uint8_t quality = 2;
    bool transparent_target = false;
    std::uint8_t strip_class = 0;  // 0 frame entry, 2 cache entry or offscreen target
};

struct ClearRect {
    std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Commands of a list that several drawings share, drawn by reference after a
// drawing's own commands: indices into `from`, or one of the two markers (the
// empty blends that break a run and that open a part).
struct PickedCommands {
    static constexpr std::uint32_t RUN_BREAK_AT = 0xFFFFFFFFu;
    static constexpr std::uint32_t PART_HEAD_AT = 0xFFFFFFFEu;
    const pennon_render::CommandList* from = nullptr;
    std::span<const std::uint32_t> at;
};

struct Strata {
    std::set<std::string> warned;
    strata_cpu::RenderSettings settings;

    // Sets the depth-cell width once per process, detects the SIMD level.
    static Strata new_();

    // Records a command list, then the picked commands, into a fresh context
    // through the SDraw handler.
    strata_cpu::RenderContext record_tracked(std::uint16_t width, std::uint16_t height, std::int32_t origin_x,
                                             std::int32_t origin_y,
                                             const std::optional<pennon_render::BitmapHandle>& background_bitmap,
                                             std::optional<swf::Color> background_color, std::uint8_t quality,
                                             bool transparent_target, pennon_render::CommandList commands,
                                             std::set<std::string>& warned, bool track, PickedCommands picked = {});

    // Records without tracking and cuts into rows; none for sizes over 65535.
    std::optional<strata_cpu::Rows> record_rows_at(std::uint32_t width, std::uint32_t height, std::int32_t origin_x,
                                                   std::int32_t origin_y,
                                                   const std::optional<pennon_render::BitmapHandle>& background_bitmap,
                                                   std::optional<swf::Color> background_color, std::uint8_t quality,
                                                   bool transparent_target, pennon_render::CommandList commands,
                                                   std::set<std::string>& warned);

    // Rasterises the recording into pixels (width × height, rows `stride`
    // bytes apart, 0 meaning width × 4: a window of a larger picture spans from
    // its first pixel to its last); with an area, the clear rectangle outside
    // it is zeroed first. Answers (done, pixels counted).
    static std::pair<bool, std::uint64_t> rasterize_held(const strata_cpu::ImageRegistry& images,
                                                         strata_cpu::RenderContext& ctx, std::uint16_t width,
                                                         std::uint16_t height, std::optional<ClearRect> area,
                                                         std::span<std::uint8_t> pixels, ClearRect clear,
                                                         std::size_t stride = 0);
};

// Logs a warning for a feature the first time it is met in `warned`.
void warn(std::set<std::string>& warned, const std::string& feature);

// Ends a raster frame: drops the frame's tinted copies, ages the tint cache,
// counts the frame. Answers the new frame count.
std::uint32_t end_frame();
// Counts a frame (refusal bookkeeping, sweeps every 240 frames).
std::uint32_t count_frame();

// Memory sheds: answer (released, bytes).
std::pair<std::uint64_t, std::uint64_t> release_all_kept_paths();
std::pair<std::uint64_t, std::uint64_t> release_undrawn_kept_paths_counted();
std::pair<std::uint64_t, std::uint64_t> release_undrawn_kept_ramps();

// Refusal marks of the frame bookkeeping: the mark a shed was made for, and
// the mark a counted frame has seen shed. The shed that lets go of kept
// memory while refusing calls note_shed().
inline constinit std::atomic<std::uint32_t> SHED_FOR{0};
inline constinit std::atomic<std::uint32_t> FRAME_FOR{0};
void note_shed();

}  // namespace pennon_render_software::strata

namespace pennon_render_software::strata::testing {
// Empties the kept-path registry and puts the counters back to 0.
void reset();
}  // namespace pennon_render_software::strata::testing
