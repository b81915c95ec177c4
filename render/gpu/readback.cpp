/*
 * Copies GPU results back to the CPU through buffers that are mapped for reading. A pool lends
 * such buffers sized by padded rows, and the capture functions map one after a submission is done,
 * pass on or copy its bytes, and unmap it. All captures go through one mapping helper, which
 * answers with nothing when the map is refused, fails or takes too long. The texture copy must be
 * submitted before a capture, with its index given so the wait covers it.
 */
#include "render/gpu/readback.hpp"

#include "render/gpu/device/descriptors.hpp"

#include <future>

namespace pennon_render_gpu {

using namespace pennon_webgpu;

BufferDimensions BufferDimensions::make(std::uint32_t width, std::uint32_t height, std::uint32_t bytes_per_texel) {
    std::uint32_t unpadded = width * bytes_per_texel;
    // Rounds the row up to the 256 bytes WebGPU asks of buffer copies: 1332 becomes 1536, 7680
    // stays.
    return {width, height, unpadded, (unpadded + 255) / 256 * 256};
}

ReadbackPool::ReadbackPool()
    : pool_(
          [](const Descriptors& d, const BufferDimensions& dims) {
              const std::uint64_t size = std::uint64_t{dims.padded_bytes_per_row} * dims.height;
              CountedBuffer made;
              made.buffer = d.device.create_buffer({"readback", size, BufferMapRead | BufferCopyDst, false});
              made.memory = CountedMemory(d.memory, size, MemoryKind::Buffers);
              return made;
          },
          [](const BufferDimensions& idle, const BufferDimensions& wanted) -> std::optional<std::uint64_t> {
              const std::uint64_t have = std::uint64_t{idle.padded_bytes_per_row} * idle.height;
              const std::uint64_t need = std::uint64_t{wanted.padded_bytes_per_row} * wanted.height;
              // Only total bytes matter, not the row length. An idle buffer that is too small is
              // ruled out; otherwise the answer is the bytes left unused, such as 153600 - 102400
              // = 51200.
              if (have < need) return std::nullopt;
              return have - need;
          }) {}

std::shared_ptr<ReadbackPool> ReadbackPool::create() { return std::shared_ptr<ReadbackPool>(new ReadbackPool()); }

std::unique_ptr<PooledReadback> ReadbackPool::take(const Descriptors& d, const BufferDimensions& dimensions) {
    std::unique_ptr<PooledReadback> out(new PooledReadback());
    out->entry_ = pool_.take(d, dimensions);
    // Copied into and read with the request's rows whatever buffer serves it.
    out->dimensions_ = dimensions;
    return out;
}

namespace utils {

namespace {
// Maps the whole buffer for reading once `index` is done: the mapped bytes, or
// none. A map already pending on the buffer is refused and left alone; with
// `scoped`, its refusal is this function's answer, not an error of the device.
std::optional<std::span<std::uint8_t>> map_after(Descriptors& d, const Buffer& buffer,
                                                 std::optional<SubmissionIndex> index, bool scoped) {
    const std::uint64_t size = buffer_size(buffer);
    // Shared with the callback, which may still run after this function has given up and returned.
    auto result = std::make_shared<std::promise<MapResult>>();
    auto answer = result->get_future();
    if (scoped) d.device.push_error_scope(ErrorFilter::Validation);
    buffer_map_async(buffer, MapMode::Read, 0, size, [result](MapResult r) { result->set_value(r); });
    if (scoped) (void)d.device.pop_error_scope();
    // An answer before any wait on the GPU is taken as a refusal. There is no unmap on this path,
    // since it would end the map someone else has pending.
    if (answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready) return std::nullopt;
    if (!waits::wait_on_gpu(d, index)) {
        // Ends the pending map so the buffer can be mapped again later.
        buffer_unmap(buffer);
        return std::nullopt;
    }
    // The callback may be running on another thread that polled the device.
    if (answer.wait_for(d.wait_limit) != std::future_status::ready || answer.get() != MapResult::Success) {
        // Reached on a timeout or a failed map; after a timeout get() is not called, as it would
        // block.
        buffer_unmap(buffer);
        return std::nullopt;
    }
    // Valid only until the buffer is unmapped, which is now the caller's duty.
    return buffer_mapped_range(buffer, 0, size);
}

bool capture_mapped(Descriptors& d, const Buffer& buffer, std::uint32_t padded_row,
                    std::optional<SubmissionIndex> index,
                    const std::function<void(std::span<const std::uint8_t>, std::uint32_t)>& callback, bool scoped) {
    auto bytes = map_after(d, buffer, index, scoped);
    if (!bytes) return false;
    // The callback must copy what it needs, because the bytes go away with the unmap below. It
    // isn't called at all when the map fails.
    callback(*bytes, padded_row);
    buffer_unmap(buffer);
    return true;
}
}  // namespace

bool capture_image(Descriptors& d, const Buffer& buffer, std::uint32_t padded_row, std::optional<SubmissionIndex> index,
                   const std::function<void(std::span<const std::uint8_t>, std::uint32_t)>& callback) {
    return capture_mapped(d, buffer, padded_row, index, callback, true);
}

bool capture_image_unscoped(Descriptors& d, const Buffer& buffer, std::uint32_t padded_row,
                            std::optional<SubmissionIndex> index,
                            const std::function<void(std::span<const std::uint8_t>, std::uint32_t)>& callback) {
    return capture_mapped(d, buffer, padded_row, index, callback, false);
}

std::optional<std::vector<std::uint8_t>> capture_image(Descriptors& d, const Buffer& buffer,
                                                       std::optional<SubmissionIndex> index) {
    auto bytes = map_after(d, buffer, index, true);
    if (!bytes) return std::nullopt;
    // Copied before the unmap, with any row padding still in it.
    std::vector<std::uint8_t> out(bytes->begin(), bytes->end());
    buffer_unmap(buffer);
    return out;
}

}  // namespace utils

}  // namespace pennon_render_gpu
