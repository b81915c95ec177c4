// The OpaqueErase program on every renderer: erasing into an opaque
// BitmapData leaves it opaque, and the stage shows exactly what getPixel32
// answers, never the backdrop behind the bitmap.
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

namespace pennon_avm2_flash::opaque_erase_test {
namespace {

// The strings are pasted into a shell command as they stand, so a non-empty env must end with a
// space and flags must begin with one. The name also serves as the output folder's name.
struct Renderer {
    const char* name;
    const char* env;
    const char* flags;
};

constexpr Renderer kRenderers[] = {
    {"cpu", "", " --renderer cpu"},
    {"gpu", "", " --renderer gpu"},
    {"hybrid", "", " --renderer hybrid"},
    {"hybrid-gpu", "PENNON_ROUTE=gpu ", " --renderer hybrid --gpu-as-integrated"},
};

// The program's backdrop.
constexpr std::uint32_t kBackdrop = 0x2040C0;

struct Probe {
    std::uint32_t x = 0, y = 0, argb = 0;
};

// What a stage pixel shows of a bitmap pixel over the backdrop.
std::uint32_t over_backdrop(std::uint32_t argb) {
    // Source-over with a colour not multiplied by its alpha; adding 127 rounds to the nearest
    // value. Alpha 255 gives the bitmap's own colour and alpha 0 gives 2040C0, the backdrop.
    const std::uint32_t a = argb >> 24;
    std::uint32_t out = 0;
    // The shift is signed so that the loop can end by going from 0 to -8.
    for (int shift = 16; shift >= 0; shift -= 8) {
        const std::uint32_t c = (argb >> shift) & 255, b = (kBackdrop >> shift) & 255;
        out |= ((c * a + b * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

bool near(std::uint32_t a, std::uint32_t b) {
    // Allows a difference of 2 in each colour channel for rounding in the renderers: C02020 is
    // near C22020 but not C32020. The casts to int keep the subtraction from wrapping.
    for (int shift = 16; shift >= 0; shift -= 8)
        if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 2) return false;
    return true;
}

TEST(OpaqueErase, ErasedOpaquePixelsShowWhatTheBitmapHoldsOnEveryRenderer) {
    const testlib::TempFolder tmp("opaque-erase");
    for (const Renderer& r : kRenderers) {
        SCOPED_TRACE(r.name);
        const auto dir = tmp.path / r.name;
        const std::string cmd = std::string(r.env) + HARNESS_EXE + " '" + flash_test::program("OpaqueErase") + "' 1 '" +
                                dir.string() + "' '--trace=" + dir.string() + ".traces'" + r.flags + " >'" +
                                dir.string() + ".log' 2>&1";
        const int status = std::system(cmd.c_str());
        const std::string log = testlib::read_file(dir.string() + ".log");
        // Tested before the exit status, so that a missing device skips and does not fail. The
        // skip ends the whole test, not just this round, and the cpu entry has been checked by
        // then because it stands first.
        if (log.find("no GPU device") != std::string::npos) GTEST_SKIP() << "no Vulkan device";
        ASSERT_EQ(status, 0) << log;

        std::vector<Probe> probes;
        std::vector<std::string> words;
        const std::string traces = testlib::read_file(dir.string() + ".traces");
        // A last line without a newline is still read, and at then passes the size and ends the
        // loop.
        for (std::size_t at = 0; at < traces.size();) {
            std::size_t end = traces.find('\n', at);
            if (end == std::string::npos) end = traces.size();
            Probe p;
            char hex[9] = {};
            // Other trace lines fail to match and are skipped. %8s fits hex, which has room for 8
            // characters and the final zero.
            if (std::sscanf(traces.substr(at, end - at).c_str(), "%u %u %8s", &p.x, &p.y, hex) == 3) {
                p.argb = static_cast<std::uint32_t>(std::strtoul(hex, nullptr, 16));
                probes.push_back(p);
                words.push_back(hex);
            }
            at = end + 1;
        }
        // Erased in full: opaque black in both opaque bitmaps, nothing in the
        // transparent one; by half still opaque; untouched as filled.
        ASSERT_EQ(words.size(), 8u) << traces;
        EXPECT_EQ(words[0], "FF000000");
        // Half erased: the alpha must stay FF while the colour changes, without fixing the exact
        // shade.
        EXPECT_EQ(words[1].substr(0, 2), "FF");
        EXPECT_NE(words[1], "FF000000");
        EXPECT_EQ(words[2], "FFC02020");
        EXPECT_EQ(words[3], "FFC02020");
        EXPECT_EQ(words[4], "FF000000");
        EXPECT_EQ(words[5], "FF20A040");
        // The transparent bitmap's erased pixel, where the stage must show the backdrop.
        EXPECT_EQ(words[6], "00000000");
        EXPECT_EQ(words[7], "FFE0C020");

        std::uint32_t width = 0, height = 0;
        const auto rgba = pennon_loading::testing::read_png(dir / "frame_0001.png", width, height);
        ASSERT_TRUE(rgba);
        ASSERT_EQ(width, 300u);
        for (const Probe& p : probes) {
            ASSERT_LT(p.x, width);
            ASSERT_LT(p.y, height);
            // Rows follow one another with four bytes per pixel.
            const std::uint8_t* px = &(*rgba)[(std::size_t{p.y} * width + p.x) * 4];
            const std::uint32_t shown = (std::uint32_t{px[0]} << 16) | (std::uint32_t{px[1]} << 8) | px[2];
            EXPECT_TRUE(near(shown, over_backdrop(p.argb)))
                << fmt::format("({}, {}) shows {:06X}, the bitmap holds {:08X}", p.x, p.y, shown, p.argb);
        }
    }
}

}  // namespace
}  // namespace pennon_avm2_flash::opaque_erase_test
