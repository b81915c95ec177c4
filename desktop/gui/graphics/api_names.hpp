#pragma once
// One vocabulary for graphics APIs in trial files, marks, notes and log lines,
// and the small lists other parts ask of it.
#include "render/webgpu/webgpu.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pennon_gui {

// "vulkan", "metal", "dx12" or "gl" for a set of exactly that API, else "other".
std::string_view api_set_name(pennon_webgpu::ApiSet set);
// An opened adapter's API: "noop", "vulkan", "metal", "dx12", "gl", "webgpu".
std::string_view adapter_api_name(pennon_webgpu::Api api);
// The set a name gives ("vulkan", "metal", "dx12", "gl"); 0 for any other name.
pennon_webgpu::ApiSet api_set_of_name(std::string_view name);
// The set's APIs in the fixed bit order, by name, joined with " or ".
std::string backends_names(pennon_webgpu::ApiSet set);
// "vulkan", "dx12" and "gl" as APIs, in order; every other name dropped.
std::vector<pennon_webgpu::Api> held_backends(const std::vector<std::string>& names);
// The APIs to try instead of `api` after a GPU loss.
std::vector<pennon_webgpu::Api> other_apis(pennon_webgpu::Api api, bool windows_like, bool mac, bool with_gl);
// The one-line summary of the hybrid renderer's "gpu-hung" note at `now`
// (seconds since the Unix epoch).
std::string note_summary(std::string_view text, std::uint64_t now);

}  // namespace pennon_gui
