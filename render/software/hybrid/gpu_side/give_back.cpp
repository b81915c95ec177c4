// Giving a let-go side's memory back: a second after the let-go (at most 30 s
// more while the device still works), the device's idle pools are emptied and
// what the device holds is told before and after.
#include <fmt/format.h>

#include "base/log.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/software/hybrid/hybrid_backend.hpp"

namespace pennon_render_software::hybrid {

namespace {

constexpr std::string_view kGiveBackTarget = "pennon_render_software::hybrid";

double give_back_mb(std::uint64_t bytes) { return static_cast<double>(bytes) / static_cast<double>(1 << 20); }

std::string before_after(std::string_view what, bool known_before, std::uint64_t before, bool known_after,
                         std::uint64_t after) {
    if (!known_before || !known_after) return {};
    return fmt::format("{} {:.1f} -> {:.1f} MB, ", what, give_back_mb(before), give_back_mb(after));
}

}  // namespace

bool HybridRenderBackend::give_back(pennon_platform::Instant now) {
    if (!gpu_.pending_give_back || now < gpu_.pending_give_back->due) return false;
    const PendingGiveBack pending = *std::exchange(gpu_.pending_give_back, std::nullopt);
    if (gpu_.side || !gpu_.device || gpu_.device.get() != pending.device) return false;
    auto& d = *gpu_.device;
    const auto status = d.device.poll(false);
    const bool busy = status == pennon_webgpu::PollStatus::Complete;  // polled, with work still in flight
    if (busy && now < pending.due + std::chrono::seconds(30)) {
        gpu_.pending_give_back = pending;
        return false;
    }
    const auto freed = d.device.release_idle();
    const MemoryHeld after = memory_held(d);
    PENNON_INFO(kGiveBackTarget,
                "Gave back the GPU side's memory: {}{}{:.1f} MB of upload buffers, {} command encoders, {} pipeline "
                "sets (kept: {:.1f} MB of what the shapes it drew are made from)",
                before_after("GPU in use", pending.held.reported, pending.held.report_bytes, after.reported,
                             after.report_bytes),
                before_after("allocator", pending.held.allocator_reported, pending.held.allocator_bytes,
                             after.allocator_reported, after.allocator_bytes),
                give_back_mb(freed.upload_bytes), freed.command_encoders, pending.pipeline_sets,
                give_back_mb(pending.shape_bytes));
    return true;
}

}  // namespace pennon_render_software::hybrid
