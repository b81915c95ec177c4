#pragma once
// A staging belt: chunks of mappable upload buffers through which bytes reach
// GPU buffers as copies recorded on an encoder. `finish` closes the chunks in
// use before their submission; `recall` asks them to be mapped again, which
// completes only once the submission that used them is done, so a chunk is
// never written while the GPU may still read it.
#include "render/webgpu/webgpu.hpp"

#include <memory>

namespace pennon_webgpu {

class StagingBelt {
public:
    StagingBelt(Device device, std::uint64_t chunk_size);
    ~StagingBelt();
    StagingBelt(const StagingBelt&) = delete;
    StagingBelt& operator=(const StagingBelt&) = delete;

    // Bytes to fill now, copied into `target` at `offset` by a copy recorded on
    // `encoder`. `size` and `offset` are multiples of 4. Empty when no chunk
    // could be made (the out-of-memory error is in the device's scope).
    std::span<std::uint8_t> write_buffer(CommandEncoder& encoder, const Buffer& target, std::uint64_t offset,
                                         std::uint64_t size);
    // Bytes to fill now (`rows` rows of `bytes_per_row`, a multiple of 256),
    // copied into `target` by a copy of `size` recorded on `encoder`. Empty
    // when no chunk could be made.
    std::span<std::uint8_t> write_texture(CommandEncoder& encoder, const TexelCopyTexture& target,
                                          std::uint32_t bytes_per_row, std::uint32_t rows, Extent3d size);
    void finish();
    void recall();

    std::uint64_t chunk_size() const;
    // Chunks: made in all, ready for writing, waiting for the GPU.
    std::size_t chunks_made() const;
    std::size_t chunks_free() const;
    std::size_t chunks_waiting() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace pennon_webgpu
