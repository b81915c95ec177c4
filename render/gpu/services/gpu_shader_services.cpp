/*
 * Connects the renderer to the Pixel Bender and Stage3D code through three interfaces: general
 * shader services, a runner for shader blends and one for shader filters. The install functions at
 * the end put one of each into a backend. The runners build a description of the target, set up
 * the image inputs and pass the caller's command encoder on to one shared shader routine. Failures
 * come back as error values from the services, while the two runners log them and return false.
 */
#include "render/gpu/services/gpu_shader_services.hpp"

#include "base/log.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/pixel_bender/gpu_shader.hpp"
#include "render/gpu/pixel_bender/job.hpp"
#include "render/gpu/pixel_bender/run.hpp"
#include "render/gpu/stage3d/context.hpp"
#include "render/gpu/view_target.hpp"

namespace pennon_render_gpu_services {

namespace wgpu = pennon_webgpu;
namespace gpb = pennon_gpu_pixel_bender;
using pennon_render_gpu::Descriptors;
using pennon_render_gpu::ShaderServiceError;

namespace {

constexpr const char* kServicesTarget = "pennon_render_gpu::services";

// Holds no state of its own: each call works on the device set passed in, and the errors of the
// shader code are repacked as service errors with the message moved over.
class ShaderServices final : public pennon_render_gpu::GpuShaderServices {
public:
    std::expected<std::unique_ptr<pennon_render::Context3D>, pennon_render::Error> create_context3d(
        const std::shared_ptr<Descriptors>& descriptors, pennon_render::Stage3DProfile profile) override {
        return std::make_unique<pennon_gpu_stage3d::GpuContext3D>(descriptors, profile);
    }

    std::expected<pennon_pixel_bender::PixelBenderShaderHandle, ShaderServiceError> compile_pixelbender_shader(
        Descriptors& descriptors, pennon_pixel_bender::PixelBenderShader shader) override {
        // The shader is passed by value and moved on, so the compiled object takes over its
        // contents without a copy.
        auto made = gpb::PixelBenderGpuShader::make(descriptors, std::move(shader));
        if (!made) return std::unexpected(ShaderServiceError{std::move(made.error().message)});
        return pennon_pixel_bender::PixelBenderShaderHandle(std::move(*made));
    }

    std::expected<void, ShaderServiceError> run_into_texture(
        Descriptors& descriptors, const pennon_pixel_bender::PixelBenderShaderHandle& shader,
        std::span<const pennon_render::PixelBenderShaderArgument> args, wgpu::CommandEncoder& encoder,
        const wgpu::Texture& target) override {
        gpb::RunTarget run_target;
        run_target.texture = target;
        // The same texture serves as the target and as the attachment's view, and the format is
        // read from the texture itself, so the caller cannot pass one that disagrees with it.
        run_target.attachment.view = target;
        run_target.format = wgpu::texture_descriptor(target).format;
        auto ran = gpb::run_pixelbender_shader_impl(descriptors, shader, false, args, encoder, run_target);
        if (!ran) return std::unexpected(ShaderServiceError{std::move(ran.error().message)});
        return {};
    }

    std::expected<std::vector<std::uint8_t>, ShaderServiceError> run_to_bytes(
        Descriptors& descriptors, const pennon_pixel_bender::PixelBenderShaderHandle& shader,
        std::span<const pennon_render::PixelBenderShaderArgument> args, std::uint32_t width,
        std::uint32_t height) override {
        auto bytes = gpb::run_to_bytes(descriptors, shader, args, width, height);
        if (!bytes) return std::unexpected(ShaderServiceError{std::move(bytes.error().message)});
        // Moves the bytes out of the local result, which avoids copying a whole picture.
        return std::move(*bytes);
    }
};

// Runs a two-input kernel over the background and a layer. When the layer does not cover the
// background exactly, it is first put into a temporary texture of the background's size.
class BlendRunner final : public pennon_render_gpu::ShaderBlendRunner {
public:
    bool run(Descriptors& descriptors, wgpu::CommandEncoder& encoder,
             const pennon_render::PixelBenderShaderHandle& shader, const wgpu::Texture& background,
             const wgpu::Texture& foreground, std::uint32_t layer_x, std::uint32_t layer_y,
             const wgpu::ColorAttachment& target, std::uint32_t sample_count) override {
        // The kernel samples both inputs at the same coordinates: the layer
        // goes where it lies in the picture, transparent around it.
        const auto size = wgpu::texture_descriptor(background).size;
        const auto layer = wgpu::texture_descriptor(foreground).size;
        wgpu::Texture placed = foreground;
        // A layer at the origin with the same size already lines up and is used directly, which
        // spares the texture, the clear and the copy.
        if (layer_x != 0 || layer_y != 0 || layer.width != size.width || layer.height != size.height) {
            // The three usages match the three steps that follow: cleared as an attachment, filled
            // by a copy, then sampled by the kernel. The format is the layer's own, as a texture
            // copy needs matching formats.
            placed = descriptors.device.create_texture(
                {"shader blend foreground",
                 {size.width, size.height, 1},
                 1,
                 1,
                 wgpu::texture_descriptor(foreground).format,
                 wgpu::TextureBinding | wgpu::TextureCopyDst | wgpu::TextureRenderAttachment});
            if (!placed) return false;
            wgpu::ColorAttachment clear;
            clear.view = placed;
            // An empty pass, begun and ended without a draw, is enough to clear. It must be
            // recorded before the copy, which would otherwise be wiped.
            encoder.begin_render_pass({"shader blend foreground clear", {clear}}).end();
            // Clips the copy to the background. A 40 by 30 layer at (80, 10) over a 100 by 80
            // background copies 20 by 30. The comparison comes first because the sizes are
            // unsigned: a layer starting past the edge would make the subtraction wrap.
            const std::uint32_t w = layer_x < size.width ? std::min(layer.width, size.width - layer_x) : 0;
            const std::uint32_t h = layer_y < size.height ? std::min(layer.height, size.height - layer_y) : 0;
            // A layer wholly outside copies nothing, and the blend still runs with the cleared
            // foreground.
            if (w > 0 && h > 0)
                encoder.copy_texture_to_texture({foreground, 0, {0, 0, 0}}, {placed, 0, {layer_x, layer_y, 0}},
                                                {w, h, 1});
        }
        // The inputs are told apart by index, 0 for the background and 1 for the foreground, so a
        // kernel must declare them in that order.
        std::vector<pennon_render::PixelBenderShaderArgument> args = {
            pennon_render::ImageInput{0, 4, "background", gpb::raw_texture_input(background)},
            pennon_render::ImageInput{1, 4, "foreground", gpb::raw_texture_input(placed)}};
        gpb::RunTarget run_target;
        // The background describes the picture being drawn to, while the attachment to render into
        // comes from the caller, along with its sample count.
        run_target.texture = background;
        run_target.attachment = target;
        run_target.sample_count = sample_count;
        run_target.format = wgpu::texture_descriptor(background).format;
        // The result leaves the lambda through this flag. It starts as false, so success is
        // reported only after the shader has run without an error.
        bool ok = false;
        descriptors.check_memory([&] {
            auto ran = gpb::run_pixelbender_shader_impl(descriptors, shader, true, args, encoder, run_target);
            if (!ran) PENNON_WARN(kServicesTarget, "A shader blend didn't run: {}", ran.error().message);
            ok = ran.has_value();
        });
        return ok;
    }
};

// Runs a filter's kernel with the picture being filtered as its input. Unlike the blend, it makes
// no texture here, and the caller names the format outright.
class FilterRunner final : public pennon_render_gpu::ShaderFilterRunner {
public:
    bool run(Descriptors& descriptors, wgpu::CommandEncoder& encoder, const pennon_render::ShaderFilter& filter,
             const wgpu::Texture& source, const wgpu::Texture& target_texture, const wgpu::ColorAttachment& target,
             wgpu::TextureFormat format, std::uint32_t sample_count) override {
        // The first image input reads the filtered picture.
        std::vector<pennon_render::PixelBenderShaderArgument> args = filter.shader_args;
        for (auto& arg : args)
            if (auto* image = std::get_if<pennon_render::ImageInput>(&arg)) {
                image->texture = gpb::raw_texture_input(source);
                // Stops after the first image: later image inputs keep the textures that the
                // filter gave them. With no image input, the arguments go through unchanged.
                break;
            }
        gpb::RunTarget run_target;
        run_target.texture = target_texture;
        run_target.attachment = target;
        run_target.sample_count = sample_count;
        run_target.format = format;
        bool ok = false;
        descriptors.check_memory([&] {
            auto ran = gpb::run_pixelbender_shader_impl(descriptors, filter.shader, true, args, encoder, run_target);
            if (!ran) PENNON_WARN(kServicesTarget, "A shader filter didn't run: {}", ran.error().message);
            ok = ran.has_value();
        });
        return ok;
    }
};

}  // namespace

// Callers get the interface type, so the class itself stays private to this file. Each call makes
// a new object.
std::shared_ptr<pennon_render_gpu::GpuShaderServices> make_shader_services() {
    return std::make_shared<ShaderServices>();
}

std::shared_ptr<pennon_render_gpu::ShaderBlendRunner> make_shader_blend_runner() {
    return std::make_shared<BlendRunner>();
}

namespace {

// The two backends are separate instantiations with no common base used here, so a template holds
// the shared steps and the overloads below name the supported types.
template <class Backend>
void install_services_into(Backend& backend) {
    backend.set_shader_services(make_shader_services());
    backend.set_shader_blend_runner(make_shader_blend_runner());
    backend.set_shader_filter_runner(std::make_shared<FilterRunner>());
}

}  // namespace

void install_shader_services(pennon_render_gpu::GpuRenderBackend<pennon_render_gpu::PictureTarget>& backend) {
    install_services_into(backend);
}

void install_shader_services(pennon_render_gpu::GpuRenderBackend<pennon_render_gpu::ViewTarget>& backend) {
    install_services_into(backend);
}

}  // namespace pennon_render_gpu_services
