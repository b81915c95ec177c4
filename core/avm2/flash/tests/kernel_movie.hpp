#pragma once
// A haxe test movie built over a Pixel Bender kernel written in the test,
// run for one frame through pennon_harness on a chosen renderer: its status,
// traces, log and the frame's pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/loading/tests/headless.hpp"
#include "swfbuild/pbj_assembler.hpp"
#include "testlib/files/temp_folder.hpp"

namespace flash_kernel_movie {

// The kernel's bytes as ShaderKernels.`name` beside the flash test programs,
// and the program `main` compiled with them; the movie, or an empty path
// when haxe fails.
inline std::filesystem::path compile(const testlib::TempFolder& dir, const std::string& main, const std::string& name,
                                     const pbj_asm::Kernel& k) {
    std::string bytes;
    for (std::size_t i = 0; i < k.bytes.size(); ++i) bytes += (i ? "," : "") + std::to_string(k.bytes[i]);
    std::ofstream(dir.path / "ShaderKernels.hx")
        << "class ShaderKernels {\n    public static var " << name << ":Array<Int> = [" << bytes << "];\n}\n";
    const auto movie = dir.path / (main + ".swf");
    const std::string haxe = "haxe -cp '" + std::string(AVM2_FLASH_HAXE_SOURCES) + "' -cp '" + dir.path.string() +
                             "' -swf-version 11.6 -swf-header 64:32:30:FFFFFF -D dontWaitStage -D no-swf-compress "
                             "-main " +
                             main + " -swf '" + movie.string() + "'";
    if (std::system(haxe.c_str()) != 0) return {};
    return movie;
}

struct FrameRun {
    int status = -1;
    std::string traces, log;
    std::vector<std::uint8_t> frame;
    std::uint32_t width = 0, height = 0;
};

// `env` goes before the command (assignments ending in a space), `flags`
// after the renderer (starting with one).
inline FrameRun run(const testlib::TempFolder& dir, const std::filesystem::path& movie, const char* renderer,
                    const std::string& env = "", const std::string& flags = "") {
    FrameRun run;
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

// Red, green and blue at a pixel of the frame; none outside it.
inline std::vector<int> pixel_at(const FrameRun& run, std::uint32_t x, std::uint32_t y) {
    if (x >= run.width || y >= run.height) return {};
    const std::size_t i = (std::size_t{y} * run.width + x) * 4;
    return {run.frame[i], run.frame[i + 1], run.frame[i + 2]};
}

}  // namespace flash_kernel_movie
