/*
 * Checks what is asked of a GPU when a device is opened: limits, features, instance switches and
 * the texts that explain each choice. Most tests build an adapter description and a fake
 * environment by hand, so rules for many GPUs run without the hardware. Two use the real Vulkan
 * loader, one to compare the opened device with the driver's own report and one to see the error
 * when no driver is found. The texts are compared word for word, so rewording one means changing
 * its row here too.
 */
#include "render/gpu/device/unverified.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"

#include <cstdio>
#include <regex>
#include <variant>

namespace pennon_render_gpu::device_request_test {
namespace {

using namespace pennon_webgpu;
using testing::adapter;
using testing::fake_env;

// An adapter with more than the compute limits that are asked for, so a test can lower a single
// value and see its effect alone. Fields not set here keep the defaults of Limits.
Limits compute_adapter() {
    Limits a;
    a.max_texture_dimension_1d = a.max_texture_dimension_2d = a.max_texture_dimension_3d = 8192;
    a.max_uniform_buffer_binding_size = 65536;
    a.max_storage_buffer_binding_size = 1u << 30;
    a.max_storage_buffers_per_shader_stage = 8;
    a.max_storage_textures_per_shader_stage = 4;
    a.max_compute_invocations_per_workgroup = 256;
    a.max_compute_workgroup_size_x = 256;
    a.max_compute_workgroups_per_dimension = 65535;
    a.max_inter_stage_shader_variables = 28;
    a.min_uniform_buffer_offset_alignment = 256;
    a.min_storage_buffer_offset_alignment = 32;
    return a;
}

TEST(DeviceRequest, ComputeLimitsOnlyWithFullComputeSupport) {
    struct Case {
        const char* name;
        bool downlevel;
        std::uint32_t size_x;
        std::uint64_t storage_binding;
        bool compute;
        std::uint64_t want_binding;
    };
    // Compute is all or nothing. A workgroup X of 63 is one short of the 64 asked for, so every
    // compute limit drops to 0, and the same happens without downlevel support. The storage
    // binding is the smaller of 16 MiB and the adapter's own: 1 GiB gives 16777216, while 8 MiB
    // stays 8 MiB.
    const Case cases[] = {
        {"full compute, 1 GiB storage", true, 256, 1u << 30, true, 16777216},
        {"full compute, 8 MiB storage", true, 256, 8u << 20, true, 8u << 20},
        {"workgroup X of 63", true, 63, 1u << 30, false, 0},
        {"no downlevel compute", false, 256, 1u << 30, false, 0},
    };
    for (const auto& c : cases) {
        Limits a = compute_adapter();
        a.max_compute_workgroup_size_x = c.size_x;
        a.max_storage_buffer_binding_size = c.storage_binding;
        Limits l = requested_limits(a, c.downlevel);
        EXPECT_EQ(l.max_storage_buffers_per_shader_stage, c.compute ? 1u : 0u) << c.name;
        EXPECT_EQ(l.max_storage_textures_per_shader_stage, c.compute ? 1u : 0u) << c.name;
        EXPECT_EQ(l.max_storage_buffer_binding_size, c.want_binding) << c.name;
        EXPECT_EQ(l.max_compute_invocations_per_workgroup, c.compute ? 64u : 0u) << c.name;
        EXPECT_EQ(l.max_compute_workgroup_size_x, c.compute ? 64u : 0u) << c.name;
        EXPECT_EQ(l.max_compute_workgroup_size_y, c.compute ? 1u : 0u) << c.name;
        EXPECT_EQ(l.max_compute_workgroups_per_dimension, c.compute ? 65535u : 0u) << c.name;
        // This stays 0 even with compute on, so a shader with workgroup variables would not fit
        // these limits.
        EXPECT_EQ(l.max_compute_workgroup_storage_size, 0u) << c.name;
        // The fixed part of the table and the adapter's own values.
        EXPECT_EQ(l.max_texture_dimension_2d, 8192u);
        EXPECT_EQ(l.max_texture_array_layers, 256u);
        EXPECT_EQ(l.max_bind_groups, 4u);
        EXPECT_EQ(l.max_bind_groups_plus_vertex_buffers, 24u);
        EXPECT_EQ(l.max_bindings_per_bind_group, 1000u);
        EXPECT_EQ(l.max_dynamic_uniform_buffers_per_pipeline_layout, 8u);
        EXPECT_EQ(l.max_sampled_textures_per_shader_stage, 16u);
        EXPECT_EQ(l.max_uniform_buffers_per_shader_stage, 11u);
        // This value follows the adapter, as do the 2D texture size, the 28 inter-stage variables
        // and the offset alignment of 256; compute_adapter sets the same numbers.
        EXPECT_EQ(l.max_uniform_buffer_binding_size, 65536u);
        EXPECT_EQ(l.max_vertex_buffers, 8u);
        EXPECT_EQ(l.max_buffer_size, 268435456u);
        EXPECT_EQ(l.max_vertex_attributes, 16u);
        EXPECT_EQ(l.max_vertex_buffer_array_stride, 255u);
        EXPECT_EQ(l.max_inter_stage_shader_variables, 28u);
        EXPECT_EQ(l.min_uniform_buffer_offset_alignment, 256u);
        EXPECT_EQ(l.max_color_attachments, 4u);
        EXPECT_EQ(l.max_color_attachment_bytes_per_sample, 32u);
        EXPECT_EQ(l.max_non_sampler_bindings, 1000000u);
        EXPECT_EQ(l.max_buffers_per_shader_stage, 19u);
    }
}

// The driver's own report of its largest 2D image, from vulkaninfo.
std::optional<std::uint32_t> vulkaninfo_max_2d() {
    // The variable is set for the child process alone and names the driver the tests use, so both
    // sides describe the same device. Error output is dropped to keep it out of the test log.
    std::string command = std::string("VK_ICD_FILENAMES=") + testing::kLavapipe + " vulkaninfo 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    // popen starts a shell, so it succeeds even when vulkaninfo is not installed. The output is
    // then empty and the search below finds nothing, which also ends in nullopt.
    if (!pipe) return std::nullopt;
    std::string out;
    char chunk[4096];
    while (std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) out.append(chunk, n);
    ::pclose(pipe);
    std::smatch m;
    // The first match counts. m points into out, so out has to stay alive and unchanged until the
    // number is read.
    if (!std::regex_search(out, m, std::regex(R"(maxImageDimension2D\s*=\s*(\d+))"))) return std::nullopt;
    return static_cast<std::uint32_t>(std::stoul(m[1]));
}

TEST(DeviceRequest, TheSoftwareDriverGetsTheTableOfLimits) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    auto reported = vulkaninfo_max_2d();
    ASSERT_TRUE(reported) << "vulkaninfo gave no maxImageDimension2D";
    EXPECT_EQ(d->limits.max_texture_dimension_2d, *reported);
    // The device gets the table worked out from the adapter, not all that the adapter offers: the
    // workgroup X checked next is the table's 64.
    EXPECT_EQ(d->limits, requested_limits(d->adapter.limits(), d->adapter.downlevel().compute_shaders));
    EXPECT_EQ(d->limits.max_compute_workgroup_size_x, 64u);  // the driver offers compute
    EXPECT_EQ(d->backend, Api::Vulkan);
    EXPECT_EQ(d->device.memory_hints().block_min, 16u << 20);
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

TEST(DeviceRequest, NoAdapterTexts) {
    ::setenv("VK_ICD_FILENAMES", "/nonexistent", 1);
    // The path that does not exist leaves the Vulkan loader without a driver, so it has to stay
    // set until the request has returned. The real path is put back before the first ASSERT, since
    // a failed ASSERT leaves the test at once and later tests would find no driver.
    auto vulkan = api_bit(Api::Vulkan);
    auto instance = create_gpu_instance(vulkan, {}, nullptr);
    auto made = request_adapter_and_device_on(vulkan, instance, nullptr, PowerPreference::HighPerformance, false);
    ::setenv("VK_ICD_FILENAMES", testing::kLavapipe, 1);
    ASSERT_FALSE(made);
    ASSERT_TRUE(std::holds_alternative<NoAdapter>(made.error().cause));
    EXPECT_EQ(std::get<NoAdapter>(made.error().cause).backends, vulkan);
    EXPECT_EQ(made.error().describe(), "no compatible graphics device was found for Vulkan");
    // An empty mask has its own text, as there is no backend to list.
    EXPECT_EQ(
        no_adapter_text(0),
        "Pennon requires hardware acceleration, but no compatible graphics device was found (no backend provided?)");
    // Metal comes first though Gl is written first: a mask keeps no order, so the function's own
    // order decides.
    EXPECT_EQ(no_adapter_text(api_bit(Api::Gl) | api_bit(Api::Metal)),
              "no compatible graphics device was found for Metal, Open GL");
}

TEST(DeviceRequest, FramebufferFetchRules) {
    struct Case {
        const char* name;
        bool input;
        std::map<std::string, std::string> env;
        AdapterInfo info;
        const char* line;
    };
    auto adreno = adapter(Api::Gl, 0x5143, 0x0630, "Adreno (TM) 630", "", "OpenGL ES 3.2");
    auto powervr_vk = adapter(Api::Vulkan, 0x1010, 0x0001, "PowerVR B-Series", "", "1.0");
    auto powervr_gl = adapter(Api::Gl, 0x1010, 0x0001, "PowerVR B-Series", "", "1.0");
    // These two differ just in the driver version, r52 against r53, which the rule reads out of
    // the version text.
    auto mali_old = adapter(Api::Gl, 0x13b5, 0x0002, "Mali-G78", "", "OpenGL ES 3.2 v1.r52p0");
    auto mali_new = adapter(Api::Gl, 0x13b5, 0x0002, "Mali-G78", "", "OpenGL ES 3.2 v1.r53p0");
    auto g925 = adapter(Api::Gl, 0x13b5, 0x0002, "Mali-G925", "", "OpenGL ES 3.2 v1.r49p0");
    auto amd = adapter(Api::Vulkan, 0x1002, 0x73bf, "AMD Radeon", "radv", "Mesa 23.0");
    auto metal = adapter(Api::Metal, 0x106b, 0x0001, "Apple M1", "", "");
    // Images that cannot be input attachments turn fetch off on Vulkan. The switch beats the GPU
    // rules, but has to be exactly "on": " on" is ignored and the GPU's rule decides.
    // PENNON_NO_TILE_MEMORY works by being present, even when empty. A driver text without an r
    // number is treated as older than r53, while one newer model is on even with r49. The note
    // about render passes is added on Vulkan, and an empty version leaves "Metal, )" in the line.
    const Case cases[] = {
        {"window images",
         false,
         {},
         amd,
         "Framebuffer fetch: off on AMD Radeon (Vulkan, Mesa 23.0), as the window's presented images can't be input "
         "attachments, which it needs there"},
        {"switch off",
         true,
         {{"PENNON_FRAMEBUFFER_FETCH", "off"}},
         amd,
         "Framebuffer fetch: off on AMD Radeon (Vulkan, Mesa 23.0), as asked; PENNON_FRAMEBUFFER_FETCH=on keeps it"},
        {"switch on beats the Adreno rule",
         true,
         {{"PENNON_FRAMEBUFFER_FETCH", "on"}},
         adreno,
         "Framebuffer fetch: on with Adreno (TM) 630 (5143:0630, Gl, OpenGL ES 3.2)"},
        {"' on' is not on",
         true,
         {{"PENNON_FRAMEBUFFER_FETCH", " on"}},
         adreno,
         "Framebuffer fetch: off on Adreno (TM) 630 (Gl, OpenGL ES 3.2), as it crashes there (Chromium GPU driver bug "
         "314); PENNON_FRAMEBUFFER_FETCH=on keeps it"},
        {"no tile memory, empty",
         true,
         {{"PENNON_NO_TILE_MEMORY", ""}},
         amd,
         "Framebuffer fetch: off on AMD Radeon (Vulkan, Mesa 23.0), as asked; PENNON_FRAMEBUFFER_FETCH=on keeps it"},
        {"PowerVR on Vulkan",
         true,
         {},
         powervr_vk,
         "Framebuffer fetch: off on PowerVR B-Series (Vulkan, 1.0), as its Vulkan cycle is broken on PowerVR "
         "(Impeller, a thin source); PENNON_FRAMEBUFFER_FETCH=on keeps it"},
        {"PowerVR on GL", true, {}, powervr_gl, "Framebuffer fetch: on with PowerVR B-Series (1010:0001, Gl, 1.0)"},
        {"Mali before r53",
         true,
         {},
         mali_old,
         "Framebuffer fetch: off on Mali-G78 (Gl, OpenGL ES 3.2 v1.r52p0), as it draws wrong before Mali driver r53 "
         "(Filament), on a Mali not checked with this driver; PENNON_FRAMEBUFFER_FETCH=on keeps it"},
        {"Mali r53", true, {}, mali_new, "Framebuffer fetch: on with Mali-G78 (13b5:0002, Gl, OpenGL ES 3.2 v1.r53p0)"},
        {"Mali without a version",
         true,
         {},
         adapter(Api::Gl, 0x13b5, 2, "Mali-G78", "", "OpenGL ES 3.2"),
         "Framebuffer fetch: off on Mali-G78 (Gl, OpenGL ES 3.2), as it draws wrong before Mali driver r53 (Filament), "
         "on a Mali not checked with this driver; PENNON_FRAMEBUFFER_FETCH=on keeps it"},
        {"Mali-G925 r49",
         true,
         {},
         g925,
         "Framebuffer fetch: on with Mali-G925 (13b5:0002, Gl, OpenGL ES 3.2 v1.r49p0)"},
        {"Vulkan suffix",
         true,
         {},
         amd,
         "Framebuffer fetch: on with AMD Radeon (1002:73bf, Vulkan, Mesa 23.0); only render passes with a blend that "
         "reads it read their attachments (KX-106)"},
        {"Metal", true, {}, metal, "Framebuffer fetch: on with Apple M1 (106b:0001, Metal, )"},
    };
    for (const auto& c : cases) {
        auto decision = decide_framebuffer_fetch({c.input, c.info}, fake_env(c.env));
        EXPECT_EQ(decision.line, c.line) << c.name;
        // The expected answer is taken from the start of the row's own line, so decision and text
        // cannot drift apart.
        EXPECT_EQ(decision.on, std::string_view(c.line).starts_with("Framebuffer fetch: on")) << c.name;
    }
}

TEST(DeviceRequest, TextureCapAndLineOrder) {
    auto adreno = adapter(Api::Gl, 0x5143, 0x0308, "Adreno (TM) 308", "", "OpenGL ES 3.0");
    Limits limits = compute_adapter();
    // Raises the 2D size well above the cap, so that the plan has something to lower.
    limits.max_texture_dimension_2d = 16384;
    auto plan =
        plan_device_request(adreno, limits, FeatureFramebufferFetch | FeatureTimestampQuery, {}, true, fake_env({}));
    // The cap touches the 2D size alone: 16384 becomes 4096, while the 1D size keeps the adapter's
    // 8192.
    EXPECT_EQ(plan.descriptor.required_limits.max_texture_dimension_2d, 4096u);
    EXPECT_EQ(plan.descriptor.required_limits.max_texture_dimension_1d, 8192u);
    EXPECT_EQ(plan.descriptor.required_features, Features{FeatureTimestampQuery});  // fetch decided off
    // Stops the test here if a line is missing, as the checks below index into the vector. The
    // texture line has to come before the one about fetch.
    ASSERT_GE(plan.lines.size(), 2u);
    EXPECT_EQ(
        plan.lines[0],
        "Blind fix KX-239 on Adreno (TM) 308 (Gl): textures at most 4096 px a side, under the 16384 px it advertises "
        "(Rive: past 2048 failing there; Chromium: 4096 on Android before 14); a tester's check is asked");
    EXPECT_TRUE(plan.lines[1].starts_with("Framebuffer fetch: off"));
    // The adapter now advertises exactly the cap, so nothing is lowered and nothing is reported.
    // No fetch feature is offered either, which is why that line is missing too.
    limits.max_texture_dimension_2d = 4096;
    auto small = plan_device_request(adreno, limits, 0, {}, true, fake_env({}));
    EXPECT_EQ(small.descriptor.required_limits.max_texture_dimension_2d, 4096u);
    EXPECT_TRUE(small.lines.empty());
    // Another Adreno keeps what it advertises.
    auto other =
        plan_device_request(adapter(Api::Gl, 0x5143, 0x0630, "Adreno (TM) 630"), {}, 0, {}, true, fake_env({}));
    EXPECT_TRUE(other.lines.empty());
}

TEST(DeviceRequest, InstanceSwitches) {
    // One switch each for "1", "0" and empty, and a fourth that is not set at all and stays off.
    auto flags = instance_flags(
        fake_env({{"PENNON_WEBGPU_VALIDATION", "1"}, {"PENNON_WEBGPU_DEBUG", "0"}, {"PENNON_WEBGPU_STRICT", ""}}));
    EXPECT_TRUE(flags.validation);
    EXPECT_FALSE(flags.debug);
    EXPECT_TRUE(flags.strict);  // present and not "0"
    EXPECT_FALSE(flags.gpu_based_validation);
    // Case does not matter, as "AUTO" and "Force_Enabled" show. An unknown word such as "maybe"
    // gives Off, the same as no variable.
    const std::pair<const char*, GlDebugFns> gl[] = {{"AUTO", GlDebugFns::Auto},
                                                     {"Force_Enabled", GlDebugFns::On},
                                                     {"enabled", GlDebugFns::On},
                                                     {"disabled", GlDebugFns::Off},
                                                     {"maybe", GlDebugFns::Off}};
    for (auto [value, want] : gl)
        EXPECT_EQ(gl_debug_fns(fake_env({{"PENNON_WEBGPU_GL_DEBUG_FNS", value}})), want) << value;
    EXPECT_EQ(gl_debug_fns(fake_env({})), GlDebugFns::Off);
}

}  // namespace
}  // namespace pennon_render_gpu::device_request_test
