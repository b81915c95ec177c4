/*
 * Maps what an adapter reports (API, vendor, device id, name and driver text) to the GPU-specific
 * rules for it. Unverified::decide sets flags for features to hold back, and describe turns them
 * into one log sentence; the functions in the inner namespace answer single questions, many with a
 * reason to log, or none when no rule applies. blind_fixes builds on several of them, so changing
 * a rule can change its lines too. Names and driver strings are free text, so the version parsers
 * return none when the text doesn't fit.
 */
#include "render/gpu/device/unverified.hpp"

#include "base/text.hpp"
#include "render/gpu/device/rule_text.hpp"
#include "render/gpu/device/uploads.hpp"

#include <fmt/format.h>
#include <charconv>

namespace pennon_render_gpu {

using namespace rule_text;

namespace {

bool adreno_known(std::string_view name) { return adreno_model(name).has_value(); }

constexpr std::string_view kRadvText = "RADV (the stale 4x4 block row of multisampled partial redraws is open)";

}  // namespace

std::vector<std::string> get_backend_names(ApiSet apis) {
    std::vector<std::string> names;
    // The result follows this order whatever the bit values are, with a name for each of these
    // bits set.
    const std::pair<Api, const char*> order[] = {{Api::Vulkan, "Vulkan"},
                                                 {Api::Dx12, "DirectX 12"},
                                                 {Api::Metal, "Metal"},
                                                 {Api::Gl, "Open GL"},
                                                 {Api::BrowserWebGpu, "Web GPU"}};
    for (auto [api, name] : order)
        if (apis & pennon_webgpu::api_bit(api)) names.emplace_back(name);
    return names;
}

// Matches ignoring case and takes the first digits after "adreno", whatever lies between: "Adreno
// (TM) 308" gives 308, and a name with no digits after it gives none.
std::optional<std::uint32_t> adreno_model(std::string_view adapter_name) {
    std::string name = pennon::ascii_lowercase(adapter_name);
    auto at = name.find("adreno");
    if (at == std::string::npos) return std::nullopt;
    // Real names put a mark between: "Adreno (TM) 308".
    at += 6;
    while (at < name.size() && !(name[at] >= '0' && name[at] <= '9')) ++at;
    if (at == name.size()) return std::nullopt;
    return digits_at(name, at);
}

Unverified Unverified::decide(Api api, std::uint32_t vendor, std::string_view name) {
    Unverified rules;
    if (api == Api::Gl) {
        const std::string low = pennon::ascii_lowercase(name);
        const auto adreno = adreno_model(name);
        rules.whole_index_buffer = vendor == kVendorImagination || vendor == kVendorIntel || vendor == kVendorArm;
        rules.keep_cache_textures = vendor == kVendorImagination || contains(low, "powervr") ||
                                    contains(low, "imagination") || contains(name, "Mali-T") ||
                                    (adreno && *adreno >= 300 && *adreno <= 399);
        if (adreno == 308u) rules.texture_side_cap = 4096;
        // This text names the same three vendors that whole_index_buffer tests, so a vendor added
        // there belongs here too.
        rules.family = rules.whole_index_buffer ? "GL on Mali, Intel or PowerVR" : "GL";
        rules.layer_atlas_part = true;
        rules.axis_snap = true;
        return rules;
    }
    // The name must match exactly, so a longer one such as "Apple M5 Pro" still gets axis_snap.
    rules.axis_snap = !(api == Api::Metal && name == "Apple M5");
    return rules;
}

// A set flag means something is held off, and this names those for the log. axis_snap and
// texture_side_cap aren't part of it, so rules with nothing but these set give none.
std::optional<std::string> Unverified::describe() const {
    std::vector<std::string_view> off;
    if (partial_redraws) off.push_back("partial redraws");
    if (cache_sharing) off.push_back("cache sharing");
    if (layer_atlas_part) off.push_back("the layer atlas part");
    if (cache_scrolling) off.push_back("cache scrolling");
    if (whole_index_buffer) off.push_back("binding the whole index buffer");
    if (keep_cache_textures)
        off.push_back(
            "keeping caches' textures, the filter atlas's past its cap and steady offscreen sizes' past the idle "
            "budget, to use again");
    if (off.empty()) return std::nullopt;
    std::string text = family + ": ";
    for (std::size_t i = 0; i < off.size(); ++i) {
        if (i > 0) text += i + 1 == off.size() ? " and " : ", ";
        text += off[i];
    }
    text += fmt::format(" {} off until checked on real hardware with it", off.size() == 1 ? "is" : "are");
    return text;
}

Unverified unverified_for(const AdapterInfo& info, const EnvLookup& env) {
    // The switch gives a default Unverified and skips decide altogether, axis_snap and the texture
    // cap included.
    if (env("PENNON_UNVERIFIED") == "off") return Unverified{};
    return Unverified::decide(info.backend, info.vendor, info.name);
}

namespace unverified {

std::vector<std::string> blind_fixes(const AdapterInfo& info, std::optional<FeatureLevel> dx12_level) {
    std::vector<std::string> lines;
    auto add = [&](int kx, std::string_view text) {
        lines.push_back(
            fmt::format("Blind fix KX-{} on {} ({}): {}; nothing known says it fails there, so a "
                        "tester's check is asked",
                        kx, info.name, api_log_name(info.backend), text));
    };
    const bool gl = info.backend == Api::Gl;
    if (framebuffer_fetch_draws_wrong(info.backend, info.name, info.driver_info))
        add(60, "frames the CPU could fit stay on the GPU (Mali with GL before driver r53)");
    if (gl)
        add(61,
            "partial redraws, cache sharing, cache scrolling and whole index buffers (not on Mali, Intel or "
            "PowerVR) are on (desktop GL)");
    // Without a known feature level no line is added, rather than assuming a low one.
    if (info.backend == Api::Dx12 && dx12_level && dx12_level->first < 12)
        add(63, "partial redraws and the layer atlas part are on (DX12 below feature level 12_0)");
    if (gl && (info.vendor == kVendorQualcomm || adreno_known(info.name)))
        add(69, "mesh draws bind the whole index buffer (Adreno with GL)");
    // multisample_8x_off turns down GL before it looks at the vendor, so an AMD GPU with GL gets
    // no line here.
    if (info.vendor == kVendorAmd && !multisample_8x_off(info))
        add(70, "High quality may multisample 8x (AMD outside RDNA 3, Stoney and Pollock)");
    if (!gl && (info.vendor == kVendorIntel || contains(info.name, "Intel")))
        add(75, "small caches' blurs are made full size in the filter atlas (Intel)");
    if (Uploads::decide(info.backend, info.vendor, info.name, info.driver_info).whole) {
        auto adreno = adreno_model(info.name);
        // Adreno 400 to 499 uploads whole as well but gets no line; a GPU with no readable model
        // does.
        if (!(adreno && *adreno >= 400 && *adreno <= 499))
            add(236,
                "text atlas pages are uploaded whole, as the picture is, not the glyphs added (Adreno 630 and "
                "PowerVR with GL)");
    }
    return lines;
}

std::vector<std::string> powervr_gl_lines(const AdapterInfo& info) {
    std::vector<std::string> lines;
    if (info.backend != Api::Gl || info.vendor != kVendorImagination) return lines;
    lines.push_back(fmt::format(
        "Blind fix KX-107 on {} (Gl): PowerVR known by its GL vendor name (Imagination Technologies), so "
        "PowerVR's rules apply, as mesh draws binding each its own slice of the index buffer; a tester's check "
        "is asked",
        info.name));
    if (contains(info.name, "ANGLE"))
        lines.push_back(fmt::format(
            "Blind fix KX-108 on {} (Gl): PowerVR framebuffer workaround on (Chromium GPU driver bug 471): a "
            "complete 1x1 framebuffer is bound before each other one, and 0 before one is deleted; a tester's "
            "check is asked",
            info.name));
    return lines;
}

// Returns why 8x is ruled out, or none when no rule objects. The order matters: GL and Intel are
// settled first, and later lines rely on what earlier ones have excluded. The views point at
// literals, so they outlive info.
std::optional<std::string_view> multisample_8x_off(const AdapterInfo& info) {
    const Api api = info.backend;
    const std::uint32_t vendor = info.vendor;
    if (api == Api::Gl) return "GL (MSAA beyond 4x is capped or hangs on several GL drivers)";
    if (vendor == kVendorIntel) return "Intel (8x is slow there)";
    if (api == Api::Metal && !info.name.starts_with("Apple"))
        return "an Intel Mac's GPU (8x is slow or unchecked there)";
    if (vendor == kVendorImagination || vendor == kVendorArm || vendor == kVendorQualcomm || vendor == kVendorQcom)
        return "Qualcomm, Arm or Imagination graphics (MSAA rows of their own are open)";
    if (vendor == kVendorAmd && (info.device == 0x15D8 || info.device == 0x98E4))
        return "AMD Stoney or Pollock graphics (Chromium caps MSAA at 4x there)";
    // Past this line the GPU is either AMD, on an API other than GL, or another vendor's on
    // Vulkan, which is checked only for RADV.
    if (vendor != kVendorAmd && api != Api::Vulkan) return std::nullopt;
    if (api == Api::Vulkan && pennon::equals_ignoring_ascii_case(info.driver, "radv")) return kRadvText;
    if (api == Api::Vulkan && vendor != kVendorAmd)
        return contains(info.name, "RADV") ? std::optional<std::string_view>(kRadvText) : std::nullopt;
    if (api == Api::Vulkan && contains(info.name, "RADV")) return kRadvText;
    // Only AMD GPUs get this far, so neither this test nor the device ids below check the vendor.
    if (info.device_type == pennon_webgpu::DeviceType::IntegratedGpu)
        return "integrated AMD graphics (8x costs too much GPU time there)";
    const std::uint32_t d = info.device;
    // Both ends of the ranges count: 0x744F and 0x7460 are ruled out, while 0x7450 falls between
    // them and may use 8x.
    if ((d >= 0x7440 && d <= 0x744F) || d == 0x745E || (d >= 0x7460 && d <= 0x749F))
        return "AMD RDNA 3 (samples lost along a shared edge at 8x: our RX 7700 XT screenshot, KX-16)";
    return std::nullopt;
}

// Reads the driver release from text such as "v1.r38p1" after a space: major 1, r 38. On a Mali
// that passes the first test, text that can't be parsed counts as affected, so an unknown driver
// takes the cautious answer.
bool framebuffer_fetch_draws_wrong(Api api, std::string_view name, std::string_view driver_info) {
    if (api != Api::Gl || !contains(name, "Mali") || contains(name, "ANGLE")) return false;
    auto v = driver_info.find(" v");
    if (v == std::string_view::npos) return true;
    auto r_at = driver_info.find(".r", v + 2);
    if (r_at == std::string_view::npos) return true;
    auto major = whole_number(driver_info.substr(v + 2, r_at - (v + 2)));
    auto r = digits_at(driver_info, r_at + 2);
    if (!major || !r) return true;
    // A Mali-T is affected whatever its release, even r53 or later.
    if (contains(name, "Mali-T")) return true;
    // Below major 2, releases before r53 are affected, except that Mali-G925 on v1 is cleared from
    // r49: at v1.r50 it gives false where a Mali-G715 gives true.
    return *major < 2 && *r < 53 && (*r < 49 || *major != 1 || !contains(name, "Mali-G925"));
}

bool framebuffer_fetch_crashes(Api api, std::uint32_t vendor, std::string_view adapter_name) {
    return api == Api::Gl && (vendor == kVendorQualcomm || contains(pennon::ascii_lowercase(adapter_name), "adreno"));
}

bool framebuffer_fetch_cycle_broken(Api api, std::string_view adapter_name) {
    return api == Api::Vulkan && contains(pennon::ascii_lowercase(adapter_name), "powervr");
}

bool is_qualcomm(const AdapterInfo& info) {
    // Two vendor ids count as Qualcomm; the name is the fallback when the id is neither.
    if (info.vendor == kVendorQualcomm || info.vendor == kVendorQcom) return true;
    const std::string low = pennon::ascii_lowercase(info.name);
    return contains(low, "adreno") || contains(low, "qualcomm") || contains(low, "snapdragon");
}

bool is_intel(const AdapterInfo& info) {
    return info.vendor == kVendorIntel || contains(pennon::ascii_lowercase(info.name), "intel");
}

// Gives the first reason to keep rasterizing off the GPU, or none. Software adapters are tested
// before virtual ones, so an llvmpipe adapter of type VirtualGpu is reported as software.
std::optional<std::string_view> gpu_raster_off(const AdapterInfo& info) {
    const std::string low = pennon::ascii_lowercase(info.name);
    const std::uint32_t vendor = info.vendor;
    if (contains(low, "llvmpipe") || contains(low, "lavapipe") || contains(low, "softpipe") ||
        contains(low, "swiftshader") || contains(low, "basic render") ||
        info.device_type == pennon_webgpu::DeviceType::Cpu || vendor == kVendorMicrosoft)
        return kSoftwareAdapter;
    if (info.device_type == pennon_webgpu::DeviceType::VirtualGpu || contains(low, "svga3d") ||
        contains(low, "vmware") || contains(low, "virtualbox") || contains(low, "parallels") ||
        contains(low, "virgl") || contains(low, "virtio") || vendor == 0x15AD || vendor == 0x80EE || vendor == 0x1AB8 ||
        vendor == 0x1AF4 || vendor == 0x1234)
        return "a virtual GPU";
    if (info.backend == Api::Metal && (vendor == kVendorIntel || contains(low, "intel")))
        return "an Intel Mac's GPU, where the GPU path drew cached art as noise (BugTracker 487657)";
    // The Adreno models count with GL alone; the same GPU with Vulkan goes on to the test below.
    if (info.backend == Api::Gl) {
        auto adreno = adreno_model(info.name);
        if (adreno == 615u || adreno == 620u || adreno == 621u) return "Adreno 615/620/621 MSAA (Skia: unusable)";
    }
    if (contains(low, "powervr") && contains(low, "bxm"))
        return "PowerVR BXM, where frames drawn on the GPU come out black (blind fix KX-84)";
    return std::nullopt;
}

// RADV is known by its driver name in any letter case or by an exact "RADV" in the adapter name;
// either one is enough, but only on Vulkan.
std::optional<std::string_view> router_returns_when_fits(const AdapterInfo& info) {
    if (info.backend == Api::Vulkan &&
        (pennon::equals_ignoring_ascii_case(info.driver, "radv") || contains(info.name, "RADV")))
        return "RADV (the stale 4x4 block row is open)";
    if (info.backend == Api::Gl && (info.vendor == kVendorQualcomm || adreno_known(info.name)))
        return "Adreno with GL (the iQOO Neo 7 Pro's Adreno 730 crash is open)";
    return std::nullopt;
}

// "OpenGL ES 3.2 v1.r38" gives 3 and 2: the major must be a whole number up to the dot, while the
// minor ends at the first non-digit, so driver text may follow. Desktop version strings lack the
// prefix and give none.
std::optional<std::pair<std::uint32_t, std::uint32_t>> gles_version(std::string_view text) {
    while (!text.empty() && pennon::is_ascii_space(text.front())) text.remove_prefix(1);
    constexpr std::string_view prefix = "OpenGL ES ";
    if (!text.starts_with(prefix)) return std::nullopt;
    text.remove_prefix(prefix.size());
    while (!text.empty() && pennon::is_ascii_space(text.front())) text.remove_prefix(1);
    auto dot = text.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    auto major = whole_number(text.substr(0, dot));
    auto minor = digits_at(text, dot + 1);
    if (!major || !minor) return std::nullopt;
    return std::pair{*major, *minor};
}

std::optional<std::array<std::uint16_t, 4>> windows_driver_version(std::string_view driver) {
    std::array<std::uint16_t, 4> parts{};
    std::size_t count = 0;
    while (true) {
        auto dot = driver.find('.');
        std::string_view piece = pennon::trim_ascii_space(driver.substr(0, dot));
        // Tested before the write below, since a fifth piece would go past the end of parts.
        if (count == 4) return std::nullopt;
        auto value = whole_number(piece);
        // Bounds the cast below: 65535 fits in 16 bits, while 65536 makes the whole version
        // unreadable.
        if (!value || *value > 0xFFFF) return std::nullopt;
        parts[count++] = static_cast<std::uint16_t>(*value);
        if (dot == std::string_view::npos) break;
        driver.remove_prefix(dot + 1);
    }
    if (count != 4) return std::nullopt;
    return parts;
}

}  // namespace unverified

// Needs at least two parts and leaves a missing third at 0: "Mesa 24.1" gives 24, 1, 0, and "Mesa
// 23.2.1-devel" gives 23, 2, 1, as the run ends at the first character that is neither digit nor
// dot. Parts after the third are ignored.
std::optional<std::array<std::uint32_t, 3>> mesa_version(std::string_view driver_info) {
    auto at = driver_info.find("Mesa ");
    if (at == std::string_view::npos) return std::nullopt;
    at += 5;
    std::size_t end = at;
    while (end < driver_info.size() &&
           ((driver_info[end] >= '0' && driver_info[end] <= '9') || driver_info[end] == '.'))
        ++end;
    std::string_view run = driver_info.substr(at, end - at);
    std::array<std::uint32_t, 3> version{};
    std::size_t part = 0, pos = 0;
    while (part < 3) {
        auto dot = run.find('.', pos);
        std::string_view piece = run.substr(pos, dot == std::string_view::npos ? std::string_view::npos : dot - pos);
        // A trailing dot leaves an empty piece, which ends the version here instead of failing it:
        // "24.1." still reads as 24, 1, 0.
        if (piece.empty()) break;
        auto [p, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), version[part]);
        if (ec != std::errc() || p != piece.data() + piece.size()) return std::nullopt;
        ++part;
        if (dot == std::string_view::npos) break;
        pos = dot + 1;
    }
    if (part < 2) return std::nullopt;
    return version;
}

std::string_view api_log_name(Api api) { return pennon_webgpu::api_name(api); }

}  // namespace pennon_render_gpu
