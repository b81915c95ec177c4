#pragma once
// Test support for the GPU filters: device sets whose blurs are computed or
// drawn, the pictures ImageMagick made for them (premultiplied), textures made
// from pixels and read back, and the largest channel difference of two pictures.
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/filters/filters.hpp"
#include "render/gpu/readback.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pennon_render_gpu::testing {

struct Picture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // premultiplied RGBA
};

// A fixture of straight RGBA, premultiplied as bitmaps hold it.
inline Picture filter_picture(const char* name, std::uint32_t w, std::uint32_t h) {
    std::ifstream f(std::string(GPU_FIXTURES) + "/" + name, std::ios::binary);
    Picture p{w, h, {std::istreambuf_iterator<char>(f), {}}};
    EXPECT_EQ(p.pixels.size(), std::size_t{w} * h * 4) << name;
    for (std::size_t i = 0; i + 3 < p.pixels.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            p.pixels[i + c] = static_cast<std::uint8_t>((p.pixels[i + c] * p.pixels[i + 3] + 127) / 255);
    return p;
}

// A device set whose filters compute (drawn = false) or draw their blurs.
inline std::shared_ptr<Descriptors> filter_descriptors(bool drawn) {
    auto d = open_descriptors();
    if (!d) return nullptr;
    std::call_once(d->filters_once, [&] {
        d->filter_set = Filters::create(*d, drawn ? std::optional<std::string>("1") : std::nullopt, false);
    });
    return d;
}

inline pennon_webgpu::Texture texture_of(Descriptors& d, const Picture& p) {
    namespace wgpu = pennon_webgpu;
    auto t = d.device.create_texture(
        {"picture",
         {p.width, p.height, 1},
         1,
         1,
         wgpu::TextureFormat::Rgba8Unorm,
         wgpu::TextureBinding | wgpu::TextureCopyDst | wgpu::TextureCopySrc | wgpu::TextureRenderAttachment});
    d.queue.write_texture({t, 0, {}}, p.pixels, {0, p.width * 4, p.height}, {p.width, p.height, 1});
    return t;
}

// A region of a texture's pixels, tightly packed, once `encoder`'s work is done.
inline std::vector<std::uint8_t> read_texture(Descriptors& d, pennon_webgpu::CommandEncoder encoder,
                                              const pennon_webgpu::Texture& texture,
                                              std::optional<pennon_render::PixelRegion> part = std::nullopt) {
    namespace wgpu = pennon_webgpu;
    const auto size = wgpu::texture_descriptor(texture).size;
    const auto r = part.value_or(pennon_render::PixelRegion::for_whole_size(size.width, size.height));
    const auto dims = BufferDimensions::make(r.width(), r.height(), 4);
    auto buffer = d.device.create_buffer(
        {"readback", std::uint64_t{dims.padded_bytes_per_row} * r.height(), wgpu::BufferMapRead | wgpu::BufferCopyDst});
    encoder.copy_texture_to_buffer({texture, 0, {r.x_min, r.y_min, 0}},
                                   {buffer, {0, dims.padded_bytes_per_row, std::nullopt}}, {r.width(), r.height(), 1});
    const auto index = d.queue.submit({encoder.finish()});
    auto bytes = utils::capture_image(d, buffer, index);
    if (!bytes) return {};
    std::vector<std::uint8_t> out;
    for (std::uint32_t y = 0; y < r.height(); ++y)
        out.insert(out.end(), bytes->begin() + std::size_t{y} * dims.padded_bytes_per_row,
                   bytes->begin() + std::size_t{y} * dims.padded_bytes_per_row + r.width() * 4);
    return out;
}

struct Difference {
    int largest = 0;
    std::size_t at = 0;  // the pixel of the largest
};
inline Difference largest_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    Difference d;
    if (a.size() != b.size()) return {256, 0};
    for (std::size_t i = 0; i < a.size(); ++i) {
        const int diff = std::abs(int{a[i]} - int{b[i]});
        if (diff > d.largest) d = {diff, i / 4};
    }
    return d;
}

}  // namespace pennon_render_gpu::testing
