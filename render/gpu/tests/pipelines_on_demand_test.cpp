/*
 * Checks how pipeline variants are handed out while background jobs compile them. Inside a frame a
 * request can be refused with a null pointer, and end_frame then returns true to say that
 * something was left out. The OnDemand tests put requests to a ShapePipeline and the device's
 * compiler directly, while the OnDemandFrames tests submit whole frames and read the backend's
 * draw_whole and take_dropped_frame. Holding the compiler keeps its jobs pending and
 * gpu_jobs::wait drains them, so the tests decide whether a job or a request comes first.
 */
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/gpu_jobs.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/pipelines/pipelines.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace pennon_render_gpu::pipelines_on_demand_test {
namespace {

using namespace std::chrono_literals;
using pennon_webgpu::TextureFormat;

struct OnDemand : ::testing::Test {
    void SetUp() override {
        d = testing::open_descriptors();
        ASSERT_TRUE(d);
        set = pipelines_for(*d, 1, TextureFormat::Rgba8Unorm);
        ASSERT_TRUE(set);
    }
    // A recipe no earlier test of this device compiled.
    ShapePipeline& fresh() { return *set->gradient_stroke; }
    // A fatal assertion returns from this helper only: when jobs are left after 60 seconds the
    // test is marked failed, but its remaining lines still run.
    void wait_for_jobs() { ASSERT_EQ(gpu_jobs::wait(60s).second, 0u); }

    std::shared_ptr<Descriptors> d;
    std::shared_ptr<Pipelines> set;
};

TEST_F(OnDemand, AVariantIsCompiledInTheBackgroundForFourFramesThenInline) {
    auto& c = d->pipeline_compiler;
    auto& sp = fresh();
    // With the job held, the refusals below depend on the number of frames and not on how fast a
    // thread compiles.
    c.hold_for_test(true);
    c.begin_frame(true);
    EXPECT_EQ(sp.get(d->device, std::nullopt, &c), nullptr);
    EXPECT_TRUE(c.end_frame());
    EXPECT_EQ(gpu_jobs::running(), 1u);
    // Frames two to four: each is refused again, yet the job count stays at 1 because the pending
    // variant is not queued a second time.
    for (int later = 1; later <= 3; ++later) {
        c.begin_frame(true);
        EXPECT_EQ(sp.get(d->device, std::nullopt, &c), nullptr) << later;
        EXPECT_TRUE(c.end_frame());
        EXPECT_EQ(gpu_jobs::running(), 1u) << "sent once";
    }
    // The fifth frame gets its pipeline although the job is still held, so it was compiled by the
    // request itself; nothing was refused and end_frame returns false.
    c.begin_frame(true);
    const auto* inline_made = sp.get(d->device, std::nullopt, &c);
    ASSERT_NE(inline_made, nullptr);
    EXPECT_FALSE(c.end_frame());
    // The hold has to end before the wait, or the job would stay pending until the time runs out.
    c.hold_for_test(false);
    wait_for_jobs();
    // The job found it compiled: the same pipeline stays.
    EXPECT_EQ(sp.get(d->device, std::nullopt, &c), inline_made);
}

TEST_F(OnDemand, AVariantTheThreadCompiledIsServedInTheNextFrame) {
    auto& c = d->pipeline_compiler;
    auto& sp = fresh();
    c.begin_frame(true);
    EXPECT_EQ(sp.get(d->device, MaskState::NoMask, &c), nullptr);
    c.end_frame();
    wait_for_jobs();
    EXPECT_TRUE(sp.compiled(MaskState::NoMask));
    EXPECT_TRUE(sp.compiled(MaskState::ClearMaskStencil));  // the masked job made every masked variant
    // Asks for a masked variant other than the one requested before, which works because one job
    // made them all.
    c.begin_frame(true);
    EXPECT_NE(sp.get(d->device, MaskState::DrawMaskedContent, &c), nullptr);
    EXPECT_FALSE(c.end_frame());
}

TEST_F(OnDemand, AMaskedRefusalHoldsForTheRestOfItsFrame) {
    auto& c = d->pipeline_compiler;
    auto& sp = fresh();
    c.begin_frame(true);
    EXPECT_EQ(sp.get(d->device, MaskState::DrawMaskStencil, &c), nullptr);
    // Waiting while the frame is still open lets the compile finish between two requests of the
    // same frame.
    wait_for_jobs();
    ASSERT_TRUE(sp.compiled(MaskState::DrawMaskedContent));
    // Compiled meanwhile, but this frame already said no to the recipe's masks.
    EXPECT_EQ(sp.get(d->device, MaskState::DrawMaskedContent, &c), nullptr);
    // Without a stencil the plain variant is its own question.
    EXPECT_EQ(sp.get(d->device, std::nullopt, &c), nullptr);
    c.end_frame();
    // The plain variant was queued by its own request, so it needs this second wait before the
    // next frame can be served both.
    wait_for_jobs();
    c.begin_frame(true);
    EXPECT_NE(sp.get(d->device, MaskState::DrawMaskedContent, &c), nullptr);
    EXPECT_NE(sp.get(d->device, std::nullopt, &c), nullptr);
    EXPECT_FALSE(c.end_frame());
}

TEST_F(OnDemand, OutsideAFrameOrWithBackgroundOffEveryRequestIsServed) {
    auto& c = d->pipeline_compiler;
    // The requests in this test differ in recipe or variant, so none is served merely because an
    // earlier line compiled it.
    EXPECT_NE(set->gradient->get(d->device, MaskState::NoMask, &c), nullptr);  // outside a frame
    c.begin_frame(false);
    EXPECT_NE(set->bitmap_stroke->get(d->device, std::nullopt, &c), nullptr);
    EXPECT_NE(set->bitmap_stroke->get(d->device, MaskState::DrawMaskStencil, &c), nullptr);
    EXPECT_FALSE(c.end_frame());
    EXPECT_NE(set->alpha_mask->get(d->device, std::nullopt, nullptr), nullptr);
    EXPECT_EQ(gpu_jobs::running(), 0u);
}

TEST_F(OnDemand, TwoThreadsAskingForOneVariantGetTheSamePipeline) {
    auto& sp = fresh();
    // Each thread writes its own slot, and the slots are read only after the join, so the test
    // itself adds no race.
    const pennon_webgpu::RenderPipeline* got[2] = {};
    std::thread other([&] { got[1] = &sp.compile(d->device, MaskState::DrawMaskedContent); });
    got[0] = &sp.compile(d->device, MaskState::DrawMaskedContent);
    other.join();
    EXPECT_EQ(got[0], got[1]);
    EXPECT_TRUE(static_cast<bool>(*got[0]));
}

TEST_F(OnDemand, JobsQueuedAtExitDoNothingAndCountAsFinished) {
    auto& c = d->pipeline_compiler;
    auto& sp = fresh();
    c.hold_for_test(true);
    c.begin_frame(true);
    EXPECT_EQ(sp.get(d->device, std::nullopt, &c), nullptr);
    c.end_frame();
    // Set while the job is still held: released first, the job could compile the variant before it
    // saw the flag.
    gpu_jobs::ENDING.store(true);
    c.hold_for_test(false);
    EXPECT_EQ(gpu_jobs::wait(60s).second, 0u);
    EXPECT_FALSE(sp.compiled(std::nullopt));
    // The flag outlives the fixture, so it must be cleared for later tests. The checks above are
    // EXPECTs, which let this line run even when they fail.
    gpu_jobs::ENDING.store(false);
}

// A 32x32 picture whose pipelines are made in the background, as on the desktop;
// its first, empty frame submitted.
void open_background_backend(std::shared_ptr<Descriptors>& d, std::unique_ptr<GpuRenderBackend<PictureTarget>>& b) {
    // Fatal assertions need a function returning void, so the results leave through the references
    // and callers check with ASSERT_NO_FATAL_FAILURE.
    d = testing::open_descriptors();
    ASSERT_TRUE(d);
    // Set before the backend is created, so even its first frame runs with background compiling.
    d->background_pipelines = true;
    auto made = GpuRenderBackend<PictureTarget>::create(d, PictureTarget(32, 32, TextureFormat::Rgba8Unorm),
                                                        testing::fake_env({}));
    ASSERT_TRUE(made);
    b = std::move(*made);
    b->submit_frame({0, 0, 0, 255}, {}, {});
}

TEST(OnDemandFrames, AFrameSkippingADrawIsFollowedByAWholeOne) {
    std::shared_ptr<Descriptors> d;
    std::unique_ptr<GpuRenderBackend<PictureTarget>> backend;
    ASSERT_NO_FATAL_FAILURE(open_background_backend(d, backend));
    auto& b = *backend;
    ASSERT_FALSE(b.draw_whole());
    pennon_render::CommandList frame;
    pennon_render::Matrix square;
    // The rectangle is a unit square scaled by the matrix, here to 8 by 8 pixels.
    square.a = square.d = 8;
    frame.draw_rect(swf::Color{255, 0, 0, 255}, square);
    d->pipeline_compiler.hold_for_test(true);
    // Read before the submit, which may itself start the compile. Had the pipeline existed
    // already, no draw would wait and the test would show nothing.
    const bool was_compiled = pipelines_for(*d, 1, TextureFormat::Rgba8Unorm)->color->compiled(std::nullopt);
    b.submit_frame({0, 0, 0, 255}, pennon_render::CommandList(frame), {});
    // The rectangle's pipeline was not there: its draw waited, and the next frame is drawn whole.
    ASSERT_FALSE(was_compiled);
    EXPECT_TRUE(b.draw_whole());
    d->pipeline_compiler.hold_for_test(false);
    ASSERT_EQ(gpu_jobs::wait(60s).second, 0u);
    // The same list is submitted again, which is why the first submit was given a copy.
    b.submit_frame({0, 0, 0, 255}, pennon_render::CommandList(frame), {});
    EXPECT_FALSE(b.draw_whole());
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

TEST(OnDemandFrames, ACacheDrawThatWaitedDropsTheFrameSoItsCachesAreDrawnAgain) {
    std::shared_ptr<Descriptors> d;
    std::unique_ptr<GpuRenderBackend<PictureTarget>> backend;
    ASSERT_NO_FATAL_FAILURE(open_background_backend(d, backend));
    auto& b = *backend;
    ASSERT_FALSE(b.take_dropped_frame());
    auto texture = b.create_empty_texture(16, 16);
    ASSERT_TRUE(texture);
    // Builds a new entry for each submit, since the command list is moved into it.
    auto cache_of_a_square = [&] {
        pennon_render::CommandList drawn;
        pennon_render::Matrix square;
        square.a = square.d = 8;
        drawn.draw_rect(swf::Color{255, 0, 0, 255}, square);
        std::vector<pennon_render::BitmapCacheEntry> caches(1);
        caches[0].handle = *texture;
        caches[0].commands = std::move(drawn);
        caches[0].clear = {0, 0, 0, 0};
        return caches;
    };
    // Caches may be drawn with another sample count than the picture, and pipelines are kept per
    // count, so the check below must look in the matching set.
    const std::uint32_t samples = b.cache_drawing()->samples;
    d->pipeline_compiler.hold_for_test(true);
    const bool was_compiled = pipelines_for(*d, samples, TextureFormat::Rgba8Unorm)->color->compiled(std::nullopt);
    // The frame's own command list is empty, so only the cache's rectangle can cause the drop.
    b.submit_frame({0, 0, 0, 255}, {}, cache_of_a_square());
    // The cache's rectangle waited for its pipeline: the cache is short, so the player is told to draw it again.
    ASSERT_FALSE(was_compiled);
    EXPECT_TRUE(b.take_dropped_frame());
    d->pipeline_compiler.hold_for_test(false);
    ASSERT_EQ(gpu_jobs::wait(60s).second, 0u);
    b.submit_frame({0, 0, 0, 255}, {}, cache_of_a_square());
    EXPECT_FALSE(b.take_dropped_frame());
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

}  // namespace
}  // namespace pennon_render_gpu::pipelines_on_demand_test
