// Whole pictures drawn on the GPU (lavapipe) against the CPU renderer drawing
// the same command lists of the same registered shapes.
#include "bench/common/scene_swf.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"
#include "render/software/backend/software_backend.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace pennon_render_gpu {
namespace {

using namespace pennon_render;
using Backend = GpuRenderBackend<PictureTarget>;
namespace scene = bench_scene::swf_shapes;

std::unique_ptr<Backend> make_backend(std::uint32_t w, std::uint32_t h) {
    auto d = testing::open_descriptors();
    if (!d) return nullptr;
    // lavapipe draws a multisampled 1080p picture in seconds on a loaded machine.
    d->wait_limit = std::chrono::seconds(120);
    auto made =
        Backend::create(d, PictureTarget(w, h, pennon_webgpu::TextureFormat::Rgba8Unorm), testing::fake_env({}));
    return made ? std::move(*made) : nullptr;
}

// Draws `commands` offscreen into a new w x h bitmap of `backend` and reads it back, tightly packed.
std::vector<std::uint8_t> draw(RenderBackend& backend, CommandList commands, std::uint32_t w, std::uint32_t h) {
    auto target = backend.create_empty_texture(w, h);
    EXPECT_TRUE(target.has_value());
    if (!target) return {};
    auto sync = backend.render_offscreen(*target, std::move(commands), StageQuality::High, {0, 0, w, h});
    EXPECT_TRUE(sync);
    std::vector<std::uint8_t> out;
    auto done =
        backend.resolve_sync_handle(std::move(sync), [&](std::span<const std::uint8_t> rows, std::uint32_t row) {
            for (std::uint32_t y = 0; y < h; ++y)
                out.insert(out.end(), rows.begin() + std::size_t{y} * row, rows.begin() + std::size_t{y} * row + w * 4);
        });
    EXPECT_TRUE(done.has_value());
    return out;
}

struct Histogram {
    static constexpr std::array<int, 9> kEdges = {0, 1, 2, 4, 8, 16, 32, 64, 255};  // bucket upper bounds
    std::array<std::uint64_t, 9> counts{};
    double mean = 0;
    int largest = 0;
    std::uint64_t pixels_over_8 = 0;
    std::string text() const {
        std::string s;
        int lo = 0;
        for (std::size_t i = 0; i < counts.size(); ++i) {
            s += "  " + std::to_string(lo) + "-" + std::to_string(kEdges[i]) + ": " + std::to_string(counts[i]) + "\n";
            lo = kEdges[i] + 1;
        }
        return s;
    }
};

Histogram compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    Histogram h;
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < a.size(); i += 4) {
        int pixel = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const int diff = std::abs(int{a[i + k]} - int{b[i + k]});
            sum += diff;
            pixel = std::max(pixel, diff);
            std::size_t bucket = 0;
            while (diff > Histogram::kEdges[bucket]) ++bucket;
            ++h.counts[bucket];
        }
        h.largest = std::max(h.largest, pixel);
        if (pixel > 8) ++h.pixels_over_8;
    }
    h.mean = a.empty() ? 0 : static_cast<double>(sum) / static_cast<double>(a.size());
    return h;
}

TEST(SceneCompare, FlashLikeSceneMatchesTheCpuRenderer) {
    constexpr std::uint32_t W = 1920, H = 1080;
    auto gpu = make_backend(W, H);
    ASSERT_TRUE(gpu);
    auto cpu = pennon_render_software::SoftwareRenderBackend::with_thread(W, H);
    const auto made = scene::make_scene();

    auto gpu_bitmap = gpu->register_bitmap(scene::texture());
    auto cpu_bitmap = cpu->register_bitmap(scene::texture());
    ASSERT_TRUE(gpu_bitmap && cpu_bitmap);
    const auto gpu_shapes = scene::register_all(*made, *gpu, *gpu_bitmap);
    const auto cpu_shapes = scene::register_all(*made, *cpu, *cpu_bitmap);
    EXPECT_EQ(gpu->pending_shapes(), made->items.size());

    // The scene as it is, and without its hundred thin strokes (edges only differ there by the
    // anti-aliasing method: four samples against the CPU's exact coverage).
    auto without_strokes = [&](const std::vector<ShapeHandle>& shapes) {
        std::vector<ShapeHandle> kept = shapes;
        for (std::size_t i = 0; i < made->items.size(); ++i)
            if (made->items[i].stroke) kept[i] = nullptr;
        CommandList out;
        const CommandList all = scene::commands(*made, shapes);
        for (const auto& c : all.commands()) {
            const auto* shape = std::get_if<cmd::RenderShape>(&c);
            const bool stroke = shape && std::find(kept.begin(), kept.end(), shape->shape) == kept.end();
            if (!stroke) out.commands().push_back(clone_command(c));
        }
        return out;
    };
    const auto gf = draw(*gpu, without_strokes(gpu_shapes), W, H);
    const auto cf = draw(*cpu, without_strokes(cpu_shapes), W, H);
    ASSERT_EQ(gf.size(), cf.size());
    const Histogram hf = compare(gf, cf);
    std::printf("Without the thin strokes:\n%smean %.4f, largest %d, pixels over 8: %llu of %u\n", hf.text().c_str(),
                hf.mean, hf.largest, static_cast<unsigned long long>(hf.pixels_over_8), W * H);
    EXPECT_LT(hf.mean, 1.0);

    const auto g = draw(*gpu, scene::commands(*made, gpu_shapes), W, H);
    const auto c = draw(*cpu, scene::commands(*made, cpu_shapes), W, H);
    ASSERT_EQ(g.size(), c.size());
    ASSERT_EQ(g.size(), std::size_t{W} * H * 4);
    EXPECT_EQ(gpu->pending_shapes(), 0u);
    const Histogram h = compare(g, c);
    if (const char* dump = std::getenv("SCENE_DUMP")) {
        for (auto [name, px] : {std::pair{"gpu", &g}, std::pair{"cpu", &c}}) {
            std::FILE* f = std::fopen((std::string(dump) + name + ".pam").c_str(), "wb");
            std::fprintf(f, "P7\nWIDTH %u\nHEIGHT %u\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", W, H);
            std::fwrite(px->data(), 1, px->size(), f);
            std::fclose(f);
        }
    }
    std::printf("GPU against CPU, channel differences:\n%smean %.4f, largest %d, pixels over 8: %llu of %u\n",
                h.text().c_str(), h.mean, h.largest, static_cast<unsigned long long>(h.pixels_over_8), W * H);
    EXPECT_LT(h.mean, 1.5);
}

}  // namespace
}  // namespace pennon_render_gpu
