#include "render/gpu/pixel_bender/job.hpp"

#include "memory/alloc_admission.hpp"
#include "render/gpu/device/admission.hpp"

#include <fmt/format.h>

#include <cstring>
#include <limits>

#include "base/try.hpp"

namespace pennon_gpu_pixel_bender {

namespace wgpu = pennon_webgpu;
namespace pb = pennon_pixel_bender;

namespace {

std::optional<std::uint32_t> output_channels(const pb::PixelBenderShader& shader) {
    for (auto it = shader.params.rbegin(); it != shader.params.rend(); ++it)
        if (const auto* n = std::get_if<pb::NormalParam>(&*it);
            n && n->qualifier == pb::PixelBenderParamQualifier::Output)
            return std::uint32_t(n->reg.channels.size());
    return std::nullopt;
}

std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
    if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return std::numeric_limits<std::uint64_t>::max();
    return a * b;
}

}  // namespace

std::optional<std::uint64_t> job_admission_bytes(std::span<const PixelBenderShaderArgument> args, std::uint32_t width,
                                                 std::uint32_t height) {
    std::uint64_t bytes = 0;
    auto add = [&](std::uint64_t b) {
        bytes = bytes > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max()
                                                                      : bytes + b;
    };
    for (const auto& a : args)
        if (const auto* image = std::get_if<ImageInput>(&a); image && image->texture)
            if (const auto* f = std::get_if<FloatPixels>(&*image->texture))
                add(saturating_mul(saturating_mul(f->width, f->height), 16));
    add(saturating_mul(saturating_mul(width, height), 16));
    const std::uint64_t weighed = saturating_mul(bytes, 130);
    if (weighed < 104'857'600) return std::nullopt;
    return weighed / 100;
}

std::vector<std::uint8_t> pack_rows(std::span<const std::uint8_t> rows, std::uint32_t padded_row, std::uint32_t width,
                                    std::uint32_t height, std::uint32_t channels) {
    const std::size_t c = std::size_t(channels) * 4;
    if (padded_row == c * width) return {rows.begin(), rows.begin() + std::ptrdiff_t(std::size_t(padded_row) * height)};
    std::vector<std::uint8_t> out;
    out.reserve(c * width * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = rows.data() + std::size_t(y) * padded_row;
        for (std::uint32_t x = 0; x < width; ++x) out.insert(out.end(), row + 16 * x, row + 16 * x + c);
    }
    return out;
}

std::expected<std::vector<std::uint8_t>, PixelBenderError> run_to_bytes(pennon_render_gpu::Descriptors& descriptors,
                                                                        const pb::PixelBenderShaderHandle& handle,
                                                                        std::span<const PixelBenderShaderArgument> args,
                                                                        std::uint32_t width, std::uint32_t height) {
    if (!handle) return std::unexpected(PixelBenderError{"No Pixel Bender shader"});
    const auto channels = output_channels(handle->parsed_shader());
    if (!channels || *channels < 1 || *channels > 4)
        return std::unexpected(PixelBenderError{"The Pixel Bender shader has no usable output parameter"});
    const std::uint32_t limit = descriptors.limits.max_texture_dimension_2d;
    if (width == 0 || height == 0 || width > limit || height > limit)
        return std::unexpected(PixelBenderError{
            fmt::format("A shader job target of {}x{} pixels (the device's limit is {})", width, height, limit)});
    PENNON_TRY_VOID(check_run_arguments(handle->parsed_shader(), args, limit));

    const std::size_t result_size = std::size_t(width) * height * *channels * 4;
    auto refused = [&](std::string_view why) {
        pennon_render_gpu::admission::say_once(pennon_render_gpu::admission::kPixelBenderTexture, why,
                                               "the shader job completes without its result");
        return std::vector<std::uint8_t>(result_size, 0);
    };
    const bool weigh = descriptors.backend == wgpu::Api::Gl || descriptors.device_type != wgpu::DeviceType::DiscreteGpu;
    if (auto bytes = job_admission_bytes(args, width, height); bytes && weigh) {
        namespace admit = pennon_memory::alloc_admission;
        const bool before = admit::NO_GUESS;
        admit::NO_GUESS = true;
        const bool admitted = admit::admits_weighed(*bytes, admit::Kind::Needed, "a Pixel Bender texture");
        admit::NO_GUESS = before;
        if (!admitted) return refused("wouldn't fit under the memory ceiling");
    }

    const wgpu::Device& device = descriptors.device;
    auto texture = device.create_texture(
        {"",
         {width, height, 1},
         1,
         1,
         wgpu::TextureFormat::Rgba32Float,
         wgpu::TextureCopySrc | wgpu::TextureCopyDst | wgpu::TextureBinding | wgpu::TextureRenderAttachment});
    const std::uint32_t padded_row = (width * 16 + 255) / 256 * 256;
    auto readback = device.create_buffer(
        {"PixelBender readback", std::uint64_t(padded_row) * height, wgpu::BufferMapRead | wgpu::BufferCopyDst, false});

    device.push_error_scope(wgpu::ErrorFilter::OutOfMemory);
    device.push_error_scope(wgpu::ErrorFilter::Validation);
    auto encoder = device.create_command_encoder("PixelBender job");
    RunTarget target;
    target.texture = texture;
    target.attachment.view = texture;
    target.format = wgpu::TextureFormat::Rgba32Float;
    auto ran = run_pixelbender_shader_impl(descriptors, handle, false, args, encoder, target);
    auto validation = device.pop_error_scope();
    auto memory = device.pop_error_scope();
    if (memory && *memory) {
        descriptors.out_of_memory = true;
        descriptors.note_ran_out();
        return refused("couldn't be made, the GPU out of memory");
    }
    if (validation && *validation) pennon_render_gpu::descriptors::unexpected_error((*validation)->message);
    PENNON_TRY_VOID(ran);

    encoder.copy_texture_to_buffer({texture, 0, {}}, {readback, {0, padded_row, height}}, {width, height, 1});
    bool mapped = false;
    encoder.map_buffer_on_submit(readback, wgpu::MapMode::Read,
                                 [&](wgpu::MapResult r) { mapped = r == wgpu::MapResult::Success; });
    auto index = descriptors.queue.submit({encoder.finish()});
    const auto wait_ns = std::uint64_t(std::chrono::nanoseconds(descriptors.wait_limit).count());
    if (device.poll(true, index, wait_ns) != wgpu::PollStatus::Complete || !mapped)
        return std::unexpected(PixelBenderError{"The shader job's read-back failed"});
    auto rows = wgpu::buffer_mapped_range(readback, 0, std::uint64_t(padded_row) * height);
    auto out = pack_rows(rows, padded_row, width, height, *channels);
    wgpu::buffer_unmap(readback);
    return out;
}

}  // namespace pennon_gpu_pixel_bender
