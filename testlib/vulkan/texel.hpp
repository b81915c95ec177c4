/*
 * Submits a copy of the one texel, waits for the buffer to be mapped and returns its first four
 * bytes, so it suits formats of four bytes a texel.
 */
#pragma once
// One texel of a GPU texture, read back through a mapped buffer, in RGBA
// order (a Bgra8Unorm texture's bytes swapped).
#include <algorithm>
#include <array>
#include <cstdint>

#include "render/webgpu/webgpu.hpp"

namespace pennon_testlib {

inline std::array<std::uint8_t, 4> texel(const pennon_webgpu::Device& device, const pennon_webgpu::Queue& queue,
                                         const pennon_webgpu::Texture& texture, std::uint32_t x, std::uint32_t y) {
    using namespace pennon_webgpu;
    // WebGPU wants the rows of a texture-to-buffer copy 256 bytes apart, hence this size for four
    // bytes of data.
    auto buffer = device.create_buffer({"", 256, BufferCopyDst | BufferMapRead});
    auto encoder = device.create_command_encoder();
    encoder.copy_texture_to_buffer({texture, 0, {x, y, 0}}, {buffer, {0, 256, 1}}, {1, 1, 1});
    queue.submit({encoder.finish()});
    bool mapped = false;
    buffer_map_async(buffer, MapMode::Read, 0, 256, [&](MapResult r) { mapped = r == MapResult::Success; });
    device.poll(true);
    std::array<std::uint8_t, 4> out{};
    // A failed mapping gives four zeros, which a caller can't tell from a transparent black texel.
    if (!mapped) return out;
    auto bytes = buffer_mapped_range(buffer, 0, 4);
    std::copy(bytes.begin(), bytes.begin() + 4, out.begin());
    buffer_unmap(buffer);
    const auto format = texture_descriptor(texture).format;
    if (format == TextureFormat::Bgra8Unorm || format == TextureFormat::Bgra8UnormSrgb) std::swap(out[0], out[2]);
    return out;
}

}  // namespace pennon_testlib
