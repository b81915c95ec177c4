// What a new GPU renderer starts with: the device set's sample count for the
// lowest quality, and the adapter's upload rules less the Adreno 4xx whole
// uploads (its text bitmaps take partial uploads).
#include "render/gpu/device/uploads.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"

#include <gtest/gtest.h>

namespace set_up_test {
namespace {

using namespace pennon_render_gpu;
using Backend = GpuRenderBackend<PictureTarget>;
using pennon_webgpu::Api;
using pennon_webgpu::TextureFormat;

TEST(GpuSetUp, StartsAtTheLowestQualitysSampleCount) {
    auto d = pennon_render_gpu::testing::open_descriptors();
    ASSERT_TRUE(d);
    auto made =
        Backend::create(d, PictureTarget(32, 32, TextureFormat::Rgba8Unorm), pennon_render_gpu::testing::fake_env({}));
    ASSERT_TRUE(made);
    const auto& surface = (*made)->surface_key();
    EXPECT_EQ(surface.quality, pennon_render::StageQuality::Low);
    EXPECT_EQ(surface.sample_count,
              d->quality_sample_count(pennon_render::StageQuality::Low, TextureFormat::Rgba8Unorm));
    (*made)->set_quality(pennon_render::StageQuality::High);
    EXPECT_EQ((*made)->surface_key().sample_count,
              d->quality_sample_count(pennon_render::StageQuality::High, TextureFormat::Rgba8Unorm));
}

TEST(GpuSetUp, Adreno400sDropWholeUploadsOthersKeepTheirRules) {
    struct Case {
        const char* name;
        const char* driver;
        bool decided_whole;  // what the adapter's rules alone give
        bool whole;          // what the renderer keeps
    };
    const Case cases[] = {
        {"Adreno (TM) 430", "", true, false},         {"Adreno (TM) 405", "", true, false},
        {"Adreno (TM) 630", "", true, true},          {"Adreno (TM) 540", "", false, false},
        {"Adreno (TM) 430", "V@146.0", false, false},  // a fixed driver
    };
    auto d = pennon_render_gpu::testing::open_descriptors();
    ASSERT_TRUE(d);
    const auto real = d->info;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + std::string(" ") + c.driver);
        d->info.backend = Api::Gl;
        d->info.vendor = 0x5143;
        d->info.name = c.name;
        d->info.driver_info = c.driver;
        const Uploads decided = Uploads::decide(Api::Gl, 0x5143, c.name, c.driver);
        ASSERT_EQ(decided.whole, c.decided_whole);
        auto made = Backend::create(d, PictureTarget(16, 16, TextureFormat::Rgba8Unorm),
                                    pennon_render_gpu::testing::fake_env({}));
        ASSERT_TRUE(made);
        Uploads kept = decided;
        kept.whole = c.whole;
        EXPECT_EQ((*made)->upload_strategy(), kept);
    }
    d->info = real;
}

}  // namespace
}  // namespace set_up_test
