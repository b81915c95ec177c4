/*
 * Checks how many threads make pipelines ahead of the frames, which adapters get the full set, how
 * the jobs are grouped and counted, and one whole run on the software driver. The first two tests
 * only feed values to the deciding functions. The last goes the full way: it puts a junk cache
 * file in place, opens a device on it, warms up a backend, draws a frame and compares the file
 * with the driver's data. It learns the cache key from a first device, because the file has to be
 * there before the second one opens.
 */
#include "render/gpu/pipelines/warm_up.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/gpu_jobs.hpp"
#include "render/gpu/filters/blur_compute.hpp"
#include "render/gpu/filters/filters.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/pipelines/pipeline_cache.hpp"
#include "render/gpu/reports.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <fstream>

namespace pennon_render_gpu::warm_up_test {
namespace {

namespace fs = std::filesystem;
namespace wgpu = pennon_webgpu;

TEST(WarmUp, WorkersAreHalfTheProcessorsFromOneToFour) {
    // Odd counts round down, so 3 gives 1 and 7 gives 3. An unknown count and a single processor
    // give 1 rather than 0, and 16 stops at 4.
    const std::pair<std::optional<unsigned>, std::uint32_t> cases[] = {
        {std::nullopt, 1}, {1, 1}, {2, 1}, {3, 1}, {6, 3}, {7, 3}, {8, 4}, {16, 4}};
    for (auto [n, expected] : cases) EXPECT_EQ(warm_up_workers(n), expected) << n.value_or(0);
}

// The name alone is enough (vendor 1 with an upper-case name), and so is a vendor number alone
// (the adapter named x). The first case shows that the GPU is looked at before the variable: "0"
// doesn't turn the full set off there.
TEST(WarmUp, EveryPipelineIsMadeOnQualcommOrWhenAsked) {
    using wgpu::Api;
    const struct {
        wgpu::AdapterInfo info;
        std::map<std::string, std::string> env;
        bool all;
        const char* reason;
    } cases[] = {
        {testing::adapter(Api::Vulkan, 0x5143, 1, "Adreno (TM) 640"),
         {{"PENNON_WARM_UP_ALL", "0"}},
         true,
         "Qualcomm GPU"},
        {testing::adapter(Api::Vulkan, 1, 1, "ADRENO 730"), {}, true, "Qualcomm GPU"},
        {testing::adapter(Api::Vulkan, 0x4D4F4351, 1, "x"), {}, true, "Qualcomm GPU"},
        {testing::adapter(Api::Vulkan, 0x10de, 1, "GeForce"), {{"PENNON_WARM_UP_ALL", ""}}, true, "PENNON_WARM_UP_ALL"},
        {testing::adapter(Api::Vulkan, 0x10de, 1, "GeForce"), {{"PENNON_WARM_UP_ALL", "0"}}, false, nullptr},
        {testing::adapter(Api::Vulkan, 0x10de, 1, "GeForce"), {}, false, nullptr},
    };
    for (const auto& c : cases) {
        auto d = decide_warm_up_all(c.info, testing::fake_env(c.env));
        EXPECT_EQ(d.all, c.all) << c.info.name;
        // A null reason marks the cases where none is expected; what the decision holds then is
        // not checked.
        if (c.reason) {
            EXPECT_STREQ(d.reason, c.reason);
        }
    }
}

TEST(WarmUp, JobsOfTheFirstGroupComeFirst) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    auto plain = warm_up_jobs(*d, wgpu::TextureFormat::Rgba8Unorm, false);
    // The filters' five pipelines, and the two compute ones where blurs are computed.
    const std::size_t filters = filters_of(*d).blur.compute ? 7 : 5;
    EXPECT_EQ(plain.first_count, 5u);
    // That makes 5 + 2 + 5 = 12 jobs, or 14 where blurs are computed.
    EXPECT_EQ(plain.jobs.size(), 7u + filters);  // and the two stroke pipelines; Medium draws with High's samples
    // All: the single-sampled set joins High, with the four other bitmap blends of each set.
    auto all = warm_up_jobs(*d, wgpu::TextureFormat::Rgba8Unorm, true);
    EXPECT_EQ(all.first_count, 10u);
    // 10 first, 4 strokes (two for each of the two sets), the filters, then 8 blends (four for
    // each set): 27 jobs, or 29 where blurs are computed.
    EXPECT_EQ(all.jobs.size(), 10u + 4u + filters + 8u);
}

// Returns null when the request or the creation fails, so callers must check. What the request
// learned about the cache in dir goes on through the options, since Descriptors::create isn't
// given dir.
std::shared_ptr<Descriptors> open_with_cache(const fs::path& dir) {
    pennon_testlib::use_software_driver();
    wgpu::InstanceDescriptor desc;
    desc.backends = wgpu::api_bit(wgpu::Api::Vulkan);
    desc.flags.validation = true;
    auto instance = wgpu::Instance::create(desc);
    auto made =
        request_adapter_and_device_on(desc.backends, instance, nullptr, wgpu::PowerPreference::None, false, dir);
    if (!made) return nullptr;
    Descriptors::Options options;
    options.pipeline_cache_path = made->pipeline_cache_path;
    options.pipeline_cache_read = made->pipeline_cache_read;
    auto d = Descriptors::create(instance, made->adapter, made->device, made->queue, options);
    if (d) d->wait_limit = std::chrono::seconds(120);
    return d;
}

TEST(WarmUp, MakesThePipelinesBeforeTheFramesAndKeepsTheCacheFile) {
    // The process id keeps two runs at the same time out of each other's directory, and what an
    // earlier run with the same id left is removed first.
    const fs::path dir = fs::temp_directory_path() / ("pennon-warm-up-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto probe = testing::open_descriptors();
    ASSERT_TRUE(probe);
    const auto key = pipeline_cache_key(probe->info);
    ASSERT_TRUE(key);
    // A damaged file: the driver sets it aside and the device starts with an empty cache.
    const std::vector<std::uint8_t> junk(300, 0xAB);
    {
        std::ofstream out(dir / *key, std::ios::binary);
        out.write(reinterpret_cast<const char*>(junk.data()), static_cast<std::streamsize>(junk.size()));
    }
    auto d = open_with_cache(dir);
    ASSERT_TRUE(d);
    auto made = GpuRenderBackend<PictureTarget>::create(d, PictureTarget(64, 48, wgpu::TextureFormat::Rgba8Unorm),
                                                        testing::fake_env({}));
    ASSERT_TRUE(made);
    auto& b = **made;
    b.set_quality(pennon_render::StageQuality::High);
    // The counter is global and other tests may have raised it, so only the rise from here is
    // compared: 25 + 4 = 29.
    const std::uint64_t before = perf::PIPELINES.load();
    b.start_warm_up();
    ASSERT_TRUE(b.warm_up());
    // The pipelines are made by background jobs, so the checks below hold only once these have
    // finished.
    ASSERT_TRUE(gpu_jobs::wait_for_finish(std::chrono::seconds(300)));
    EXPECT_TRUE(b.warm_up()->ready());
    EXPECT_TRUE(b.warm_up()->work());
    EXPECT_EQ(b.warm_up()->cancel(), 0u);
    // Five pipelines of five variants, and the two stroke pipelines of two.
    EXPECT_EQ(perf::PIPELINES.load() - before, 5u * 5u + 2u * 2u);
    EXPECT_NE(d->last_given_ms(1), 0u);
    // A frame at High finds every pipeline made.
    pennon_render::CommandList commands;
    pennon_render::Matrix m;
    m.a = 10;
    m.d = 10;
    commands.draw_rect({1, 2, 3, 255}, m);
    b.submit_frame({0, 0, 0, 255}, std::move(commands), {});
    // Still 29: a pipeline that the warm-up had missed would have been made by this frame and
    // counted.
    EXPECT_EQ(perf::PIPELINES.load() - before, 5u * 5u + 2u * 2u);
    EXPECT_EQ(d->instance.validation_messages(), 0u);
    // The file is the driver's data once it grew past what it held at the start, else untouched.
    auto* cache = d->load_pipeline_cache();
    ASSERT_TRUE(cache);
    EXPECT_EQ(cache->path(), dir / *key);
    if (cache->written_this_session() == 0) EXPECT_EQ(read_pipeline_cache(dir / *key), junk);
    else EXPECT_EQ(read_pipeline_cache(dir / *key), d->device.pipeline_cache_data());
    fs::remove_all(dir);
}

}  // namespace
}  // namespace pennon_render_gpu::warm_up_test
