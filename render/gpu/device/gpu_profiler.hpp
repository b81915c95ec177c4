#pragma once
// The GPU timing profiler of a backend: labelled scopes on the frame's
// encoder, around render passes and around draws inside them, timed by
// timestamp queries when per-pass timing is on; each frame's queries are
// resolved into a buffer read back once its submission is done, at most
// three frames pending.
#include "render/gpu/device/gpu_timing.hpp"
#include "render/webgpu/webgpu.hpp"

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pennon_render_gpu {

class GpuProfiler {
public:
    static constexpr std::uint32_t kQueries = 4096;  // per frame, the most a query set holds
    static constexpr std::size_t kFrames = 3;        // frames of queries pending at most

    // Timestamp queries only when `timed` and the device has them (in passes too for draw scopes).
    GpuProfiler(const pennon_webgpu::Device& device, bool timed);
    bool timed() const { return timed_; }
    bool times_draws() const { return timed_ && in_passes_; }

    // Begins recording a frame's scopes; without a free slot the frame goes untimed.
    void begin_frame();
    // A scope on the encoder (outside passes); answers its handle for `end_scope`.
    std::optional<std::size_t> begin_scope(pennon_webgpu::CommandEncoder& encoder, std::string label);
    void end_scope(pennon_webgpu::CommandEncoder& encoder, std::optional<std::size_t> scope);
    // A scope around a render pass: its timestamp writes for the pass descriptor.
    std::optional<pennon_webgpu::RenderPassTimestampWrites> pass_scope(std::string label);
    void end_pass_scope();
    // A scope around draws inside the open pass.
    std::optional<std::size_t> begin_draw_scope(pennon_webgpu::RenderPass& pass, const char* label);
    void end_draw_scope(pennon_webgpu::RenderPass& pass, std::optional<std::size_t> scope);
    // Copies the frame's queries into its readback buffer, read once the encoder's work is done.
    void resolve(pennon_webgpu::CommandEncoder& encoder);
    // Closes the frame's recording (after its submission).
    void end_frame();
    // The results of the frames read back since the last call, in frame order
    // (`period`: nanoseconds per tick).
    std::vector<std::vector<PassResult>> process_finished(float period);
    std::size_t pending() const;

private:
    struct Scope {
        std::string label;
        std::optional<std::uint32_t> begin, end;
        std::optional<std::size_t> parent;
        bool open = true;
    };
    enum class State : std::uint8_t { Free, Recording, Resolved, Pending };
    struct Slot {
        pennon_webgpu::QuerySet queries;
        pennon_webgpu::Buffer resolved, readback;
        std::vector<Scope> scopes;
        std::uint32_t used = 0;
        State state = State::Free;
        std::shared_ptr<std::atomic<int>> mapped;  // 0 waiting, 1 read, -1 failed
        std::uint64_t frame = 0;
    };
    Slot* recording();
    // Draw scopes leave `reserve` queries for the ends of the scopes around them.
    std::optional<std::uint32_t> take_query(std::uint32_t reserve = 0);
    static constexpr std::uint32_t kReserve = 16;
    std::size_t open_scope(std::string label, std::optional<std::uint32_t> begin);

    pennon_webgpu::Device device_;
    bool timed_ = false, in_encoders_ = false, in_passes_ = false;
    std::array<Slot, kFrames> slots_;
    std::optional<std::size_t> current_;
    std::optional<std::size_t> open_;  // innermost open scope of the frame
    std::uint64_t frames_ = 0;
};

}  // namespace pennon_render_gpu
