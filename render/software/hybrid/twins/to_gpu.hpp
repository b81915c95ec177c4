#pragma once
// Command lists, filters and Pixel Bender arguments in the GPU side's form:
// CPU bitmaps and shapes replaced by their twins (made on demand); and the
// tests for what only the GPU draws.
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/clock.hpp"
#include "render/backend.hpp"
#include "render/command_list.hpp"
#include "render/filters.hpp"
#include "render/pixel_bender_args.hpp"
#include "render/software/hybrid/gpu_side/gpu_side.hpp"

namespace pennon_render_software::hybrid {

// The list the GPU side draws: a bitmap or shape without a twin is left out.
// `holds_gpu` is set when the list holds a GPU object itself (Stage3D, a
// bitmap only the GPU holds, a shader blend).
pennon_render::CommandList to_gpu(GpuSide& side, const pennon_render::CommandList& commands, bool* holds_gpu = nullptr);
// Makes missing twins in list order until the deadline; false when it stopped
// short. Shapes made are tessellated at once.
bool prepare(GpuSide& side, const pennon_render::CommandList& commands, pennon_platform::Instant deadline);
// Whether the list draws a texture only the GPU holds (Stage3D, a GPU bitmap).
bool draws_gpu_textures(const pennon_render::CommandList& commands);
// A filter for the GPU side: a displacement map's CPU bitmap takes its twin
// (none when it gets none); other filters are copied.
std::optional<pennon_render::Filter> filter_to_gpu(GpuSide& side, const pennon_render::Filter& filter);
// Arguments for the GPU side: CPU bitmaps of image inputs take their twins;
// none when one gets none.
std::optional<std::vector<pennon_render::PixelBenderShaderArgument>> args_to_gpu(
    GpuSide& side, std::span<const pennon_render::PixelBenderShaderArgument> args);

namespace gpu_only {
// The first thing in the list only the GPU draws: "Stage3D" or "a Pixel Bender
// blend" (a blend whose shader the CPU side didn't compile); none otherwise.
std::optional<std::string_view> list(
    const pennon_render::CommandList& commands,
    const std::function<bool(const pennon_pixel_bender::PixelBenderShaderHandle&)>& cpu_shader);
}  // namespace gpu_only

}  // namespace pennon_render_software::hybrid
