// Blend shaders from a haxe movie over a kernel written here (testlib's Pixel
// Bender assembler): the setter makes the blend mode "shader" and refuses a
// null shader or one without data; on the GPU renderer the kernel blends the
// sprite with what is under it.
#include <gtest/gtest.h>

#include "kernel_movie.hpp"
#include "swfbuild/pbj_assembler.hpp"

namespace blend_shader_test {

namespace {

using namespace pbj_asm;

// dst = sample(foreground, outCoord).bgra: the layer, red and blue swapped.
Kernel swap_layer_kernel() {
    Kernel k;
    k.param(2, Float4, freg(0), RGBA, "dst")
        .param(1, Float2, freg(1), RG, "_OutCoord")
        .texture(0, 4, "background")
        .texture(1, 4, "foreground");
    k.sample(false, freg(2), RGBA, freg(1), swz(0, 1), 1).op(0x1d, freg(0), RGBA, freg(2), swz(2, 1, 0, 3));
    return k;
}

using flash_kernel_movie::pixel_at;

TEST(FlashBlendShader, TheSetterTakesTheKernelAndTheGpuBlendsWithIt) {
    testlib::TempFolder dir("blend-shader");
    const auto movie = flash_kernel_movie::compile(dir, "BlendShaders", "swap_layer", swap_layer_kernel());
    ASSERT_FALSE(movie.empty());

    const std::string traces =
        "mode shader\n"
        "null: TypeError 2007 Error #2007: Parameter shader must be non-null., mode normal\n"
        "no data: TypeError 2007 Error #2007: Parameter data must be non-null., mode normal\n";
    const auto gpu = flash_kernel_movie::run(dir, movie, "gpu");
    if (gpu.log.find("no GPU device") != std::string::npos) GTEST_SKIP() << "no Vulkan device";
    ASSERT_EQ(gpu.status, 0) << gpu.log;
    EXPECT_EQ(gpu.traces, traces) << gpu.log;
    EXPECT_EQ(pixel_at(gpu, 16, 16), (std::vector<int>{0xC8, 0x28, 0x3C}));
    EXPECT_EQ(pixel_at(gpu, 48, 16), (std::vector<int>{0x3C, 0x28, 0xC8}));

    // The hybrid's GPU side blends the same (pinned to it, over the software driver described as an
    // integrated GPU), as the desktop player draws.
    const auto hybrid = flash_kernel_movie::run(dir, movie, "hybrid", "PENNON_ROUTE=gpu ", " --gpu-as-integrated");
    ASSERT_EQ(hybrid.status, 0) << hybrid.log;
    EXPECT_EQ(hybrid.traces, traces) << hybrid.log;
    EXPECT_EQ(pixel_at(hybrid, 16, 16), (std::vector<int>{0xC8, 0x28, 0x3C}));
    EXPECT_EQ(pixel_at(hybrid, 48, 16), (std::vector<int>{0x3C, 0x28, 0xC8})) << hybrid.log;

    const auto cpu = flash_kernel_movie::run(dir, movie, "cpu");
    ASSERT_EQ(cpu.status, 0) << cpu.log;
    EXPECT_EQ(cpu.traces, traces) << cpu.log;
    EXPECT_EQ(pixel_at(cpu, 16, 16), (std::vector<int>{0xC8, 0x28, 0x3C}));
    // The CPU renderer runs no Pixel Bender kernels: the sprite is drawn as it is.
    EXPECT_EQ(pixel_at(cpu, 48, 16), (std::vector<int>{0xC8, 0x28, 0x3C}));
}

// An allocation that failed just before the first frame (the harness's hook) makes the
// hybrid shed and refuse its GPU side for memory; the blend is still the kernel's, on the GPU,
// pinned there or not: the CPU side would draw the layer as it is.
TEST(FlashBlendShader, AMemoryShedBeforeTheFrameLeavesTheBlendOnTheGpu) {
    testlib::TempFolder dir("blend-shader-shed");
    const auto movie = flash_kernel_movie::compile(dir, "BlendShaders", "swap_layer", swap_layer_kernel());
    ASSERT_FALSE(movie.empty());
    for (const std::string route : {"PENNON_ROUTE=gpu ", ""}) {
        SCOPED_TRACE(route);
        testlib::TempFolder out("blend-shader-shed-run");
        const auto hybrid = flash_kernel_movie::run(out, movie, "hybrid", "PENNON_HARNESS_ALLOC_FAILED=1 " + route,
                                                    " --gpu-as-integrated");
        if (hybrid.log.find("no GPU device") != std::string::npos) GTEST_SKIP() << "no Vulkan device";
        ASSERT_EQ(hybrid.status, 0) << hybrid.log;
        ASSERT_NE(hybrid.log.find("short of memory (an allocation failed)"), std::string::npos) << hybrid.log;
        EXPECT_NE(hybrid.log.find("Frames go to the Gpu: only the GPU draws a Pixel Bender blend"), std::string::npos)
            << hybrid.log;
        EXPECT_EQ(pixel_at(hybrid, 16, 16), (std::vector<int>{0xC8, 0x28, 0x3C})) << hybrid.log;
        EXPECT_EQ(pixel_at(hybrid, 48, 16), (std::vector<int>{0x3C, 0x28, 0xC8})) << hybrid.log;
    }
}

}  // namespace

}  // namespace blend_shader_test
