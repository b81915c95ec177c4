/*
 * Checks the rules that judge a graphics adapter by its API, vendor, device number, name and
 * driver text: which features stay off, which blind fixes are announced, how pictures are uploaded
 * and when frames are kept off the GPU. Most tests walk a table of made-up adapters and compare
 * flags or whole sentences, so a reworded message fails here as well as a changed rule. Rows often
 * come in near pairs that differ in one field, and the pair together fixes where a rule begins or
 * ends. Environment settings are passed in through fake_env, and a device is opened just once, at
 * the end of FramesKeptOffTheGpu.
 */
#include "render/gpu/device/unverified.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/uploads.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"

#include <gtest/gtest.h>

namespace pennon_render_gpu::unverified_test {
namespace {

using pennon_webgpu::DeviceType;
using testing::adapter;
using testing::fake_env;

// Takes the adapter by value, so a table row can wrap a temporary from adapter(), whose calls here
// give no device type, and get back a copy with the type set.
AdapterInfo typed(AdapterInfo info, DeviceType type) {
    info.device_type = type;
    return info;
}

// The KX numbers of the blind-fix lines, in order.
std::vector<int> fix_numbers(const std::vector<std::string>& lines) {
    std::vector<int> numbers;
    // stoi stops at the first character that is no digit, so "Blind fix KX-75 on ..." gives 75. In
    // a line without "KX-", find returns npos, which plus 3 wraps round to 2. Parsing then starts
    // at the third character, and stoi throws if no number stands there, which fails the test.
    for (const auto& line : lines) numbers.push_back(std::stoi(line.substr(line.find("KX-") + 3)));
    return numbers;
}

// Shared by the expected sentences of the rows whose keep flag is set. It is turned into a
// std::string there because a string_view can't be joined to a literal with +.
constexpr std::string_view kKeepText =
    "keeping caches' textures, the filter atlas's past its cap and steady offscreen sizes' past the idle budget, "
    "to use again";

TEST(GpuFamilyRules, UnverifiedFeaturesAndTheirSentence) {
    struct Case {
        AdapterInfo info;
        // The greatest texture side allowed, or nullopt for no cap. The cap has no words in the
        // sentence: the 4096 row's text names just the atlas part and the kept textures.
        std::optional<std::uint32_t> cap;
        bool whole_index, keep, atlas, axis;
        // nullopt means there is nothing to say. An unverified axis snap alone doesn't make a
        // sentence: the "Apple M5 Pro" row has axis set and still expects none.
        std::optional<std::string> sentence;
    };
    // The sentence's opening follows whole_index: rows with it set begin "GL on Mali, Intel or
    // PowerVR", the other GL rows plain "GL". The PowerVR row has vendor 0 and still sets keep, so
    // that rule can go by the name, while whole_index stays false there. For axis, the API and the
    // full name both count: "Apple M5" on Metal is false, but "Apple M5 Pro" on Metal and "Apple
    // M5" on Vulkan are true.
    const Case cases[] = {
        {adapter(Api::Gl, kVendorIntel, 0, "Mesa Intel(R) UHD Graphics 620"), std::nullopt, true, false, true, true,
         "GL on Mali, Intel or PowerVR: the layer atlas part and binding the whole index buffer are off until "
         "checked on real hardware with it"},
        {adapter(Api::Gl, kVendorQualcomm, 0, "Adreno (TM) 308"), 4096u, false, true, true, true,
         "GL: the layer atlas part and " + std::string(kKeepText) + " are off until checked on real hardware with it"},
        {adapter(Api::Gl, 0x10DE, 0, "NVIDIA GeForce GTX 1060"), std::nullopt, false, false, true, true,
         "GL: the layer atlas part is off until checked on real hardware with it"},
        {adapter(Api::Gl, kVendorArm, 0, "Mali-T880"), std::nullopt, true, true, true, true,
         "GL on Mali, Intel or PowerVR: the layer atlas part, binding the whole index buffer and " +
             std::string(kKeepText) + " are off until checked on real hardware with it"},
        {adapter(Api::Gl, 0, 0, "Imagination PowerVR Rogue GE8320"), std::nullopt, false, true, true, true,
         "GL: the layer atlas part and " + std::string(kKeepText) + " are off until checked on real hardware with it"},
        {adapter(Api::Metal, 0x106B, 0, "Apple M5"), std::nullopt, false, false, false, false, std::nullopt},
        {adapter(Api::Metal, 0x106B, 0, "Apple M5 Pro"), std::nullopt, false, false, false, true, std::nullopt},
        {adapter(Api::Vulkan, 0x106B, 0, "Apple M5"), std::nullopt, false, false, false, true, std::nullopt},
        {adapter(Api::Vulkan, kVendorIntel, 0, "Intel(R) Arc A770"), std::nullopt, false, false, false, true,
         std::nullopt},
    };
    for (const auto& c : cases) {
        // Names the row in each failure below, which would otherwise show just the loop's line.
        // The API is part of it because "Apple M5" stands in the table twice.
        SCOPED_TRACE(c.info.name + " on " + std::string(api_log_name(c.info.backend)));
        Unverified u = Unverified::decide(c.info.backend, c.info.vendor, c.info.name);
        EXPECT_EQ(u.texture_side_cap, c.cap);
        EXPECT_EQ(u.whole_index_buffer, c.whole_index);
        EXPECT_EQ(u.keep_cache_textures, c.keep);
        EXPECT_EQ(u.layer_atlas_part, c.atlas);
        EXPECT_EQ(u.axis_snap, c.axis);
        // No family rule leaves these unverified.
        EXPECT_FALSE(u.partial_redraws || u.cache_sharing || u.cache_scrolling || u.on_tile_multisampling);
        EXPECT_EQ(u.describe(), c.sentence);
        // With no variable set, the environment-aware call must agree with decide. The value "0"
        // changes nothing either; of the values tried here, "off" is the one that lifts the rules.
        EXPECT_EQ(unverified_for(c.info, fake_env({})), u);
        EXPECT_EQ(unverified_for(c.info, fake_env({{"PENNON_UNVERIFIED", "0"}})), u);
        Unverified verified = unverified_for(c.info, fake_env({{"PENNON_UNVERIFIED", "off"}}));
        EXPECT_EQ(verified, Unverified{});
        EXPECT_EQ(verified.describe(), std::nullopt);
        // Checks the default itself. The comparison with Unverified{} above would still pass if a
        // default-made value had axis_snap set, and "off" would then leave that feature
        // unverified.
        EXPECT_FALSE(verified.axis_snap);
    }
}

TEST(GpuFamilyRules, BlindFixesInTableOrder) {
    struct Case {
        AdapterInfo info;
        std::vector<int> fixes;
        // Rows that leave this out pass nullopt, an unknown feature level. The last three rows
        // share one adapter and differ here alone: unknown gives no fix, 11.1 gives 63 and 12.0
        // gives none.
        std::optional<unverified::FeatureLevel> level = std::nullopt;
    };
    // The driver text matters as well as the adapter: one Mali gets 60 and 61 at r40 but just 61
    // at r53. With vendor 0, "Intel(R) Arc(tm) A770" still gets 75 by its name, while "INTEL ARC"
    // gets nothing, although is_intel accepts that spelling further down.
    const Case cases[] = {
        {adapter(Api::Gl, kVendorArm, 0, "Mali-G78", "", "OpenGL ES 3.2 v1.r40p0"), {60, 61}},
        {adapter(Api::Gl, kVendorArm, 0, "Mali-G78", "", "OpenGL ES 3.2 v1.r53p0"), {61}},
        {adapter(Api::Gl, kVendorQualcomm, 0, "Adreno (TM) 630"), {61, 69, 236}},
        {adapter(Api::Gl, kVendorQualcomm, 0, "Adreno (TM) 430"), {61, 69}},
        {adapter(Api::Gl, kVendorImagination, 0, "PowerVR Rogue GE8320"), {61, 236}},
        {adapter(Api::Vulkan, kVendorAmd, 0x73BF, "AMD Radeon RX 6800 XT"), {70}},
        {adapter(Api::Vulkan, kVendorAmd, 0x744C, "AMD Radeon RX 7900 XTX"), {}},
        {adapter(Api::Vulkan, kVendorIntel, 0x56A0, "Intel(R) Arc(tm) A770"), {75}},
        {adapter(Api::Vulkan, 0, 0, "Intel(R) Arc(tm) A770"), {75}},
        {adapter(Api::Vulkan, 0, 0, "INTEL ARC"), {}},
        {adapter(Api::Gl, kVendorIntel, 0, "Intel(R) UHD"), {61}},
        {adapter(Api::Dx12, 0x10DE, 0, "NVIDIA GeForce GTX 680"), {}},
        {adapter(Api::Dx12, 0x10DE, 0, "NVIDIA GeForce GTX 680"), {63}, unverified::FeatureLevel{11, 1}},
        {adapter(Api::Dx12, 0x10DE, 0, "NVIDIA GeForce GTX 680"), {}, unverified::FeatureLevel{12, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info.name + " " + c.info.driver_info);
        // Comparing whole vectors checks order and count too, so a fix listed twice or out of turn
        // fails even if the numbers are right.
        EXPECT_EQ(fix_numbers(unverified::blind_fixes(c.info, c.level)), c.fixes);
    }
    auto lines = unverified::blind_fixes(adapter(Api::Vulkan, kVendorIntel, 0, "Intel(R) Arc(tm) A770"));
    // An ASSERT, since lines[0] is read next and an empty vector has no first element.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "Blind fix KX-75 on Intel(R) Arc(tm) A770 (Vulkan): small caches' blurs are made full size in the "
              "filter atlas (Intel); nothing known says it fails there, so a tester's check is asked");
}

TEST(GpuFamilyRules, PowerVrGlLines) {
    EXPECT_TRUE(unverified::powervr_gl_lines(adapter(Api::Vulkan, kVendorImagination, 0, "PowerVR")).empty());
    // The name isn't enough here: without the Imagination vendor number no line is given, even on
    // GL. The check above shows that the vendor without GL isn't enough either.
    EXPECT_TRUE(unverified::powervr_gl_lines(adapter(Api::Gl, 0, 0, "PowerVR Rogue")).empty());
    auto plain = unverified::powervr_gl_lines(adapter(Api::Gl, kVendorImagination, 0, "PowerVR Rogue GE8320"));
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_TRUE(plain[0].starts_with("Blind fix KX-107 on PowerVR Rogue GE8320 (Gl): PowerVR known by"));
    // "ANGLE" in the name adds a second line after the first, so the same vendor and API give one
    // line for the plain driver and two here.
    auto angle = unverified::powervr_gl_lines(adapter(Api::Gl, kVendorImagination, 0, "ANGLE (PowerVR Rogue)"));
    ASSERT_EQ(angle.size(), 2u);
    EXPECT_TRUE(angle[1].starts_with("Blind fix KX-108 on ANGLE (PowerVR Rogue) (Gl): PowerVR framebuffer"));
    EXPECT_TRUE(angle[1].ends_with("and 0 before one is deleted; a tester's check is asked"));
}

TEST(GpuFamilyRules, MultisampleEightTimesOff) {
    // Kept once because several rows expect it: RADV can show in the driver text, in either case,
    // or in the adapter's name.
    const std::string radv = "RADV (the stale 4x4 block row of multisampled partial redraws is open)";
    struct Case {
        AdapterInfo info;
        std::optional<std::string> reason;
    };
    // Where several reasons could fit, a row fixes which one is given: an AMD GPU on Metal gets
    // the Mac reason, not an AMD one. RADV in the name counts on Vulkan but not on Dx12. Close
    // device numbers part as well: 0x745E is refused as RDNA 3, while 0x7450 on the same API and
    // vendor is allowed.
    const Case cases[] = {
        {adapter(Api::Gl, 0x10DE, 0, "NVIDIA"), "GL (MSAA beyond 4x is capped or hangs on several GL drivers)"},
        {adapter(Api::Vulkan, kVendorIntel, 0, "Intel(R) Arc"), "Intel (8x is slow there)"},
        {adapter(Api::Metal, kVendorAmd, 0, "AMD Radeon Pro 5500M"),
         "an Intel Mac's GPU (8x is slow or unchecked there)"},
        {adapter(Api::Metal, 0, 0, "Appl"), "an Intel Mac's GPU (8x is slow or unchecked there)"},
        {adapter(Api::Metal, 0x106B, 0, "Apple M2"), std::nullopt},
        {adapter(Api::Vulkan, kVendorQcom, 0, "Adreno"),
         "Qualcomm, Arm or Imagination graphics (MSAA rows of their own are open)"},
        {adapter(Api::Dx12, kVendorAmd, 0x98E4, "AMD Radeon(TM) R2"),
         "AMD Stoney or Pollock graphics (Chromium caps MSAA at 4x there)"},
        {adapter(Api::Dx12, 0x10DE, 0, "NVIDIA RADV"), std::nullopt},
        {adapter(Api::Vulkan, kVendorAmd, 0x73BF, "AMD Radeon RX 6800 XT", "radv"), radv},
        {adapter(Api::Vulkan, 0x10DE, 0, "NVIDIA", "RADV"), radv},
        {adapter(Api::Vulkan, 0x10DE, 0, "NVIDIA"), std::nullopt},
        {adapter(Api::Vulkan, 0x10DE, 0, "fake RADV"), radv},
        {adapter(Api::Vulkan, kVendorAmd, 0x73BF, "AMD Radeon RX 6800 XT (RADV NAVI21)", "AMD open-source driver"),
         radv},
        {typed(adapter(Api::Dx12, kVendorAmd, 0x1638, "AMD Radeon(TM) Graphics"), DeviceType::IntegratedGpu),
         "integrated AMD graphics (8x costs too much GPU time there)"},
        {adapter(Api::Vulkan, kVendorAmd, 0x744C, "AMD Radeon RX 7900 XTX", "AMD proprietary driver"),
         "AMD RDNA 3 (samples lost along a shared edge at 8x: our RX 7700 XT screenshot, KX-16)"},
        {adapter(Api::Dx12, kVendorAmd, 0x745E, "AMD"),
         "AMD RDNA 3 (samples lost along a shared edge at 8x: our RX 7700 XT screenshot, KX-16)"},
        {adapter(Api::Dx12, kVendorAmd, 0x7450, "AMD"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info.name + " / " + c.info.driver);
        auto got = unverified::multisample_8x_off(c.info);
        // Copies a present reason into a std::string, so both sides of the comparison have the
        // same type and "no reason" stays nullopt rather than an empty text.
        EXPECT_EQ(got ? std::optional<std::string>(*got) : std::nullopt, c.reason);
    }
}

TEST(GpuFamilyRules, FramebufferFetchPredicates) {
    struct Case {
        Api api;
        std::string name, driver_info;
        bool wrong;
    };
    // The driver release needed depends on the model: r49 is enough for G925 but not for G78,
    // which passes at r53, and T880 is wrong even there. The major number is compared first, so
    // v2.r12 passes although 12 is below 53. A version that can't be read counts as wrong,
    // including a release too big for 32 bits, yet "v+1" reads as 1. ANGLE names, Vulkan and a
    // lower-case "mali" fall outside the rule and give false.
    const Case cases[] = {
        {Api::Gl, "Mali-G925", "OpenGL ES 3.2 v1.r49p0", false},
        {Api::Gl, "Mali-G925", "OpenGL ES 3.2 v1.r48p0", true},
        {Api::Gl, "Mali-G78", "OpenGL ES 3.2 v1.r49p0", true},
        {Api::Gl, "Mali-G78", "OpenGL ES 3.2 v1.r53p0", false},
        {Api::Gl, "Mali-T880", "OpenGL ES 3.2 v1.r53p0", true},
        {Api::Gl, "Mali-G78", "OpenGL ES 3.2 v2.r12p0", false},
        {Api::Gl, "Mali-G78", "v1.r53p0", true},
        {Api::Gl, "Mali-G78", "OpenGL ES 3.2 v1-r53", true},
        {Api::Gl, "Mali-G78", "OpenGL ES 3.2 vx.r53p0", true},
        {Api::Gl, "Mali-G78", "OpenGL ES 3.2 v+1.r53p0", false},
        {Api::Gl, "Mali-G78", "OpenGL ES 3.2 v1.r99999999999p0", true},
        {Api::Gl, "ANGLE (Mali-G78)", "", false},
        {Api::Vulkan, "Mali-G78", "", false},
        {Api::Gl, "mali-g78", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unverified::framebuffer_fetch_draws_wrong(c.api, c.name, c.driver_info), c.wrong)
            << c.name << " " << c.driver_info;
    // On GL either sign is enough: the vendor number with a meaningless name, or the name in any
    // case with vendor 0. The same vendor on Vulkan is not affected.
    EXPECT_TRUE(unverified::framebuffer_fetch_crashes(Api::Gl, kVendorQualcomm, "x"));
    EXPECT_TRUE(unverified::framebuffer_fetch_crashes(Api::Gl, 0, "ADRENO 640"));
    EXPECT_FALSE(unverified::framebuffer_fetch_crashes(Api::Vulkan, kVendorQualcomm, "Adreno 640"));
    // Bound to the opposite API from the crash rule above: the same name is broken on Vulkan and
    // fine on GL.
    EXPECT_TRUE(unverified::framebuffer_fetch_cycle_broken(Api::Vulkan, "PowerVR B-Series"));
    EXPECT_FALSE(unverified::framebuffer_fetch_cycle_broken(Api::Gl, "PowerVR B-Series"));
}

TEST(GpuFamilyRules, FamiliesByVendorAndName) {
    EXPECT_TRUE(unverified::is_intel(adapter(Api::Vulkan, 0, 0, "INTEL ARC")));
    EXPECT_TRUE(unverified::is_intel(adapter(Api::Vulkan, kVendorIntel, 0, "")));
    EXPECT_FALSE(unverified::is_intel(adapter(Api::Vulkan, kVendorAmd, 0, "AMD")));
    // Vendor 0 leaves just the name to go by, so each of the three words must be enough without
    // the others.
    for (auto name : {"Adreno 640", "Qualcomm(R) X Elite", "Snapdragon X"})
        EXPECT_TRUE(unverified::is_qualcomm(adapter(Api::Dx12, 0, 0, name))) << name;
    EXPECT_TRUE(unverified::is_qualcomm(adapter(Api::Vulkan, kVendorQcom, 0, "")));
    EXPECT_FALSE(unverified::is_qualcomm(adapter(Api::Vulkan, kVendorArm, 0, "Mali")));
}

TEST(GpuFamilyRules, FramesKeptOffTheGpu) {
    struct Case {
        AdapterInfo info;
        std::optional<std::string> reason;
    };
    // "Some GPU" has a name and vendor that say nothing, so its device type alone makes it
    // virtual, while the two rows after it are recognised without a type being set. The API
    // narrows other rules: an Adreno 620 is refused on GL and allowed on Vulkan, and on Metal the
    // Intel row is refused but the AMD one isn't.
    const Case cases[] = {
        {adapter(Api::Vulkan, 0x10005, 0, "llvmpipe (LLVM 15.0.6, 256 bits)"), "a software adapter"},
        {adapter(Api::Dx12, kVendorMicrosoft, 0x8C, "Microsoft Basic Render Driver"), "a software adapter"},
        {typed(adapter(Api::Vulkan, 0, 0, "SwiftShader"), DeviceType::Cpu), "a software adapter"},
        {typed(adapter(Api::Vulkan, 0, 0, "Some GPU"), DeviceType::VirtualGpu), "a virtual GPU"},
        {adapter(Api::Vulkan, 0x1AF4, 0, "Virtio-GPU Venus"), "a virtual GPU"},
        {adapter(Api::Gl, 0x15AD, 0, "SVGA3D; build: RELEASE"), "a virtual GPU"},
        {adapter(Api::Metal, kVendorIntel, 0, "Intel(R) Iris(TM) Plus Graphics"),
         "an Intel Mac's GPU, where the GPU path drew cached art as noise (BugTracker 487657)"},
        {adapter(Api::Metal, kVendorAmd, 0, "AMD Radeon Pro 5500M"), std::nullopt},
        {adapter(Api::Gl, kVendorQualcomm, 0, "Adreno (TM) 620"), "Adreno 615/620/621 MSAA (Skia: unusable)"},
        {adapter(Api::Vulkan, kVendorQualcomm, 0, "Adreno (TM) 620"), std::nullopt},
        {adapter(Api::Vulkan, kVendorImagination, 0, "PowerVR B-Series BXM-8-256"),
         "PowerVR BXM, where frames drawn on the GPU come out black (blind fix KX-84)"},
        {adapter(Api::Vulkan, 0x10DE, 0, "NVIDIA GeForce RTX 3060"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info.name);
        auto got = unverified::gpu_raster_off(c.info);
        EXPECT_EQ(got ? std::optional<std::string>(*got) : std::nullopt, c.reason);
    }
    // The test machine's own software adapter, as the layer describes it.
    auto d = testing::open_descriptors();
    // Stops here if no device opens, because d is dereferenced in both checks below.
    ASSERT_TRUE(d);
    // Needs a machine where open_descriptors picks a software adapter. On a hardware GPU this
    // fails, and the adapter's name is printed to show why.
    EXPECT_EQ(unverified::gpu_raster_off(d->info), "a software adapter") << d->info.name;
    EXPECT_EQ(d->unverified(), Unverified::decide(d->info.backend, d->info.vendor, d->info.name));
}

TEST(GpuFamilyRules, RouterReturnFamilies) {
    EXPECT_EQ(unverified::router_returns_when_fits(adapter(Api::Vulkan, kVendorAmd, 0, "AMD", "RadV")),
              "RADV (the stale 4x4 block row is open)");
    EXPECT_EQ(unverified::router_returns_when_fits(adapter(Api::Vulkan, kVendorAmd, 0, "AMD (RADV NAVI21)")),
              "RADV (the stale 4x4 block row is open)");
    // A model number is needed as well as GL: "Adreno (TM) 730" gives the reason, while a bare
    // "Adreno" on GL and the 730 on Vulkan give none.
    EXPECT_EQ(unverified::router_returns_when_fits(adapter(Api::Gl, 0, 0, "Adreno (TM) 730")),
              "Adreno with GL (the iQOO Neo 7 Pro's Adreno 730 crash is open)");
    EXPECT_EQ(unverified::router_returns_when_fits(adapter(Api::Gl, 0, 0, "Adreno")), std::nullopt);
    EXPECT_EQ(unverified::router_returns_when_fits(adapter(Api::Vulkan, 0, 0, "Adreno (TM) 730")), std::nullopt);
}

TEST(GpuFamilyRules, VersionTexts) {
    using V2 = std::optional<std::pair<std::uint32_t, std::uint32_t>>;
    // Leading spaces and a plus sign are allowed, but the prefix must match in case and both
    // numbers must be there. The minor part is read as a whole number, so "3.10" gives {3, 10},
    // not {3, 1}.
    const std::pair<std::string_view, V2> gles[] = {
        {"OpenGL ES 3.2 V@0502.0 (GIT@xyz)", V2{{3, 2}}},
        {"  OpenGL ES  +3.10", V2{{3, 10}}},
        {"OpenGL ES 3.", std::nullopt},
        {"OpenGL ES 3", std::nullopt},
        {"OpenGL ES x.2", std::nullopt},
        {"opengl es 3.2", std::nullopt},
        {"OpenGL 4.6", std::nullopt},
    };
    for (auto [text, want] : gles) EXPECT_EQ(unverified::gles_version(text), want) << text;

    using V4 = std::optional<std::array<std::uint16_t, 4>>;
    // Exactly four parts, with spaces and plus signs allowed around the numbers. Each must fit in
    // 16 bits: 70000 is past 65535, so the whole text is refused rather than wrapped to 4464.
    const std::pair<std::string_view, V4> windows[] = {
        {"32.0.13031.8021", V4{{32, 0, 13031, 8021}}},
        {" 31 . 0.+21001 . 45002 ", V4{{31, 0, 21001, 45002}}},
        {"32.0.13031.8021.1", std::nullopt},
        {"1.2.3", std::nullopt},
        {"32.0.70000.1", std::nullopt},
        {"Driver 32.0.13031.8021", std::nullopt},
    };
    for (auto [text, want] : windows) EXPECT_EQ(unverified::windows_driver_version(text), want) << text;

    // The mask sets eight bits and gives five names, so spare bits add nothing, and the names come
    // in a fixed order. The extra parentheses keep the commas inside the braces from splitting the
    // macro's arguments.
    EXPECT_EQ(get_backend_names(0xFF),
              (std::vector<std::string>{"Vulkan", "DirectX 12", "Metal", "Open GL", "Web GPU"}));
    EXPECT_EQ(get_backend_names(pennon_webgpu::api_bit(Api::Metal)), std::vector<std::string>{"Metal"});
    EXPECT_EQ(adreno_model("Qualcomm Adreno (TM) 630"), 630u);
    EXPECT_EQ(adreno_model("ADRENO(TM)540"), 540u);
    EXPECT_EQ(adreno_model("Adreno"), std::nullopt);
    // A number past 32 bits gives no model, where a wrapped one could pass for some other GPU.
    EXPECT_EQ(adreno_model("Adreno 99999999999"), std::nullopt);
    EXPECT_EQ(mesa_version("Mesa 21.3.6 (LLVM)"), (std::array<std::uint32_t, 3>{21, 3, 6}));
    // A missing patch number reads as 0, but a missing minor number, as in the next check, makes
    // the whole version unknown.
    EXPECT_EQ(mesa_version("Mesa 22.0"), (std::array<std::uint32_t, 3>{22, 0, 0}));
    EXPECT_EQ(mesa_version("Mesa 21"), std::nullopt);
}

TEST(GpuFamilyRules, PictureUploads) {
    struct Case {
        Api api;
        std::uint32_t vendor;
        std::string name, driver;
        // Designated initialisers name just the flags a row turns on; the rest keep their
        // defaults. In the GL rows belt stands alone, and each row without it has pieces set.
        Uploads want;
    };
    // A driver text without a usable version is treated like an old driver: Mali with none gets
    // rebind as r19 does, and "Adreno (TM) 430" with none gets whole as V@0145 does, while V@0146
    // moves to the belt. Adreno 630 stays on whole even at V@0502, so the model counts too. For
    // PowerVR, split is set at build 26.1 and gone at 26.2, and the ANGLE row goes without it.
    // Bands appear on Vulkan and Dx12, but Intel on Metal gets no flag at all.
    const Case cases[] = {
        {Api::Gl, kVendorArm, "Mali-G52", "OpenGL ES 3.2 v1.r19p0", {.rebind = true, .pieces = true}},
        {Api::Gl, kVendorArm, "Mali-G52", "OpenGL ES 3.2 v1.r26p0", {.belt = true}},
        {Api::Gl, kVendorArm, "Mali-G52", "OpenGL ES 3.2", {.rebind = true, .pieces = true}},
        {Api::Gl, kVendorArm, "Mali-G52", "v1.r26", {.rebind = true, .pieces = true}},
        {Api::Gl, kVendorArm, "Immortalis-G720", "v1.r40p0", {.belt = true}},
        {Api::Gl, kVendorArm, "ANGLE Mali-G52", "v1.r19p0", {.belt = true}},
        {Api::Gl, kVendorQualcomm, "Adreno (TM) 430", "OpenGL ES 3.1 V@0145.0", {.whole = true, .pieces = true}},
        {Api::Gl, kVendorQualcomm, "Adreno (TM) 430", "OpenGL ES 3.1 V@0146.0", {.belt = true}},
        {Api::Gl, kVendorQualcomm, "Adreno (TM) 430", "OpenGL ES 3.1", {.whole = true, .pieces = true}},
        {Api::Gl, kVendorQualcomm, "Adreno (TM) 630", "OpenGL ES 3.2 V@0502.0", {.whole = true, .pieces = true}},
        {Api::Gl, kVendorImagination, "ANGLE (PowerVR Rogue)", "build 1.13", {.whole = true, .pieces = true}},
        {Api::Gl,
         kVendorImagination,
         "PowerVR Rogue",
         "build 1.13@5776728",
         {.whole = true, .split = true, .pieces = true}},
        {Api::Gl, kVendorImagination, "PowerVR Rogue", "build 26.2@x", {.whole = true, .pieces = true}},
        {Api::Gl, kVendorImagination, "PowerVR Rogue", "build 26.1", {.whole = true, .split = true, .pieces = true}},
        {Api::Vulkan, kVendorIntel, "Intel(R) Arc", "", {.bands = true}},
        {Api::Dx12, kVendorQcom, "Snapdragon", "", {.bands = true}},
        {Api::Metal, kVendorIntel, "Intel(R) Iris", "", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Uploads::decide(c.api, c.vendor, c.name, c.driver), c.want) << c.name << " / " << c.driver;
    // With no flag set there is nothing to report, so the result is nullopt and not a sentence
    // without an ending.
    EXPECT_EQ(Uploads{}.describe(), std::nullopt);
    EXPECT_EQ(Uploads{.bands = true}.describe(),
              "Picture uploads go in bands of rows (Intel, Qualcomm or Imagination)");
    // Two flags share one "Picture uploads" and are joined by a semicolon, rebind before pieces.
    // This call needs its own parentheses because the comma between the flags would otherwise
    // split the macro's arguments; the single-flag call above has no such comma.
    EXPECT_EQ((Uploads{.rebind = true, .pieces = true}.describe()),
              "Picture uploads bind the texture anew (Mali GL driver r17-r23); go in pieces of at most 4 MiB, whose "
              "staging pennon_webgpu reuses (GL)");
}

}  // namespace
}  // namespace pennon_render_gpu::unverified_test
