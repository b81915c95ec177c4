// A process that draws a few frames with the CPU backend on its raster thread
// (PENNON_RASTER_THREADS sets how many threads draw) and filters a bitmap on
// the band threads, then ends by returning from main: the exit test runs it
// many times and expects a clean exit every time.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include "render/filters.hpp"
#include "render/software/backend/software_backend.hpp"

namespace pr = pennon_render;

// Held until static destruction, as a player kept for the life of the process
// would be: the renderer ends while the process's statics are being destroyed.
std::unique_ptr<pennon_render_software::SoftwareRenderBackend> KEPT;

int main() {
    constexpr std::uint32_t W = 1280, H = 720;
    KEPT = pennon_render_software::SoftwareRenderBackend::with_thread(W, H);
    auto& backend = KEPT;
    std::vector<std::uint8_t> px;
    for (std::uint32_t y = 0; y < 64; ++y)
        for (std::uint32_t x = 0; x < 64; ++x)
            px.insert(px.end(), {static_cast<std::uint8_t>(4 * x), static_cast<std::uint8_t>(4 * y), 90, 255});
    auto photo = backend->register_bitmap(pr::Bitmap::make(64, 64, pr::BitmapFormat::Rgba, std::move(px)));
    if (!photo) return 3;
    for (int frame = 0; frame < 3; ++frame) {
        pr::CommandList list;
        pr::Transform turned;
        turned.matrix.a = 9.0f;
        turned.matrix.b = 3.0f;
        turned.matrix.c = -3.0f;
        turned.matrix.d = 9.0f;
        turned.matrix.tx = swf::Twips{20 * (300 + 10 * frame)};
        list.render_bitmap(*photo, turned, true, pr::PixelSnapping::Never, pr::PixelRegion::for_whole_size(64, 64));
        for (int i = 0; i < 40; ++i) {
            pr::Matrix m;
            m.a = 30.0f + i;
            m.d = 20.0f;
            m.b = 0.3f * i;
            m.tx = swf::Twips{20 * (30 * i + frame)};
            m.ty = swf::Twips{20 * (15 * i)};
            list.draw_rect(swf::Color{static_cast<std::uint8_t>(6 * i), 120, 200, 200}, m);
        }
        backend->submit_frame(swf::Color{20, 20, 30, 255}, std::move(list), {});
        backend->wait();
    }
    auto dest = backend->create_empty_texture(640, 360);
    if (!dest) return 3;
    const swf::types::BlurFilter blur{swf::Fixed16{8 << 16}, swf::Fixed16{8 << 16},
                                      swf::types::BlurFilterFlags{static_cast<std::uint8_t>(2 << 3)}};
    auto sync = backend->apply_filter(*photo, {0, 0}, {64, 64}, *dest, {0, 0}, pr::Filter{blur});
    std::size_t read = 0;
    if (sync)
        (void)backend->resolve_sync_handle(
            std::move(sync), [&](std::span<const std::uint8_t> rows, std::uint32_t) { read = rows.size(); });
    if (read == 0) return 4;
    std::puts("drawn");
    return 0;
}
