// GPU-loss recovery's rules on a fake clock: the replacement limit, when the
// run gives up, the climb of this system's ladder, a refusing Vulkan, and the
// checks of a made adapter.
#include "desktop/gui/device/give_up.hpp"
#include "desktop/gui/device/made.hpp"
#include "desktop/gui/device/renewed_family.hpp"
#include "desktop/gui/recovery/loss_rules.hpp"
#include "desktop/gui/recovery/replace_limit.hpp"

#include <gtest/gtest.h>

namespace pennon_gui::recovery_rules_test {
namespace {

using pennon_webgpu::AdapterInfo;
using pennon_webgpu::Api;
using pennon_webgpu::api_bit;
using pennon_webgpu::DeviceType;
using namespace std::chrono_literals;

const pennon_platform::Instant kStart = pennon_platform::Instant{} + 1000s;
constexpr auto kV = api_bit(Api::Vulkan);
constexpr auto kVG = api_bit(Api::Vulkan) | api_bit(Api::Gl);

TEST(ReplaceLimit, ParsedFromTheEnvironment) {
    const struct {
        std::optional<std::string> value;
        std::uint64_t limit;
    } cases[] = {
        {std::nullopt, 4},
        {"", 4},
        {"0", 0},
        {"+7", 7},
        {"12", 12},
        {" 3", 4},
        {"3 ", 4},
        {"-1", 4},
        {"+", 4},
        {"++2", 4},
        {"0x10", 4},
        {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", 4},
        {"99999999999999999999", 4},
        {"٣", 4},
    };
    for (const auto& c : cases) {
        auto env = [&](std::string_view name) -> std::optional<std::string> {
            EXPECT_EQ(name, "PENNON_GPU_REPLACE_LIMIT");
            return c.value;
        };
        EXPECT_EQ(replace_limit(env), c.limit) << (c.value ? *c.value : "(absent)");
    }
}

// Replacements at these seconds after the start; what the last one decided.
struct LossesCase {
    const char* name;
    std::vector<int> at;
    std::uint64_t limit;
    bool give_up_at_last;
    bool lost_often_at_last;
    std::size_t kept;  // losses within the minute after the last
};

TEST(RecoveryRules, LossesWithinAMinuteGiveUp) {
    const LossesCase cases[] = {
        {"one loss", {0}, 4, false, false, 1},
        {"a second loss is often", {0, 5}, 4, false, true, 2},
        {"three within a minute", {0, 1, 2}, 4, false, true, 3},
        {"four within a minute", {0, 1, 2, 3}, 4, true, true, 4},
        {"four within 59 s", {0, 20, 40, 59}, 4, true, true, 4},
        {"the first 60 s before the fourth is dropped", {0, 20, 40, 60}, 4, false, true, 3},
        {"spread out", {0, 61, 122, 183, 244}, 4, false, true, 1},
        {"limit 0 keeps going", {0, 1, 2, 3, 4, 5, 6, 7}, 0, false, true, 8},
        {"limit 1 gives up at once", {0}, 1, true, true, 1},
        {"limit 2", {0, 30}, 2, true, true, 2},
    };
    for (const auto& c : cases) {
        Replacements r = Replacements::for_this_system({});
        loss_rules::SuccessVerdict verdict;
        for (std::size_t i = 0; i < c.at.size(); ++i) {
            r.pending = true;
            r.step = 2;
            r.last_rung = Rung{RungKind::Fresh, kV};
            r.failing_since = kStart;
            verdict = loss_rules::note_replaced(r, kStart + std::chrono::seconds(c.at[i]), c.limit);
            if (i + 1 < c.at.size()) {
                ASSERT_FALSE(verdict.give_up) << c.name << " at loss " << i;
            }
        }
        EXPECT_EQ(verdict.give_up, c.give_up_at_last) << c.name;
        EXPECT_EQ(verdict.lost_often, c.lost_often_at_last) << c.name;
        EXPECT_EQ(r.loss_times.size(), c.kept) << c.name;
        EXPECT_EQ(r.replaced_count, c.at.size()) << c.name;
        // A success starts the climb again.
        EXPECT_FALSE(r.pending) << c.name;
        EXPECT_EQ(r.step, 0u) << c.name;
        EXPECT_FALSE(r.last_rung) << c.name;
        EXPECT_FALSE(r.failing_since) << c.name;
    }
}

TEST(RecoveryRules, FailingForThirtySecondsGivesUp) {
    const struct {
        const char* name;
        std::vector<int> failures;  // seconds after the start
        std::uint64_t limit;
        bool give_up_at_last;
    } cases[] = {
        {"first failure", {0}, 4, false},
        {"29 s of failures", {0, 10, 29}, 4, false},
        {"30 s of failures", {0, 10, 30}, 4, true},
        {"limit 0 keeps failing", {0, 30, 600}, 0, false},
        {"measured from the first", {5, 34, 35}, 4, true},
    };
    for (const auto& c : cases) {
        Replacements r = Replacements::for_this_system({});
        bool give_up = false;
        for (int at : c.failures) give_up = loss_rules::failure_gives_up(r, kStart + std::chrono::seconds(at), c.limit);
        EXPECT_EQ(give_up, c.give_up_at_last) << c.name;
        ASSERT_TRUE(r.failing_since) << c.name;
        EXPECT_EQ(*r.failing_since, kStart + std::chrono::seconds(c.failures.front())) << c.name;
    }
}

// Failures one after another on this system: the same GPU, Vulkan set up
// again twice, then the software adapter once ten seconds of failing passed.
TEST(RecoveryRules, ThisSystemClimbsToTheSoftwareAdapter) {
    Replacements r = Replacements::for_this_system({});
    const struct {
        int at;
        Rung rung;
    } climb[] = {
        {0, {RungKind::SameGpu, 0}}, {1, {RungKind::Fresh, kV}},      {2, {RungKind::Fresh, kV}},
        {3, {RungKind::Fresh, kV}},  {10, {RungKind::Software, kVG}}, {11, {RungKind::Software, kVG}},
    };
    for (const auto& step : climb) {
        const auto now = kStart + std::chrono::seconds(step.at);
        EXPECT_EQ(r.rung(Api::Vulkan, now), step.rung) << "at " << step.at << " s";
        ++r.step;
        loss_rules::failure_gives_up(r, now, 4);
    }
}

TEST(RecoveryRules, VulkanRefusingTakesBackItsSteps) {
    Replacements r = Replacements::for_this_system({});
    r.step = 3;  // SameGpu and two fresh Vulkan rungs failed
    loss_rules::note_refusal(r, Rung{RungKind::Fresh, kV}, "Couldn't make the device: device is lost", Api::Vulkan,
                             kStart);
    EXPECT_EQ(r.refusing, Api::Vulkan);
    EXPECT_EQ(r.step, 0u);
    EXPECT_EQ(r.plan(Api::Vulkan, kStart), (std::vector<Rung>{{RungKind::Software, kVG}}));

    // Only once, and only for that failure of that rung.
    r.step = 1;
    loss_rules::note_refusal(r, Rung{RungKind::Fresh, kV}, "device is lost", Api::Vulkan, kStart);
    EXPECT_EQ(r.step, 1u);
    Replacements other = Replacements::for_this_system({});
    other.step = 2;
    loss_rules::note_refusal(other, Rung{RungKind::Fresh, kV}, "out of memory", Api::Vulkan, kStart);
    loss_rules::note_refusal(other, Rung{RungKind::SameGpu, 0}, "device is lost", Api::Vulkan, kStart);
    EXPECT_FALSE(other.refusing);
    EXPECT_EQ(other.step, 2u);
}

TEST(RecoveryRules, MemoryText) {
    EXPECT_EQ(loss_rules::memory_text(std::nullopt), "");
    EXPECT_EQ(loss_rules::memory_text(loss_rules::MemoryReport{3 * 1048576 + 1048575, 1024ull * 1048576}),
              ": 3 MB of the GPU's memory in use, of a budget of 1024 MB");
}

AdapterInfo recovery_adapter(std::string name, DeviceType type) {
    AdapterInfo info;
    info.name = std::move(name);
    info.device_type = type;
    info.backend = Api::Vulkan;
    info.vendor = type == DeviceType::Cpu ? 0x10005 : 0x1002;
    return info;
}

TEST(MadeDevice, AdapterChecksAndDescription) {
    const auto lavapipe = recovery_adapter("llvmpipe (LLVM 15.0.6, 256 bits)", DeviceType::Cpu);
    const auto gpu = recovery_adapter("AMD Radeon RX 6600", DeviceType::DiscreteGpu);
    ASSERT_TRUE(is_software_adapter(lavapipe));
    ASSERT_FALSE(is_software_adapter(gpu));
    const struct {
        RungKind kind;
        bool must_be_gpu;
        const AdapterInfo& info;
        std::optional<std::string> refused;
    } cases[] = {
        {RungKind::Software, false, gpu, "AMD Radeon RX 6600 isn't a software adapter"},
        {RungKind::Software, true, lavapipe, std::nullopt},
        {RungKind::Fresh, true, lavapipe, "llvmpipe (LLVM 15.0.6, 256 bits) is a software adapter, not the GPU"},
        {RungKind::SameGpu, true, lavapipe, "llvmpipe (LLVM 15.0.6, 256 bits) is a software adapter, not the GPU"},
        {RungKind::Fresh, false, lavapipe, std::nullopt},
        {RungKind::Fresh, true, gpu, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(refuse_made_adapter(c.kind, c.must_be_gpu, c.info), c.refused);
    EXPECT_EQ(describe_made(lavapipe), "llvmpipe (LLVM 15.0.6, 256 bits) (Vulkan, software: frames drawn on the CPU)");
    EXPECT_EQ(describe_made(gpu), "AMD Radeon RX 6600 (Vulkan)");
}

TEST(MadeDevice, GiveUpMessage) {
    EXPECT_EQ(give_up_message("kept stopping"),
              "The graphics card (GPU) stopped working and kept stopping, so the game can't go on.\n\nClosing other "
              "programs, or updating the graphics driver, may help.");
}

TEST(MadeDevice, EachInstallTogglesTheRenewedFamily) {
    auto definitions = default_gui_font_definitions();
    const auto before = definitions.families;
    const FontFamily renewed{FontFamily::Kind::Name, "pennon-renewed"};
    toggle_renewed_family(definitions);
    ASSERT_TRUE(definitions.families.contains(renewed));
    EXPECT_TRUE(definitions.families.at(renewed).empty());
    toggle_renewed_family(definitions);
    EXPECT_EQ(definitions.families, before);
}

}  // namespace
}  // namespace pennon_gui::recovery_rules_test
