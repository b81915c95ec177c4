#pragma once
// The GPU side: a GPU renderer over a picture target on the window's device
// set, made only when frames are to go to the GPU, with its queue of untimed
// frames, its twin registry and its counts.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/clock.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/software/hybrid/frame_path/gpu_frame.hpp"
#include "render/software/hybrid/notes/trial_guard.hpp"
#include "render/software/hybrid/twins/gpu_copy.hpp"
#include "render/software/hybrid/twins/handed_over.hpp"

namespace pennon_render_gpu {
class Descriptors;
}

namespace pennon_render_software::hybrid {

using GpuBackend = pennon_render_gpu::GpuRenderBackend<pennon_render_gpu::PictureTarget>;

// Process-wide source of side identities (the first side gets 0).
inline constinit std::atomic<std::uint64_t> GPU_SIDES{0};

// The objects that have (or had) twins on a side.
struct TwinRegistry {
    std::vector<std::weak_ptr<pennon_render::BitmapHandleImpl>> bitmaps;
    std::vector<std::weak_ptr<pennon_render::ShapeHandleImpl>> shapes;
    std::shared_ptr<handover::HandedOver> queue;
    std::uint64_t side_id = 0;
};

struct ShedCounts {
    std::uint64_t bitmaps = 0;
    std::uint64_t shapes = 0;
};

struct GpuSide {
    std::unique_ptr<GpuBackend> renderer;
    std::shared_ptr<pennon_render_gpu::Descriptors> descriptors;
    std::deque<GpuFrame> gpu_frames;
    // Copies retired from caches, freed at the idle checks.
    std::vector<GpuCopy> retired;
    std::shared_ptr<std::atomic<std::uint64_t>> gpu_time = std::make_shared<std::atomic<std::uint64_t>>(0);
    TwinRegistry twins;

    std::uint64_t side_id = 0;
    std::uint64_t frames_drawn = 0;
    pennon_platform::Instant last_used{};
    pennon_platform::Instant last_prepared{};
    std::optional<pennon_platform::Instant> last_gpu_frame;
    std::optional<pennon_platform::Instant> last_trimmed;
    bool held_for_ops = false;
    bool trial_pending = false;
    // The GPU trial's window, open while the side draws its first frames.
    std::unique_ptr<gpu_trial::Ticket> trial;
    bool drew = false;
    // The side draws straight into the window picture.
    bool into_window = false;
    std::deque<std::pair<pennon_platform::Instant, std::uint64_t>> frame_history;

    // Getting-ready counts of the frame path, restarted with each stay.
    std::optional<pennon_platform::Instant> seen_entry;
    std::uint64_t tessellation_countdown = 9;
    std::uint64_t quiet_frames = 0;
    std::uint64_t left_out_run = 0;

    // Drains the queue, then drops every twin of this side last used before
    // `frame` and every entry whose object is gone or whose twin is another
    // side's.
    ShedCounts shed_unused_since(std::uint64_t frame, pennon_platform::Instant now);
    // Lets go of bitmap twins no frame drew for `idle`, sampling the frame
    // count at most once a second; answers how many went.
    std::uint64_t let_go_idle(pennon_platform::Instant now, pennon_platform::Duration idle);
    // Bytes of the kept sources of the live shapes this side made twins of.
    std::uint64_t kept_shape_bytes() const;
    // Empties the untimed frames (their completion cells are let go).
    void forget_frames() { gpu_frames.clear(); }
};

// Twins let go for idleness and made again later, with their bytes; twins let
// go for idleness, with their bytes.
inline constinit std::atomic<std::uint64_t> IDLE_REMADE{0};
inline constinit std::atomic<std::uint64_t> IDLE_REMADE_BYTES{0};
inline constinit std::atomic<std::uint64_t> IDLE_LET_GO{0};
inline constinit std::atomic<std::uint64_t> IDLE_LET_GO_BYTES{0};

}  // namespace pennon_render_software::hybrid
