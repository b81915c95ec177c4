#pragma once
// The framebuffer-fetch self-check's verdict (KX-234, Vulkan only): its
// objects are made on a thread of their own, its runs submitted and read
// back one by one, each poll returning at once while no answer is in. A run
// whose samples differ from what fetch should draw turns fetch off for the
// session; a check that can't run leaves fetch on.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.hpp"
#include "render/gpu/checks/fetch_outcome.hpp"
#include "render/webgpu/webgpu.hpp"

namespace pennon_render_gpu {
class Descriptors;
}

namespace pennon_render_software::hybrid::self_check {

using pennon_render_gpu::fetch_check::Count;

// The check's objects and runs: on the device set, or a script in tests.
class FetchRuns {
public:
    virtual ~FetchRuns() = default;
    enum class Made : std::uint8_t { Pending, Failed, Ready };
    virtual Made made() = 0;
    virtual bool lost() = 0;
    // Records and submits one run.
    virtual void submit() = 0;
    // The run's read-back, without waiting: 0 pending, 1 mapped, 2 failed.
    virtual std::uint8_t answer() = 0;
    // The mapped run's counts, one per target (none: it came back unwritten).
    virtual std::optional<std::vector<Count>> take() = 0;
    virtual std::uint64_t bytes() const = 0;
    virtual std::chrono::nanoseconds making() const = 0;
    // Lets go of the objects.
    virtual void release() = 0;
};

// The runs on a device set, for frames of that format and sample count;
// none when the thread that makes the objects couldn't be started.
std::unique_ptr<FetchRuns> device_fetch_runs(std::shared_ptr<pennon_render_gpu::Descriptors> descriptors,
                                             pennon_webgpu::TextureFormat frames_format, std::uint32_t samples);

struct FetchVerdict;
// A failed check turns fetch off on the device set (its pipelines are made
// again without it); gives the reason the GPU side is then let go of with.
std::optional<std::string_view> apply_fetch_verdict(pennon_render_gpu::Descriptors& descriptors,
                                                    const FetchVerdict& verdict);

struct FetchNames {
    std::string adapter_name;
    std::string driver_info;
    std::string driver_name;
    bool backdrop_draws = false;  // complex blends read a copy of their backdrop on this device
};

struct FetchVerdict {
    enum class Kind : std::uint8_t { NotAvailable, Failed, Passed };
    Kind kind = Kind::NotAvailable;
    std::string reason;  // why it wasn't available
    // After a failure: fetch is marked failed on the device set and the GPU
    // side let go of with this reason.
    static constexpr std::string_view kLetGo = "framebuffer fetch's self-check failed (KX-234): made again without it";
};

class FetchCheck {
public:
    FetchCheck(std::unique_ptr<FetchRuns> runs, pennon_platform::Instant started, std::uint32_t runs_asked);

    // One poll a frame; none while the answer is not in. The verdict is
    // logged and the objects let go of.
    std::optional<FetchVerdict> poll(pennon_platform::Instant now, const FetchNames& names);
    bool done() const { return !runs_; }
    std::uint32_t runs_done() const { return runs_done_; }

private:
    std::optional<FetchVerdict> not_available(std::string reason, const FetchNames& names);
    std::optional<FetchVerdict> step(pennon_platform::Instant now, const FetchNames& names);

    std::unique_ptr<FetchRuns> runs_;
    pennon_platform::Instant started_;
    std::uint32_t runs_asked_;
    std::uint32_t runs_done_ = 0;
    std::optional<pennon_platform::Instant> submitted_;
    pennon_platform::Duration slowest_{0};
    pennon_platform::Duration frame_thread_{0};
};

}  // namespace pennon_render_software::hybrid::self_check
