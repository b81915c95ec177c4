/*
 * Decides from an adapter's API, vendor id, name and driver text which device rules apply to it.
 * The small text helpers feed the version and model parsers, and those feed the yes-or-no rules.
 * Parsers answer with an empty optional when the text doesn't fit, and each rule settles for
 * itself what that means. Nothing here keeps state or asks the device.
 */
#include "render/gpu/adapter_rules.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace pennon_render_gpu {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    // The cast matters: std::tolower is undefined for negative values, which a plain char holds
    // for non-ASCII bytes.
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Digits at `at`, as a number (none when there are none or it overflows).
std::optional<std::uint32_t> number_at(std::string_view text, std::size_t at) {
    std::uint32_t value = 0;
    // std::min keeps the start pointer inside the text when `at` lies past its end; the empty
    // range then fails as "no digits".
    auto [end, ec] = std::from_chars(text.data() + std::min(at, text.size()), text.data() + text.size(), value);
    if (ec != std::errc() || end == text.data() + at) return std::nullopt;
    return value;
}

}  // namespace

std::vector<std::string> get_backend_names(ApiSet apis) {
    std::vector<std::string> names;
    // The table fixes the order of the names, whatever the order of the bits in the set.
    const std::pair<Api, const char*> order[] = {{Api::Vulkan, "Vulkan"},
                                                 {Api::Dx12, "DirectX 12"},
                                                 {Api::Metal, "Metal"},
                                                 {Api::Gl, "Open GL"},
                                                 {Api::BrowserWebGpu, "Web GPU"}};
    for (auto [api, name] : order)
        if (apis & pennon_webgpu::api_bit(api)) names.emplace_back(name);
    return names;
}

// Takes the first run of digits anywhere after the word, so "Adreno X1-85" gives 1. A name with no
// digits after it gives none.
std::optional<std::uint32_t> adreno_model(std::string_view adapter_name) {
    std::string name = lower(adapter_name);
    auto at = name.find("adreno");
    if (at == std::string::npos) return std::nullopt;
    // Real names put a mark between: "Adreno (TM) 308".
    at += 6;
    while (at < name.size() && !std::isdigit(static_cast<unsigned char>(name[at]))) ++at;
    return number_at(name, at);
}

Unverified Unverified::decide(Api api, std::uint32_t, std::string_view adapter_name) {
    Unverified rules;
    // Only an exact 308 on GL gets the cap; an empty model compares unequal to it. The vendor id
    // plays no part.
    if (api == Api::Gl && adreno_model(adapter_name) == 308u) rules.texture_size_cap = 4096;
    return rules;
}

namespace unverified {

// Either sign is enough, so an Adreno is still caught when the vendor id reported is a different
// one.
bool framebuffer_fetch_crashes(Api api, std::uint32_t vendor, std::string_view adapter_name) {
    return api == Api::Gl && (vendor == kVendorQualcomm || contains(lower(adapter_name), "adreno"));
}

bool framebuffer_fetch_cycle_broken(Api api, std::string_view adapter_name) {
    return api == Api::Vulkan && contains(lower(adapter_name), "powervr");
}

// Answers true for a Mali on GL unless the driver text proves a new enough driver, so a text that
// can't be parsed counts as drawing wrong. Name matches are case-sensitive here, unlike in the two
// rules above. "v1.r38p1" after a space reads as major 1, minor 38, which is below 53 and so true.
bool framebuffer_fetch_draws_wrong(Api api, std::string_view name, std::string_view driver_info) {
    if (api != Api::Gl || !contains(name, "Mali") || contains(name, "ANGLE")) return false;
    if (contains(name, "Mali-T")) return true;
    auto v = driver_info.find(" v");
    if (v == std::string_view::npos) return true;
    auto major = number_at(driver_info, v + 2);
    auto r = driver_info.find(".r", v + 2);
    if (!major || r == std::string_view::npos) return true;
    auto minor = number_at(driver_info, r + 2);
    if (!minor) return true;
    if (*major >= 2) return false;
    // This model has an earlier limit within major 1: minor 50 is accepted here but counts as
    // wrong for other Mali names.
    if (contains(name, "Mali-G925") && *major == 1) return *minor <= 48;
    return *minor < 53;
}

std::optional<std::array<std::uint16_t, 4>> windows_driver_version(std::string_view driver) {
    // The first run of four dot-separated decimal numbers.
    for (std::size_t start = 0; start < driver.size(); ++start) {
        if (!std::isdigit(static_cast<unsigned char>(driver[start]))) continue;
        // Starts only at the head of a number. Otherwise "70000.1.2.3", whose first part overflows
        // 16 bits, would match from its second digit as 0.1.2.3.
        if (start > 0 && std::isdigit(static_cast<unsigned char>(driver[start - 1]))) continue;
        std::array<std::uint16_t, 4> parts{};
        std::size_t at = start;
        bool ok = true;
        for (int i = 0; i < 4 && ok; ++i) {
            std::uint16_t value = 0;
            auto [end, ec] = std::from_chars(driver.data() + at, driver.data() + driver.size(), value);
            if (ec != std::errc() || end == driver.data() + at) {
                ok = false;
                break;
            }
            parts[static_cast<std::size_t>(i)] = value;
            at = static_cast<std::size_t>(end - driver.data());
            // A dot is required after the first three parts only; what follows the fourth is
            // ignored, so "1.2.3.4.5" gives 1.2.3.4.
            if (i < 3) {
                if (at >= driver.size() || driver[at] != '.') ok = false;
                else ++at;
            }
        }
        if (ok) return parts;
    }
    return std::nullopt;
}

}  // namespace unverified

// Reads digits and dots after "Mesa " and stops at anything else, so "Mesa 22.0.0-devel" gives 22,
// 0, 0. Major and minor are required: "Mesa 21.3" gives 21, 3, 0, while "Mesa 21" gives none.
std::optional<std::array<std::uint32_t, 3>> mesa_version(std::string_view driver_info) {
    auto at = driver_info.find("Mesa ");
    if (at == std::string_view::npos) return std::nullopt;
    at += 5;
    std::size_t end = at;
    while (end < driver_info.size() &&
           (std::isdigit(static_cast<unsigned char>(driver_info[end])) || driver_info[end] == '.'))
        ++end;
    std::string_view run = driver_info.substr(at, end - at);
    std::array<std::uint32_t, 3> version{};
    std::size_t part = 0, pos = 0;
    while (part < 3) {
        auto dot = run.find('.', pos);
        std::string_view piece = run.substr(pos, dot == std::string_view::npos ? std::string_view::npos : dot - pos);
        if (piece.empty()) break;
        auto [p, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), version[part]);
        // A piece must be used up whole and fit 32 bits, or the entire version is rejected.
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
