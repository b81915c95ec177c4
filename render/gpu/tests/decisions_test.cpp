/*
 * Checks how sample counts, draw fallbacks and bitmap samplers are chosen for a GPU device. The
 * first tests pass plain values to functions that pick a wanted count from the quality, cut it by
 * a cap, then halve it until both masks offer it. The device tests open descriptors on the
 * software driver, change settings through setters or direct writes, and read back the decision or
 * the number of built pipeline sets. Each device test opens its own descriptors, but environment
 * variables belong to the whole process.
 */
#include "base/tests/capture.hpp"
#include "render/backend.hpp"
#include "render/gpu/device/bitmap_samplers.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/sample_counts.hpp"
#include "render/gpu/device/unverified.hpp"
#include "render/gpu/pipelines/pipelines.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace pennon_render_gpu::decisions_test {
namespace {

using pennon_render::StageQuality;
using pennon_webgpu::DeviceType;
using pennon_webgpu::TextureFormat;
namespace sc = sample_counts;

TEST(SampleCounts, WantedCapsAndTheAdaptersFit) {
    struct Want {
        StageQuality quality;
        bool softer, keeps;
        std::uint32_t high, want;
    };
    // Softer edges halve Medium from 4 to 2 unless keeps is set, and hold High and Best to 4.
    // Without softer, High takes the high argument as it is. The qualities that name their own
    // grid ignore both: High8x8 gives 8 though softer is set and high is 4.
    const Want wants[] = {
        {StageQuality::Low, false, false, 8, 1},
        {StageQuality::Medium, false, false, 8, 4},
        {StageQuality::Medium, true, false, 8, 2},
        {StageQuality::Medium, true, true, 8, 4},
        {StageQuality::High, false, false, 8, 8},
        {StageQuality::Best, true, false, 8, 4},
        {StageQuality::High, true, false, 4, 4},
        {StageQuality::High8x8, true, false, 4, 8},
        {StageQuality::High8x8Linear, false, false, 4, 8},
        {StageQuality::High16x16, false, false, 4, 16},
        {StageQuality::High16x16Linear, true, true, 4, 16},
    };
    for (auto w : wants)
        EXPECT_EQ(sc::wanted(w.quality, w.softer, w.keeps, w.high), w.want) << static_cast<int>(w.quality);

    // The whole text has to be a number: a leading plus passes, but a blank, a minus or a trailing
    // letter gives no cap. 99999999999 is past the largest 32-bit value, 4294967295, and is
    // refused, not cut down. "0" is a real cap of 0, which capped then raises to 1.
    const std::pair<std::optional<std::string_view>, std::optional<std::uint32_t>> caps[] = {
        {"0", 0u},
        {"3", 3u},
        {"+4", 4u},
        {" 4", std::nullopt},
        {"4 ", std::nullopt},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"4x", std::nullopt},
        {"99999999999", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (auto [value, cap] : caps) EXPECT_EQ(sc::parse_cap(value), cap) << value.value_or("(unset)");

    // capped can set this flag and clear it again, so its value has to be read before the next
    // call.
    bool intel = false;
    EXPECT_EQ(sc::capped(16, 0u, false, &intel), 1u);
    EXPECT_EQ(sc::capped(4, 3u, false, &intel), 3u);
    EXPECT_EQ(sc::capped(16, 8u, true, &intel), 8u);  // a cap set: Intel's rule does not apply
    EXPECT_FALSE(intel);
    EXPECT_EQ(sc::capped(16, std::nullopt, true, &intel), 4u);
    EXPECT_TRUE(intel);
    // The rule's limit is 4, so a wanted 4 is left alone and the flag goes back to false. It tells
    // that the rule lowered the count, not that the rule applies.
    EXPECT_EQ(sc::capped(4, std::nullopt, true, &intel), 4u);
    EXPECT_FALSE(intel);
    EXPECT_EQ(sc::capped(0, std::nullopt, false, &intel), 1u);

    // Each count is its own bit in these masks. fit needs the bit in both and halves until it has
    // one: 8 against 1 | 4 stops at 4, and 8 against 1 | 2 passes 4 and stops at 2.
    const std::uint32_t all = 1 | 2 | 4 | 8 | 16;
    EXPECT_EQ(sc::fit(3, all, all), 1u);  // not a power of two: halved without a try
    EXPECT_EQ(sc::fit(8, 1 | 4, all), 4u);
    EXPECT_EQ(sc::fit(8, all, 1 | 2), 2u);
    EXPECT_EQ(sc::fit(16, all, all), 16u);
    // Both masks offer 32, yet the answer is 16: fit has a ceiling besides the masks.
    EXPECT_EQ(sc::fit(32, 32 | all, 32 | all), 16u);
    EXPECT_EQ(sc::fit(4, 1, 1), 1u);
}

TEST(SampleCounts, HighQualityFromRulesMemoryAndScreen) {
    const std::uint64_t gib8 = std::uint64_t{8} << 30;
    const std::pair<std::uint32_t, std::uint32_t> hd{1920, 1080};
    // This budget sits exactly on the limit. At 1920x1080 the step from 4x to 8x comes to 64 bytes
    // a pixel: 2,073,600 pixels give 132,710,400 bytes, shown as 126 MB, and four times that is
    // 530,841,600.
    const MemoryReport own{530'841'600, 0, 0, false};
    struct Case {
        std::optional<std::string_view> rule;
        FrontendRecord record;
        DeviceType type;
        std::optional<MemoryReport> report;
        std::uint32_t count;
        std::string line;
    };
    // The first rows spoil one input each, so the reason in the line comes from that input. A Cpu
    // device counts as having no known budget even with a report. One byte under the limit still
    // prints 506 MB, as bytes are compared but the text rounds down. An integrated GPU gets a
    // quarter of the system's memory, 2048 MB of 8192, and the report's last field set to true
    // leads to the same share. At 7680x4320 the step is 2025 MB, and four times that is 8100 MB,
    // over the share.
    const Case cases[] = {
        {"Intel (8x is slow there)",
         {gib8, hd},
         DeviceType::DiscreteGpu,
         own,
         4,
         "High quality multisamples 4x, not 8x, on Intel (8x is slow there)"},
        {std::nullopt,
         {std::nullopt, hd},
         DeviceType::DiscreteGpu,
         own,
         4,
         "High quality multisamples 4x, not 8x: the system's memory is unknown"},
        {std::nullopt,
         {std::uint64_t{4} << 30, hd},
         DeviceType::DiscreteGpu,
         own,
         4,
         "High quality multisamples 4x, not 8x: memory is tight (4096 MB, under 4.5 GB)"},
        {std::nullopt,
         {gib8, std::nullopt},
         DeviceType::DiscreteGpu,
         own,
         4,
         "High quality multisamples 4x, not 8x: the screen's size is unknown"},
        {std::nullopt,
         {gib8, hd},
         DeviceType::DiscreteGpu,
         std::nullopt,
         4,
         "High quality multisamples 4x, not 8x: the GPU's memory budget is unknown"},
        {std::nullopt,
         {gib8, hd},
         DeviceType::Cpu,
         own,
         4,
         "High quality multisamples 4x, not 8x: the GPU's memory budget is unknown"},
        {std::nullopt,
         {gib8, hd},
         DeviceType::DiscreteGpu,
         own,
         8,
         "High quality multisamples 8x (no GPU rule against it): the GPU's own budget (506 MB) covers 4x the 126 MB "
         "that 8x takes over 4x at 1920x1080"},
        {std::nullopt,
         {gib8, hd},
         DeviceType::DiscreteGpu,
         MemoryReport{530'841'599, 0, 0, false},
         4,
         "High quality multisamples 4x, not 8x: the GPU's own budget (506 MB) is under 4x the 126 MB that 8x takes "
         "over 4x at 1920x1080"},
        {std::nullopt,
         {gib8, hd},
         DeviceType::IntegratedGpu,
         std::nullopt,
         8,
         "High quality multisamples 8x (no GPU rule against it): the GPU's share of the system's memory (2048 MB) "
         "covers 4x the 126 MB that 8x takes over 4x at 1920x1080"},
        {std::nullopt,
         {gib8, std::pair{7680u, 4320u}},
         DeviceType::DiscreteGpu,
         MemoryReport{own.budget, 0, 0, true},
         4,
         "High quality multisamples 4x, not 8x: the GPU's share of the system's memory (2048 MB) is under 4x the "
         "2025 MB that 8x takes over 4x at 7680x4320"},
    };
    for (const auto& c : cases) {
        auto choice = sc::decide_high(c.rule, c.record, c.type, c.report);
        EXPECT_EQ(choice.count, c.count) << c.line;
        EXPECT_EQ(choice.line, c.line);
    }
}

TEST(DeviceDecisions, OnTheSoftwareDevice) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    // Vulkan: nothing of the GL rules, axis snapping unverified, caches' textures kept.
    EXPECT_FALSE(d->index_per_draw());
    EXPECT_FALSE(d->implicit_msaa());
    EXPECT_FALSE(d->axis_snap());
    EXPECT_TRUE(d->cache_twin_pool());
    EXPECT_TRUE(d->atlas_caches);
    // With no GPU rule against 8x, the High count of 4 at the end has to come from the budget.
    EXPECT_EQ(d->eight_x_off, std::nullopt);
    EXPECT_EQ(d->medium_keeps, std::nullopt);

    // The counts fit what the software driver offers for both the colour and the stencil format.
    const std::uint32_t offered = d->adapter.sample_counts(TextureFormat::Rgba8Unorm) &
                                  d->adapter.sample_counts(TextureFormat::Depth24PlusStencil8);
    ASSERT_TRUE(offered & 1);
    // The layer draws with 1 or 4 samples: no other count is ever offered.
    EXPECT_EQ(d->adapter.sample_counts(TextureFormat::Rgba8Unorm) & ~5u, 0u);
    EXPECT_EQ(d->quality_sample_count(StageQuality::Low, TextureFormat::Rgba8Unorm), 1u);
    // These qualities want 4 to 16 samples, while the masks hold no count but 1 or 4, so larger
    // ones are halved to one that is offered.
    for (auto q : {StageQuality::Medium, StageQuality::High, StageQuality::High8x8, StageQuality::High16x16}) {
        std::uint32_t n = d->quality_sample_count(q, TextureFormat::Rgba8Unorm);
        EXPECT_TRUE(offered & n) << n;
    }
    // A software adapter has no budget to justify 8x.
    EXPECT_TRUE(d->high_sample_count_decided());
    EXPECT_EQ(d->high_sample_count(), 4u);
}

TEST(DeviceDecisions, CautionAndFetchDropBuiltPipelinesOncePerChange) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    // Reads the number of built sets under the state's lock, then lets go of it, so that the
    // setters called next can change the sets.
    auto built = [&] {
        auto& state = drawing_state(*d);
        std::lock_guard guard(state.lock);
        return state.sets.size();
    };
    pipelines_for(*d, 1, TextureFormat::Rgba8Unorm);
    ASSERT_EQ(built(), 1u);
    // Built pipelines depend on the caution flags, so a change empties the sets and the next
    // pipelines_for builds anew. An unchanged value has to keep them, or each repeated call would
    // cost a rebuild.
    d->set_draw_caution(true, true, false);
    EXPECT_EQ(built(), 0u);
    pipelines_for(*d, 1, TextureFormat::Rgba8Unorm);
    d->set_draw_caution(true, true, false);  // unchanged
    EXPECT_EQ(built(), 1u);
    d->set_draw_caution(true, true, true);
    EXPECT_EQ(built(), 0u);
    // The three flags share one value: all set gives 1 + 2 + 4 = 7.
    EXPECT_EQ(d->draw_caution.load(), 7);

    pipelines_for(*d, 1, TextureFormat::Rgba8Unorm);
    // The first call turns the flag on and drops the set. The second finds it on already and keeps
    // the set built in between.
    d->set_fetch_failed();
    EXPECT_EQ(built(), 0u);
    pipelines_for(*d, 1, TextureFormat::Rgba8Unorm);
    d->set_fetch_failed();
    EXPECT_EQ(built(), 1u);
}

TEST(DeviceDecisions, BackdropDraws) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    struct Case {
        bool allowed, fetch, failed;
        std::uint8_t caution;
        bool draws;
    };
    // Backdrop draws need to be allowed, with no working fetch and the first caution flag clear.
    // The fourth row meets this and draws; the fifth differs just by caution 0b001 and does not.
    const Case cases[] = {
        {true, true, false, 0b011, false},  // fetch reads the framebuffer
        {true, true, false, 0b111, false},  // fetch unusable, but the first flag is set
        {true, true, true, 0b000, true},    // fetch failed, no caution
        {true, false, false, 0b000, true}, {true, false, false, 0b001, false}, {false, false, false, 0b000, false},
    };
    for (const auto& c : cases) {
        // All four fields are written for each row, past the setters, so nothing is left over from
        // the row before and fetch_failed can go back to false.
        d->backdrop_allowed = c.allowed;
        d->fetch_supported = c.fetch;
        d->fetch_failed = c.failed;
        d->draw_caution = c.caution;
        EXPECT_EQ(d->backdrop_draws(), c.draws) << c.allowed << c.fetch << c.failed << int(c.caution);
    }
    // These are the values of the fourth row, which draws, so the false answer comes from the Gl
    // backend alone.
    d->backdrop_allowed = true;
    d->fetch_supported = false;
    d->draw_caution = 0;
    d->backend = Api::Gl;
    EXPECT_FALSE(d->backdrop_draws());
}

TEST(DeviceDecisions, SofterEdgesAndTheFrontendRecord) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    pennon::testing::ScopedCapture log;
    // The setter answers whether the value changed. Off is the starting value, so this is false,
    // and the three calls log the line once.
    EXPECT_FALSE(d->set_softer_edges(false));
    EXPECT_TRUE(d->set_softer_edges(true));
    EXPECT_FALSE(d->set_softer_edges(true));
    EXPECT_EQ(log->count_containing("Softer edges (faster) is on: Medium multisamples "), 1u);
    const std::uint32_t medium = d->quality_sample_count(StageQuality::Medium, TextureFormat::Rgba8Unorm);
    // Softer edges want 2 for Medium. The software driver does not offer 2, so it is halved to 1;
    // the check accepts either.
    EXPECT_LE(medium, 2u);

    // High was decided on the way; the record is still stored, with a warning that it stays.
    const FrontendRecord record{std::uint64_t{16} << 30, std::pair{2560u, 1440u}};
    d->fit_multisampling(record);
    EXPECT_EQ(log->count_containing("High quality's sample count was decided before the frontend said"), 1u);
    EXPECT_EQ(d->frontend_record().system_memory, record.system_memory);
}

TEST(DeviceDecisions, AReplacementKeepsWhatCarriesOver) {
    auto old = testing::open_descriptors();
    ASSERT_TRUE(old);
    old->fit_multisampling({std::uint64_t{16} << 30, std::pair{1280u, 720u}});
    old->background_pipelines = true;
    old->set_fetch_failed();

    // The same GPU: fetch stays failed, the record and background pipelines carry over.
    auto same = testing::open_descriptors();
    ASSERT_TRUE(same);
    same->keep_pipeline_settings_of(*old);
    EXPECT_TRUE(same->fetch_failed.load());
    EXPECT_TRUE(same->background_pipelines.load());
    EXPECT_TRUE(same->high_sample_count_decided());
    EXPECT_EQ(same->frontend_record().screen, (std::pair{1280u, 720u}));

    // Another GPU: fetch is asked again.
    auto other = testing::open_descriptors();
    ASSERT_TRUE(other);
    // Both devices come from the same driver, so the changed name is what makes this one another
    // GPU. It has to change before the call that compares them.
    other->info.name += " (another)";
    other->keep_pipeline_settings_of(*old);
    EXPECT_FALSE(other->fetch_failed.load());

    // The switch read at the time of the replacement: only "0" turns background pipelines off.
    for (auto [value, on] : {std::pair{"0", false}, std::pair{"false", true}}) {
        // The old device has background pipelines on, so a false result comes from the variable.
        // The last argument lets the second turn overwrite the first one's value.
        setenv("PENNON_BACKGROUND_PIPELINES", value, 1);
        auto next = testing::open_descriptors();
        ASSERT_TRUE(next);
        next->keep_pipeline_settings_of(*old);
        EXPECT_EQ(next->background_pipelines.load(), on) << value;
    }
    unsetenv("PENNON_BACKGROUND_PIPELINES");
}

TEST(BitmapSamplersTest, EverySamplerIsMadeWithTheSet) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    const auto& s = d->bitmap_samplers();
    EXPECT_EQ(&s, &d->bitmap_samplers());
    const pennon_webgpu::Sampler* fixed[] = {&s.repeating_linear,        &s.repeating_nearest,
                                             &s.clamped_linear,          &s.clamped_nearest,
                                             &s.clamp_u_repeat_v_linear, &s.clamp_u_repeat_v_nearest,
                                             &s.repeat_u_clamp_v_linear, &s.repeat_u_clamp_v_nearest};
    // Collects the handles, so two names that share one sampler would leave fewer than eight
    // entries.
    std::set<const void*> distinct;
    for (const auto* f : fixed) {
        ASSERT_TRUE(static_cast<bool>(*f));
        distinct.insert(f->get());
    }
    EXPECT_EQ(distinct.size(), 8u);
    using pennon_webgpu::AddressMode;
    // Four levels times two modes for u and two for v make 16. With that size and all 16 keys
    // found, no other level can have an entry.
    EXPECT_EQ(s.by_config.size(), 16u);
    for (std::uint8_t level : {2, 4, 8, 16})
        for (auto u : {AddressMode::ClampToEdge, AddressMode::Repeat})
            for (auto v : {AddressMode::ClampToEdge, AddressMode::Repeat})
                EXPECT_TRUE(s.by_config.contains(GpuSamplerConfig{level, u, v})) << int(level);
    EXPECT_FALSE(s.by_config.contains(GpuSamplerConfig{3, AddressMode::Repeat, AddressMode::Repeat}));
    // The arguments read as linear, repeat u, repeat v: true, false, true is linear with u clamped
    // and v repeating.
    EXPECT_EQ(s.pick(true, false, true).get(), s.clamp_u_repeat_v_linear.get());
    EXPECT_EQ(s.pick(false, true, false).get(), s.repeat_u_clamp_v_nearest.get());
    EXPECT_EQ(s.pick(false, true, true).get(), s.repeating_nearest.get());
    // The drawing state binds the same four, without making its own.
    auto& state = drawing_state(*d);
    // Equal handles prove sharing; a second sampler with the same settings would have its own.
    EXPECT_EQ(state.samplers[sampler_index(true, true)].get(), s.repeating_linear.get());
    EXPECT_EQ(state.samplers[sampler_index(false, false)].get(), s.clamped_nearest.get());
}

}  // namespace
}  // namespace pennon_render_gpu::decisions_test
