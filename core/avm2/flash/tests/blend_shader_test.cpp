// Blend shaders from a haxe movie over a kernel written here (testlib's Pixel
// Bender assembler): the setter makes the blend mode "shader" and refuses a
// null shader or one without data; on the GPU renderer the kernel blends the
// sprite with what is under it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "core/loading/tests/headless.hpp"
#include "swfbuild/pbj_assembler.hpp"
#include "testlib/files/temp_folder.hpp"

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

struct BlendRun {
    int status = -1;
    std::string traces, log;
    std::vector<std::uint8_t> frame;
    std::uint32_t width = 0, height = 0;
};

BlendRun run_movie(const testlib::TempFolder& dir, const std::filesystem::path& movie, const char* renderer,
                   const std::string& env = "", const std::string& flags = "") {
    BlendRun run;
    const auto out = dir.path / renderer;
    const std::string cmd = env + std::string(HARNESS_EXE) + " '" + movie.string() + "' 1 '" + out.string() +
                            "' '--trace=" + out.string() + ".traces' --renderer " + renderer + flags + " >'" +
                            out.string() + ".log' 2>&1";
    run.status = std::system(cmd.c_str());
    run.traces = testlib::read_file(out.string() + ".traces");
    run.log = testlib::read_file(out.string() + ".log");
    if (auto png = pennon_loading::testing::read_png(out / "frame_0001.png", run.width, run.height))
        run.frame = std::move(*png);
    return run;
}

std::vector<int> pixel_at(const BlendRun& run, std::uint32_t x, std::uint32_t y) {
    if (x >= run.width || y >= run.height) return {};
    const std::size_t i = (std::size_t{y} * run.width + x) * 4;
    return {run.frame[i], run.frame[i + 1], run.frame[i + 2]};
}

TEST(FlashBlendShader, TheSetterTakesTheKernelAndTheGpuBlendsWithIt) {
    testlib::TempFolder dir("blend-shader");
    std::string bytes;
    const Kernel k = swap_layer_kernel();
    for (std::size_t i = 0; i < k.bytes.size(); ++i) bytes += (i ? "," : "") + std::to_string(k.bytes[i]);
    std::ofstream(dir.path / "ShaderKernels.hx")
        << "class ShaderKernels {\n    public static var swap_layer:Array<Int> = [" << bytes << "];\n}\n";
    const auto movie = dir.path / "BlendShaders.swf";
    const std::string haxe = "haxe -cp '" + std::string(AVM2_FLASH_HAXE_SOURCES) + "' -cp '" + dir.path.string() +
                             "' -swf-version 11.6 -swf-header 64:32:30:FFFFFF -D dontWaitStage -D no-swf-compress "
                             "-main BlendShaders -swf '" +
                             movie.string() + "'";
    ASSERT_EQ(std::system(haxe.c_str()), 0);

    const std::string traces =
        "mode shader\n"
        "null: TypeError 2007 Error #2007: Parameter shader must be non-null., mode normal\n"
        "no data: TypeError 2007 Error #2007: Parameter data must be non-null., mode normal\n";
    const auto gpu = run_movie(dir, movie, "gpu");
    if (gpu.log.find("no GPU device") != std::string::npos) GTEST_SKIP() << "no Vulkan device";
    ASSERT_EQ(gpu.status, 0) << gpu.log;
    EXPECT_EQ(gpu.traces, traces) << gpu.log;
    EXPECT_EQ(pixel_at(gpu, 16, 16), (std::vector<int>{0xC8, 0x28, 0x3C}));
    EXPECT_EQ(pixel_at(gpu, 48, 16), (std::vector<int>{0x3C, 0x28, 0xC8}));

    // The hybrid's GPU side blends the same (pinned to it, over the software driver described as an
    // integrated GPU), as the desktop player draws.
    const auto hybrid = run_movie(dir, movie, "hybrid", "PENNON_ROUTE=gpu ", " --gpu-as-integrated");
    ASSERT_EQ(hybrid.status, 0) << hybrid.log;
    EXPECT_EQ(hybrid.traces, traces) << hybrid.log;
    EXPECT_EQ(pixel_at(hybrid, 16, 16), (std::vector<int>{0xC8, 0x28, 0x3C}));
    EXPECT_EQ(pixel_at(hybrid, 48, 16), (std::vector<int>{0x3C, 0x28, 0xC8})) << hybrid.log;

    const auto cpu = run_movie(dir, movie, "cpu");
    ASSERT_EQ(cpu.status, 0) << cpu.log;
    EXPECT_EQ(cpu.traces, traces) << cpu.log;
    EXPECT_EQ(pixel_at(cpu, 16, 16), (std::vector<int>{0xC8, 0x28, 0x3C}));
    // The CPU renderer runs no Pixel Bender kernels: the sprite is drawn as it is.
    EXPECT_EQ(pixel_at(cpu, 48, 16), (std::vector<int>{0xC8, 0x28, 0x3C}));
}

}  // namespace

}  // namespace blend_shader_test
