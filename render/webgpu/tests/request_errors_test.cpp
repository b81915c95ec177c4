// A refused device or surface says which step failed, with the facts as data
// and the texts the log shows.
#include "render/webgpu/tests/gpu_fixture.hpp"

#include <fmt/format.h>

namespace pennon_webgpu::request_errors_test {
namespace {

using testing::Gpu;
using testing::open_gpu;

// What counts as better depends on the limit: a maximum is better when larger, an alignment when
// smaller. The two cases take one of each kind.
TEST(RequestErrors, ALimitBetterThanTheAdaptersIsRefusedByName) {
    Gpu gpu = open_gpu();
    // Only the adapter is needed here; open_gpu can return one without a device.
    ASSERT_TRUE(gpu.adapter);
    const Limits have = gpu.adapter.limits();
    struct Case {
        const char* limit;
        void (*change)(Limits&);
        std::uint64_t wanted, allowed;
    };
    // Each change function alters a single limit, and wanted repeats its arithmetic. With an
    // adapter alignment of 64, for example, the second case asks for 32 and expects 32 as wanted
    // and 64 as allowed.
    const Case cases[] = {
        {"max_bind_groups", [](Limits& l) { ++l.max_bind_groups; }, have.max_bind_groups + 1ull, have.max_bind_groups},
        {"min_uniform_buffer_offset_alignment", [](Limits& l) { l.min_uniform_buffer_offset_alignment /= 2; },
         have.min_uniform_buffer_offset_alignment / 2, have.min_uniform_buffer_offset_alignment},
    };
    for (const auto& c : cases) {
        DeviceDescriptor desc;
        // Starting afresh from the adapter's own limits leaves the changed one as the only reason
        // to refuse, and keeps one case's change out of the next.
        desc.required_limits = have;
        c.change(desc.required_limits);
        auto made = gpu.adapter.request_device(desc);
        ASSERT_FALSE(made) << c.limit;
        EXPECT_EQ(made.error().step, DeviceRequestError::Step::Limits);
        EXPECT_EQ(made.error().limit, c.limit);
        EXPECT_EQ(made.error().wanted, c.wanted);
        EXPECT_EQ(made.error().allowed, c.allowed);
        EXPECT_EQ(fmt::format("{}", made.error()),
                  fmt::format("Limit '{}' value {} is better than allowed {}", c.limit, c.wanted, c.allowed));
    }
}

TEST(RequestErrors, AFeatureTheAdapterLacksIsRefused) {
    Gpu gpu = open_gpu();
    ASSERT_TRUE(gpu.adapter);
    DeviceDescriptor desc;
    // The limits are exactly what the adapter has, so the refusal can only come from the features.
    desc.required_limits = gpu.adapter.limits();
    desc.required_features = 1u << 31;  // no adapter offers it
    auto made = gpu.adapter.request_device(desc);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().step, DeviceRequestError::Step::Features);
    EXPECT_EQ(made.error().describe(), "Unsupported features were requested");
}

// These errors are built by hand, so the texts are checked without having to make a driver fail.
// The device and surface texts carry the Vulkan result; the timeline text has no number.
TEST(RequestErrors, TheDriversRefusalsKeepTheirVulkanError) {
    EXPECT_EQ((DeviceRequestError{.step = DeviceRequestError::Step::Device, .vulkan_result = -3}).describe(),
              "The device could not be created (Vulkan error -3)");
    EXPECT_EQ(DeviceRequestError{DeviceRequestError::Step::Timeline}.describe(),
              "The device's timeline could not be created");
    EXPECT_EQ((SurfaceError{SurfaceError::Step::Create, -1000000001}).describe(),
              "the window's surface could not be made (Vulkan error -1000000001)");
}

// Goes through the reasons for refusal in turn: no instance, an instance without window surfaces,
// then no window. Each call removes the cause of the refusal before it, so the next one shows.
TEST(RequestErrors, ASurfaceWithoutWindowSurfacesOrAWindowSaysWhichIsMissing) {
    pennon_testlib::use_software_driver();
    EXPECT_EQ(Surface::create(Instance(), {}).error().describe(), "no Vulkan instance");
    InstanceDescriptor plain;
    plain.backends = api_bit(Api::Vulkan);
    const Instance without = Instance::create(plain);
    ASSERT_TRUE(without);
    // The window is missing here too, but the instance's lack of surfaces is what gets reported,
    // so that check comes ahead of the window's.
    auto refused = Surface::create(without, {});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().step, SurfaceError::Step::NoXlibSurfaces);
    EXPECT_EQ(fmt::format("{}", refused.error()), "the instance can't make window surfaces (no VK_KHR_xlib_surface)");
    InstanceDescriptor windowed = plain;
    // The only difference from the plain instance, so a changed answer below comes from this flag.
    windowed.window_surfaces = true;
    const Instance with = Instance::create(windowed);
    auto no_window = Surface::create(with, {});
    ASSERT_FALSE(no_window);
    // Without the loader's surface extension the instance can't make one at all.
    if (no_window.error().step == SurfaceError::Step::NoXlibSurfaces) GTEST_SKIP() << "no VK_KHR_xlib_surface here";
    EXPECT_EQ(no_window.error().step, SurfaceError::Step::NoWindow);
    EXPECT_EQ(no_window.error().describe(), "the window has no X11 handle");
}

}  // namespace
}  // namespace pennon_webgpu::request_errors_test
