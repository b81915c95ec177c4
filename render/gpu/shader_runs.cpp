// Stage3D contexts and Pixel Bender runs of the GPU backend, through the
// shader services the libraries above hand it.
#include "base/log.hpp"
#include "base/panic.hpp"
#include "memory/alloc_admission.hpp"
#include "render/gpu/active_frame.hpp"
#include "render/gpu/device/admission.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/gpu_texture.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/readback.hpp"
#include "render/gpu/shader_services.hpp"
#include "render/gpu/view_target.hpp"

#include <limits>

namespace pennon_render_gpu {

using namespace pennon_render;
namespace wgpu = pennon_webgpu;

namespace {

constexpr const char* kShaderRunsTarget = "pennon_render_gpu::shader_runs";

// Bytes the admission weighs: 16 a pixel for the target and each float input, plus 30 %.
std::optional<std::uint64_t> bitmap_job_admission_bytes(std::span<const PixelBenderShaderArgument> args,
                                                        std::uint32_t width, std::uint32_t height) {
    // 128-bit, because the largest 32-bit sides alone would give about 2^68 bytes.
    unsigned __int128 bytes = static_cast<unsigned __int128>(width) * height * 16;
    for (const auto& a : args)
        if (const auto* image = std::get_if<ImageInput>(&a); image && image->texture)
            if (const auto* f = std::get_if<FloatPixels>(&*image->texture))
                bytes += static_cast<unsigned __int128>(f->width) * f->height * 16;
    unsigned __int128 weighed = bytes * 130;
    // Clamped before the narrowing cast below, so a huge job is weighed as huge rather than
    // wrapping to a small number.
    if (weighed > std::numeric_limits<std::uint64_t>::max()) weighed = std::numeric_limits<std::uint64_t>::max();
    // `weighed` is still a hundred times the byte count here, so the limit is 1 MiB after the 30 %
    // is added. A 200 x 200 target comes to 832,000 bytes and isn't weighed; 256 x 256 comes to
    // 1,363,148 and is.
    if (weighed < 104'857'600) return std::nullopt;
    return static_cast<std::uint64_t>(weighed / 100);
}

// One bitmap whose texture has to be made again is enough to fail the whole job; empty images and
// null handles are passed over.
bool input_needs_remaking(std::span<const PixelBenderShaderArgument> args) {
    for (const auto& a : args)
        if (const auto* image = std::get_if<ImageInput>(&a); image && image->texture)
            if (const auto* b = std::get_if<BitmapHandle>(&*image->texture); b && *b && (*b)->needs_remaking())
                return true;
    return false;
}

// Compares the underlying texture, not the handle, so two handles on one texture are still found.
// Null handles and bitmaps of another kind don't match.
bool reads_texture(std::span<const PixelBenderShaderArgument> args, const wgpu::Texture& texture) {
    for (const auto& a : args)
        if (const auto* image = std::get_if<ImageInput>(&a); image && image->texture)
            if (const auto* b = std::get_if<BitmapHandle>(&*image->texture))
                if (const auto* t = dynamic_cast<const Texture*>(b->get()); t && t->texture == texture) return true;
    return false;
}

}  // namespace

template <class T>
std::expected<std::unique_ptr<Context3D>, Error> GpuRenderBackend<T>::create_context3d(Stage3DProfile profile) {
    settle();
    // A lost device is reported ahead of missing services, so the caller gets DeviceLost even from
    // a backend that has none.
    if (descriptors_->lost->load())
        return std::unexpected(pennon_render::Error::of(pennon_render::ErrorKind::DeviceLost));
    if (!shader_services_)
        return std::unexpected(pennon_render::Error::of(pennon_render::ErrorKind::Unimplemented, "createContext3D"));
    return shader_services_->create_context3d(descriptors_, profile);
}

template <class T>
std::expected<pennon_pixel_bender::PixelBenderShaderHandle, Error> GpuRenderBackend<T>::compile_pixelbender_shader(
    pennon_pixel_bender::PixelBenderShader shader) {
    if (!shader_services_)
        return std::unexpected(
            pennon_render::Error::of(pennon_render::ErrorKind::Unimplemented, "Pixel bender shader compilation"));
    auto compiled = shader_services_->compile_pixelbender_shader(*descriptors_, std::move(shader));
    if (!compiled)
        return std::unexpected(
            pennon_render::Error::of(pennon_render::ErrorKind::Unimplemented, std::move(compiled.error().message)));
    return std::move(*compiled);
}

// Runs a kernel into a bitmap or into bytes. Bytes are read back before returning. A bitmap run is
// recorded on the active frame's encoder and answered with a sync handle, also when memory refused
// the run, so the job still completes; a service error is returned as Unimplemented.
template <class T>
std::expected<PixelBenderRunResult, Error> GpuRenderBackend<T>::run_pixelbender_shader(
    const pennon_pixel_bender::PixelBenderShaderHandle& shader, std::span<const PixelBenderShaderArgument> args,
    const PixelBenderOutput& output) {
    if (!shader_services_)
        return std::unexpected(
            pennon_render::Error::of(pennon_render::ErrorKind::Unimplemented, "Pixel bender shader"));
    if (!shader) pennon::panic("run_pixelbender_shader was given no shader");
    auto& d = *descriptors_;
    settle();
    ++picture_generation_;
    const auto* bitmap = std::get_if<BitmapHandle>(&output);
    // A null target handle is answered like a bitmap that needs remaking, as an error; the cast
    // further down then works on a live handle.
    if ((bitmap && (!*bitmap || (*bitmap)->needs_remaking())) || input_needs_remaking(args))
        return std::unexpected(pennon_render::Error::of(pennon_render::ErrorKind::OutOfMemory));

    if (!bitmap) {
        // A byte target is read back at once: what this frame drew before it
        // goes first, so inputs drawn in it are complete.
        const auto size = std::get<PixelBenderOutputSize>(output);
        active_frame_->submit_direct(d);
        auto bytes = shader_services_->run_to_bytes(d, shader, args, size.width, size.height);
        if (!bytes)
            return std::unexpected(
                pennon_render::Error::of(pennon_render::ErrorKind::Unimplemented, std::move(bytes.error().message)));
        return PixelBenderRunResult{std::move(*bytes)};
    }

    auto* texture = dynamic_cast<Texture*>(bitmap->get());
    if (!texture) pennon::panic("run_pixelbender_shader was given a bitmap of another renderer");
    ++texture->version;
    const bool was_stale = texture->stale;
    bool cleared = false;
    // A stale texture has to be cleared before its contents count. The kernel covers the whole
    // target, so that is normally left out; here the target is also an input, and the kernel would
    // read the old contents.
    if (was_stale && reads_texture(args, texture->texture)) {
        clear_spare(texture->texture);
        cleared = true;
    }
    const auto size = wgpu::texture_descriptor(texture->texture).size;
    TextureTarget target{texture->texture, size, wgpu::TextureFormat::Rgba8Unorm, 0, 0, size.width, size.height, {}};
    target.readback = readback_pool_->take(d, BufferDimensions::make(size.width, size.height, 4));

    // For the paths on which no kernel overwrote the target: it is cleared unless that was done
    // above, then no longer counts as stale.
    auto settle_stale = [&] {
        if (was_stale && !cleared) clear_spare(texture->texture);
        texture->stale = false;
    };
    // Not an error for the caller: the reason is logged and control goes on to the submit at the
    // end.
    auto without_result = [&](std::string_view why) {
        settle_stale();
        admission::say_once(admission::kPixelBenderTexture, why, "the shader job completes without its result");
    };

    bool refused = false;
    // Discrete GPUs are weighed only under GL; under the other APIs they skip the check, whatever
    // the job's size.
    const bool weigh = d.backend == wgpu::Api::Gl || d.device_type != wgpu::DeviceType::DiscreteGpu;
    if (auto weighed = bitmap_job_admission_bytes(args, size.width, size.height); weighed && weigh) {
        namespace admit = pennon_memory::alloc_admission;
        // Switched on for this one question and put back after it, so other admissions keep the
        // setting they had.
        const bool before = admit::NO_GUESS;
        admit::NO_GUESS = true;
        refused = !admit::admits_weighed(*weighed, admit::Kind::Needed, "a Pixel Bender texture");
        admit::NO_GUESS = before;
    }
    if (refused) {
        without_result("wouldn't fit under the memory ceiling");
    } else if (d.backend == wgpu::Api::BrowserWebGpu) {
        auto ran = shader_services_->run_into_texture(d, shader, args, active_frame_->encoder, texture->texture);
        if (!ran) {
            settle_stale();
            return std::unexpected(
                pennon_render::Error::of(pennon_render::ErrorKind::Unimplemented, std::move(ran.error().message)));
        }
        texture->stale = false;
    } else {
        // Scopes form a stack, so the validation scope, pushed last, has to be popped first.
        d.device.push_error_scope(wgpu::ErrorFilter::OutOfMemory);
        d.device.push_error_scope(wgpu::ErrorFilter::Validation);
        auto ran = shader_services_->run_into_texture(d, shader, args, active_frame_->encoder, texture->texture);
        auto validation = d.device.pop_error_scope();
        auto memory = d.device.pop_error_scope();
        // Looked at before `ran`: when memory ran out, the job completes without a result even if
        // the service also reported an error.
        if (memory && *memory) {
            d.out_of_memory = true;
            d.note_ran_out();
            without_result("couldn't be made, the GPU out of memory");
        } else {
            if (validation && *validation) {
                // After memory ran out or the device was lost, validation errors are an expected
                // consequence and go to the debug log; otherwise they're reported as unexpected.
                if (d.out_of_memory.load() || d.lost->load())
                    PENNON_DEBUG(kShaderRunsTarget, "GPU error after running out of memory: {}",
                                 (*validation)->message);
                else descriptors::unexpected_error((*validation)->message);
            }
            if (!ran) {
                settle_stale();
                return std::unexpected(
                    pennon_render::Error::of(pennon_render::ErrorKind::Unimplemented, std::move(ran.error().message)));
            }
            texture->stale = false;
        }
    }
    // Reached after a refused run as well. Submitting comes before `target` is moved away and
    // gives the index the sync handle is made with.
    const auto index = active_frame_->submit_for_target(d, target);
    return PixelBenderRunResult{make_queue_sync_handle(std::move(target), index, *bitmap,
                                                       PixelRegion::for_whole_size(size.width, size.height))};
}

// The members are defined in this source file, so both target types are instantiated here for
// other sources to link against.
template std::expected<std::unique_ptr<Context3D>, Error> GpuRenderBackend<PictureTarget>::create_context3d(
    Stage3DProfile);
template std::expected<pennon_pixel_bender::PixelBenderShaderHandle, Error>
    GpuRenderBackend<PictureTarget>::compile_pixelbender_shader(pennon_pixel_bender::PixelBenderShader);
template std::expected<PixelBenderRunResult, Error> GpuRenderBackend<PictureTarget>::run_pixelbender_shader(
    const pennon_pixel_bender::PixelBenderShaderHandle&, std::span<const PixelBenderShaderArgument>,
    const PixelBenderOutput&);
template std::expected<std::unique_ptr<Context3D>, Error> GpuRenderBackend<ViewTarget>::create_context3d(
    Stage3DProfile);
template std::expected<pennon_pixel_bender::PixelBenderShaderHandle, Error>
    GpuRenderBackend<ViewTarget>::compile_pixelbender_shader(pennon_pixel_bender::PixelBenderShader);
template std::expected<PixelBenderRunResult, Error> GpuRenderBackend<ViewTarget>::run_pixelbender_shader(
    const pennon_pixel_bender::PixelBenderShaderHandle&, std::span<const PixelBenderShaderArgument>,
    const PixelBenderOutput&);

}  // namespace pennon_render_gpu
