#pragma once
// The memory of GPU losses the window keeps for the run, and the policy that
// turns it into the next thing to try after a loss: a new device on the same
// GPU, an API set up afresh, or a software adapter.
#include "platform/clock.hpp"
#include "render/webgpu/webgpu.hpp"

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace pennon_gui {

enum class RungKind : std::uint8_t { SameGpu, Fresh, Software };

struct Rung {
    RungKind kind = RungKind::SameGpu;
    pennon_webgpu::ApiSet apis = 0;  // of Fresh and Software
    bool operator==(const Rung&) const = default;
};

enum class LadderPlatform : std::uint8_t { Windows, Mac, Other };

// The adapter a lost device ran on.
struct LostGpu {
    std::string name;
    std::uint32_t vendor = 0;
    std::uint32_t device = 0;
    pennon_webgpu::DeviceType device_type = pennon_webgpu::DeviceType::Other;
    std::string driver, driver_info, bus_id;
    pennon_webgpu::Api api = pennon_webgpu::Api::Noop;
};

inline constexpr std::uint32_t kNvidiaVendor = 0x10DE;

// The other APIs of one, by platform kind, OpenGL among them when allowed.
std::vector<pennon_webgpu::Api> ladder_other_apis(LadderPlatform platform, pennon_webgpu::Api api, bool gl_allowed);

struct Replacements {
    std::deque<pennon_platform::Instant> loss_times;
    std::vector<pennon_webgpu::Api> held;
    std::vector<pennon_webgpu::Api> left;
    std::optional<LostGpu> lost_gpu;
    std::optional<Rung> last_rung;
    std::optional<pennon_platform::Instant> failing_since;
    std::optional<pennon_platform::Instant> retry_at;
    std::optional<pennon_platform::Instant> replaced_at;
    pennon_webgpu::Api replaced_api = pennon_webgpu::Api::Noop;
    std::uint64_t replaced_count = 0;
    std::size_t step = 0;
    bool pending = false;
    bool software_only = false;
    bool gl_left_out = false;
    LadderPlatform platform = LadderPlatform::Mac;
    std::optional<pennon_webgpu::Api> refusing;
    std::optional<pennon_webgpu::Api> retry_origin;

    // This system's ladder: `Other`, with OpenGL left out from the start (the
    // GPU layer has none), and the APIs held back at start.
    static Replacements for_this_system(std::vector<pennon_webgpu::Api> held);

    std::vector<pennon_webgpu::Api> left_out() const;
    bool is_out(pennon_webgpu::Api api) const;
    std::size_t recent(pennon_platform::Instant now) const;
    bool gl_next(pennon_platform::Instant now) const;
    std::vector<Rung> plan(pennon_webgpu::Api api, pennon_platform::Instant now) const;
    Rung rung(pennon_webgpu::Api api, pennon_platform::Instant now) const;
    std::optional<pennon_webgpu::Api> retry_api(bool gl_allowed) const;
};

}  // namespace pennon_gui
