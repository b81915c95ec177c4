#pragma once
// A shader job into bytes: the kernel drawn into a new rgba32float texture of
// the job's size, read back, and each pixel's first channels (the output
// parameter's count) kept as floats, row after row with nothing between.
#include "render/gpu/pixel_bender/run.hpp"

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

namespace pennon_gpu_pixel_bender {

// The bytes admission weighs for a job (16 a pixel for the target and every
// float input, plus 30 %), or none when it is below 1 MiB and goes unasked.
std::optional<std::uint64_t> job_admission_bytes(std::span<const PixelBenderShaderArgument> args, std::uint32_t width,
                                                 std::uint32_t height);

// Keeps the first `channels` floats of each pixel of rgba32float rows.
std::vector<std::uint8_t> pack_rows(std::span<const std::uint8_t> rows, std::uint32_t padded_row, std::uint32_t width,
                                    std::uint32_t height, std::uint32_t channels);

// A side of 0 or past the device's texture limit fails before any GPU work.
// A job refused memory, or one the GPU runs out of memory for, completes
// with zeros (width x height x channels floats).
std::expected<std::vector<std::uint8_t>, PixelBenderError> run_to_bytes(
    pennon_render_gpu::Descriptors& descriptors, const pennon_pixel_bender::PixelBenderShaderHandle& handle,
    std::span<const PixelBenderShaderArgument> args, std::uint32_t width, std::uint32_t height);

}  // namespace pennon_gpu_pixel_bender
