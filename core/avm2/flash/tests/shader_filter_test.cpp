// Shader filters from a haxe movie over a kernel written here (testlib's Pixel
// Bender assembler): on the GPU renderer the kernel runs on a sprite and in
// applyFilter over the whole source; the CPU renderer leaves it out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "core/loading/tests/headless.hpp"
#include "harness_run.hpp"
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

struct ShaderFilterRun {
    int status = -1;
    std::string traces, log;
    std::vector<std::uint8_t> frame;
    std::uint32_t width = 0, height = 0;
};

ShaderFilterRun run_shader_filters(const testlib::TempFolder& dir, const std::filesystem::path& movie,
                                   const char* renderer) {
    ShaderFilterRun run;
    const auto out = dir.path / renderer;
    const std::string cmd = std::string(HARNESS_EXE) + " '" + movie.string() + "' 1 '" + out.string() +
                            "' '--trace=" + out.string() + ".traces' --renderer " + renderer + " >'" + out.string() +
                            ".log' 2>&1";
    run.status = std::system(cmd.c_str());
    run.traces = testlib::read_file(out.string() + ".traces");
    run.log = testlib::read_file(out.string() + ".log");
    if (auto png = pennon_loading::testing::read_png(out / "frame_0001.png", run.width, run.height))
        run.frame = std::move(*png);
    return run;
}

std::vector<int> pixel_at(const ShaderFilterRun& run, std::uint32_t x, std::uint32_t y) {
    if (x >= run.width || y >= run.height) return {};
    const std::size_t i = (std::size_t{y} * run.width + x) * 4;
    return {run.frame[i], run.frame[i + 1], run.frame[i + 2]};
}

TEST(FlashShaderFilter, TheKernelRunsOnTheGpuAndIsLeftOutOnTheCpu) {
    testlib::TempFolder dir("shader-filter");
    std::string bytes;
    const Kernel k = swap_kernel();
    for (std::size_t i = 0; i < k.bytes.size(); ++i) bytes += (i ? "," : "") + std::to_string(k.bytes[i]);
    std::ofstream(dir.path / "ShaderKernels.hx")
        << "class ShaderKernels {\n    public static var swap:Array<Int> = [" << bytes << "];\n}\n";
    const auto movie = dir.path / "ShaderFilters.swf";
    const std::string haxe = "haxe -cp '" + std::string(AVM2_FLASH_HAXE_SOURCES) + "' -cp '" + dir.path.string() +
                             "' -swf-version 11.6 -swf-header 64:32:30:FFFFFF -D dontWaitStage -D no-swf-compress "
                             "-main ShaderFilters -swf '" +
                             movie.string() + "'";
    ASSERT_EQ(std::system(haxe.c_str()), 0);

    const auto gpu = run_shader_filters(dir, movie, "gpu");
    if (gpu.log.find("no GPU device") != std::string::npos) GTEST_SKIP() << "no Vulkan device";
    ASSERT_EQ(gpu.status, 0) << gpu.log;
    // The whole source is filtered, though the rectangle named a corner.
    EXPECT_EQ(gpu.traces, "read back 1 true true\napplied 3C28C8 3C28C8\nfilter rect 0 0 4 4\n") << gpu.log;
    EXPECT_NE(gpu.log.find("ShaderFilter with non-standard sourceRect"), std::string::npos) << gpu.log;
    EXPECT_EQ(pixel_at(gpu, 16, 16), (std::vector<int>{0xC8, 0x28, 0x3C}));
    EXPECT_EQ(pixel_at(gpu, 48, 16), (std::vector<int>{0x3C, 0x28, 0xC8}));

    // The CPU draws the sprite as it is, and applyFilter copies the source unfiltered.
    const auto cpu = run_shader_filters(dir, movie, "cpu");
    ASSERT_EQ(cpu.status, 0) << cpu.log;
    EXPECT_EQ(cpu.traces, "read back 1 true true\napplied C8283C C8283C\nfilter rect 0 0 4 4\n") << cpu.log;
    EXPECT_EQ(pixel_at(cpu, 48, 16), (std::vector<int>{0xC8, 0x28, 0x3C}));
}

}  // namespace

}  // namespace shader_filter_test
