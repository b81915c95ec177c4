// A frame target: the backend writes each frame's drawn rectangles into the
// caller's pixels in the caller's channel order and row stride, on the raster
// thread and inline, and notes only what it wrote.
#include <gtest/gtest.h>

#include "env_var.hpp"

#include <mutex>
#include <random>
#include <vector>

#include "render/software/backend/frame_target.hpp"
#include "render/software/backend/software_backend.hpp"

namespace pennon_render_software::frame_target_test {
namespace {

namespace pr = pennon_render;
using pennon_render_software::testing::EnvVar;

// Each row of the target is 207 words (828 bytes) while the picture is 200 wide, so code that
// takes the width for the stride puts pixels in the wrong place and fails the comparison.
constexpr std::uint32_t W = 200, H = 120, PAD = 7;  // the target's rows are W + PAD words
constexpr std::uint32_t kSentinel = 0x5a5a5a5au;

// The expected word: with swap, bytes 0 and 2 change places while bytes 1 and 3 stay, so
// 0x11223344 becomes 0x11443322.
std::uint32_t plain(std::uint32_t v, bool swap) {
    return swap ? (v & 0xff00ff00u) | (v & 0xffu) << 16 | (v >> 16 & 0xffu) : v;
}

TEST(FrameTarget, RowsConvertLikeThePlainFormula) {
    std::mt19937 random(7);
    for (bool swap : {false, true})
        for (std::size_t n : {0u, 1u, 7u, 550u, 1031u}) {
            // One word more than the row is allocated, so a write past n shows as a lost sentinel;
            // for n = 0 that word is all there is to check.
            std::vector<std::uint32_t> src(n), dst(n + 1, kSentinel);
            for (auto& v : src) v = random();
            engine::write_target_row(src.data(), dst.data(), n, swap);
            for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(dst[i], plain(src[i], swap)) << i;
            EXPECT_EQ(dst[n], kSentinel);
        }
}

// The rectangle moves 8 pixels right per step and its blue changes too, so consecutive frames
// differ but overlap. Positions are in twips, 20 to the pixel.
pr::CommandList frame(int i) {
    pr::CommandList list;
    pr::Matrix m;
    m.a = 30;
    m.d = 20;
    m.tx = swf::Twips{20 * (10 + 8 * i)};
    m.ty = swf::Twips{20 * 40};
    list.draw_rect(swf::Color{200, 40, static_cast<std::uint8_t>(20 * i), 255}, m);
    return list;
}

TEST(FrameTarget, HoldsEveryFrameAndNotesOnlyTheDrawnRectangles) {
    const EnvVar count("PENNON_RASTER_THREADS", "1");
    for (bool inline_drawing : {false, true})
        for (bool swap : {false, true}) {
            SCOPED_TRACE(::testing::Message() << (inline_drawing ? "inline" : "raster thread") << " swap " << swap);
            // Set before the backend is built, and declared ahead of it so that the old value
            // returns only after the backend is gone.
            const EnvVar where("PENNON_RASTER_THREAD", inline_drawing ? "0" : "1");
            auto backend = SoftwareRenderBackend::with_thread(W, H);
            // The target holds a bare pointer into this vector, so it must not be resized while
            // the target is set.
            std::vector<std::uint32_t> pixels(std::size_t{W + PAD} * H, kSentinel);
            auto target = std::make_shared<engine::FrameTarget>();
            target->pixels = reinterpret_cast<std::uint8_t*>(pixels.data());
            target->stride = (W + PAD) * 4;
            target->width = W;
            target->height = H;
            target->swap_red_blue = swap;
            {
                std::lock_guard lock(backend->framebuffer()->lock);
                engine::set_frame_target_locked(*backend->framebuffer(), target);
            }
            for (int i = 0; i < 5; ++i) {
                SCOPED_TRACE(i);
                backend->submit_frame(swf::Color{10, 90, 160, 255}, frame(i), {});
                backend->wait();
                auto& fb = *backend->framebuffer();
                std::lock_guard lock(fb.lock);
                ASSERT_EQ(fb.width, W);
                // Every pixel is compared, not just the redrawn ones: what earlier frames wrote
                // has to be still there.
                for (std::uint32_t y = 0; y < H; ++y) {
                    for (std::uint32_t x = 0; x < W; ++x)
                        ASSERT_EQ(pixels[y * (W + PAD) + x], plain(fb.pixels[y * W + x], swap)) << x << "," << y;
                    for (std::uint32_t x = W; x < W + PAD; ++x) ASSERT_EQ(pixels[y * (W + PAD) + x], kSentinel);
                }
                // Overlapping rectangles would count twice here, so the first frame's sum must
                // come to exactly 200 * 120 = 24000.
                std::uint64_t area = 0;
                for (const auto& r : target->written) {
                    EXPECT_LE(r.x + r.width, W);
                    EXPECT_LE(r.y + r.height, H);
                    area += std::uint64_t{r.width} * r.height;
                }
                // The first frame whole; then only around the moved rectangle.
                if (i == 0) {
                    EXPECT_EQ(area, std::uint64_t{W} * H);
                } else {
                    EXPECT_GT(area, 0u);
                    // The limit is 6000 pixels; the old and new places of a 30 by 20 rectangle
                    // moved by 8 span about 38 * 20 = 760.
                    EXPECT_LT(area, std::uint64_t{W} * H / 4);
                }
                // Emptied under the lock so that the next round's sum covers one frame alone.
                target->written.clear();
            }
            // Let go of: the next frame leaves the caller's pixels alone.
            {
                std::lock_guard lock(backend->framebuffer()->lock);
                engine::set_frame_target_locked(*backend->framebuffer(), nullptr);
            }
            const auto before = pixels;
            // The new background colour changes the whole picture, so a target still in use would
            // show it.
            backend->submit_frame(swf::Color{250, 250, 250, 255}, frame(9), {});
            backend->wait();
            EXPECT_EQ(pixels, before);
        }
}

}  // namespace
}  // namespace pennon_render_software::frame_target_test
