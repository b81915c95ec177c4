#pragma once
// The device rules per GPU family, as tables of data: which GPUs get which
// workaround, read from the adapter's API, vendor id, name and driver text.
#include "render/webgpu/webgpu.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pennon_render_gpu {

using pennon_webgpu::Api;
using pennon_webgpu::ApiSet;

inline constexpr std::uint32_t kVendorQualcomm = 0x5143;
inline constexpr std::uint32_t kVendorIntel = 0x8086;
inline constexpr std::uint32_t kVendorAmd = 0x1002;

// The names of the APIs in a set, in the order "Vulkan", "DirectX 12", "Metal", "Open GL", "Web GPU".
std::vector<std::string> get_backend_names(ApiSet apis);

// The model number after "adreno" in an adapter name (any case), if any.
std::optional<std::uint32_t> adreno_model(std::string_view adapter_name);

// The device rules of a GPU family. Only the texture-size cap is decided so far.
struct Unverified {
    std::optional<std::uint32_t> texture_size_cap;
    static Unverified decide(Api api, std::uint32_t vendor, std::string_view adapter_name);
};

namespace unverified {
bool framebuffer_fetch_crashes(Api api, std::uint32_t vendor, std::string_view adapter_name);
bool framebuffer_fetch_cycle_broken(Api api, std::string_view adapter_name);
bool framebuffer_fetch_draws_wrong(Api api, std::string_view adapter_name, std::string_view driver_info);
// Four 16-bit parts of a driver version written as four dotted decimal numbers.
std::optional<std::array<std::uint16_t, 4>> windows_driver_version(std::string_view driver);
}  // namespace unverified

// The Mesa version in a driver text ("... Mesa 21.3.6 ..."): major, minor, patch.
std::optional<std::array<std::uint32_t, 3>> mesa_version(std::string_view driver_info);

// "Vulkan", "Metal", "Dx12", "Gl", as device decisions print an API.
std::string_view api_log_name(Api api);

}  // namespace pennon_render_gpu
