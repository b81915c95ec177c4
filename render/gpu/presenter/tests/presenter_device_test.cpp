// The presenter and the GPU backend on a lost and a replaced device, pictures
// already on the GPU shown by copy, and sends that outlive the submit thread.
#include "base/tests/capture.hpp"
#include "platform/clock.hpp"
#include "render/gpu/device/submit_thread.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/presenter/backend_shell.hpp"
#include "render/gpu/presenter/presenter_window.hpp"
#include "render/gpu/presenter/tests/presenter_support.hpp"

#include <gtest/gtest.h>

#include <future>

namespace pennon_render_gpu::presenter_device_test {
namespace {

using namespace testing;
namespace wgpu = pennon_webgpu;
using pennon_render_software::engine::PixelRect;

// 64 texels of 4 bytes make rows of exactly 256 bytes, so a padded row is no longer than a tight
// one.
constexpr std::uint32_t kPicW = 64, kPicH = 48;

// At 64 x 48 red reaches 63 * 4 = 252 and green 47 * 5 = 235, so neither wraps and each texel has
// its own colour. `blue` is the same throughout and tells one picture from another.
CpuPicture gradient(std::uint32_t w, std::uint32_t h, std::uint8_t blue) {
    CpuPicture p{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4)};
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            auto* px = &p.bytes[(std::size_t{y} * w + x) * 4];
            px[0] = static_cast<std::uint8_t>(x * 4), px[1] = static_cast<std::uint8_t>(y * 5), px[2] = blue,
            px[3] = 255;
        }
    return p;
}

// `words` is a named local because the upload takes only a span of it.
void upload_whole(PresenterWindow<PictureTarget>& window, const CpuPicture& picture) {
    const auto words = picture.words();
    const PixelRect whole{0, 0, picture.width, picture.height};
    window.upload(words, picture.width, picture.height, std::span(&whole, 1));
}

// Loses the device, plays frames against it on a hand-moved clock, then swaps in a fresh device
// and checks that the ceiling, the upload decision and the picture all arrive there.
TEST(PresenterLostDevice, ShowsProbeAtMostOnceASecondAndAReplacementDecidesUploadsAgain) {
    pennon_platform::ManualClock clock;
    pennon::testing::ScopedCapture log;
    auto d = open_descriptors();
    ASSERT_TRUE(d);
    auto p = make_presenter(d, kPicW, kPicH, wgpu::TextureFormat::Rgba8Unorm, {{"PENNON_UPLOADS", "bands"}});
    p->decide_uploads();
    EXPECT_EQ(log->count_containing("PENNON_UPLOADS: rebind: false, whole: false, bands: true"), 1u);
    PresenterWindow<PictureTarget> window(*p);
    upload_whole(window, gradient(kPicW, kPicH, 10));

    // Made while the device still works, so the loop has a GPU picture to show after the loss.
    auto picture = d->device.create_texture({"picture",
                                             {kPicW, kPicH, 1},
                                             1,
                                             1,
                                             wgpu::TextureFormat::Rgba8Unorm,
                                             wgpu::TextureCopySrc | wgpu::TextureCopyDst});
    d->device.lose_for_test("lost for the test");
    ASSERT_TRUE(d->lost->load());
    // 60 pictures a second for a little over two seconds, shown on the GPU or uploaded.
    std::vector<std::uint64_t> attempts;
    // 130 frames of 16,667 µs come to about 2.17 s. Even frames upload and odd ones show the GPU
    // picture, so both paths share one limit on attempts.
    for (int frame = 0; frame < 130; ++frame) {
        // Cleared each frame so that the check below proves this frame's call set it again, even
        // when no new attempt was due.
        p->target_changed = false;
        if (frame % 2) p->show_picture(picture);
        else upload_whole(window, gradient(kPicW, kPicH, 20));
        EXPECT_TRUE(p->target_changed);
        attempts.push_back(p->replace_attempts);
        clock.advance(std::chrono::microseconds(16667));
    }
    // Frame 0 makes the first attempt at once. Frame 59 is at 983,353 µs, still inside the second;
    // frame 60 is at 1,000,020 µs and tries again.
    EXPECT_EQ(attempts[0], 1u);
    EXPECT_EQ(attempts[59], 1u);  // 0.98 s after the first
    EXPECT_EQ(attempts[60], 2u);
    // The third attempt falls on frame 120, at 2,000,040 µs; frame 129, at about 2.15 s, adds
    // none.
    EXPECT_EQ(attempts[129], 3u);
    // `upload` makes no belt while the device is marked lost.
    EXPECT_FALSE(p->belt);

    // The owner makes the replacement and hands it in.
    auto fresh = open_descriptors();
    ASSERT_TRUE(fresh);
    // Set on the old device set just before the swap, so finding it on the new one shows that the
    // ceiling was carried over.
    d->memory->ceiling.store(123u << 20);
    // Cleared so that the later check can only pass if `replace_device` sets it.
    p->target_changed = false;
    p->replace_device(fresh, PictureTarget(kPicW, kPicH, wgpu::TextureFormat::Rgba8Unorm));
    EXPECT_EQ(p->descriptors(), fresh);
    EXPECT_EQ(fresh->memory->ceiling.load(), 123u << 20);
    EXPECT_TRUE(p->target_changed);
    // One line came from the decision at the start, the second from the one made for the new
    // device.
    EXPECT_EQ(log->count_containing("PENNON_UPLOADS: rebind: false, whole: false, bands: true"), 2u);
    const auto second = gradient(kPicW, kPicH, 30);
    const auto stats = [&] {
        const auto words = second.words();
        const PixelRect whole{0, 0, kPicW, kPicH};
        // The same window object goes on working: it holds the presenter and asks it for the
        // descriptors and the texture at each show.
        return window.upload(words, kPicW, kPicH, std::span(&whole, 1));
    }();
    EXPECT_EQ(stats.writes, 1u);  // 48 rows: one band
    EXPECT_EQ(read_texture(*fresh, p->target_texture()), second.bytes);
    EXPECT_EQ(fresh->instance.validation_messages(), 0u);
}

// Copies a GPU picture into the target, then into a handed-in frame, then tries one whose format
// differs from the target's, which must leave the target as it was.
TEST(PresenterShow, APictureOnTheGpuIsCopiedInAndAFormatMismatchIsSaidOnce) {
    pennon::testing::ScopedCapture log;
    auto d = open_descriptors();
    ASSERT_TRUE(d);
    auto p = make_presenter(d, kPicW, kPicH, wgpu::TextureFormat::Rgba8Unorm);
    p->decide_uploads();
    // A picture larger than the target: its top left part is shown.
    const auto big = gradient(kPicW + 16, kPicH + 8, 77);
    auto picture = d->device.create_texture({"picture",
                                             {kPicW + 16, kPicH + 8, 1},
                                             1,
                                             1,
                                             wgpu::TextureFormat::Rgba8Unorm,
                                             wgpu::TextureCopySrc | wgpu::TextureCopyDst});
    d->queue.write_texture({picture, 0, {}}, big.bytes, {0, (kPicW + 16) * 4, kPicH + 8}, {kPicW + 16, kPicH + 8, 1});
    p->show_picture(picture);
    std::vector<std::uint8_t> want;
    // Each source row is 80 texels, 320 bytes; the first 256 of them are wanted, for the first 48
    // of 56 rows.
    for (std::uint32_t y = 0; y < kPicH; ++y)
        want.insert(want.end(), big.bytes.begin() + std::size_t{y} * (kPicW + 16) * 4,
                    big.bytes.begin() + std::size_t{y} * (kPicW + 16) * 4 + kPicW * 4);
    EXPECT_EQ(read_texture(*d, p->target_texture()), want);

    // A handed-in frame takes the next picture, once.
    auto frame = d->device.create_texture({"frame",
                                           {kPicW, kPicH, 1},
                                           1,
                                           1,
                                           wgpu::TextureFormat::Rgba8Unorm,
                                           wgpu::TextureCopySrc | wgpu::TextureCopyDst});
    p->frame = frame;
    p->show_picture(picture);
    // The frame is let go of once used, so a later picture goes to the target again.
    EXPECT_FALSE(p->frame);
    EXPECT_EQ(read_texture(*d, frame), want);

    auto bgra = d->device.create_texture({"picture",
                                          {kPicW, kPicH, 1},
                                          1,
                                          1,
                                          wgpu::TextureFormat::Bgra8Unorm,
                                          wgpu::TextureCopySrc | wgpu::TextureCopyDst});
    // This picture has no contents of its own; it only needs the other channel order. Shown twice
    // to prove that the second refusal adds no log line.
    p->show_picture(bgra);
    p->show_picture(bgra);
    EXPECT_EQ(log->count_containing("Can't show a Bgra8Unorm picture in a Rgba8Unorm target"), 1u);
    // Still the earlier picture, so the refused shows wrote nothing.
    EXPECT_EQ(read_texture(*d, p->target_texture()), want);
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

// True means that the thread took the work, false that it ran on the caller. Either way it runs
// exactly once.
TEST(PresenterSend, WorkForAnEndedSubmitThreadRunsHereAndIsSaidOnce) {
    pennon::testing::ScopedCapture log;
    auto thread = SubmitThread::start();
    ASSERT_TRUE(thread);
    int ran = 0;
    EXPECT_TRUE(presenter::send_or_run(
        *thread, [&] { ++ran; }, false));
    // `ran` is a plain int, so it is read only after `stop`, when the thread's own increment has
    // landed.
    thread->stop();
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(presenter::send_or_run(
        *thread, [&] { ++ran; }, false));
    EXPECT_FALSE(presenter::send_or_run(
        *thread, [&] { ++ran; }, false));
    // Both refused jobs have already run by the time their calls return, with nothing to wait for.
    EXPECT_EQ(ran, 3);
    // Work run on the caller leaves no count behind on the thread.
    EXPECT_EQ(thread->in_flight(), 0u);
    EXPECT_EQ(log->count_containing("The submit thread has ended: pictures are sent from the render thread"), 1u);
}

// Blocks the submit thread with a job, shows a picture behind it, then lets both go and checks
// that the picture arrived.
TEST(PresenterSend, PicturesGoThroughABusySubmitThreadInOrder) {
    Descriptors::Options options;
    options.submit_thread = true;
    auto d = open_descriptors(options);
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->submit_thread);
    auto p = make_presenter(d, kPicW, kPicH, wgpu::TextureFormat::Rgba8Unorm);
    p->decide_uploads();
    PresenterWindow<PictureTarget> window(*p);
    // The thread is held busy while the picture is sent.
    std::promise<void> release;
    // `share` makes the future copyable, so the job can hold its own handle on it.
    auto held = release.get_future().share();
    ASSERT_TRUE(d->submit_thread->send([held] { held.wait(); }, false));
    ASSERT_TRUE(d->submit_thread->busy());
    auto picture = d->device.create_texture({"picture",
                                             {kPicW, kPicH, 1},
                                             1,
                                             1,
                                             wgpu::TextureFormat::Rgba8Unorm,
                                             wgpu::TextureCopySrc | wgpu::TextureCopyDst});
    const auto shown = gradient(kPicW, kPicH, 99);
    // Written and submitted from this thread, past the blocked one, so the contents are on the
    // queue before the waiting copy runs.
    d->queue.write_texture({picture, 0, {}}, shown.bytes, {0, kPicW * 4, kPicH}, {kPicW, kPicH, 1});
    d->queue.submit({});
    p->show_picture(picture);
    // The blocked job and the picture's send: the show returned without waiting for either.
    EXPECT_EQ(d->submit_thread->in_flight(), 2u);
    // Has to come before `sync_submits`, which would otherwise wait for a job that waits for this.
    release.set_value();
    d->sync_submits();
    EXPECT_EQ(read_texture(*d, p->target_texture()), shown.bytes);
}

// Commands of rectangles only, so that a new device draws the same list.
pennon_render::CommandList rects(int step) {
    pennon_render::CommandList l;
    pennon_render::Matrix m;
    m.a = 30;
    m.d = 20;
    // Twips are twentieths of a pixel: step 0 puts the rectangle at x = 5, y = 7 pixels, and each
    // further step moves it one pixel right.
    m.tx = swf::Twips{20 * (5 + step)};
    m.ty = swf::Twips{20 * 7};
    l.draw_rect({255, 0, 0, 255}, m);
    return l;
}

// Draws the same commands throughout, so a redraw after the swap can only come from the new device
// and target.
TEST(BackendReplaceDevice, TheNextFrameIsDrawnWholeEvenWithTheSameCommands) {
    using Backend = GpuRenderBackend<PictureTarget>;
    auto d = open_descriptors();
    ASSERT_TRUE(d);
    auto made = Backend::create(d, PictureTarget(kPicW, kPicH, wgpu::TextureFormat::Rgba8Unorm), fake_env({}));
    ASSERT_TRUE(made);
    auto& b = **made;
    BackendShell<PictureTarget> shell(b);
    // Turned on so that an unchanged frame can be left undrawn, which is what the kinds below tell
    // apart.
    b.set_partial_redraw(true);
    constexpr swf::Color kClear{200, 210, 220, 255};
    b.submit_frame(kClear, rects(0), {});
    b.submit_frame(kClear, rects(0), {});
    EXPECT_TRUE(b.draws_same_as_last(rects(0)));
    EXPECT_EQ(b.last_regions_kind(), 0);  // nothing changed, nothing drawn
    const auto changes = b.texture_changes();
    EXPECT_EQ(shell.drawn_size(), shell.viewport());
    // The target alone takes 64 * 48 * 4 = 12,288 bytes, so the total can't be lower.
    EXPECT_GE(shell.gpu_memory_in_use(), std::uint64_t{kPicW} * kPicH * 4);

    auto fresh = open_descriptors();
    ASSERT_TRUE(fresh);
    // Raised on the old device set only, so that finding it on the new one shows it was carried
    // over.
    d->fetch_failed.store(true);
    shell.replace_device(fresh, PictureTarget(kPicW, kPicH, wgpu::TextureFormat::Rgba8Unorm));
    EXPECT_EQ(shell.descriptors(), fresh);
    EXPECT_TRUE(fresh->fetch_failed.load());  // the same GPU: what was learnt on the old device holds
    EXPECT_GT(b.texture_changes(), changes);
    // The remembered frame must not count any more: the new target holds none of it, and skipping
    // the draw would leave it without the picture.
    EXPECT_FALSE(b.draws_same_as_last(rects(0)));
    b.submit_frame(kClear, rects(0), {});
    EXPECT_EQ(b.last_regions_kind(), 1);  // drawn whole
    b.submit_frame(kClear, rects(0), {});
    // With the picture now in the new target, an unchanged frame is skipped again.
    EXPECT_EQ(b.last_regions_kind(), 0);
}

}  // namespace
}  // namespace pennon_render_gpu::presenter_device_test
