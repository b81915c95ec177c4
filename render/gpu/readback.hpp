#pragma once
// Reading GPU pictures back: padded row dimensions, the pool of readback
// buffers, texture targets, and the capture of a buffer after a submission.
#include "render/gpu/buffer_pool.hpp"
#include "render/gpu/device/memory_count.hpp"
#include "render/webgpu/webgpu.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace pennon_render_gpu {

class Descriptors;

struct BufferDimensions {
    std::uint32_t width = 0, height = 0;
    std::uint32_t unpadded_bytes_per_row = 0;
    std::uint32_t padded_bytes_per_row = 0;
    static BufferDimensions make(std::uint32_t width, std::uint32_t height, std::uint32_t bytes_per_texel);
    bool operator==(const BufferDimensions&) const = default;
};

// A readback buffer taken from the pool; it goes back when dropped unless detached.
class PooledReadback {
public:
    const CountedBuffer& item() const { return entry_.item(); }
    // The request's dimensions (a reused buffer may be larger): copy into it and read it with these.
    const BufferDimensions& dimensions() const { return dimensions_; }
    void detach() { entry_.detach(); }

private:
    friend class ReadbackPool;
    BufferPool<CountedBuffer, BufferDimensions>::Entry entry_;
    BufferDimensions dimensions_;
};

class ReadbackPool {
public:
    static std::shared_ptr<ReadbackPool> create();
    // An idle buffer large enough with the least to spare (the earlier of equals), else a new one.
    std::unique_ptr<PooledReadback> take(const Descriptors& descriptors, const BufferDimensions& dimensions);
    void set_frame(std::uint64_t frame) { pool_.set_frame(frame); }
    // Lets go of buffers idle more than 120 frames.
    void end_frame(std::uint64_t frame) { pool_.end_frame(frame, 120); }
    std::size_t idle() const { return pool_.idle(); }
    std::uint64_t live_count() const { return pool_.live_count(); }
    bool release_oldest() { return pool_.release_oldest(); }
    // Lets go of every idle buffer.
    void release_all() { pool_.release_all(); }

private:
    ReadbackPool();
    BufferPool<CountedBuffer, BufferDimensions> pool_;
};

// A render target over one given texture, with the rectangle read back and the
// buffer it is read into, if any.
struct TextureTarget {
    pennon_webgpu::Texture texture;
    pennon_webgpu::Extent3d size;
    pennon_webgpu::TextureFormat format = pennon_webgpu::TextureFormat::Rgba8Unorm;
    std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    struct Own {
        pennon_webgpu::Buffer buffer;
        BufferDimensions dimensions;
    };
    std::variant<std::monostate, std::unique_ptr<PooledReadback>, Own> readback;
};

namespace utils {
// Maps the whole buffer for reading, waits for `index` and hands the mapped bytes
// (padding included) with the row length to `callback` once. False, with the
// callback not called, when the wait or the mapping fails.
bool capture_image(Descriptors& descriptors, const pennon_webgpu::Buffer& buffer, std::uint32_t padded_row,
                   std::optional<pennon_webgpu::SubmissionIndex> index,
                   const std::function<void(std::span<const std::uint8_t>, std::uint32_t)>& callback);
// The same, for a buffer no other thread maps, on any thread: no error scope
// is pushed, since the device's scopes are one stack for every thread.
bool capture_image_unscoped(Descriptors& descriptors, const pennon_webgpu::Buffer& buffer, std::uint32_t padded_row,
                            std::optional<pennon_webgpu::SubmissionIndex> index,
                            const std::function<void(std::span<const std::uint8_t>, std::uint32_t)>& callback);
// The whole buffer's bytes as the copy left them (padded rows too) once `index`
// is done; none when the wait or the mapping fails, or a map of it is pending.
std::optional<std::vector<std::uint8_t>> capture_image(Descriptors& descriptors, const pennon_webgpu::Buffer& buffer,
                                                       std::optional<pennon_webgpu::SubmissionIndex> index);
}  // namespace utils

}  // namespace pennon_render_gpu
