// Whole pictures drawn on the GPU (lavapipe) against the CPU renderer drawing
// the same command lists of the same registered shapes.
#include "base/tests/capture.hpp"
#include "bench/common/scene_swf.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"
#include "render/software/backend/software_backend.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace pennon_render_gpu::scene_compare_test {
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
    std::uint64_t pixels = 0;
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

// Pixels where a picture is flat over the 3 x 3 square around them (no channel
// varies by more than 2), 1 in the mask. Read through plain pointers: each
// checked access is a call in the unoptimised test code.
std::vector<std::uint8_t> flat_pixels(const std::vector<std::uint8_t>& pixels, std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> flat(std::size_t{w} * h, 0);
    const std::uint8_t* const px = pixels.data();
    for (std::uint32_t y = 1; y + 1 < h; ++y)
        for (std::uint32_t x = 1; x + 1 < w; ++x) {
            bool ok = true;
            for (std::size_t k = 0; k < 4 && ok; ++k) {
                int lo = 255, hi = 0;
                for (std::uint32_t yy = y - 1; yy <= y + 1; ++yy)
                    for (std::uint32_t xx = x - 1; xx <= x + 1; ++xx) {
                        const int v = px[(std::size_t{yy} * w + xx) * 4 + k];
                        lo = std::min(lo, v);
                        hi = std::max(hi, v);
                    }
                ok = hi - lo <= 2;
            }
            flat[std::size_t{y} * w + x] = ok ? 1 : 0;
        }
    return flat;
}

// The histogram of the pixels `pick` chooses.
template <class Pick>
Histogram compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, Pick pick) {
    Histogram h;
    std::uint64_t sum = 0, channels = 0;
    const std::uint8_t* const pa = a.data();
    const std::uint8_t* const pb = b.data();
    for (std::size_t i = 0; i < a.size(); i += 4) {
        if (!pick(i / 4)) continue;
        int pixel = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const int diff = std::abs(int{pa[i + k]} - int{pb[i + k]});
            sum += diff;
            ++channels;
            pixel = std::max(pixel, diff);
            std::size_t bucket = 0;
            while (diff > Histogram::kEdges[bucket]) ++bucket;
            ++h.counts[bucket];
        }
        h.largest = std::max(h.largest, pixel);
        if (pixel > 8) ++h.pixels_over_8;
        ++h.pixels;
    }
    h.mean = channels == 0 ? 0 : static_cast<double>(sum) / static_cast<double>(channels);
    return h;
}

void print(const char* what, const Histogram& h) {
    std::printf("%s, channel differences:\n%smean %.4f, largest %d, pixels over 8: %llu of %llu\n", what,
                h.text().c_str(), h.mean, h.largest, static_cast<unsigned long long>(h.pixels_over_8),
                static_cast<unsigned long long>(h.pixels));
}

TEST(SceneCompare, FlashLikeSceneMatchesTheCpuRenderer) {
    // The scene's lower left quarter at full size: a quarter of the pixels to draw, with
    // every kind of content (fills of each paint, masks, the glyph-sized rows, thin strokes).
    constexpr std::uint32_t W = 960, H = 540;
    constexpr std::int32_t kTop = 540 * 20;  // twips
    auto window = [&](CommandList all) {
        for (auto& c : all.commands())
            if (auto* shape = std::get_if<cmd::RenderShape>(&c))
                shape->transform.matrix.ty = swf::Twips{shape->transform.matrix.ty.get() - kTop};
        return all;
    };
    auto gpu = make_backend(W, H);
    ASSERT_TRUE(gpu);
    auto cpu = pennon_render_software::SoftwareRenderBackend::with_thread(W, H);
    const auto whole = scene::make_scene();
    // Only what reaches the window is registered and drawn (masks always); the shapes
    // keep borrowing their styles from the whole scene.
    auto made = std::make_unique<scene::Scene>();
    for (const auto& item : whole->items) {
        const auto& b = item.shape.shape_bounds;
        const bool reaches = b.x_min.get() < std::int32_t{W} * 20 && b.y_max.get() > kTop;
        if (reaches || item.kind != scene::Item::Kind::Fill) made->items.push_back(item);
    }

    auto gpu_bitmap = gpu->register_bitmap(scene::texture());
    auto cpu_bitmap = cpu->register_bitmap(scene::texture());
    ASSERT_TRUE(gpu_bitmap && cpu_bitmap);
    const auto gpu_shapes = scene::register_all(*made, *gpu, *gpu_bitmap);
    const auto cpu_shapes = scene::register_all(*made, *cpu, *cpu_bitmap);
    EXPECT_EQ(gpu->pending_shapes(), made->items.size());
    EXPECT_GT(made->items.size(), whole->items.size() / 4);

    const auto g = draw(*gpu, window(scene::commands(*made, gpu_shapes)), W, H);
    const auto c = draw(*cpu, window(scene::commands(*made, cpu_shapes)), W, H);
    ASSERT_EQ(g.size(), std::size_t{W} * H * 4);
    ASSERT_EQ(c.size(), g.size());
    EXPECT_EQ(gpu->pending_shapes(), 0u);
    if (const char* dump = std::getenv("SCENE_DUMP")) {
        for (auto [name, px] : {std::pair{"gpu", &g}, std::pair{"cpu", &c}}) {
            std::FILE* f = std::fopen((std::string(dump) + name + ".pam").c_str(), "wb");
            std::fprintf(f, "P7\nWIDTH %u\nHEIGHT %u\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", W, H);
            std::fwrite(px->data(), 1, px->size(), f);
            std::fclose(f);
        }
    }
    // Away from edges: flat in both pictures, where anti-aliasing plays no part. A paint
    // or fill that differs there shows as a flat patch in each.
    auto flat = flat_pixels(c, W, H);
    const auto flat_gpu = flat_pixels(g, W, H);
    for (std::size_t p = 0; p < flat.size(); ++p) flat[p] = flat[p] && flat_gpu[p];
    const Histogram all = compare(g, c, [](std::size_t) { return true; });
    const Histogram inside = compare(g, c, [&](std::size_t p) { return flat[p]; });
    const Histogram edges = compare(g, c, [&](std::size_t p) { return !flat[p]; });
    print("Lower left quarter", all);
    print("Away from edges", inside);
    print("At edges", edges);
    // Paint itself (solid, gradient, bitmap, masks) matches wherever no edge passes; edges
    // differ by the anti-aliasing method: four samples a pixel against exact coverage, so an
    // edge between contrasting colours is off by up to an eighth of the contrast and more.
    EXPECT_EQ(inside.pixels_over_8, 0u);
    EXPECT_LT(inside.mean, 1.0);
    EXPECT_GT(inside.pixels, all.pixels / 2);
    EXPECT_LT(all.mean, 1.5);
}

// The whole 1080p scene with its 10 blend groups (complex and trivial modes,
// some holding masks) and 40 masks.
TEST(SceneCompare, TheWholeSceneWithItsBlendGroupsMatchesTheCpuRenderer) {
    constexpr std::uint32_t W = 1920, H = 1080;
    pennon::testing::ScopedCapture log;
    auto gpu = make_backend(W, H);
    ASSERT_TRUE(gpu);
    auto cpu = pennon_render_software::SoftwareRenderBackend::with_thread(W, H);
    const auto made = scene::make_scene();
    ASSERT_EQ(std::count_if(made->layers.begin(), made->layers.end(), [](const auto& l) { return l.mode; }), 10);
    auto gpu_bitmap = gpu->register_bitmap(scene::texture());
    auto cpu_bitmap = cpu->register_bitmap(scene::texture());
    ASSERT_TRUE(gpu_bitmap && cpu_bitmap);
    const auto gpu_shapes = scene::register_all(*made, *gpu, *gpu_bitmap);
    const auto cpu_shapes = scene::register_all(*made, *cpu, *cpu_bitmap);
    const auto g = draw(*gpu, scene::commands_with_blends(*made, gpu_shapes, W, H), W, H);
    const auto c = draw(*cpu, scene::commands_with_blends(*made, cpu_shapes, W, H), W, H);
    ASSERT_EQ(g.size(), std::size_t{W} * H * 4);
    ASSERT_EQ(c.size(), g.size());
    if (const char* dump = std::getenv("SCENE_DUMP")) {
        for (auto [name, px] : {std::pair{"gpu", &g}, std::pair{"cpu", &c}}) {
            std::FILE* f = std::fopen((std::string(dump) + name + "_blends.pam").c_str(), "wb");
            std::fprintf(f, "P7\nWIDTH %u\nHEIGHT %u\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", W, H);
            std::fwrite(px->data(), 1, px->size(), f);
            std::fclose(f);
        }
    }
    auto flat = flat_pixels(c, W, H);
    const auto flat_gpu = flat_pixels(g, W, H);
    for (std::size_t p = 0; p < flat.size(); ++p) flat[p] = flat[p] && flat_gpu[p];
    const Histogram all = compare(g, c, [](std::size_t) { return true; });
    const Histogram inside = compare(g, c, [&](std::size_t p) { return flat[p]; });
    const Histogram edges = compare(g, c, [&](std::size_t p) { return !flat[p]; });
    print("Whole scene with blends", all);
    print("Away from edges", inside);
    print("At edges", edges);
    EXPECT_LT(inside.mean, 1.0);
    EXPECT_GT(inside.pixels, all.pixels / 2);
    EXPECT_EQ(log->count_containing("Blend groups are drawn as plain content for now"), 0u);
    EXPECT_EQ(log->count_containing("Alpha masks are drawn without their masks for now"), 0u);
    EXPECT_EQ(log->count_containing("composited as Layer inside masks for now"), 0u);
    EXPECT_EQ(gpu->descriptors()->instance.validation_messages(), 0u);
}

}  // namespace
}  // namespace pennon_render_gpu::scene_compare_test
