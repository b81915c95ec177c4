#pragma once
// The device rules per GPU family, as data: which features stay off until a
// tester has seen them work on a family, which workarounds are applied blind,
// and which families may not multisample 8x, use framebuffer fetch or draw on
// the GPU at all. Pure functions of the adapter's description.
#include "render/gpu/env.hpp"
#include "render/webgpu/webgpu.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pennon_render_gpu {

using pennon_webgpu::AdapterInfo;
using pennon_webgpu::Api;
using pennon_webgpu::ApiSet;

inline constexpr std::uint32_t kVendorIntel = 0x8086;
inline constexpr std::uint32_t kVendorAmd = 0x1002;
inline constexpr std::uint32_t kVendorImagination = 0x1010;
inline constexpr std::uint32_t kVendorArm = 0x13B5;
inline constexpr std::uint32_t kVendorQualcomm = 0x5143;
inline constexpr std::uint32_t kVendorQcom = 0x4D4F4351;  // "QCOM" read as a little-endian word
inline constexpr std::uint32_t kVendorMicrosoft = 0x1414;

// The names of the APIs in a set, in the order "Vulkan", "DirectX 12", "Metal", "Open GL", "Web GPU".
std::vector<std::string> get_backend_names(ApiSet apis);

// The model number after "adreno" in an adapter name (any case), if any.
std::optional<std::uint32_t> adreno_model(std::string_view adapter_name);

// Features left off on a GPU family until checked on real hardware there.
struct Unverified {
    std::optional<std::uint32_t> texture_side_cap;
    std::string family;
    bool partial_redraws = false;
    bool cache_sharing = false;
    bool layer_atlas_part = false;
    bool cache_scrolling = false;
    bool whole_index_buffer = false;
    bool on_tile_multisampling = false;
    bool keep_cache_textures = false;
    bool axis_snap = false;

    static Unverified decide(Api api, std::uint32_t vendor, std::string_view adapter_name);
    // A sentence naming the features that are off, if any are.
    std::optional<std::string> describe() const;

    bool operator==(const Unverified&) const = default;
};

// The record for an adapter, or the all-verified one when PENNON_UNVERIFIED is
// exactly "off" (read on every call).
Unverified unverified_for(const AdapterInfo& info, const EnvLookup& env = process_env());

namespace unverified {

// A DX12 device's feature level, when known (it never is here).
using FeatureLevel = std::pair<std::uint8_t, std::uint8_t>;

// The log lines of the blind fixes in force on this adapter, in table order.
std::vector<std::string> blind_fixes(const AdapterInfo& info, std::optional<FeatureLevel> dx12_level = std::nullopt);
// For PowerVR with GL, the lines of its own blind fixes; else none.
std::vector<std::string> powervr_gl_lines(const AdapterInfo& info);

std::optional<std::string_view> multisample_8x_off(const AdapterInfo& info);

bool framebuffer_fetch_draws_wrong(Api api, std::string_view adapter_name, std::string_view driver_info);
bool framebuffer_fetch_crashes(Api api, std::uint32_t vendor, std::string_view adapter_name);
bool framebuffer_fetch_cycle_broken(Api api, std::string_view adapter_name);

bool is_qualcomm(const AdapterInfo& info);
bool is_intel(const AdapterInfo& info);

// Why every frame stays on the CPU on this adapter, if it must.
std::optional<std::string_view> gpu_raster_off(const AdapterInfo& info);
// gpu_raster_off's reason for a software adapter: its frames stay on the CPU,
// yet it draws Stage3D, which nothing else can.
inline constexpr std::string_view kSoftwareAdapter = "a software adapter";
// The family on which coming back to GPU drawing once a frame fits is still open.
std::optional<std::string_view> router_returns_when_fits(const AdapterInfo& info);

// "OpenGL ES 3.2 ..." as (3, 2).
std::optional<std::pair<std::uint32_t, std::uint32_t>> gles_version(std::string_view text);
// "32.0.13031.8021" as its four 16-bit parts; exactly four dotted numbers.
std::optional<std::array<std::uint16_t, 4>> windows_driver_version(std::string_view driver);

}  // namespace unverified

// The Mesa version in a driver text ("... Mesa 21.3.6 ..."): major, minor, patch.
std::optional<std::array<std::uint32_t, 3>> mesa_version(std::string_view driver_info);

// "Vulkan", "Metal", "Dx12", "Gl", as device decisions print an API.
std::string_view api_log_name(Api api);

}  // namespace pennon_render_gpu
