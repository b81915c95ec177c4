#pragma once
// What the hybrid renderer keeps for its GPU side: the window's device set and
// presenter, the side itself (absent until frames go to the GPU), the start
// warm-up, the preparation budget, the losses and what the frame path learnt.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/clock.hpp"
#include "render/gpu/pipelines/warm_up.hpp"
#include "render/gpu/presenter/presenter.hpp"
#include "render/software/hybrid/gpu_side/gpu_side.hpp"
#include "render/software/hybrid/gpu_side/losses.hpp"
#include "render/software/hybrid/gpu_side/prepare_budget.hpp"
#include "render/software/hybrid/memory/device_memory.hpp"
#include "render/software/hybrid/twins/handed_over.hpp"

namespace pennon_render_software::hybrid {

using WindowPresenter = pennon_render_gpu::Presenter<pennon_render_gpu::PictureTarget>;

// What a let-go side leaves to give back: the device's memory as it was, when
// to give back, on which device set, and what was dropped and kept.
struct PendingGiveBack {
    pennon_platform::Instant due{};
    const pennon_render_gpu::Descriptors* device = nullptr;
    std::uint64_t pipeline_sets = 0;
    MemoryHeld held;
    std::uint64_t shape_bytes = 0;
};

struct GpuSideState {
    std::shared_ptr<pennon_render_gpu::Descriptors> device;
    std::unique_ptr<WindowPresenter> presenter;
    std::optional<GpuSide> side;
    std::shared_ptr<handover::HandedOver> handed_over = std::make_shared<handover::HandedOver>();
    std::optional<pennon_render_gpu::WarmUp> warm_up;
    std::optional<pennon_render_gpu::WarmUp> warm_up_running;
    bool warm_up_paused = false;
    PrepareBudget budget;
    LossCount losses;
    std::optional<PendingGiveBack> pending_give_back;
    std::uint32_t memory_refusals = 0;
    std::optional<pennon_platform::Instant> refused_at;
    bool refused_lately = false;
    bool counted_gpu_side = false;
    std::uint64_t epoch = 0;
    // The frame path's figures, until the router takes them.
    std::optional<float> last_gpu_ms;
    std::uint64_t gpu_frames = 0;
    std::optional<float> last_cpu_ms;
    bool said_filter_refusal = false;

    GpuSideState();
};

}  // namespace pennon_render_software::hybrid
