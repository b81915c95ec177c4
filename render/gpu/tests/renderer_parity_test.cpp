// The GPU renderer (lavapipe) against the CPU renderer on the same command
// lists: the known cases and the benchmarks' Flash-like scene at 550 x 400 and
// 1280 x 720, and the scene at 1920 x 1080. Away from anti-aliased edges every
// pixel is within 8 of 255 per channel and fewer than 1% are off by more than 2;
// over edges, the means of each 16 x 16 block are within 6.
#include "render/gpu/tests/parity_cases.hpp"

#include <cstdio>
#include <cstdlib>

namespace pennon_render_gpu::parity::renderer_parity_test {
namespace {

// Not drawn by the GPU renderer yet, so left out of the pictures: their
// contents would be compared against what the CPU renderer composes.
constexpr const char* kNotDrawnYet[] = {"blend groups", "alpha masks", "bitmap caches", "filters"};

void dump(const std::string& name, const std::vector<std::uint8_t>& px, std::uint32_t w, std::uint32_t h) {
    const char* dir = std::getenv("PARITY_DUMP");
    if (!dir) return;
    std::string file = std::string(dir) + name + ".pam";
    std::replace(file.begin(), file.end(), ' ', '_');
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P7\nWIDTH %u\nHEIGHT %u\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", w, h);
    std::fwrite(px.data(), 1, px.size(), f);
    std::fclose(f);
}

// Draws each picture on both renderers at w x h and holds them to the limits.
void hold_to_limits(std::uint32_t w, std::uint32_t h,
                    const std::function<std::vector<Picture>(const scene::Scene&)>& pictures) {
    auto gpu = make_gpu(w, h);
    ASSERT_TRUE(gpu);
    auto cpu = pennon_render_software::SoftwareRenderBackend::with_thread(w, h);
    auto gpu_bitmap = gpu->register_bitmap(scene::texture());
    auto cpu_bitmap = cpu->register_bitmap(scene::texture());
    ASSERT_TRUE(gpu_bitmap && cpu_bitmap);
    const auto made = scene::make_scene();
    Kit gk{*gpu, *gpu_bitmap, {}, {}, scene::register_all(*made, *gpu, *gpu_bitmap)};
    Kit ck{*cpu, *cpu_bitmap, {}, {}, scene::register_all(*made, *cpu, *cpu_bitmap)};
    for (const Picture& p : pictures(*made)) {
        const std::string name = p.name + " " + std::to_string(w) + "x" + std::to_string(h);
        const auto g = draw(*gpu, commands_of(p, gk), w, h);
        const auto c = draw(*cpu, commands_of(p, ck), w, h);
        ASSERT_EQ(g.size(), std::size_t{w} * h * 4) << name;
        ASSERT_EQ(c.size(), g.size()) << name;
        const auto edges = edge_pixels(p, {&gk, &ck}, w, h);
        const Verdict v = compare(g, c, edges, w, h);
        std::printf("%-48s %s\n", name.c_str(), v.text().c_str());
        EXPECT_TRUE(v.within()) << name << ": " << v.text();
        dump(name + " gpu", g, w, h);
        dump(name + " cpu", c, w, h);
    }
}

TEST(RendererParity, CasesAndTheSceneAgreeAtTwoStageSizes) {
    std::printf("Not drawn by the GPU renderer yet, not compared:");
    for (const char* what : kNotDrawnYet) std::printf(" %s;", what);
    std::printf("\n");
    for (auto [w, h] : {std::pair<std::uint32_t, std::uint32_t>{550, 400}, {1280, 720}}) {
        hold_to_limits(w, h, [w = w, h = h](const scene::Scene& made) {
            auto all = cases(h / 400.0);
            all.push_back(bench_picture(made, std::min(w / 1920.0, h / 1080.0)));
            return all;
        });
    }
}

TEST(RendererParity, FlashLikeSceneAt1080p) {
    hold_to_limits(1920, 1080, [](const scene::Scene& made) { return std::vector<Picture>{bench_picture(made, 1)}; });
}

}  // namespace
}  // namespace pennon_render_gpu::parity::renderer_parity_test
