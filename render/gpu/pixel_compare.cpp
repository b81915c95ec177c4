// Counting the pixels two bitmaps of the backend differ in over one region.
#include "base/panic.hpp"
#include "render/gpu/active_frame.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/gpu_texture.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/readback.hpp"
#include "render/gpu/view_target.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pennon_render_gpu {

using namespace pennon_render;
namespace wgpu = pennon_webgpu;

namespace {

// The region's pixels, rows without padding; none when the copy is refused or
// the buffer can't be read.
std::optional<std::vector<std::uint8_t>> read_region(Descriptors& d, const BitmapHandle& handle, PixelRegion region) {
    // A handle of another renderer is a caller's mistake and panics, and so does a null one, since
    // the cast of a null pointer gives null. Failures on the GPU give nullopt instead.
    auto* texture = dynamic_cast<const Texture*>(handle.get());
    if (!texture) pennon::panic("differing_pixels was given a bitmap of another renderer");
    // Four bytes a pixel. WebGPU wants the rows of a texture-to-buffer copy at a multiple of 256
    // bytes, so 100 pixels, 400 bytes, take at least 512 in the buffer.
    const auto dims = BufferDimensions::make(region.width(), region.height(), 4);
    wgpu::Buffer buffer = d.device.create_buffer(
        {"", std::uint64_t{dims.padded_bytes_per_row} * dims.height, wgpu::BufferMapRead | wgpu::BufferCopyDst, false});
    // The scope spans recording and submitting, so a copy that fails validation, such as a region
    // past the texture's edge, is seen below as a refusal.
    d.device.push_error_scope(wgpu::ErrorFilter::Validation);
    auto encoder = d.device.create_command_encoder();
    encoder.copy_texture_to_buffer(wgpu::TexelCopyTexture{texture->texture, 0, {region.x_min, region.y_min, 0}},
                                   wgpu::TexelCopyBuffer{buffer, {0, dims.padded_bytes_per_row, std::nullopt}},
                                   {dims.width, dims.height, 1});
    const auto index = d.queue.submit({encoder.finish()});
    auto refused = d.device.pop_error_scope();
    if (!refused || *refused) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(std::size_t{dims.unpadded_bytes_per_row} * dims.height);
    const bool read = utils::capture_image(
        d, buffer, dims.padded_bytes_per_row, index, [&](std::span<const std::uint8_t> bytes, std::uint32_t row) {
            // Steps by the padded row but keeps only the unpadded bytes, so pixel i of the result
            // starts at byte i * 4, which differing_pixels relies on.
            for (std::uint32_t y = 0; y < dims.height; ++y)
                out.insert(out.end(), bytes.begin() + std::size_t{y} * row,
                           bytes.begin() + std::size_t{y} * row + dims.unpadded_bytes_per_row);
        });
    if (!read) return std::nullopt;
    return out;
}

}  // namespace

// Copies the region out of both bitmaps and compares the bytes on the CPU. Nullopt means that a
// read failed and says nothing about the pixels.
template <class T>
std::optional<PixelDifference> GpuRenderBackend<T>::differing_pixels(const BitmapHandle& a, const BitmapHandle& b,
                                                                     PixelRegion region) {
    settle();
    // An empty region has nothing that could differ, and returning here keeps zero-sized buffers
    // and copies from being asked for.
    if (region.width() == 0 || region.height() == 0) return PixelDifference{};
    // Drawings recorded into the open batch reach the GPU before the bitmaps are read.
    active_frame_->submit_direct(*descriptors_);
    auto pa = read_region(*descriptors_, a, region);
    if (!pa) return std::nullopt;
    auto pb = read_region(*descriptors_, b, region);
    if (!pb) return std::nullopt;
    PixelDifference out;
    const std::size_t n = std::min(pa->size(), pb->size()) / 4;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* x = pa->data() + i * 4;
        const std::uint8_t* y = pb->data() + i * 4;
        if (std::memcmp(x, y, 4) == 0) continue;
        // A pixel counts once however many channels differ, while largest takes the widest gap in
        // a single channel, alpha included: (10, 20, 30, 255) against (12, 20, 25, 255) adds 1 to
        // count and raises largest to at least 5.
        ++out.count;
        for (int c = 0; c < 4; ++c)
            out.largest = std::max<std::uint8_t>(out.largest, static_cast<std::uint8_t>(std::abs(x[c] - y[c])));
    }
    return out;
}

// The template is defined in this source, so a target type needs an instantiation here to link.
template std::optional<PixelDifference> GpuRenderBackend<PictureTarget>::differing_pixels(const BitmapHandle&,
                                                                                          const BitmapHandle&,
                                                                                          PixelRegion);
template std::optional<PixelDifference> GpuRenderBackend<ViewTarget>::differing_pixels(const BitmapHandle&,
                                                                                       const BitmapHandle&,
                                                                                       PixelRegion);

}  // namespace pennon_render_gpu
