/*
 * Supplies both ends of a byte comparison: a reference picture drawn on the CPU, and the bytes a
 * presenter left in its texture. A test draws a scene, hands its words to a presenter built here
 * on a picture target, then reads the target back and compares it with the scene's bytes. For a
 * BGRA target the reference has red and blue exchanged first. The read back reports a failure
 * through a gtest expectation, so it belongs inside a running test.
 */
#pragma once
// Test support: the CPU renderer's 1080p Flash-like frames as pictures, a
// presenter on a picture target, and reading a texture back.
#include "bench/common/scene_swf.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/presenter/presenter.hpp"
#include "render/gpu/readback.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"
#include "render/software/backend/software_backend.hpp"

#include <cstring>
#include <memory>
#include <vector>

namespace pennon_render_gpu::testing {

using PicturePresenter = Presenter<PictureTarget>;

struct CpuPicture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> bytes;  // RGBA, premultiplied, as the CPU drew it
    // The pixels as 32-bit words in the machine's byte order, copied so that no byte pointer is
    // read as a word pointer. The byte count must be a multiple of 4.
    std::vector<std::uint32_t> words() const {
        std::vector<std::uint32_t> w(bytes.size() / 4);
        std::memcpy(w.data(), bytes.data(), bytes.size());
        return w;
    }
};

// The scene drawn by the CPU renderer, with every twentieth fill moved by `step` pixels.
inline CpuPicture cpu_scene(std::uint32_t w, std::uint32_t h, int step) {
    namespace scene = bench_scene::swf_shapes;
    namespace pr = pennon_render;
    auto cpu = pennon_render_software::SoftwareRenderBackend::with_thread(w, h);
    const auto made = scene::make_scene();
    auto bitmap = cpu->register_bitmap(scene::texture());
    const auto shapes = scene::register_all(*made, *cpu, *bitmap);
    // Fills 3, 23, 43 and so on are moved, by half as much down as across: a step of 3 gives 60
    // twips, 3 pixels, and 30 twips, 1.5 pixels. A step of 0 leaves the scene in place.
    auto commands = scene::commands_with_blends(*made, shapes, w, h, [&](std::size_t fill) {
        pr::Transform t;
        if (fill % 20 == 3) {
            t.matrix.tx = swf::Twips{20 * step};
            t.matrix.ty = swf::Twips{10 * step};
        }
        return t;
    });
    auto target = cpu->create_empty_texture(w, h);
    CpuPicture out{w, h, {}};
    auto sync = cpu->render_offscreen(*target, std::move(commands), pr::StageQuality::High, {0, 0, w, h});
    (void)cpu->resolve_sync_handle(std::move(sync), [&](std::span<const std::uint8_t> rows, std::uint32_t row) {
        // `row` is the stride of the source and may exceed w * 4, so rows are copied one by one
        // without their padding.
        for (std::uint32_t y = 0; y < h; ++y)
            out.bytes.insert(out.bytes.end(), rows.begin() + std::size_t{y} * row,
                             rows.begin() + std::size_t{y} * row + w * 4);
    });
    return out;
}

inline PicturePresenter::MakeTarget picture_targets(pennon_webgpu::TextureFormat format) {
    // The format is captured by value because the maker outlives this call.
    return [format](const Descriptors&, std::uint32_t w, std::uint32_t h) { return PictureTarget(w, h, format); };
}

inline std::unique_ptr<PicturePresenter> make_presenter(std::shared_ptr<Descriptors> d, std::uint32_t w,
                                                        std::uint32_t h, pennon_webgpu::TextureFormat format,
                                                        std::map<std::string, std::string> env = {}) {
    return std::make_unique<PicturePresenter>(std::move(d), PictureTarget(w, h, format), picture_targets(format),
                                              fake_env(std::move(env)));
}

// The texture's bytes, tightly packed rows.
inline std::vector<std::uint8_t> read_texture(Descriptors& d, const pennon_webgpu::Texture& texture) {
    namespace wgpu = pennon_webgpu;
    const auto& desc = wgpu::texture_descriptor(texture);
    const std::uint32_t w = desc.size.width, h = desc.size.height;
    // WebGPU wants the rows of a texture-to-buffer copy aligned to 256 bytes: 333 pixels make 1332
    // bytes, padded to 1536.
    const std::uint32_t padded = (w * 4 + 255) / 256 * 256;
    auto buffer =
        d.device.create_buffer({"read back", std::uint64_t{padded} * h, wgpu::BufferMapRead | wgpu::BufferCopyDst});
    auto encoder = d.device.create_command_encoder("read back");
    encoder.copy_texture_to_buffer({texture, 0, {}}, {buffer, {0, padded, h}}, {w, h, 1});
    const auto index = d.queue.submit({encoder.finish()});
    std::vector<std::uint8_t> out;
    // If the capture fails the callback has added nothing and the result is empty.
    EXPECT_TRUE(
        utils::capture_image(d, buffer, padded, index, [&](std::span<const std::uint8_t> rows, std::uint32_t row) {
            for (std::uint32_t y = 0; y < h; ++y)
                out.insert(out.end(), rows.begin() + std::size_t{y} * row, rows.begin() + std::size_t{y} * row + w * 4);
        }));
    return out;
}

inline std::vector<std::uint8_t> swapped_red_blue(std::vector<std::uint8_t> px) {
    for (std::size_t i = 0; i < px.size(); i += 4) std::swap(px[i], px[i + 2]);
    return px;
}

}  // namespace pennon_render_gpu::testing
