#pragma once
// The rules GPU-loss recovery keeps to, apart from the devices: which losses
// count, the memory line, and when the run gives up on the GPU.
#include "desktop/gui/ladder/replacements.hpp"
#include "desktop/report_hooks.hpp"
#include "platform/clock.hpp"
#include "render/gpu/device/gpu_loss.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace pennon_gui::loss_rules {

bool is_hang(bool marked_lost, const pennon_render_gpu::gpu_loss::Loss& loss);

// The adapter as the run record notes a replacement's.
pennon_desktop::reports::Adapter report_adapter(const pennon_webgpu::AdapterInfo& info);

// ": {} MB of the GPU's memory in use, of a budget of {} MB"; empty without a report.
struct MemoryReport {
    std::uint64_t in_use = 0, budget = 0;
};
std::string memory_text(const std::optional<MemoryReport>& report);

// After a failed attempt: failing_since set on the first failure; true when
// the run gives up ("couldn't be started again").
bool failure_gives_up(Replacements& r, pennon_platform::Instant now, std::uint64_t limit);

// After a replacement: the bookkeeping of a success, whether the API counts
// as losing the GPU often, and whether the run gives up ("kept stopping").
struct SuccessVerdict {
    bool lost_often = false;
    bool give_up = false;
};
SuccessVerdict note_replaced(Replacements& r, pennon_platform::Instant now, std::uint64_t limit);

// A failure of a fresh Vulkan rung because the device is lost: Vulkan is
// left out, and the steps spent on it are taken back.
void note_refusal(Replacements& r, const Rung& rung, std::string_view failure, pennon_webgpu::Api current,
                  pennon_platform::Instant now);

}  // namespace pennon_gui::loss_rules
