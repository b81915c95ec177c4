/*
 * Chooses how GPU memory is to be laid out for an adapter: block sizes, whether written textures
 * share blocks, and DX12 settings for zeroing and mapping. decide_memory_hints works this out from
 * the adapter and an environment lookup and collects the lines that explain it without logging
 * them; memory_hints runs it on the process environment and logs the lines. For sharing and
 * zeroing, a switch set to on or off goes before what is known of the driver.
 */
#include "render/gpu/device/memory_hints.hpp"

#include "base/log.hpp"
#include "base/text.hpp"
#include "render/gpu/device/unverified.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

namespace pennon_render_gpu {

namespace {

constexpr const char* kMemoryHintsTarget = "pennon_render_gpu";
constexpr std::uint64_t MiB = 1u << 20;

// An unsigned decimal with an optional leading "+".
std::optional<std::uint64_t> read_unsigned(std::string_view text) {
    text = pennon::trim_ascii_space(text);
    // from_chars takes no plus sign, so one is dropped first: "+32" gives 32, "++32" gives
    // nothing.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be the number, so "16MB" is refused, as is a value past 64 bits.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool has_device_byte(std::uint32_t device, std::initializer_list<std::uint32_t> bytes) {
    // Bits 8 to 15 of the device id: 0x3E92 gives 0x3E.
    std::uint32_t byte = (device >> 8) & 0xFF;
    return std::find(bytes.begin(), bytes.end(), byte) != bytes.end();
}

// The text returned is put after "on" in the log lines, so it has to read as the name of a setup.
// With DX12, an Intel device gets an answer whatever its id; the byte lists only choose a more
// exact wording.
std::optional<std::string> known_memory_problem(const pennon_webgpu::AdapterInfo& info) {
    using pennon_webgpu::Api;
    if (info.backend == Api::Dx12 && info.vendor == kVendorIntel) {
        if (has_device_byte(info.device, {0x31, 0x3E, 0x59, 0x5A, 0x87, 0x9B})) return "Intel Gen9.5 with DX12";
        if (has_device_byte(info.device, {0x45, 0x4E, 0x8A, 0x98})) return "Intel Gen11 with DX12";
        return "Intel with DX12 (the WebGPU implementation's issue 3552 on Xe-LP, players' reports on UHD and HD)";
    }
    if (info.backend == Api::Dx12 && info.vendor == kVendorAmd) {
        auto version = unverified::windows_driver_version(info.driver);
        constexpr std::array<std::uint16_t, 4> fixed{32, 0, 13031, 8021};
        // Arrays compare part by part from the left: 32.0.13031.8020 is before the limit,
        // 32.0.13031.8021 is not. A version that can't be read counts as old.
        if (!version || *version < fixed) return "AMD with DX12 and a driver before 32.0.13031.8021";
    }
    if (info.backend == Api::Vulkan && info.vendor == kVendorIntel &&
        has_device_byte(info.device, {0x46, 0x49, 0x4C, 0x9A, 0xA7}) &&
        (info.driver.find("Mesa") != std::string::npos || info.driver_info.find("Mesa") != std::string::npos)) {
        auto version = mesa_version(info.driver_info);
        constexpr std::array<std::uint32_t, 3> from{21, 3, 6};
        // An unreadable version counts as affected here too; 21.3.5 is spared, 21.3.6 and 22.0.0
        // are not.
        if (!version || *version >= from) return "Intel Gen12LP with Mesa's Vulkan driver from 21.3.6";
    }
    return std::nullopt;
}

}  // namespace

std::string gpu_description(const pennon_webgpu::AdapterInfo& info) {
    std::string driver = info.driver;
    if (!info.driver_info.empty()) driver = driver.empty() ? info.driver_info : driver + ", " + info.driver_info;
    return fmt::format("{} ({}, driver {})", info.name, api_log_name(info.backend), driver);
}

MemoryHintsDecision decide_memory_hints(const pennon_webgpu::AdapterInfo& info, const EnvLookup& env) {
    using pennon_webgpu::Api;
    MemoryHintsDecision out;
    auto& hints = out.hints;
    hints = {};
    hints.block_min = hints.block_max = 16 * MiB;
    if (auto value = env("PENNON_GPU_BLOCK_MB")) {
        std::string_view text = *value;
        // Without a dash both ends come from the whole text: "32" gives 32 to 32, and "8-64" gives
        // 8388608 to 67108864 bytes. If either side can't be read, the 16 MiB set above stays.
        auto dash = text.find('-');
        auto first = read_unsigned(text.substr(0, dash));
        auto second = dash == std::string_view::npos ? first : read_unsigned(text.substr(dash + 1));
        // Sizes in bytes saturate rather than wrap.
        auto bytes = [](std::uint64_t mib) { return mib > (UINT64_MAX >> 20) ? UINT64_MAX : mib << 20; };
        if (first && second) {
            out.lines.push_back(
                fmt::format("PENNON_GPU_BLOCK_MB: GPU memory in blocks of {} to {} MB", *first, *second));
            // A value of 17592186044416 would shift to 0; the helper makes it UINT64_MAX.
            hints.block_min = bytes(*first);
            // Taking the larger keeps the maximum from falling below the minimum: "64-8" gives 64
            // for both.
            hints.block_max = bytes(std::max(*first, *second));
        }
    }
    if (info.backend == Api::Dx12)
        out.lines.push_back(
            "GPU memory: DX12 command lists are shared by the encoders and kept as many as were in use at once lately, "
            "allocators made again after a peak (KX-206)");
    // Other backends leave with the block sizes and the flags as `hints = {}` set them.
    if (info.backend != Api::Vulkan && info.backend != Api::Dx12) return out;

    std::string gpu = gpu_description(info);
    auto sub_switch = env("PENNON_SUBALLOC_2D");
    auto problem = known_memory_problem(info);
    // The order of the cases counts: off wins with or without a known problem, on wins over a
    // known problem, and after that the problem decides. On without a problem reaches the last
    // case, which shares blocks anyway. Other values, such as "ON", act as if unset.
    if (sub_switch == "off") {
        hints.written_textures_apart = true;
        out.lines.push_back(
            fmt::format("GPU memory: textures drawn into or copied to get memory of their own on {}, as "
                        "PENNON_SUBALLOC_2D=off asks",
                        gpu));
    } else if (sub_switch == "on" && problem) {
        out.lines.push_back(
            fmt::format("GPU memory: textures drawn into or copied to share blocks on {}, as PENNON_SUBALLOC_2D=on "
                        "asks, though they're "
                        "kept apart on {}",
                        gpu, *problem));
    } else if (problem) {
        hints.written_textures_apart = true;
        out.lines.push_back(
            fmt::format("GPU memory: textures drawn into or copied to get memory of their own on {}, as on {} (placed "
                        "among others, "
                        "they can be corrupted); PENNON_SUBALLOC_2D=on shares blocks",
                        gpu, *problem));
    } else {
        out.lines.push_back(fmt::format(
            "GPU memory: textures drawn into or copied to share blocks on {}, with no known driver bug there; "
            "PENNON_SUBALLOC_2D=off gives them memory of their own",
            gpu));
    }
    if (info.backend != Api::Dx12) return out;

    auto zero_switch = env("PENNON_TEXTURE_NOT_ZEROED");
    std::string reason;
    // The switch is asked before the vendor, so on turns zeroing off even for Intel. Other vendors
    // without a switch keep the value from `hints = {}`, which the log line below reads back.
    if (zero_switch == "on") {
        hints.committed_textures_zeroed = false;
        reason = "as PENNON_TEXTURE_NOT_ZEROED=on asks";
    } else if (zero_switch == "off") {
        hints.committed_textures_zeroed = true;
        reason = "as PENNON_TEXTURE_NOT_ZEROED=off asks";
    } else if (info.vendor == kVendorIntel) {
        hints.committed_textures_zeroed = true;
        reason = "Intel with DX12 (Dawn dawn:484 on Gen9/Gen11, the WebGPU implementation's issue 10651 on Iris Xe)";
    } else {
        reason = "with no known driver bug there";
    }
    out.lines.push_back(
        fmt::format("GPU memory: textures in memory of their own are made {} on {}, {}; "
                    "PENNON_TEXTURE_NOT_ZEROED=on|off changes it",
                    hints.committed_textures_zeroed ? "zeroed" : "not zeroed", info.name, reason));
    // These two flags follow the vendor alone; neither switch above changes them.
    if (info.vendor == kVendorIntel) {
        hints.cpu_buffers_kept_mapped = hints.shared_sampler_index_buffer = true;
        out.lines.push_back(fmt::format(
            "Blind fix KX-245: CPU-visible buffers get memory of their own and stay mapped until freed, their first 16 "
            "bytes cleared before, and bind groups with the same samplers share one sampler index buffer, on {} "
            "({:04x}:{:04x}, driver {}): {}",
            info.name, info.vendor, info.device, info.driver,
            "Intel with DX12 (Dawn's D3D12PersistentlyMapBuffersAndClearBufferBeforeDestroy, crbug.com/583539379)"));
    }
    return out;
}

pennon_webgpu::MemoryHints memory_hints(const pennon_webgpu::AdapterInfo& info) {
    auto decision = decide_memory_hints(info, process_env());
    for (const auto& line : decision.lines) PENNON_INFO(kMemoryHintsTarget, "{}", line);
    return decision.hints;
}

// The allocator's own reserved figure, not the tally in MemoryCount, so the two can differ.
std::uint64_t device_memory_in_use(const pennon_webgpu::Device& device) { return device.allocator_report().reserved; }

}  // namespace pennon_render_gpu
