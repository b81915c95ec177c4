/*
 * Checks what the render backend does when its device is lost, from the dropped frame to drawing
 * on a replacement. One test marks the device set as lost and steps a manual clock to count
 * requests for a new device, then installs one and compares the picture with that of an untouched
 * backend. The other makes the driver answer a single call with a device-lost code and follows it
 * up through the device set to the backend. Both draw the same small picture, and read_target
 * fetches the pixels.
 */
#include "base/tests/capture.hpp"
#include "platform/clock.hpp"
#include "render/gpu/active_frame.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/partial_redraw.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/readback.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"

#include <gtest/gtest.h>

namespace pennon_render_gpu::lost_device_test {
namespace {

using namespace pennon_render;
using Backend = GpuRenderBackend<PictureTarget>;
namespace wgpu = pennon_webgpu;

constexpr std::uint32_t W = 64, H = 48;
constexpr swf::Color kClear{200, 210, 220, 255};

// Reads the backend's current target back as tightly packed RGBA. The copy into a pooled buffer is
// submitted first, and capture_image then waits for that submission's index before handing over
// the bytes.
std::vector<std::uint8_t> read_target(Backend& b) {
    auto& d = *b.descriptors();
    auto pool = ReadbackPool::create();
    TextureTarget t;
    t.texture = b.target_mut().get_next_texture(d);
    t.size = {W, H, 1};
    t.x1 = W;
    t.y1 = H;
    auto dims = BufferDimensions::make(W, H, 4);
    // The buffer has to be in t before submit_for_target, which gets its copy destination from
    // there.
    t.readback = pool->take(d, dims);
    auto index = b.active_frame().submit_for_target(d, t);
    std::vector<std::uint8_t> out;
    auto& pooled = std::get<std::unique_ptr<PooledReadback>>(t.readback);
    EXPECT_TRUE(utils::capture_image(d, pooled->item().buffer, dims.padded_bytes_per_row, index,
                                     [&](std::span<const std::uint8_t> bytes, std::uint32_t row) {
                                         // Rows in the buffer are row bytes apart, which may
                                         // include padding. Keeping the first 64 * 4 = 256 bytes
                                         // of each of 48 rows gives 12,288 bytes, so two readings
                                         // can be compared directly.
                                         for (std::uint32_t y = 0; y < H; ++y)
                                             out.insert(out.end(), bytes.begin() + y * row,
                                                        bytes.begin() + y * row + W * 4);
                                     }));
    return out;
}

// Positions are in twips, 20 to a pixel. Step 0 puts the 30 by 20 rectangle at (5, 7) and each
// step moves it one pixel right, so frames with different steps differ. The bitmap at (30, 20)
// overlaps its corner, which makes the drawing order visible too.
CommandList picture(const BitmapHandle& bitmap, int step) {
    CommandList l;
    Matrix m;
    m.a = 30;
    m.d = 20;
    m.tx = swf::Twips{20 * (5 + step)};
    m.ty = swf::Twips{20 * 7};
    l.draw_rect({255, 0, 0, 255}, m);
    Transform t;
    t.matrix.tx = swf::Twips{20 * 30};
    t.matrix.ty = swf::Twips{20 * 20};
    l.render_bitmap(bitmap, t, false, PixelSnapping::Auto, PixelRegion::for_whole_size(8, 8));
    return l;
}

Bitmap checker() {
    std::vector<std::uint8_t> px(8 * 8 * 4);
    for (std::size_t i = 0; i < 64; ++i) {
        // Odd x + y gives (255, 40, 0) and even gives (0, 40, 255), so swapped channels or a shift
        // by one texel would show.
        const bool on = ((i % 8) + (i / 8)) % 2;
        px[i * 4 + 0] = on ? 255 : 0;
        px[i * 4 + 1] = 40;
        px[i * 4 + 2] = on ? 0 : 255;
        px[i * 4 + 3] = 255;
    }
    return Bitmap::make(8, 8, BitmapFormat::Rgba, std::move(px));
}

// Covers the whole life of a loss: frames dropped while the device is gone, requests limited to
// one a second, and a new device set that draws the same pixels as one that was never lost.
TEST(LostDevice, FramesAreDroppedReplacementsProbedOnceASecondAndANewDeviceDrawsAgain) {
    pennon_platform::ManualClock clock;
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    auto made = Backend::create(d, PictureTarget(W, H, wgpu::TextureFormat::Rgba8Unorm), testing::fake_env({}));
    ASSERT_TRUE(made);
    auto& b = **made;
    auto bitmap = b.register_bitmap(checker()).value();
    b.submit_frame(kClear, picture(bitmap, 0), {});
    EXPECT_FALSE(b.take_dropped_frame());

    // Sets the loss on the device set directly, without an error from the driver.
    d->mark_lost();
    // 60 frames a second for a little over two seconds.
    std::vector<std::uint64_t> requests;
    for (int frame = 0; frame < 130; ++frame) {
        b.submit_frame(kClear, picture(bitmap, 0), {});
        EXPECT_TRUE(b.take_dropped_frame());
        EXPECT_TRUE(b.draw_whole());
        EXPECT_TRUE(b.invalidations() & reason::kLost);
        requests.push_back(b.replace_requests());
        // Rounded up on purpose for the limit: 60 steps make 1,000,020 microseconds, just over a
        // second, so the requests fall on frames 0, 60 and 120. With 16,666 the sixtieth step
        // would end 40 microseconds short.
        clock.advance(std::chrono::microseconds(16667));
    }
    EXPECT_EQ(requests[0], 1u);
    EXPECT_EQ(requests[59], 1u);  // 0.98 s after the first
    EXPECT_EQ(requests[60], 2u);  // a whole second
    EXPECT_EQ(requests[129], 3u);
    EXPECT_TRUE(b.descriptors()->lost->load());  // a request only probes

    // The owner installs a new device set; the host registers its bitmaps again.
    auto fresh = testing::open_descriptors();
    ASSERT_TRUE(fresh);
    // The target is replaced along with the device, because textures belong to the device that
    // made them. Nothing is drawn on the new one yet, so a dropped frame and a whole redraw are
    // still reported.
    b.use_device(fresh, PictureTarget(W, H, wgpu::TextureFormat::Rgba8Unorm));
    EXPECT_TRUE(b.take_dropped_frame());
    EXPECT_TRUE(b.draw_whole());
    // Handles from the old device are not carried over; the bitmap has to be registered again
    // before a picture uses it.
    EXPECT_TRUE(bitmap->needs_remaking());
    bitmap = b.register_bitmap(checker()).value();
    b.submit_frame(kClear, picture(bitmap, 1), {});
    EXPECT_EQ(b.last_regions_kind(), 1);
    EXPECT_FALSE(b.take_dropped_frame());

    // A backend that never lost its device draws the same step 1 picture as a reference.
    auto other = Backend::create(testing::open_descriptors(), PictureTarget(W, H, wgpu::TextureFormat::Rgba8Unorm),
                                 testing::fake_env({}));
    ASSERT_TRUE(other);
    auto other_bitmap = (*other)->register_bitmap(checker()).value();
    (*other)->submit_frame(kClear, picture(other_bitmap, 1), {});
    EXPECT_EQ(read_target(b), read_target(**other));
}

// The loss starts from a driver result here, once on submitting and once on waiting, and both must
// end in the same state and the same log lines.
TEST(LostDevice, ADeviceLostAnswerOfTheDriverTakesTheBackendDownItsLossPath) {
    constexpr std::int32_t kDeviceLost = -4;  // VK_ERROR_DEVICE_LOST
    struct Case {
        wgpu::DriverCall call;
        const char* said;
    };
    // A lost device stays lost, so each case opens its own device set and backend.
    for (const Case c : {Case{wgpu::DriverCall::QueueSubmit, "GPU device lost: Device is lost"},
                         Case{wgpu::DriverCall::WaitSemaphores, "GPU device lost: Device is lost"}}) {
        SCOPED_TRACE(c.said);
        pennon_platform::ManualClock clock;
        pennon::testing::ScopedCapture log;
        auto d = testing::open_descriptors();
        ASSERT_TRUE(d);
        auto made = Backend::create(d, PictureTarget(W, H, wgpu::TextureFormat::Rgba8Unorm), testing::fake_env({}));
        ASSERT_TRUE(made);
        auto& b = **made;
        auto bitmap = b.register_bitmap(checker()).value();
        b.submit_frame(kClear, picture(bitmap, 0), {});
        EXPECT_FALSE(b.take_dropped_frame());
        EXPECT_FALSE(d->lost->load());

        // Armed after a good frame has gone through, so the changed result meets the next call of
        // that kind and not the setup.
        d->device.replace_next_result(c.call, kDeviceLost);
        if (c.call == wgpu::DriverCall::QueueSubmit) {
            b.submit_frame(kClear, picture(bitmap, 1), {});
        } else {
            // Reading the picture back waits on the GPU.
            auto target = b.create_empty_texture(W, H);
            ASSERT_TRUE(target);
            // Rendering offscreen only returns a handle; resolving it is what waits on the GPU and
            // so meets the changed answer. The failure comes back as an empty result, not as
            // pixels.
            auto sync = b.render_offscreen(*target, picture(bitmap, 1), StageQuality::High, {0, 0, W, H});
            auto read = b.resolve_sync_handle(std::move(sync), [](std::span<const std::uint8_t>, std::uint32_t) {});
            EXPECT_FALSE(read.has_value());
        }
        // The layer saw the driver's answer and told the device set.
        EXPECT_TRUE(d->device.is_lost());
        EXPECT_TRUE(d->lost->load());
        EXPECT_EQ(log->count_containing(c.said), 1u);
        EXPECT_EQ(log->count_containing("The GPU stopped working: the driver reset it or the system took it away, "
                                        "as when it hangs, sleeps or updates (pennon_webgpu: Device is lost)"),
                  1u);

        // The next frame is dropped, makes the one after whole and asks for a new device.
        b.submit_frame(kClear, picture(bitmap, 2), {});
        // The backend learns of the loss from the set's flag at its next submit. The clock never
        // moves in this test, so the one request is the first, which is not held back by the
        // one-second limit.
        EXPECT_TRUE(b.take_dropped_frame());
        EXPECT_TRUE(b.draw_whole());
        EXPECT_TRUE(b.invalidations() & reason::kLost);
        EXPECT_EQ(b.replace_requests(), 1u);
    }
}

}  // namespace
}  // namespace pennon_render_gpu::lost_device_test
