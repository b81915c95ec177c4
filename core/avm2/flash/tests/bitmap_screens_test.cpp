// Programs whose bitmaps must show on the stage what getPixel32 says they
// hold, on every renderer: OpaqueErase (erasing into an opaque BitmapData
// leaves it opaque, never showing the backdrop behind it) and LiveBitmapFill
// (bitmap fills follow later changes of their BitmapData).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/avm2/flash/tests/harness_run.hpp"
#include "core/loading/tests/headless.hpp"
#include "testlib/files/temp_folder.hpp"

namespace pennon_avm2_flash::bitmap_screens_test {
namespace {

struct Renderer {
    const char* name;
    const char* env;
    const char* flags;
};

// The hybrid runs once as it chooses and once held on its GPU side.
constexpr Renderer kRenderers[] = {
    {"cpu", "", " --renderer cpu"},
    {"gpu", "", " --renderer gpu"},
    {"hybrid", "", " --renderer hybrid"},
    {"hybrid-gpu", "PENNON_ROUTE=gpu ", " --renderer hybrid --gpu-as-integrated"},
};

// A traced spot: its frame (0 for the last one), where, and getPixel32's word.
struct Probe {
    int frame = 0;
    std::uint32_t x = 0, y = 0, argb = 0;
    std::string word;
};

struct ProgramRun {
    int status = -1;
    std::string log;
    std::vector<Probe> probes;
    bool no_gpu = false;
};

// Runs `program` for `frames` frames into `dir`; traces read as probes, with
// a frame number first when `framed`.
ProgramRun run_program(const std::filesystem::path& dir, const Renderer& r, const char* program, int frames,
                       bool framed) {
    ProgramRun out;
    const std::string cmd = std::string(r.env) + HARNESS_EXE + " '" + flash_test::program(program) + "' " +
                            std::to_string(frames) + " '" + dir.string() + "' '--trace=" + dir.string() + ".traces'" +
                            r.flags + " >'" + dir.string() + ".log' 2>&1";
    out.status = std::system(cmd.c_str());
    out.log = testlib::read_file(dir.string() + ".log");
    out.no_gpu = out.log.find("no GPU device") != std::string::npos;
    const std::string traces = testlib::read_file(dir.string() + ".traces");
    for (std::size_t at = 0; at < traces.size();) {
        std::size_t end = traces.find('\n', at);
        if (end == std::string::npos) end = traces.size();
        const std::string line = traces.substr(at, end - at);
        Probe p;
        char hex[9] = {};
        const int read = framed ? std::sscanf(line.c_str(), "%d %u %u %8s", &p.frame, &p.x, &p.y, hex)
                                : std::sscanf(line.c_str(), "%u %u %8s", &p.x, &p.y, hex) + 1;
        if (read == 4) {
            p.word = hex;
            p.argb = static_cast<std::uint32_t>(std::strtoul(hex, nullptr, 16));
            out.probes.push_back(p);
        }
        at = end + 1;
    }
    return out;
}

// What a stage pixel shows of a bitmap pixel over `backdrop`.
std::uint32_t over(std::uint32_t argb, std::uint32_t backdrop) {
    const std::uint32_t a = argb >> 24;
    std::uint32_t out = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const std::uint32_t c = (argb >> shift) & 255, b = (backdrop >> shift) & 255;
        out |= ((c * a + b * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

bool near(std::uint32_t a, std::uint32_t b) {
    for (int shift = 16; shift >= 0; shift -= 8)
        if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 2) return false;
    return true;
}

// Every probe of `frame` against that frame's picture, over `backdrop`.
void expect_shown(const std::filesystem::path& png, const std::vector<Probe>& probes, int frame,
                  std::uint32_t backdrop) {
    std::uint32_t width = 0, height = 0;
    const auto rgba = pennon_loading::testing::read_png(png, width, height);
    ASSERT_TRUE(rgba) << png;
    int seen = 0;
    for (const Probe& p : probes) {
        if (p.frame != frame) continue;
        ++seen;
        ASSERT_LT(p.x, width);
        ASSERT_LT(p.y, height);
        const std::uint8_t* px = &(*rgba)[(std::size_t{p.y} * width + p.x) * 4];
        const std::uint32_t shown = (std::uint32_t{px[0]} << 16) | (std::uint32_t{px[1]} << 8) | px[2];
        EXPECT_TRUE(near(shown, over(p.argb, backdrop)))
            << fmt::format("({}, {}) shows {:06X}, the bitmap holds {:08X}", p.x, p.y, shown, p.argb);
    }
    EXPECT_GT(seen, 0) << "no probe of frame " << frame;
}

std::vector<std::string> words(const std::vector<Probe>& probes) {
    std::vector<std::string> out;
    for (const Probe& p : probes) out.push_back(p.word);
    return out;
}

TEST(BitmapScreens, ErasedOpaquePixelsShowWhatTheBitmapHolds) {
    const testlib::TempFolder tmp("opaque-erase");
    for (const Renderer& r : kRenderers) {
        SCOPED_TRACE(r.name);
        const auto dir = tmp.path / r.name;
        const ProgramRun got = run_program(dir, r, "OpaqueErase", 1, false);
        if (got.no_gpu) GTEST_SKIP() << "no Vulkan device";
        ASSERT_EQ(got.status, 0) << got.log;
        // Erased in full: opaque black in both opaque bitmaps, nothing in the
        // transparent one; by half still opaque; untouched as filled.
        const auto w = words(got.probes);
        ASSERT_EQ(w.size(), 8u) << got.log;
        EXPECT_EQ(w[0], "FF000000");
        EXPECT_EQ(w[1].substr(0, 2), "FF");
        EXPECT_NE(w[1], "FF000000");
        EXPECT_EQ(w[2], "FFC02020");
        EXPECT_EQ(w[3], "FFC02020");
        EXPECT_EQ(w[4], "FF000000");
        EXPECT_EQ(w[5], "FF20A040");
        EXPECT_EQ(w[6], "00000000");
        EXPECT_EQ(w[7], "FFE0C020");
        expect_shown(dir / "frame_0001.png", got.probes, 0, 0x2040C0);
    }
}

TEST(BitmapScreens, BitmapFillsShowLaterChangesOfTheirBitmaps) {
    const testlib::TempFolder tmp("live-bitmap-fill");
    constexpr int kFrames = 5;
    for (const Renderer& r : kRenderers) {
        SCOPED_TRACE(r.name);
        const auto dir = tmp.path / r.name;
        const ProgramRun got = run_program(dir, r, "LiveBitmapFill", kFrames, true);
        if (got.no_gpu) GTEST_SKIP() << "no Vulkan device";
        ASSERT_EQ(got.status, 0) << got.log;
        // The first frame's colours, then each bitmap's two halves differing.
        const auto w = words(got.probes);
        ASSERT_EQ(w.size(), 6u) << got.log;
        EXPECT_EQ(w[0], "FFC02020");
        EXPECT_EQ(w[1], "FF2040C0");
        EXPECT_NE(w[2], w[3]);
        EXPECT_NE(w[4], w[5]);
        expect_shown(dir / "frame_0001.png", got.probes, 1, 0xFFFFFF);
        expect_shown(dir / fmt::format("frame_{:04}.png", kFrames), got.probes, 0, 0xFFFFFF);
    }
}

}  // namespace
}  // namespace pennon_avm2_flash::bitmap_screens_test
