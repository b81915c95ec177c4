// The advanced-blend self-check over the GPU side's life on lavapipe described
// as an integrated GPU: started when the side is made (the note says
// checking), its answer looked for at the next frames and kept in
// "gpu-advanced-blends" (lavapipe gives none: unchecked, one timeout).
#include <gtest/gtest.h>

#include "render/software/hybrid/notes/advanced_note.hpp"
#include "render/software/hybrid/tests/gpu_side/lavapipe_hybrid.hpp"
#include "render/software/hybrid/tests/notes/note_test_folder.hpp"
#include "testlib/logs/log_lines.hpp"

namespace advanced_join_test {

namespace {

using namespace pennon_render_software::hybrid::testing;
namespace an = pennon_render_software::hybrid::advanced_note;

std::optional<an::Note> advanced_note_in(const NoteFolder& folder) {
    return an::Note::read(folder.note("gpu-advanced-blends"));
}

TEST(HybridAdvancedBlends, TheSelfCheckStartsWithTheSideAndIsAnsweredAtLaterFrames) {
    NoteFolder folder;
    pennon::testing::LogLines lines("pennon_render_software::hybrid", pennon::testing::LogLines::AllLevels);
    auto d = open_integrated();
    ASSERT_TRUE(d);
    auto b = hy::HybridRenderBackend::with_raster_thread_bench(32, 32, folder.path());
    b->set_picture_hook([](auto, auto, auto, auto) {});
    // No family rule, as on a GL PowerVR.
    b->set_advanced_rule_for_test(std::nullopt);
    b->attach_device(d);
    ASSERT_TRUE(b->device_notes().has_value());
    ASSERT_TRUE(b->device_notes()->advanced.check_due());
    auto bitmap = *b->register_bitmap(solid(8, 8, {255, 0, 0, 255}));

    b->set_side_for_test(hy::Side::Gpu);
    b->submit_frame(swf::Color{255, 255, 255, 255}, bitmap_frame(bitmap), {});
    ASSERT_TRUE(b->inspect().drew_on_gpu);
    ASSERT_TRUE(advanced_note_in(folder).has_value());
    EXPECT_EQ(advanced_note_in(folder)->step, an::Step::Checking);

    // Its answer is looked for at the next frames.
    for (int i = 0; i < 200 && advanced_note_in(folder)->step == an::Step::Checking; ++i) {
        d->device.poll(true);
        b->submit_frame(swf::Color{255, 255, 255, 255}, bitmap_frame(bitmap), {});
    }
    const auto answered = advanced_note_in(folder);
    ASSERT_TRUE(answered.has_value());
    EXPECT_EQ(answered->step, an::Step::Unchecked);
    EXPECT_EQ(answered->timeouts, 1u);
    std::size_t said = 0;
    for (const auto& l : lines.lines()) said += l.find("self-check started on") != std::string::npos;
    EXPECT_EQ(said, 1u);
}

// The device set's own facts reach the verdict: lavapipe offers no advanced
// blend equations, so their family rule keeps them off with no note and no
// self-check.
TEST(HybridAdvancedBlends, TheDeviceSetsRuleKeepsThemOffOnLavapipe) {
    NoteFolder folder;
    auto d = open_integrated();
    ASSERT_TRUE(d);
    ASSERT_EQ(d->device.features() & pennon_webgpu::FeatureAdvancedBlend, 0u) << "this driver offers the equations";
    auto b = hy::HybridRenderBackend::with_raster_thread_bench(32, 32, folder.path());
    b->set_picture_hook([](auto, auto, auto, auto) {});
    b->attach_device(d);
    ASSERT_TRUE(b->device_notes().has_value());
    EXPECT_EQ(b->device_notes()->advanced.outcome, hy::AdvancedVerdict::Outcome::DeviceOff);
    EXPECT_FALSE(b->device_notes()->advanced.check_due());
    EXPECT_FALSE(d->advanced_blends_on.load());
    auto bitmap = *b->register_bitmap(solid(8, 8, {255, 0, 0, 255}));
    b->set_side_for_test(hy::Side::Gpu);
    b->submit_frame(swf::Color{255, 255, 255, 255}, bitmap_frame(bitmap), {});
    EXPECT_FALSE(advanced_note_in(folder).has_value());
}

}  // namespace

}  // namespace advanced_join_test
