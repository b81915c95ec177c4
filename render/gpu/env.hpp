#pragma once
// How the GPU device code reads environment switches: through a lookup that
// tests replace. A value that isn't valid UTF-8 counts as absent.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pennon_render_gpu {

using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The process environment.
EnvLookup process_env();

}  // namespace pennon_render_gpu
