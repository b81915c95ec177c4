// Replacement ladder plans after a GPU loss, as tables.
#include "desktop/gui/ladder/replacements.hpp"

#include <gtest/gtest.h>

namespace pennon_gui::replacements_test {
namespace {

using pennon_webgpu::Api;
using pennon_webgpu::api_bit;
using namespace std::chrono_literals;

constexpr auto V = api_bit(Api::Vulkan);
constexpr auto D = api_bit(Api::Dx12);
constexpr auto G = api_bit(Api::Gl);
const Rung kSame{RungKind::SameGpu, 0};
Rung fresh(pennon_webgpu::ApiSet apis) { return {RungKind::Fresh, apis}; }
Rung soft(pennon_webgpu::ApiSet apis) { return {RungKind::Software, apis}; }

const pennon_platform::Instant kNow = pennon_platform::Instant{} + 1000s;

TEST(Ladder, Plans) {
    struct Case {
        const char* name;
        Replacements r;
        Api lost;
        std::vector<Rung> plan;
    };
    auto with = [](LadderPlatform platform) {
        Replacements r;
        r.platform = platform;
        return r;
    };
    auto windows_left = [&](std::vector<Api> left, int losses) {
        Replacements r = with(LadderPlatform::Windows);
        r.left = std::move(left);
        for (int i = 0; i < losses; ++i) r.loss_times.push_back(kNow - 10s);
        return r;
    };
    Replacements held_dx12 = with(LadderPlatform::Windows);
    held_dx12.held = {Api::Dx12};
    Replacements nvidia = windows_left({Api::Vulkan, Api::Dx12}, 0);
    nvidia.lost_gpu.emplace();
    nvidia.lost_gpu->name = "GeForce";
    nvidia.lost_gpu->vendor = kNvidiaVendor;
    Replacements software = with(LadderPlatform::Other);
    software.software_only = true;
    Replacements everything_held = with(LadderPlatform::Other);
    everything_held.held = {Api::Vulkan, Api::Gl};
    everything_held.left = {Api::Vulkan};
    const Case cases[] = {
        {"mac", with(LadderPlatform::Mac), Api::Metal, {kSame}},
        {"mac, vulkan left",
         [&] {
             auto r = with(LadderPlatform::Mac);
             r.left = {Api::Vulkan};
             return r;
         }(),
         Api::Vulkan,
         {kSame}},
        {"windows vulkan",
         with(LadderPlatform::Windows),
         Api::Vulkan,
         {kSame, fresh(V), fresh(V), fresh(D), fresh(D), soft(D)}},
        {"windows dx12",
         with(LadderPlatform::Windows),
         Api::Dx12,
         {kSame, fresh(D), fresh(D), fresh(V), fresh(V), soft(D)}},
        {"other vulkan",
         with(LadderPlatform::Other),
         Api::Vulkan,
         {kSame, fresh(V), fresh(V), fresh(G), fresh(G), soft(V | G)}},
        {"windows vulkan, vulkan left", windows_left({Api::Vulkan}, 0), Api::Vulkan, {fresh(D), fresh(D), soft(D)}},
        {"windows vulkan, dx12 held", held_dx12, Api::Vulkan, {kSame, fresh(V), fresh(V), soft(D)}},
        {"windows dx12, both left, one loss",
         windows_left({Api::Vulkan, Api::Dx12}, 1),
         Api::Dx12,
         {fresh(G), fresh(G), soft(D)}},
        {"windows dx12, both left, two losses", windows_left({Api::Vulkan, Api::Dx12}, 2), Api::Dx12, {soft(D)}},
        {"windows dx12, both left, nvidia", nvidia, Api::Dx12, {soft(D)}},
        {"software only", software, Api::Vulkan, {soft(V | G)}},
        {"nothing left", everything_held, Api::Vulkan, {soft(V | G)}},
        {"this system", Replacements::for_this_system({}), Api::Vulkan, {kSame, fresh(V), fresh(V), soft(V | G)}},
        {"this system, vulkan held", Replacements::for_this_system({Api::Vulkan}), Api::Vulkan, {kSame, soft(V | G)}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.r.plan(c.lost, kNow), c.plan) << c.name;
}

TEST(Ladder, AnEmptyPlanIsTheSameGpu) {
    Replacements r;
    r.platform = LadderPlatform::Other;
    r.held = {Api::Vulkan};
    r.left = {Api::Metal};
    // Metal has no other APIs here: SameGpu goes (Metal is out), the Metal
    // rungs go, and the software rung stays.
    EXPECT_EQ(r.plan(Api::Metal, kNow), (std::vector<Rung>{soft(V | G)}));
}

TEST(Ladder, TheSoftwareRungWaitsTenSecondsOfFailures) {
    Replacements r = Replacements::for_this_system({});
    r.step = 3;  // the Software rung
    EXPECT_EQ(r.rung(Api::Vulkan, kNow), fresh(V));
    r.failing_since = kNow - 5s;
    EXPECT_EQ(r.rung(Api::Vulkan, kNow), fresh(V));
    r.failing_since = kNow - 10s;
    EXPECT_EQ(r.rung(Api::Vulkan, kNow), soft(V | G));
    r.step = 40;  // past the end: the last rung repeats
    EXPECT_EQ(r.rung(Api::Vulkan, kNow), soft(V | G));
    r.step = 0;
    EXPECT_EQ(r.rung(Api::Vulkan, kNow), kSame);

    Replacements only = Replacements::for_this_system({});
    only.software_only = true;
    EXPECT_EQ(only.rung(Api::Vulkan, kNow), soft(V | G));  // the only rung, taken at once
    Replacements mac;
    EXPECT_EQ(mac.rung(Api::Metal, kNow), kSame);
}

TEST(Ladder, RecentLossesAndLeftOut) {
    Replacements r;
    r.loss_times = {kNow - 60s, kNow - 59900ms, kNow + 1s};
    EXPECT_EQ(r.recent(kNow), 2u);
    r.refusing = Api::Dx12;
    r.left = {Api::Vulkan};
    r.gl_left_out = true;
    EXPECT_EQ(r.left_out(), (std::vector<Api>{Api::Dx12, Api::Vulkan, Api::Gl}));
}

TEST(Ladder, RetryApi) {
    Replacements mac;
    EXPECT_EQ(mac.retry_api(true), std::nullopt);
    mac.retry_origin = Api::Metal;
    EXPECT_EQ(mac.retry_api(true), Api::Metal);
    Replacements here = Replacements::for_this_system({});
    here.retry_origin = Api::Vulkan;
    EXPECT_EQ(here.retry_api(true), Api::Vulkan);
    here.left = {Api::Vulkan};
    EXPECT_EQ(here.retry_api(true), std::nullopt);  // OpenGL is left out from the start
    Replacements windows;
    windows.platform = LadderPlatform::Windows;
    windows.retry_origin = Api::Vulkan;
    windows.held = {Api::Vulkan};
    EXPECT_EQ(windows.retry_api(false), Api::Dx12);
}

}  // namespace
}  // namespace pennon_gui::replacements_test
