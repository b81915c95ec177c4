/*
 * Decides from the device's facts alone whether advanced blend equations are ruled out, as a
 * ladder in which the first match returns. Feature and backend tests come first, then names of
 * layered and software GLs, then vendors. Falling through to the end gives a reason too, so a new
 * GPU stays off until it gets a rule of its own.
 */
#include "render/software/hybrid/self_check/advanced_rules.hpp"

#include <string_view>

#include "base/text.hpp"
#include "render/gpu/device/unverified.hpp"

namespace pennon_render_software::hybrid::self_check {

namespace {

bool has_word(const std::string& name, std::string_view part) { return name.find(part) != std::string::npos; }

}  // namespace

std::optional<std::string> advanced_off_reason(const AdvancedDevice& d) {
    namespace unverified = pennon_render_gpu::unverified;
    // Lowercased once, because has_word() compares case exactly and its patterns are lower case.
    const std::string name = pennon::ascii_lowercase(d.info.name);
    const std::uint32_t vendor = d.info.vendor;
    if (!d.has_equations) return "the GL driver doesn't offer KHR_blend_equation_advanced_coherent";
    if (d.fetch_draws_blends) return "framebuffer fetch draws complex blends here";
    if (d.info.backend != pennon_webgpu::Api::Gl) return "not GL (no advanced blend equations in our fork there)";
    // Goes before the vendor tests because an ANGLE name can carry the GPU's name too: "angle
    // (nvidia ..." would otherwise get the NVIDIA reason.
    if (has_word(name, "angle")) return "ANGLE (Samsung Xclipse's GL): emulated equations, unchecked";
    if (has_word(name, "llvmpipe") || has_word(name, "swiftshader") || has_word(name, "softpipe")) {
        return "a software GL";
    }
    if (unverified::is_qualcomm(d.info)) {
        const auto model = pennon_render_gpu::adreno_model(d.info.name);
        if (!model) return "a Qualcomm GPU whose Adreno model can't be read";
        // The limits rise, so each test sees what the one before let through: 85 stops here, 540
        // at the next, and 740 goes on to the Android and GLES tests.
        if (*model < 100)
            return "Snapdragon X's Adreno (Windows on Arm's GL, a mapping layer): no phone driver, unchecked";
        if (*model < 600) return "Adreno 5xx and older: corruption (Chromium GPU driver bug 117, Skia GrGLCaps)";
        if (!d.android_api || *d.android_api < 28) {
            return "Adreno on Android 8 or older (or a version not known): they drew wrong there (Firefox bug 1556763)";
        }
        const auto gles = d.gles_text ? unverified::gles_version(*d.gles_text) : std::nullopt;
        // Pairs compare the major number first: 3.1 is turned away, 3.2 passes. Missing or
        // unreadable text counts as too old.
        if (!gles || *gles < std::make_pair(3u, 2u)) return "Adreno without GLES 3.2";
        return std::nullopt;
    }
    if (unverified::is_intel(d.info)) return "Intel: Skia turns advanced blend equations off on every Intel GL driver";
    if (vendor == 0x13B5 || has_word(name, "mali"))
        return "Mali: drops draws with stencil (Skia); it has framebuffer fetch";
    if (vendor == 0x10DE || has_word(name, "nvidia") || has_word(name, "geforce")) {
        return "NVIDIA: Skia turns them off before driver 337; unchecked";
    }
    if (vendor == 0x1002 || has_word(name, "radeon") || has_word(name, "radeonsi") || has_word(name, "amd")) {
        return "AMD on GL: radeonsi's blend barrier doesn't reach multisampled targets (our repro)";
    }
    if (vendor == 0x1010 || has_word(name, "powervr")) return std::nullopt;
    return "a GL driver not checked for advanced blend equations";
}

}  // namespace pennon_render_software::hybrid::self_check
