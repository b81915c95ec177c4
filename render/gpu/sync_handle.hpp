#pragma once
// The GPU backend's sync handle: the pixels of a drawn area, either still only
// in the destination texture or already copied into a readback buffer.
#include "render/backend.hpp"
#include "render/gpu/readback.hpp"

#include <memory>
#include <optional>
#include <variant>

namespace pennon_render_gpu {

class ActiveFrame;
class Descriptors;

class QueueSyncHandle final : public pennon_render::SyncHandle {
public:
    struct NotCopied {
        pennon_render::BitmapHandle handle;
        pennon_render::PixelRegion copy_area;
        std::shared_ptr<Descriptors> descriptors;
        std::shared_ptr<ReadbackPool> pool;
    };
    struct AlreadyCopied {
        std::optional<pennon_webgpu::SubmissionIndex> index;
        std::unique_ptr<PooledReadback> buffer;
        BufferDimensions copy_dimensions;
        std::shared_ptr<Descriptors> descriptors;
    };
    explicit QueueSyncHandle(std::variant<NotCopied, AlreadyCopied> state) : state_(std::move(state)) {}

    // Hands the pixels to `readback` once; false, with it uncalled, when they
    // could not be had (lost device or texture, a handle of another device set,
    // a failed mapping).
    bool capture(const pennon_render::PixelReadback& readback, ActiveFrame& frame, Descriptors& descriptors);
    // Copies the pixels out into a readback buffer now, in a submission of
    // their own, so that a later capture only waits for it; false when they
    // could not be had (as for capture). A handle already copied stays so.
    bool start_copy(ActiveFrame& frame, Descriptors& descriptors);
    // Hands the pixels of a handle already copied to `readback` once, from any
    // thread: it waits for the copy and maps the buffer without the backend's
    // frame or the device's error scopes (which every thread shares). False,
    // with it uncalled, when the handle is not copied yet or the pixels could
    // not be had.
    bool capture_copied(const pennon_render::PixelReadback& readback);
    const std::variant<NotCopied, AlreadyCopied>& state() const { return state_; }

private:
    std::variant<NotCopied, AlreadyCopied> state_;
};

// Readback buffers above this many bytes are used once, not pooled.
inline constexpr std::uint64_t kPooledReadbackLimit = 4u << 20;

}  // namespace pennon_render_gpu
