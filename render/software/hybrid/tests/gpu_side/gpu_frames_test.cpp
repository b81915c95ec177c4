// The hybrid renderer's GPU side on lavapipe, described to the device set as an
// integrated GPU so that frames may go there: frames on each side against the
// renderer of that side alone, twins made once and refilled, a drawing read
// back into its CPU bitmap, and a device lost mid-run through the layer's hook.
#include <gtest/gtest.h>

#include <cstring>

#include "memory/gpu_sides.hpp"
#include "render/gpu/tests/parity_cases.hpp"
#include "render/software/hybrid/tests/gpu_side/lavapipe_hybrid.hpp"
#include "render/software/hybrid/twins/twin.hpp"
#include "testlib/logs/log_lines.hpp"

namespace gpu_frames_test {

namespace {

using namespace pennon_render_software::hybrid::testing;
namespace parity = pennon_render_gpu::parity;

// The two lone renderers draw the picture first and serve as references; the hybrid then draws it
// on the CPU, on the GPU and on the CPU again with one set of handles. Frames of the same kind of
// renderer must match byte for byte. A tolerance is allowed only where a GPU frame is set against
// a CPU one.
TEST(HybridGpuSide, FramesOnEachSideMatchThatSidesRenderer) {
    constexpr std::uint32_t W = 1920, H = 1080;
    auto d = open_integrated();
    ASSERT_TRUE(d);
    const auto made = parity::scene::make_scene();
    const parity::Picture picture = parity::bench_picture(*made, 1);

    // The renderers alone.
    auto gpu_alone = *gpu::GpuRenderBackend<gpu::PictureTarget>::create(
        d, gpu::PictureTarget(W, H, wgpu::TextureFormat::Rgba8Unorm), gpu::testing::fake_env({}));
    gpu_alone->set_quality(pennon_render::StageQuality::High);
    auto gpu_bitmap = *gpu_alone->register_bitmap(parity::scene::texture());
    // Each renderer registers the scene for itself and draws with its own handles, so the one
    // picture needs a kit per backend.
    parity::Kit gk{*gpu_alone, gpu_bitmap, {}, {}, parity::scene::register_all(*made, *gpu_alone, gpu_bitmap)};
    gpu_alone->submit_frame(swf::Color{255, 255, 255, 255}, parity::commands_of(picture, gk), {});
    const auto gpu_frame = read_texture(*d, gpu_alone->target().current());

    auto cpu_alone = pennon_render_software::SoftwareRenderBackend::with_thread(W, H);
    cpu_alone->set_quality(pennon_render::StageQuality::High);
    auto cpu_bitmap = *cpu_alone->register_bitmap(parity::scene::texture());
    parity::Kit ck{*cpu_alone, cpu_bitmap, {}, {}, parity::scene::register_all(*made, *cpu_alone, cpu_bitmap)};
    // This renderer draws on a thread of its own, so wait() has to come before the copy, or the
    // buffer might not hold this frame yet. The lock is held while 1920 * 1080 * 4 = 8,294,400
    // bytes are copied out.
    const auto cpu_frame = [&] {
        cpu_alone->submit_frame(swf::Color{255, 255, 255, 255}, parity::commands_of(picture, ck), {});
        cpu_alone->wait();
        const auto& fb = cpu_alone->framebuffer();
        std::lock_guard lock(fb->lock);
        std::vector<std::uint8_t> out(std::size_t{W} * H * 4);
        std::memcpy(out.data(), fb->pixels.data(), out.size());
        return out;
    }();

    Hybrid hybrid(W, H, d);
    hybrid.backend->set_quality(pennon_render::StageQuality::High);
    auto bitmap = *hybrid.backend->register_bitmap(parity::scene::texture());
    parity::Kit hk{*hybrid.backend, bitmap, {}, {}, parity::scene::register_all(*made, *hybrid.backend, bitmap)};
    const auto edges = parity::edge_pixels(picture, {&gk, &ck}, W, H);

    // On the CPU: the CPU renderer's frame.
    const auto first = hybrid.frame(parity::commands_of(picture, hk));
    EXPECT_FALSE(hybrid.backend->inspect().drew_on_gpu);
    EXPECT_TRUE(first == cpu_frame);
    // The GPU side is made on demand: a frame drawn on the CPU leaves it null.
    EXPECT_EQ(hybrid.backend->gpu_side(), nullptr);

    // Moved to the GPU: the GPU renderer's frame, the side made for it.
    hybrid.backend->set_side_for_test(hy::Side::Gpu);
    const auto on_gpu = hybrid.frame(parity::commands_of(picture, hk));
    ASSERT_TRUE(hybrid.backend->inspect().drew_on_gpu);
    ASSERT_NE(hybrid.backend->gpu_side(), nullptr);
    // The loop below indexes both frames by one counter, so a size mismatch has to stop the test
    // here.
    ASSERT_EQ(on_gpu.size(), gpu_frame.size());
    std::size_t differ = 0;
    int most = 0;
    for (std::size_t i = 0; i < on_gpu.size(); ++i) {
        differ += on_gpu[i] != gpu_frame[i];
        // Widened to int, so 10 - 12 is -2 and counts as 2 instead of wrapping. The largest
        // difference is printed on failure and helps tell a rounding slip from a wrong picture.
        most = std::max(most, std::abs(int{on_gpu[i]} - int{gpu_frame[i]}));
    }
    EXPECT_EQ(differ, 0u) << "most " << most;
    const auto v = parity::compare(on_gpu, cpu_frame, edges, W, H);
    EXPECT_TRUE(v.within()) << v.text();

    // And back: the CPU draws the whole frame again.
    hybrid.backend->set_side_for_test(hy::Side::Cpu);
    const auto back = hybrid.frame(parity::commands_of(picture, hk));
    EXPECT_FALSE(hybrid.backend->inspect().drew_on_gpu);
    // Exact equality also shows that nothing of the GPU's frame remains in the CPU's picture.
    EXPECT_TRUE(back == cpu_frame);
}

// A twin is the GPU texture kept for a CPU bitmap, with the version of the pixels it was filled
// from. Three cases are walked through in order: an unchanged version leaves it alone, a new
// version of the same size refills the same texture, and another size replaces it.
TEST(HybridGpuSide, TwinsAreMadeOnceAndFilledAgainOnANewVersion) {
    auto d = open_integrated();
    ASSERT_TRUE(d);
    // All levels are captured, so that the empty result below means no refill line was written at
    // any level.
    pennon::testing::LogLines lines("pennon_render_software::hybrid", pennon::testing::LogLines::AllLevels);
    Hybrid hybrid(32, 32, d);
    auto bitmap = *hybrid.backend->register_bitmap(solid(8, 8, {255, 0, 0, 255}));
    auto& soft = pennon_render_software::soft_bitmap(bitmap);
    hybrid.backend->set_side_for_test(hy::Side::Gpu);

    // take_twin() moves the twin out of the bitmap, so it must be put back, or the next frame
    // would find none and the identity checks would fail. The pointer serves only for comparing;
    // null and 0 stand for no twin.
    auto twin_of = [&] {
        auto twin = hy::take_twin(soft);
        std::pair<void*, std::uint64_t> seen{twin ? twin->copy.bitmap().get() : nullptr, twin ? twin->version : 0};
        if (twin) hy::put_twin(soft, std::move(twin));
        return seen;
    };
    auto first = hybrid.frame(bitmap_frame(bitmap));
    ASSERT_TRUE(hybrid.backend->inspect().drew_on_gpu);
    EXPECT_EQ((std::array<std::uint8_t, 4>{first[0], first[1], first[2], first[3]}),
              (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    const auto made = twin_of();
    ASSERT_NE(made.first, nullptr);
    EXPECT_EQ(made.second, soft.version.load());

    hybrid.frame(bitmap_frame(bitmap));
    EXPECT_EQ(twin_of(), made);  // the same texture, nothing uploaded again
    EXPECT_TRUE(lines.starting("The GPU's texture of a").empty());

    // This changes the CPU bitmap; the twin catches up when the next frame draws it.
    ASSERT_TRUE(hybrid.backend->update_texture(bitmap, solid(8, 8, {0, 0, 255, 255}),
                                               pennon_render::PixelRegion::for_whole_size(8, 8)));
    const auto refilled = hybrid.frame(bitmap_frame(bitmap));
    const auto after = twin_of();
    EXPECT_EQ(after.first, made.first);  // filled again in place
    EXPECT_EQ(after.second, soft.version.load());
    EXPECT_EQ((std::array<std::uint8_t, 4>{refilled[0], refilled[1], refilled[2], refilled[3]}),
              (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
    EXPECT_EQ(lines.starting("The GPU's texture of a 8x8 bitmap gets its pixels again").size(), 1u);

    // Another size: a new texture.
    ASSERT_TRUE(hybrid.backend->update_texture(bitmap, solid(4, 4, {0, 255, 0, 255}),
                                               pennon_render::PixelRegion::for_whole_size(4, 4)));
    hybrid.frame(bitmap_frame(bitmap));
    EXPECT_NE(twin_of().first, made.first);
}

// Follows a drawing the other way: the GPU renders into the twin, take_from_gpu() ties the result
// to the CPU bitmap, and read_back() delivers the pixels.
TEST(HybridGpuSide, ABitmapDrawnOnTheGpuReadsBackIntoItsCpuBitmap) {
    auto d = open_integrated();
    ASSERT_TRUE(d);
    Hybrid hybrid(32, 32, d);
    auto target = *hybrid.backend->create_texture_for_draw(16, 16);
    auto lent = hybrid.backend->gpu_for("a test drawing");
    ASSERT_TRUE(lent) << lent.error().display();
    // A reference to a side the backend owns: it must not be used after release_gpu_now() below.
    hy::GpuSide& side = lent->get();
    auto twin = hy::twin_bitmap(side, target);
    ASSERT_TRUE(twin);
    CommandList l;
    pennon_render::Matrix m;
    // Scales the unit rectangle to 16 by 16, the whole target, so the first pixel checked below
    // lies inside it.
    m.a = 16.0f;
    m.d = 16.0f;
    l.draw_rect(swf::Color{0, 200, 0, 255}, m);
    auto sync = side.renderer->render_offscreen(*twin, std::move(l), pennon_render::StageQuality::High,
                                                pennon_render::PixelRegion::for_whole_size(16, 16));
    ASSERT_TRUE(sync);
    ASSERT_TRUE(hybrid.backend->take_from_gpu(target, std::move(sync)));

    std::vector<std::uint8_t> px;
    pennon_render_software::read_back(
        pennon_render_software::sync_of(target),
        [&](std::span<const std::uint8_t> rows, std::size_t) { px.assign(rows.begin(), rows.end()); });
    ASSERT_EQ(px.size(), 16u * 16 * 4);
    // Within the GPU's rounding of a colour.
    EXPECT_EQ(px[0], 0);
    EXPECT_NEAR(px[1], 200, 1);
    EXPECT_EQ(px[2], 0);
    EXPECT_EQ(px[3], 255);
    // The twin holds that picture: current, nothing to upload.
    EXPECT_FALSE(hy::twin_bitmap_missing(target, side.side_id));
    auto& soft = pennon_render_software::soft_bitmap(target);
    auto t = hy::take_twin(soft);
    ASSERT_TRUE(t);
    // Taking the drawing back must leave both versions equal. If the twin lagged behind, its next
    // use would upload pixels that it already holds.
    EXPECT_EQ(t->version, soft.version.load());
    hy::put_twin(soft, std::move(t));

    // Without a side there is nothing to read back.
    hybrid.backend->release_gpu_now("a test");
    // A missing side comes back as an error value with its own detail text, even with a null sync
    // handle.
    auto none = hybrid.backend->take_from_gpu(target, nullptr);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().detail, "reading back without the GPU");
}

// Runs through two losses. The first costs the GPU side but leaves the way back open through a new
// device set; the second, counted on top of it, turns drawing on the GPU off.
TEST(HybridGpuSide, ALostDeviceSendsFramesToTheCpuAndCountsTheLoss) {
    pennon::testing::LogLines lines("pennon_render_software::hybrid");
    auto d = open_integrated();
    ASSERT_TRUE(d);
    Hybrid hybrid(64, 64, d);
    auto bitmap = *hybrid.backend->register_bitmap(solid(8, 8, {255, 0, 0, 255}));
    hybrid.backend->set_side_for_test(hy::Side::Gpu);
    hybrid.frame(bitmap_frame(bitmap));
    ASSERT_TRUE(hybrid.backend->inspect().drew_on_gpu);
    const std::uint32_t sides = pennon_memory::memory_ceiling::gpu_sides();
    // The count covers the whole process, so the test later looks for a drop of one rather than
    // for zero. Being at least 1 also keeps the unsigned sides - 1 from wrapping.
    EXPECT_GE(sides, 1u);

    d->device.lose_for_test("a test loss");
    // The frame that meets the loss is not dropped: the CPU draws it, and its first byte is the
    // bitmap's red, 255.
    const auto cpu = hybrid.frame(bitmap_frame(bitmap));
    EXPECT_FALSE(hybrid.backend->inspect().drew_on_gpu);  // at once
    EXPECT_EQ(hybrid.backend->gpu_side(), nullptr);
    EXPECT_EQ(pennon_memory::memory_ceiling::gpu_sides(), sides - 1);
    EXPECT_EQ(hybrid.backend->gpu_state().losses.losses(), 1u);
    EXPECT_TRUE(hybrid.backend->gpu_state().pending_give_back.has_value());
    EXPECT_FALSE(hybrid.backend->inspect().raster_off.has_value());  // the first loss is borne
    EXPECT_EQ(lines.starting("Let go of the GPU side: the device was lost").size(), 1u);
    ASSERT_EQ(cpu.size(), 64u * 64 * 4);
    EXPECT_EQ(cpu[0], 255);

    // Asked of the GPU again before the device set is replaced: still the CPU.
    hybrid.backend->set_side_for_test(hy::Side::Gpu);
    hybrid.frame(bitmap_frame(bitmap));
    EXPECT_FALSE(hybrid.backend->inspect().drew_on_gpu);
    EXPECT_EQ(hybrid.backend->gpu_side(), nullptr);

    // A new device set: frames go to the GPU again, and a second loss soon
    // after keeps them on the CPU.
    auto d2 = open_integrated();
    ASSERT_TRUE(d2);
    // The new set must be attached before the GPU is asked for. Attaching it does not clear the
    // loss count, which is why the next loss makes 2.
    hybrid.backend->attach_device(d2);
    hybrid.backend->set_side_for_test(hy::Side::Gpu);
    hybrid.frame(bitmap_frame(bitmap));
    ASSERT_TRUE(hybrid.backend->inspect().drew_on_gpu);
    d2->device.lose_for_test("another test loss");
    hybrid.frame(bitmap_frame(bitmap));
    EXPECT_EQ(hybrid.backend->gpu_state().losses.losses(), 2u);
    EXPECT_EQ(hybrid.backend->inspect().raster_off,
              std::optional<std::string>("the GPU was lost while drawing frames"));
    // With raster_off set, a request for the GPU still leaves the frame on the CPU, and no side is
    // made.
    hybrid.backend->set_side_for_test(hy::Side::Gpu);
    hybrid.frame(bitmap_frame(bitmap));
    EXPECT_FALSE(hybrid.backend->inspect().drew_on_gpu);
    EXPECT_EQ(hybrid.backend->gpu_side(), nullptr);
    EXPECT_EQ(lines.starting("The GPU was lost 2 times while drawing frames").size(), 1u);
}

}  // namespace

}  // namespace gpu_frames_test
