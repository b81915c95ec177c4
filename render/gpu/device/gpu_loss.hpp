#pragma once
// The record of a lost GPU: when each kind of GPU work was last handed over,
// how long the machine slept, why the device went, and the one line that puts
// it together; with the identity tests used when a lost device is replaced.
#include "render/webgpu/webgpu.hpp"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.hpp"

namespace pennon_render_gpu {

// Kinds of GPU work, by index.
inline constexpr int kWorkKinds = 4;
inline constexpr std::array<std::string_view, kWorkKinds> kWorkLabels = {
    "GPU-side frame", "pipeline warm-up", "presenter upload", "window and menus (Dear ImGui)"};

struct WorkAges {
    std::array<std::optional<std::chrono::milliseconds>, kWorkKinds> ages;
    // "GPU-side frame 0.4 s ago, pipeline warm-up never, ..." youngest first, "never" last.
    std::string describe() const;
};

class GpuWorkLog {
public:
    // Milliseconds since the Unix epoch; tests give a clock of their own.
    using WallClock = std::function<std::int64_t()>;
    explicit GpuWorkLog(WallClock wall = {});

    void gave(int kind);
    std::uint64_t given(int kind) const { return given_[static_cast<std::size_t>(kind)].load(); }
    WorkAges ages() const;
    // How long the machine slept since the last frame or warm-up (the monotonic clock stops meanwhile).
    std::chrono::milliseconds slept() const;

private:
    std::uint64_t now_stamp() const;
    std::int64_t wall_ms() const;
    pennon_platform::Instant created_ = pennon_platform::now();
    WallClock wall_;
    std::array<std::atomic<std::uint64_t>, kWorkKinds> given_{};
    std::array<std::atomic<std::uint64_t>, kWorkKinds> given_wall_{};
};

struct LostNote {
    std::string message;
    std::chrono::milliseconds slept{0};
    WorkAges ages;
};

namespace gpu_loss {

struct Loss {
    std::string reason;
    WorkAges ages;
    bool across_sleep = false;
    std::uint8_t cause = 2;  // 0 a hang or reset, 1 memory, 2 anything else
};

// What the device-lost callback and the error handler share with the device set.
struct Cells {
    std::shared_ptr<GpuWorkLog> work_log;
    std::mutex note_lock;
    std::optional<LostNote> lost_note;
    std::mutex text_lock;
    std::optional<std::string> lost_text;
    std::atomic<bool> lost_to_memory{false};
    std::atomic<bool> ran_out_earlier{false};
    std::atomic<bool> out_of_memory{false};
    std::atomic<bool> out_of_memory_seen{false};
    std::atomic<std::uint32_t> texture_refusals{0};
    std::shared_ptr<std::atomic<bool>> lost;
    mutable std::mutex ran_out_lock;
    std::optional<pennon_platform::Instant> ran_out;  // when the device last ran out of memory

    std::optional<pennon_platform::Instant> ran_out_at() const;
    void note_ran_out();
};

// Any device lost to memory, in this process.
bool lost_to_memory_anywhere();

void device_lost(Cells& cells, std::string_view message);
void uncaptured_error(Cells& cells, pennon_webgpu::Api backend, const pennon_webgpu::GpuError& error);
// The reason and cause from what the callback noted.
Loss make_loss(const Cells& cells, const pennon_webgpu::AdapterInfo& info, const LostNote& note);

std::string describe_gpu(const pennon_webgpu::AdapterInfo& info);
bool same_gpu(const pennon_webgpu::AdapterInfo& a, const pennon_webgpu::AdapterInfo& b);

}  // namespace gpu_loss
}  // namespace pennon_render_gpu
