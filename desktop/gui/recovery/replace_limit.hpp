#pragma once
// How many GPU losses within a minute end the GPU's use: PENNON_GPU_REPLACE_LIMIT,
// read at each call; 0 never gives up.
#include "render/gpu/env.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace pennon_gui {

// An optional "+", then only the digits 0 to 9, within 64 bits.
std::optional<std::uint64_t> parse_replace_limit(std::string_view text);

// 4 when the variable is absent or isn't such a number.
std::uint64_t replace_limit(const pennon_render_gpu::EnvLookup& env = pennon_render_gpu::process_env());

}  // namespace pennon_gui
