// Shader filters from a haxe movie over a kernel written here (testlib's Pixel
// Bender assembler): on the GPU renderer the kernel runs on a sprite and in
// applyFilter over the whole source; the CPU renderer leaves it out.
#include <gtest/gtest.h>

#include "kernel_movie.hpp"
#include "swfbuild/pbj_assembler.hpp"

namespace shader_filter_test {

namespace {

using namespace pbj_asm;

// dst = sample(src, outCoord).bgra
Kernel swap_kernel() {
    Kernel k;
    k.param(2, Float4, freg(0), RGBA, "dst").param(1, Float2, freg(1), RG, "_OutCoord").texture(0, 4, "src");
    k.sample(false, freg(2), RGBA, freg(1), swz(0, 1), 0).op(0x1d, freg(0), RGBA, freg(2), swz(2, 1, 0, 3));
    return k;
}

using flash_kernel_movie::pixel_at;

TEST(FlashShaderFilter, TheKernelRunsOnTheGpuAndIsLeftOutOnTheCpu) {
    testlib::TempFolder dir("shader-filter");
    const auto movie = flash_kernel_movie::compile(dir, "ShaderFilters", "swap", swap_kernel());
    ASSERT_FALSE(movie.empty());

    const auto gpu = flash_kernel_movie::run(dir, movie, "gpu");
    if (gpu.log.find("no GPU device") != std::string::npos) GTEST_SKIP() << "no Vulkan device";
    ASSERT_EQ(gpu.status, 0) << gpu.log;
    // The whole source is filtered, though the rectangle named a corner.
    EXPECT_EQ(gpu.traces, "read back 1 true true\napplied 3C28C8 3C28C8\nfilter rect 0 0 4 4\n") << gpu.log;
    EXPECT_NE(gpu.log.find("ShaderFilter with non-standard sourceRect"), std::string::npos) << gpu.log;
    EXPECT_EQ(pixel_at(gpu, 16, 16), (std::vector<int>{0xC8, 0x28, 0x3C}));
    EXPECT_EQ(pixel_at(gpu, 48, 16), (std::vector<int>{0x3C, 0x28, 0xC8}));

    // The hybrid, with an allocation failed before the first frame (the harness's hook): memory
    // refuses its GPU side, yet the filtered sprite is drawn there, since the CPU would leave the
    // filter out.
    const auto hybrid =
        flash_kernel_movie::run(dir, movie, "hybrid", "PENNON_HARNESS_ALLOC_FAILED=1 ", " --gpu-as-integrated");
    ASSERT_EQ(hybrid.status, 0) << hybrid.log;
    EXPECT_EQ(hybrid.traces, gpu.traces) << hybrid.log;
    EXPECT_NE(hybrid.log.find("Frames go to the Gpu: only the GPU draws a Pixel Bender filter"), std::string::npos)
        << hybrid.log;
    EXPECT_EQ(pixel_at(hybrid, 48, 16), (std::vector<int>{0x3C, 0x28, 0xC8})) << hybrid.log;

    // The CPU draws the sprite as it is, and applyFilter copies the source unfiltered.
    const auto cpu = flash_kernel_movie::run(dir, movie, "cpu");
    ASSERT_EQ(cpu.status, 0) << cpu.log;
    EXPECT_EQ(cpu.traces, "read back 1 true true\napplied C8283C C8283C\nfilter rect 0 0 4 4\n") << cpu.log;
    EXPECT_EQ(pixel_at(cpu, 48, 16), (std::vector<int>{0xC8, 0x28, 0x3C}));
}

}  // namespace

}  // namespace shader_filter_test
