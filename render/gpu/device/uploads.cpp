/*
 * Chooses the upload rules for a GPU family from its API, vendor, adapter name and driver text,
 * and puts them into one sentence. The helpers read a version number out of the driver text.
 * decide sets the workarounds the family needs and then, for GL, picks between pieces and the belt
 * from the workarounds already set, so that choice has to stay last.
 */
#include "render/gpu/device/uploads.hpp"

#include "base/text.hpp"
#include "render/gpu/device/rule_text.hpp"
#include "render/gpu/device/unverified.hpp"

#include <fmt/format.h>

namespace pennon_render_gpu {

using namespace rule_text;

namespace {

// The Mali GL revision "v1.rNNp..." names, when it reads as a number.
std::optional<std::uint32_t> mali_revision(std::string_view driver) {
    // "v1.r21p0" gives 21, the text between the r and the next p.
    auto at = driver.find("v1.r");
    if (at == std::string_view::npos) return std::nullopt;
    at += 4;
    auto p = driver.find('p', at);
    if (p == std::string_view::npos) return std::nullopt;
    return whole_number(driver.substr(at, p - at));
}

// Adreno 4xx drivers past V@145 upload partial pictures correctly.
bool adreno_driver_fixed(std::string_view driver) {
    auto at = driver.find("V@");
    if (at == std::string_view::npos) return false;
    auto number = digits_at(driver, at + 2);
    // 145 itself still counts as affected and 146 as fixed. Text with no readable number isn't
    // taken as fixed, so the workaround stays on.
    return number && *number > 145;
}

// PowerVR GL drivers from build 26.2 write the last row right.
bool powervr_build_fixed(std::string_view driver) {
    auto at = driver.find("build ");
    if (at == std::string_view::npos) return false;
    at += 6;
    auto dot = driver.find('.', at);
    if (dot == std::string_view::npos) return false;
    auto major = whole_number(driver.substr(at, dot - at));
    auto minor = digits_at(driver, dot + 1);
    if (!major || !minor) return false;
    // Build 26.1 is not fixed; 26.2 and 27.0 are.
    return *major > 26 || (*major == 26 && *minor >= 2);
}

}  // namespace

Uploads Uploads::decide(pennon_webgpu::Api api, std::uint32_t vendor, std::string_view name, std::string_view driver) {
    using pennon_webgpu::Api;
    const std::string low = pennon::ascii_lowercase(name);
    const bool mali = name.starts_with("Mali-G") || name.starts_with("Immortalis-G");
    const auto adreno = adreno_model(name);
    const bool powervr = vendor == kVendorImagination || contains(low, "powervr");
    const bool gl = api == Api::Gl;

    Uploads u;
    if (gl && mali && !contains(name, "ANGLE")) {
        auto r = mali_revision(driver);
        // A revision that can't be read turns rebind on too; only a number below 17 or above 23
        // turns it off.
        u.rebind = !(r && (*r < 17 || *r > 23));
    }
    u.whole = gl && ((adreno && *adreno == 630) ||
                     (adreno && *adreno >= 400 && *adreno <= 499 && !adreno_driver_fixed(driver)) || powervr);
    u.bands = (api == Api::Vulkan || api == Api::Dx12) && (vendor == kVendorImagination || vendor == kVendorQualcomm ||
                                                           vendor == kVendorQcom || vendor == kVendorIntel);
    u.split = gl && powervr && !contains(low, "angle") && !powervr_build_fixed(driver);
    if (gl) {
        // On GL exactly one of pieces and belt is set: a Mali with r21 rebinds, so it gets pieces,
        // while an adapter with no workaround gets the belt. Other APIs get neither.
        u.pieces = u.rebind || u.whole || u.split;
        u.belt = !u.pieces;
    }
    return u;
}

std::optional<std::string> Uploads::describe() const {
    std::string rules;
    auto add = [&](bool on, std::string_view text) {
        if (!on) return;
        if (!rules.empty()) rules += "; ";
        rules += text;
    };
    add(rebind, "bind the texture anew (Mali GL driver r17-r23)");
    add(whole, "upload the whole picture (Adreno 4xx/630 or PowerVR with GL)");
    add(bands, "go in bands of rows (Intel, Qualcomm or Imagination)");
    add(split, "split in two calls, the last row apart (PowerVR GDB 482)");
    add(belt, "go through a reused staging belt (GL)");
    add(pieces, "go in pieces of at most 4 MiB, whose staging pennon_webgpu reuses (GL)");
    if (rules.empty()) return std::nullopt;
    return fmt::format("Picture uploads {}", rules);
}

}  // namespace pennon_render_gpu
