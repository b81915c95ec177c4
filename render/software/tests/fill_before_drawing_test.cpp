// Pixels that reach a bitmap late are put in by the thread that draws the
// frame, before it draws it: the thread that sent the frame is back before
// they come, and the frame shows them. Drawing inline, the sending thread
// puts them in itself. A fill given for a frame that draws nothing is dropped.
#include <gtest/gtest.h>

#include "env_var.hpp"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "render/software/backend/software_backend.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"

namespace pennon_render_software::fill_before_drawing_test {
namespace {

namespace pr = pennon_render;
using pennon_render_software::testing::EnvVar;

constexpr swf::Color kWhite{255, 255, 255, 255};
constexpr std::uint32_t kGreen = 0xff00ff00;  // premultiplied RGBA, red in the low byte

pr::CommandList bitmap_frame(const pr::BitmapHandle& bitmap) {
    pr::CommandList l;
    const auto& soft = soft_bitmap(bitmap);
    l.render_bitmap(bitmap, pr::Transform{}, false, pr::PixelSnapping::Never,
                    pr::PixelRegion::for_whole_size(soft.width(), soft.height()));
    return l;
}

raster::Surface solid(std::uint32_t w, std::uint32_t h, std::uint32_t word) {
    auto s = *raster::Surface::zeroed(w, h);
    for (auto& p : s.pixels()) p = word;
    return s;
}

std::uint32_t shown_at(SoftwareRenderBackend& backend, std::uint32_t x, std::uint32_t y) {
    std::lock_guard guard(backend.framebuffer()->lock);
    return backend.framebuffer()->pixels.at(std::size_t{y} * backend.framebuffer()->width + x);
}

TEST(FillBeforeDrawing, PixelsArePutInWhereTheFrameIsDrawnOnceItWasSent) {
    struct Case {
        const char* raster_thread;
        bool inline_drawing;
    };
    for (const Case& k : {Case{"1", false}, Case{"0", true}}) {
        SCOPED_TRACE(k.inline_drawing ? "inline" : "on the raster thread");
        const EnvVar where("PENNON_RASTER_THREAD", k.raster_thread);
        auto backend = SoftwareRenderBackend::with_thread(8, 8);
        ASSERT_EQ(backend->inspect().inline_drawing, k.inline_drawing);
        const auto bitmap = *blank_bitmap(4, 4);
        std::promise<void> sent;
        std::shared_future<void> back = sent.get_future().share();
        const auto sender = std::this_thread::get_id();
        std::atomic<bool> on_sender{false}, after_send{false};
        backend->fill_before_drawing([&, back] {
            on_sender = std::this_thread::get_id() == sender;
            // Released only once submit_frame is back: a sender that waited
            // for the fill would hold it here until the bound.
            if (!on_sender) after_send = back.wait_for(std::chrono::minutes(2)) == std::future_status::ready;
            soft_bitmap(bitmap).set_surface(solid(4, 4, kGreen));
        });
        backend->submit_frame(kWhite, bitmap_frame(bitmap), {});
        sent.set_value();
        backend->wait();
        EXPECT_EQ(on_sender.load(), k.inline_drawing);
        EXPECT_EQ(after_send.load(), !k.inline_drawing);
        EXPECT_EQ(shown_at(*backend, 1, 2), kGreen);
        EXPECT_EQ(shown_at(*backend, 6, 6), 0xffffffffu);

        // The same frame again (its bitmap's new pixels drawn once more)
        // then draws nothing: that one's fill is dropped, not kept for the
        // next frame.
        backend->submit_frame(kWhite, bitmap_frame(bitmap), {});
        backend->wait();
        (void)backend->take_drawn_regions();
        bool ran = false;
        backend->fill_before_drawing([&] { ran = true; });
        backend->submit_frame(kWhite, bitmap_frame(bitmap), {});
        backend->wait();
        EXPECT_EQ(backend->take_drawn_regions().size(), 0u);
        const auto other = *blank_bitmap(2, 2);
        soft_bitmap(other).set_surface(solid(2, 2, kGreen));
        backend->submit_frame(kWhite, bitmap_frame(other), {});
        backend->wait();
        EXPECT_FALSE(ran);
    }
}

}  // namespace
}  // namespace pennon_render_software::fill_before_drawing_test
