/*
 * Judges repeated GPU losses by counts and times kept in the Replacements that the caller passes
 * in. A failed attempt goes through note_refusal and failure_gives_up, a successful one through
 * note_replaced, which clears what the failures had built up.
 */
#include "desktop/gui/recovery/loss_rules.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <chrono>

namespace pennon_gui::loss_rules {

pennon_desktop::reports::Adapter report_adapter(const pennon_webgpu::AdapterInfo& info) {
    return pennon_desktop::reports::Adapter{
        info.name,   info.vendor,      info.device,
        info.driver, info.driver_info, static_cast<pennon_desktop::reports::BackendKind>(info.backend)};
}

using pennon_webgpu::Api;
using pennon_webgpu::api_bit;

namespace {
constexpr auto kLossRulesWindow = std::chrono::seconds(60);
constexpr auto kFailingFor = std::chrono::seconds(30);
constexpr std::uint8_t kCauseHang = 0;
}  // namespace

bool is_hang(bool marked_lost, const pennon_render_gpu::gpu_loss::Loss& loss) {
    return marked_lost && loss.cause == kCauseHang;
}

std::string memory_text(const std::optional<MemoryReport>& report) {
    if (!report) return {};
    constexpr std::uint64_t kMiB = 1'048'576;
    return fmt::format(": {} MB of the GPU's memory in use, of a budget of {} MB", report->in_use / kMiB,
                       report->budget / kMiB);
}

// No time has passed at the first failure of a row, so that one never gives up. With failures at
// 0, 29 and 30 s the third does, unless the limit is 0.
bool failure_gives_up(Replacements& r, pennon_platform::Instant now, std::uint64_t limit) {
    if (!r.failing_since) r.failing_since = now;
    return limit != 0 && now - *r.failing_since >= kFailingFor;
}

// With a limit of 4, replacements at 0, 10, 20 and 30 s reach it; were the last at 60 s, the one
// at 0 would have left the window and three would remain. lost_often needs just a second
// replacement in the run, however far apart.
SuccessVerdict note_replaced(Replacements& r, pennon_platform::Instant now, std::uint64_t limit) {
    r.failing_since.reset();
    r.pending = false;
    r.last_rung.reset();
    r.step = 0;
    while (!r.loss_times.empty() && now - r.loss_times.front() >= kLossRulesWindow) r.loss_times.pop_front();
    r.loss_times.push_back(now);
    ++r.replaced_count;
    const bool at_limit = limit != 0 && r.loss_times.size() >= limit;
    return {at_limit || r.replaced_count >= 2, at_limit};
}

void note_refusal(Replacements& r, const Rung& rung, std::string_view failure, Api current,
                  pennon_platform::Instant now) {
    if (rung.kind != RungKind::Fresh || rung.apis != api_bit(Api::Vulkan) ||
        failure.find("device is lost") == std::string_view::npos || r.refusing)
        return;
    // The steps already climbed, counted on the ladder as it stood before Vulkan went.
    const auto steps = r.plan(current, now);
    const std::size_t climbed = std::min(r.step, steps.size());
    const auto on_vulkan = static_cast<std::size_t>(
        std::count_if(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(climbed), [&](const Rung& s) {
            return (s.kind == RungKind::SameGpu && current == Api::Vulkan) ||
                   (s.kind == RungKind::Fresh && (s.apis & api_bit(Api::Vulkan)) != 0);
        }));
    r.refusing = Api::Vulkan;
    // If a same-GPU step on Vulkan and a fresh Vulkan step were climbed, 2 - 2 puts step back to
    // 0, so no rung of the ladder without Vulkan is passed over.
    r.step = climbed - on_vulkan;
}

}  // namespace pennon_gui::loss_rules
