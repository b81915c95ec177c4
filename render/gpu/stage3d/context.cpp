/*
 * Runs Stage3D commands on the GPU: process_command turns each into stored state, a buffer or
 * texture write, or a draw. A draw joins the stored state into a pipeline and a bind group, both
 * cached, and submits a render pass of its own. A clear isn't run when it arrives: it waits in
 * pending_clear_ and becomes the load operations of the next pass, so switching targets,
 * presenting and handing out the back buffer flush it first. Back and front buffers swap in
 * present, while current_ holds the views that passes draw into. dirty_ and group_dirty_ tell a
 * draw whether the last pipeline and bind group still serve.
 */
#include "render/gpu/stage3d/context.hpp"

#include "base/log.hpp"
#include "memory/alloc_admission.hpp"
#include "render/agal_ir/build_module.hpp"
#include "render/agal_ir/parse.hpp"
#include "render/gpu/device/admission.hpp"
#include "render/gpu/runtime_glsl/compile.hpp"
#include "render/gpu/stage3d/driver_info.hpp"
#include "render/webgpu/one_pass.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

#include "base/try.hpp"
#include "swf/value_types.hpp"

namespace pennon_gpu_stage3d {

namespace wgpu = pennon_webgpu;
namespace c3d = pennon_render::c3d;
using pennon_render::Context3DBlendFactor;
using pennon_render::Context3DVertexBufferFormat;

namespace {

constexpr const char* kStage3dTarget = "pennon_render_gpu::stage3d";
// Depth textures and the back buffer's multisampled colour are drawn into and never sampled or
// copied, so they ask for no other usage.
constexpr std::uint32_t kAttachmentUsage = wgpu::TextureRenderAttachment;
// The single-sample colour buffer is the one the bitmap handles wrap, so it has to be readable as
// well as drawn into.
constexpr std::uint32_t kSingleUsage = wgpu::TextureCopySrc | wgpu::TextureBinding | wgpu::TextureRenderAttachment;

// The code goes into PipelineKey::formats, and pipeline_for turns 0 to 3 back into a format by
// adding the code to Float1, so these four must follow the enum's order. Bytes4 is told apart
// there by its code 4, and draw marks slots that aren't read with 255.
std::uint8_t attribute_code(Context3DVertexBufferFormat f) {
    switch (f) {
        case Context3DVertexBufferFormat::Float1: return 0;
        case Context3DVertexBufferFormat::Float2: return 1;
        case Context3DVertexBufferFormat::Float3: return 2;
        case Context3DVertexBufferFormat::Float4: return 3;
        case Context3DVertexBufferFormat::Bytes4: return 4;
    }
    // Reached only by a value outside the enum, which then counts as Float4; vertex_format falls
    // back to the same format, so size and layout still agree.
    return 3;
}

// A float format of n components has code n - 1, so it takes 4 * (code + 1) bytes: Float3 has code
// 2 and takes 12. Bytes4 would come out as 20 by that rule, hence its own case.
std::uint32_t attribute_bytes(Context3DVertexBufferFormat f) {
    return f == Context3DVertexBufferFormat::Bytes4 ? 4 : 4 * (attribute_code(f) + 1);
}

// Bytes4 is read as normalized bytes: 255 reaches the shader as 1.0, not as 255.
wgpu::VertexFormat vertex_format(Context3DVertexBufferFormat f) {
    switch (f) {
        case Context3DVertexBufferFormat::Float1: return wgpu::VertexFormat::Float32;
        case Context3DVertexBufferFormat::Float2: return wgpu::VertexFormat::Float32x2;
        case Context3DVertexBufferFormat::Float3: return wgpu::VertexFormat::Float32x3;
        case Context3DVertexBufferFormat::Float4: return wgpu::VertexFormat::Float32x4;
        case Context3DVertexBufferFormat::Bytes4: return wgpu::VertexFormat::Unorm8x4;
    }
    return wgpu::VertexFormat::Float32x4;
}

// A Context3D factor as the colour factor and the alpha factor it stands for:
// colour factors read alpha in the alpha channel.
std::pair<wgpu::BlendFactor, wgpu::BlendFactor> blend_factor(Context3DBlendFactor f) {
    using B = wgpu::BlendFactor;
    // The two halves differ only for the four colour factors: SourceColor gives Src for colour but
    // SrcAlpha for alpha, while SourceAlpha gives SrcAlpha for both.
    switch (f) {
        case Context3DBlendFactor::DestinationAlpha: return {B::DstAlpha, B::DstAlpha};
        case Context3DBlendFactor::DestinationColor: return {B::Dst, B::DstAlpha};
        case Context3DBlendFactor::One: return {B::One, B::One};
        case Context3DBlendFactor::OneMinusDestinationAlpha: return {B::OneMinusDstAlpha, B::OneMinusDstAlpha};
        case Context3DBlendFactor::OneMinusDestinationColor: return {B::OneMinusDst, B::OneMinusDstAlpha};
        case Context3DBlendFactor::OneMinusSourceAlpha: return {B::OneMinusSrcAlpha, B::OneMinusSrcAlpha};
        case Context3DBlendFactor::OneMinusSourceColor: return {B::OneMinusSrc, B::OneMinusSrcAlpha};
        case Context3DBlendFactor::SourceAlpha: return {B::SrcAlpha, B::SrcAlpha};
        case Context3DBlendFactor::SourceColor: return {B::Src, B::SrcAlpha};
        case Context3DBlendFactor::Zero: return {B::Zero, B::Zero};
    }
    return {B::One, B::One};
}

// Gives null for a null handle and also for a handle of another class. Commands that take null as
// "unbind" therefore test the handle and the result together, to tell an empty slot from a foreign
// object.
template <class T>
std::shared_ptr<T> own(const std::shared_ptr<pennon_render::Context3DResource>& r) {
    return std::dynamic_pointer_cast<T>(r);
}

}  // namespace

// Regroups the two pairs by channel: colour source, colour destination, then alpha source, alpha
// destination. Swapping the middle two would still compile and blend wrongly.
wgpu::BlendFactors blend_factors(Context3DBlendFactor source, Context3DBlendFactor destination) {
    const auto [cs, as] = blend_factor(source);
    const auto [cd, ad] = blend_factor(destination);
    return {cs, cd, as, ad};
}

// Finds the largest power of two, up to the request and up to 16, that both masks contain; in a
// mask the bit of value n stands for n samples. A request of 6 becomes 4. With colour 1|4 and
// depth 1|2|4 the result is 4; with depth 1|2 neither 4 nor 2 is in both, so it is 1.
std::uint32_t fit_sample_count(std::uint32_t anti_alias, std::uint32_t supported_colour,
                               std::uint32_t supported_depth) {
    // A request of 0 counts as 1, for which the loop below doesn't run.
    std::uint32_t want = std::max<std::uint32_t>(anti_alias, 1);
    if (want > 1) want = std::bit_floor(want);
    // Starting from a power of two, halving gives powers of two alone, so each mask test looks at
    // a single bit.
    for (std::uint32_t count = std::min<std::uint32_t>(want, 16); count >= 2; count /= 2)
        if ((supported_colour & count) && (supported_depth & count)) return count;
    // One sample is returned without asking the masks.
    return 1;
}

// Makes no back buffer. Until a command gives current_ a colour view, draws return at once and a
// clear stays pending.
GpuContext3D::GpuContext3D(std::shared_ptr<pennon_render_gpu::Descriptors> descriptors,
                           pennon_render::Stage3DProfile profile)
    : descriptors_(std::move(descriptors)), profile_(profile) {
    const wgpu::Device& device = descriptors_->device;
    auto placeholder = [&] {
        return wrap_bitmap(device.create_texture(
            {"Context3D placeholder", {1, 1, 1}, 1, 1, wgpu::TextureFormat::Rgba8Unorm, wgpu::TextureCopySrc}));
    };
    // wrap_bitmap reads the texture's descriptor, so the handles need a real texture behind them;
    // one of a single pixel serves until configure_back_buffer replaces both.
    back_bitmap_ = placeholder();
    front_bitmap_ = placeholder();
    const std::uint32_t usage = wgpu::BufferUniform | wgpu::BufferCopyDst;
    // A register is four floats, 16 bytes, so 128 vertex registers fill 2048 bytes. set_constants
    // refuses what lies past the same count, and the two numbers have to change together.
    vertex_uniforms_ = device.create_buffer({"Vertex shader uniforms", 2048, usage, false});
    // 28 fragment registers of 16 bytes make 448.
    fragment_uniforms_ = device.create_buffer({"Fragment shader uniforms", 448, usage, false});
}

std::string GpuContext3D::driver_info() const { return driver_info_text(descriptors_->info); }

std::optional<pennon_render::BitmapHandle> GpuContext3D::back_buffer_handle() {
    if (!back_size_) return std::nullopt;
    // A pending clear isn't in the texture yet; without this, a reader of the handle would see the
    // pixels from before it.
    flush_clear();
    return back_bitmap_;
}

// Logs the first refusal of a kind and only counts the later ones, so a movie that repeats a bad
// command each frame doesn't flood the log. Messages that share a kind share its count too: a
// second text of the same kind isn't logged.
void GpuContext3D::refuse(Refusal kind, const std::string& what) {
    if (refusal_counts_[std::size_t(kind)]++ == 0) PENNON_WARN(kStage3dTarget, "Stage3D: {}", what);
}

// Counts 4 bytes a pixel, which holds for the Rgba8Unorm textures passed here. Only the wrapped
// image is counted, not the multisampled or depth textures that go with it.
pennon_render::BitmapHandle GpuContext3D::wrap_bitmap(wgpu::Texture texture) {
    const auto& d = wgpu::texture_descriptor(texture);
    // Widened before multiplying: 32768 x 32768 pixels of 4 bytes would wrap to 0 in 32 bits.
    const std::uint64_t bytes = std::uint64_t(d.size.width) * d.size.height * 4;
    return std::make_shared<pennon_render_gpu::Texture>(
        texture, pennon_render_gpu::CountedMemory(descriptors_->memory, bytes, pennon_render_gpu::MemoryKind::Bitmaps),
        descriptors_->lost, std::pair{d.size.width, d.size.height}, pennon_render_gpu::Written::Freely, false);
}

// With one sample, colour is itself the finished image and resolve stays null. With more, passes
// draw into colour and resolve into the single-sample texture. Callers pick the image to show by
// testing resolve, so it must stay null in the first case.
GpuContext3D::Views GpuContext3D::make_buffer(std::uint32_t width, std::uint32_t height, std::uint32_t samples,
                                              bool depth) {
    const wgpu::Device& device = descriptors_->device;
    Views v;
    if (samples > 1) {
        v.colour = device.create_texture({"Context3D multisampled buffer",
                                          {width, height, 1},
                                          1,
                                          samples,
                                          wgpu::TextureFormat::Rgba8Unorm,
                                          kAttachmentUsage});
        v.resolve = device.create_texture(
            {"Context3D buffer", {width, height, 1}, 1, 1, wgpu::TextureFormat::Rgba8Unorm, kSingleUsage});
    } else {
        v.colour = device.create_texture(
            {"Context3D buffer", {width, height, 1}, 1, 1, wgpu::TextureFormat::Rgba8Unorm, kSingleUsage});
    }
    // The attachments of one pass need equal sample counts, so depth takes the same count as
    // colour.
    if (depth)
        v.depth_stencil = device.create_texture({"Context3D depth texture",
                                                 {width, height, 1},
                                                 1,
                                                 samples,
                                                 wgpu::TextureFormat::Depth24PlusStencil8,
                                                 kAttachmentUsage});
    return v;
}

// Replaces both buffers, their bitmap handles and the current target. The size is checked before
// anything is touched, so a refused size leaves the old buffers in use.
void GpuContext3D::configure_back_buffer(const c3d::ConfigureBackBuffer& c) {
    const std::uint32_t limit = descriptors_->limits.max_texture_dimension_2d;
    if (c.width == 0 || c.height == 0 || c.width > limit || c.height > limit) {
        refuse(Refusal::BackBufferSize,
               fmt::format("a back buffer of {}x{} pixels (the device's limit is {}): the old one stays", c.width,
                           c.height, limit));
        return;
    }
    const auto& adapter = descriptors_->adapter;
    // The count has to suit the depth format even when no depth buffer is asked for.
    const std::uint32_t samples = fit_sample_count(c.anti_alias, adapter.sample_counts(wgpu::TextureFormat::Rgba8Unorm),
                                                   adapter.sample_counts(wgpu::TextureFormat::Depth24PlusStencil8));
    // Back and front are made alike because present swaps them while back_size_ and back_samples_
    // stay as they are, describing whichever one is at the back.
    back_ = make_buffer(c.width, c.height, samples, c.depth_and_stencil);
    front_ = make_buffer(c.width, c.height, samples, c.depth_and_stencil);
    back_size_ = {c.width, c.height};
    back_samples_ = samples;
    // current_ holds its own set of views and would go on naming the old textures if it weren't
    // set again once the new ones exist. This also ends a render to a texture.
    set_render_to_back_buffer();
    // The handle wraps the single-sample image: the resolve texture when multisampled, else
    // colour.
    back_bitmap_ = wrap_bitmap(back_.resolve ? back_.resolve : back_.colour);
    front_bitmap_ = wrap_bitmap(front_.resolve ? front_.resolve : front_.colour);
    buffers_cleared_ = false;
}

// Doesn't flush a pending clear itself; one still waiting would land on the back buffer instead of
// the target it was meant for. The SetRenderToBackBuffer command and present therefore flush
// before they call this.
void GpuContext3D::set_render_to_back_buffer() {
    current_ = back_;
    current_size_ = back_size_;
    current_samples_ = back_samples_;
    current_format_ = wgpu::TextureFormat::Rgba8Unorm;
    current_texture_ = nullptr;
    current_layer_ = 0;
}

// Makes a texture, or one face of a cube, the target of the passes that follow. The checks come
// first, so a refused target leaves the current one in place.
void GpuContext3D::set_render_to_texture(const c3d::SetRenderToTexture& c) {
    auto texture = own<TextureWrapper>(c.texture);
    if (!texture) return refuse(Refusal::ForeignHandle, "a render target that is not this context's texture");
    const auto& desc = wgpu::texture_descriptor(texture->texture);
    // size.depth is the layer count, 1 for a flat texture and 6 for a cube, so selector 5 is a
    // cube's last face and selector 1 on a flat texture is refused.
    if (c.surface_selector >= desc.size.depth)
        return refuse(Refusal::SlotNumber, "a render target face past the texture's layers");
    // admitted_texture leaves this usage off compressed textures alone, which is how they are
    // known here.
    if (!(desc.usage & wgpu::TextureRenderAttachment))
        return refuse(Refusal::UnsupportedState, "a compressed texture as a render target");
    // Has to come before current_ changes, since the pending clear belongs to the target being
    // left.
    flush_clear();
    // Fitted as the back buffer's count is: a count the device lacks never reaches it.
    const auto& adapter = descriptors_->adapter;
    const std::uint32_t samples =
        c.anti_alias == 0 ? 1
                          : fit_sample_count(c.anti_alias, adapter.sample_counts(desc.format),
                                             adapter.sample_counts(wgpu::TextureFormat::Depth24PlusStencil8));
    const wgpu::Device& device = descriptors_->device;
    Views v;
    if (samples > 1) {
        // Drawing goes into a multisampled texture of one layer, and the movie's texture becomes
        // the resolve target. The face is then chosen by the resolve layer, as prepare_attachments
        // sets it.
        v.colour = device.create_texture({"Context3D multisampled target",
                                          {desc.size.width, desc.size.height, 1},
                                          1,
                                          samples,
                                          desc.format,
                                          wgpu::TextureCopySrc | wgpu::TextureBinding | wgpu::TextureRenderAttachment});
        v.resolve = texture->texture;
    } else {
        v.colour = texture->texture;
    }
    // Made anew at each call, so depth and stencil values don't carry over from an earlier render
    // to the same texture.
    if (c.enable_depth_and_stencil)
        v.depth_stencil = device.create_texture({"Context3D depth texture",
                                                 {desc.size.width, desc.size.height, 1},
                                                 1,
                                                 samples,
                                                 wgpu::TextureFormat::Depth24PlusStencil8,
                                                 kAttachmentUsage});
    current_ = v;
    current_layer_ = c.surface_selector;
    current_size_ = {desc.size.width, desc.size.height};
    current_samples_ = samples;
    current_format_ = desc.format;
    // The slots that hold this texture are emptied next. A program that samples such a slot is
    // refused by draw until SetTextureAt fills it again.
    current_texture_ = texture;
    // A target is never sampled while drawn.
    for (auto& t : textures_)
        if (t == texture) t = nullptr;
}

// Keeps the indices twice: data holds them in 16 bits as the movie sends them, for draw to scan,
// and the GPU buffer holds them in 32 bits.
std::shared_ptr<IndexBufferWrapper> GpuContext3D::create_index_buffer(std::uint32_t num_indices) {
    auto b = std::make_shared<IndexBufferWrapper>();
    // Two bytes an index, rounded up to a multiple of 4: 3 indices need 6 bytes and get 8.
    const std::uint64_t size = (std::uint64_t(num_indices) * 2 + 3) / 4 * 4;
    b->data.assign(size, 0);
    // The layer takes 32-bit indices: the GPU copy holds each index widened.
    const std::uint64_t gpu_size = std::max<std::uint64_t>(std::uint64_t(num_indices) * 4, 4);
    b->buffer = descriptors_->device.create_buffer(
        {"Context3D index buffer", gpu_size, wgpu::BufferIndex | wgpu::BufferCopyDst, false});
    b->memory = pennon_render_gpu::CountedMemory(descriptors_->memory, size, pennon_render_gpu::MemoryKind::Stage3d);
    return b;
}

std::shared_ptr<VertexBufferWrapper> GpuContext3D::create_vertex_buffer(std::uint32_t num_vertices,
                                                                        std::uint8_t data_32_per_vertex) {
    auto b = std::make_shared<VertexBufferWrapper>();
    // In bytes, a value being 4: 10 vertices of 8 values take 320. The GPU buffer is never smaller
    // than 4 bytes, so range checks go by this size and not by the buffer's own.
    b->size = std::uint64_t(num_vertices) * data_32_per_vertex * 4;
    b->buffer = descriptors_->device.create_buffer({"Context3D vertex buffer", std::max<std::uint64_t>(b->size, 4),
                                                    wgpu::BufferVertex | wgpu::BufferCopyDst, false});
    b->memory = pennon_render_gpu::CountedMemory(descriptors_->memory, b->size, pennon_render_gpu::MemoryKind::Stage3d);
    b->data_32_per_vertex = data_32_per_vertex;
    return b;
}

std::expected<std::shared_ptr<TextureWrapper>, pennon_render::Error> GpuContext3D::create_texture(
    std::uint32_t width, std::uint32_t height, pennon_render::Context3DTextureFormat format,
    std::uint32_t streaming_levels) {
    using pennon_render::Error;
    using pennon_render::ErrorKind;
    // Flat textures with streaming levels are refused, whereas create_cube_texture warns and makes
    // the cube all the same.
    if (streaming_levels != 0)
        return std::unexpected(
            Error::of(ErrorKind::Unimplemented, fmt::format("streamingLevels={}", streaming_levels)));
    return admitted_texture(width, height, 1, format);
}

std::expected<std::shared_ptr<TextureWrapper>, pennon_render::Error> GpuContext3D::create_cube_texture(
    std::uint32_t size, pennon_render::Context3DTextureFormat format, std::uint32_t streaming_levels) {
    if (streaming_levels != 0)
        PENNON_WARN(kStage3dTarget, "createCubeTexture: streaming_levels={} is not yet implemented", streaming_levels);
    return admitted_texture(size, size, 6, format);
}

// Makes the texture for both flat (1 layer) and cube (6 layers) requests. The cheap checks run
// first, then the memory ceiling, then the creation itself inside an error scope. Too large a size
// or too little memory comes back as OutOfMemory; a format or size that isn't handled comes back
// as Unimplemented.
std::expected<std::shared_ptr<TextureWrapper>, pennon_render::Error> GpuContext3D::admitted_texture(
    std::uint32_t width, std::uint32_t height, std::uint32_t layers, pennon_render::Context3DTextureFormat format) {
    using F = pennon_render::Context3DTextureFormat;
    using pennon_render::Error;
    using pennon_render::ErrorKind;
    const bool compressed = format == F::CompressedAlpha;
    if (compressed && !(descriptors_->device.features() & wgpu::FeatureTextureCompressionBc))
        return std::unexpected(Error::of(ErrorKind::Unimplemented, "compressedAlpha textures on a device without BC"));
    // A format that is neither compressedAlpha nor half-float is stored as Rgba8Unorm.
    const wgpu::TextureFormat gpu_format = compressed                   ? wgpu::TextureFormat::Bc3RgbaUnorm
                                           : format == F::RgbaHalfFloat ? wgpu::TextureFormat::Rgba16Float
                                                                        : wgpu::TextureFormat::Rgba8Unorm;
    const std::uint32_t limit = descriptors_->limits.max_texture_dimension_2d;
    // BC3 stores blocks of 4x4 texels, so 8x8 passes for a compressed texture and 6x8 doesn't.
    if (width == 0 || height == 0 || (compressed && (width % 4 != 0 || height % 4 != 0)))
        return std::unexpected(Error::of(ErrorKind::Unimplemented, fmt::format("a texture of {}x{}", width, height)));
    // Past the device's largest texture the GPU cannot hold it: the movie is told, as when memory runs out.
    if (width > limit || height > limit) {
        pennon_render_gpu::admission::say_once(pennon_render_gpu::admission::kStage3dTexture,
                                               "is larger than the GPU's largest texture",
                                               "not made, the movie told (Error #3691)");
        return std::unexpected(Error::of(ErrorKind::OutOfMemory, "a Stage3D texture"));
    }
    // Bytes of level 0 over all layers: bytes of a row, times rows of blocks rounded up, times
    // layers. An Rgba8Unorm texture of 256x256 takes 1024 * 256 = 262,144 bytes.
    const std::uint64_t footprint = wgpu::row_bytes(gpu_format, width) *
                                    ((height + wgpu::block_side(gpu_format) - 1) / wgpu::block_side(gpu_format)) *
                                    layers;
    // Integrated GPUs take their textures out of system memory, so there a texture counts against
    // the memory ceiling. On a discrete GPU the question is asked only under GL.
    const bool weigh =
        descriptors_->backend == wgpu::Api::Gl || descriptors_->device_type != wgpu::DeviceType::DiscreteGpu;
    // The footprint plus 30 percent, kept in hundredths; a product that would overflow becomes the
    // largest value instead. 512x512 in Rgba8Unorm is 1,048,576 bytes, which gives 136,314,880,
    // passes the threshold below and is weighed as 1,363,148 bytes. 256x256 gives 34,078,720 and
    // isn't weighed.
    const std::uint64_t weighed = footprint > UINT64_MAX / 130 ? UINT64_MAX : footprint * 130;
    if (weigh && weighed >= 104'857'600) {
        namespace admit = pennon_memory::alloc_admission;
        // NO_GUESS is set for this one question and then put back to its former value, not to
        // false, so a caller that had already set it keeps its setting. No return may come between
        // the two assignments.
        const bool before = admit::NO_GUESS;
        admit::NO_GUESS = true;
        const bool admitted = admit::admits_weighed(weighed / 100, admit::Kind::Needed, "a Stage3D texture");
        admit::NO_GUESS = before;
        if (!admitted) {
            pennon_render_gpu::admission::say_once(pennon_render_gpu::admission::kStage3dTexture,
                                                   "wouldn't fit under the memory ceiling",
                                                   "not made, the movie told (Error #3691)");
            return std::unexpected(Error::of(ErrorKind::OutOfMemory, "a Stage3D texture"));
        }
    }
    const wgpu::Device& device = descriptors_->device;
    // Push and pop have to pair up around the creation with no return between them, or the scope
    // would stay open and take in errors of later work.
    device.push_error_scope(wgpu::ErrorFilter::OutOfMemory);
    // Compressed textures are only sampled: the layer draws into none.
    const std::uint32_t usage =
        compressed ? wgpu::TextureCopyDst | wgpu::TextureBinding
                   : wgpu::TextureCopyDst | wgpu::TextureBinding | wgpu::TextureRenderAttachment | wgpu::TextureCopySrc;
    // Flat textures hold the whole chain of mip levels, each uploaded on its own.
    const std::uint32_t levels = layers == 1 && !compressed ? wgpu::full_mip_chain(width, height) : 1;
    // Cube and compressed textures get a single level, so copy_bitmap refuses mip levels above 0
    // for them.
    auto texture = device.create_texture({"Context3D texture", {width, height, layers}, levels, 1, gpu_format, usage});
    auto memory = device.pop_error_scope();
    // The flags sit on the shared descriptors, so whatever else holds these learns of the shortage
    // too. The texture just made is dropped on return.
    if (memory && *memory) {
        descriptors_->out_of_memory = true;
        descriptors_->ran_out_earlier = true;
        descriptors_->note_ran_out();
        pennon_render_gpu::admission::say_once(pennon_render_gpu::admission::kStage3dTexture,
                                               "couldn't be made, the GPU out of memory",
                                               "not made, the movie told (Error #3691)");
        return std::unexpected(Error::of(ErrorKind::OutOfMemory, "a Stage3D texture"));
    }
    auto w = std::make_shared<TextureWrapper>();
    w->texture = texture;
    // A full mip chain adds about a third to level 0: 262,144 bytes are counted as 262,144 / 3 * 4
    // = 349,524.
    w->memory = pennon_render_gpu::CountedMemory(descriptors_->memory, levels > 1 ? footprint / 3 * 4 : footprint,
                                                 pennon_render_gpu::MemoryKind::Stage3d);
    return w;
}

// Parses both programs and notes what draw must check later: the vertex slots read and the
// samplers used as cubes. Nothing is compiled for the GPU yet, because the translation needs the
// attribute formats, which are known only at a draw; pipeline_for does that. An error in either
// program returns before a program object exists.
std::expected<std::shared_ptr<ShaderPairAgal>, agal_ir::AgalError> GpuContext3D::upload_shaders(
    std::span<const std::uint8_t> vertex, std::span<const std::uint8_t> fragment) {
    auto v = agal_ir::parse_bytecode(vertex);
    PENNON_TRY_VOID(v);
    auto f = agal_ir::parse_bytecode(fragment);
    PENNON_TRY_VOID(f);
    // Taken while the fragment program is still in f; it is moved into the program object a few
    // lines below.
    auto settings = sampler_settings(*f);
    PENNON_TRY_VOID(settings);
    auto program = std::make_shared<ShaderPairAgal>();
    program->vertex = std::move(*v);
    program->fragment = std::move(*f);
    program->samplers = *settings;
    // The attributes the vertex program reads: direct operands, the index
    // registers of indirect reads, and every row of a matrix operand.
    using agal_ir::Opcode;
    for (const auto& t : program->vertex.tokens) {
        // A matrix operand takes up consecutive registers, one a row: four for m44, three for m33
        // and m34.
        const unsigned rows = t.opcode == Opcode::M44 ? 4 : t.opcode == Opcode::M33 || t.opcode == Opcode::M34 ? 3 : 1;
        // source2 may hold a sampler instead of a register, and get_if then gives null.
        for (const agal_ir::SourceField* s : {&t.source1, std::get_if<agal_ir::SourceField>(&t.source2)}) {
            if (!s) continue;
            // Which register an indirect read ends up at is known only while the shader runs, so
            // just the index register, numbered by reg_num, is marked.
            if (s->indirect) {
                if (s->index_type == agal_ir::RegisterType::Attribute && s->reg_num < 8)
                    program->attributes_read |= std::uint8_t(1u << s->reg_num);
                continue;
            }
            if (s->register_type != agal_ir::RegisterType::Attribute) continue;
            // The matrix is the second operand, so source1 counts as one register. An m44 whose
            // source2 starts at attribute 2 marks slots 2 to 5; the loop stops at slot 7, the last
            // the mask can hold.
            const unsigned count = s == &t.source1 ? 1 : rows;
            for (unsigned n = s->reg_num; n < 8u && n < s->reg_num + count; ++n)
                program->attributes_read |= std::uint8_t(1u << n);
        }
    }
    // Notes the slots sampled as cubes; draw compares them with cube_, which SetTextureAt fills.
    for (const auto& t : program->fragment.tokens) {
        const auto* s = std::get_if<agal_ir::SamplerField>(&t.source2);
        if (s && t.opcode == agal_ir::Opcode::Tex && s->reg_num < 8 && s->dimension == agal_ir::Dimension::Cube)
            program->cube_samplers |= std::uint8_t(1u << s->reg_num);
    }
    return program;
}

// Writes the same indices to both copies. draw finds the highest vertex in the 16-bit one while
// the GPU reads the wide one, so an upload that reached only one of them would make its range
// check judge the wrong indices.
void GpuContext3D::upload_index(const c3d::UploadToIndexBuffer& c) {
    auto b = own<IndexBufferWrapper>(c.buffer);
    if (!b) return refuse(Refusal::ForeignHandle, "an index buffer that is not this context's");
    if (c.data.empty()) return;
    const std::uint64_t offset = std::uint64_t(c.start_offset) * 2;
    const std::uint64_t count = wgpu::buffer_size(b->buffer) / 4;  // indices the buffer holds
    // An odd byte count would end in half an index. In a buffer of 6 indices, 4 bytes at
    // start_offset 4 end at byte 12 and pass; 6 bytes would end at 14 and are refused.
    if (c.data.size() % 2 != 0 || offset + c.data.size() > count * 2)
        return refuse(Refusal::UploadPastEnd, "an index upload past the buffer's end: not made");
    std::memcpy(b->data.data() + offset, c.data.data(), c.data.size());
    // The changed indices, widened, at their place in the GPU copy.
    std::vector<std::uint32_t> wide(c.data.size() / 2);
    // The low byte comes first: bytes 0x34 0x12 give the index 0x1234.
    for (std::size_t i = 0; i < wide.size(); ++i)
        wide[i] = std::uint32_t(c.data[2 * i]) | std::uint32_t(c.data[2 * i + 1]) << 8;
    // start_offset counts indices, so it is scaled by 4 here and by 2 in the 16-bit copy.
    descriptors_->queue.write_buffer(b->buffer, std::uint64_t(c.start_offset) * 4,
                                     {reinterpret_cast<const std::uint8_t*>(wide.data()), wide.size() * 4});
}

void GpuContext3D::upload_vertex(const c3d::UploadToVertexBuffer& c) {
    auto b = own<VertexBufferWrapper>(c.buffer);
    if (!b) return refuse(Refusal::ForeignHandle, "a vertex buffer that is not this context's");
    if (c.data.empty()) return;
    // The vertex size comes from the command, not from the buffer: start_vertex 10 with 5 values a
    // vertex begins at byte 200.
    const std::uint64_t offset = std::uint64_t(c.start_vertex) * c.data_per_vertex * 4;
    // Checked against the size the movie asked for. Lengths that aren't a multiple of 4 are
    // refused as well, since WebGPU buffer writes take whole 4-byte units.
    if (c.data.size() % 4 != 0 || offset + c.data.size() > b->size)
        return refuse(Refusal::UploadPastEnd, "a vertex upload past the buffer's end: not made");
    descriptors_->queue.write_buffer(b->buffer, offset, c.data);
}

// Writes one image into one mip level of one layer. All the checks come before the write, so a
// refused upload leaves the texture unchanged.
void GpuContext3D::copy_bitmap(const c3d::CopyBitmapToTexture& c) {
    auto t = own<TextureWrapper>(c.dest);
    if (!t) return refuse(Refusal::ForeignHandle, "a texture that is not this context's");
    const auto& desc = wgpu::texture_descriptor(t->texture);
    if (c.layer >= desc.size.depth) return refuse(Refusal::SlotNumber, "a face past the texture's layers: not made");
    if (c.mip_level >= desc.mip_level_count)
        return refuse(Refusal::SlotNumber, "a mip level past the texture's levels: not made");
    const std::uint32_t side = wgpu::block_side(desc.format);
    const wgpu::Extent3d level = wgpu::mip_level_size(desc.size, c.mip_level);
    // A source smaller than the level is let through and lands in its top left corner. One that is
    // empty, larger than the level or not made of whole blocks is refused.
    if (c.source_width == 0 || c.source_height == 0 || c.source_width > level.width || c.source_height > level.height ||
        c.source_width % side != 0 || c.source_height % side != 0)
        return refuse(Refusal::ShortTextureSource, "a texture upload of another size than its texture: not made");
    // A compressed source's rows are rows of 4x4 blocks.
    const SourceRows rows =
        source_rows(c.source_width / side, c.source_height / side, wgpu::bytes_per_texel(desc.format));
    // A longer source is fine: the write below is given just the bytes its rows need.
    if (c.source.size() < std::uint64_t(rows.row_bytes) * rows.rows)
        return refuse(Refusal::ShortTextureSource, "a texture source shorter than its rows: not made");
    // Rows are counted in blocks for the layout but in texels for the extent; for uncompressed
    // formats the two are the same.
    descriptors_->queue.write_texture({t->texture, c.mip_level, {0, 0, c.layer}},
                                      {c.source.data(), std::size_t(rows.row_bytes) * rows.rows},
                                      {0, rows.row_bytes, rows.rows}, {c.source_width, c.source_height, 1});
}

// Changes only the registers on the CPU and notes the range touched. submit_draw sends that range
// ahead of the next draw, so many small sets between two draws cost one write.
void GpuContext3D::set_constants(const c3d::SetProgramConstantsFromVector& c) {
    const bool vertex = c.program_type == pennon_render::ProgramType::Vertex;
    float* file = vertex ? vertex_constants_.data() : fragment_constants_.data();
    const std::size_t registers = vertex ? 128 : 28;
    // Rounded up to whole registers: 6 floats touch 2. The copy below still moves just the 6
    // floats, so the last two components of the second register keep their values.
    const std::size_t wanted = (c.data.size() + 3) / 4;
    // The first test keeps the subtraction in the second from going below zero. With 128
    // registers, 12 floats at register 126 need 3 where 2 are left, and are refused.
    if (c.first_register > registers || wanted > registers - c.first_register)
        return refuse(Refusal::ConstantsPastRegisters, "constants past the register file: not set");
    std::memcpy(file + std::size_t(c.first_register) * 4, c.data.data(), c.data.size() * 4);
    auto& dirty = vertex ? vertex_dirty_ : fragment_dirty_;
    const std::size_t first = c.first_register, end = c.first_register + wanted;
    // The range is half open, and equal ends mean nothing is dirty. Two ranges become one that
    // spans both: {4, 8} and {20, 21} give {4, 21}, and the registers between are sent again
    // unchanged. An empty range is replaced, not merged, or its 0 would stretch the result down to
    // register 0.
    dirty = dirty.first < dirty.second ? std::pair{std::min(dirty.first, first), std::max(dirty.second, end)}
                                       : std::pair{first, end};
}

// A refusal returns from the visitor, leaving the state that command would have set as it was. The
// dirty flags are already set by then, which costs the next draw a fresh lookup and nothing else.
void GpuContext3D::process_command(const pennon_render::Context3DCommand& command) {
    descriptors_->sync_submits();
    std::visit(
        [&](const auto& c) {
            using C = std::decay_t<decltype(c)>;
            // What the draws' pipeline and bind group are made of; the rest
            // (constants, scissor, clears, uploads) is read by each draw.
            if constexpr (!std::is_same_v<C, c3d::Clear> && !std::is_same_v<C, c3d::UploadToIndexBuffer> &&
                          !std::is_same_v<C, c3d::UploadToVertexBuffer> && !std::is_same_v<C, c3d::DrawTriangles> &&
                          !std::is_same_v<C, c3d::SetProgramConstantsFromVector> &&
                          !std::is_same_v<C, c3d::CopyBitmapToTexture> &&
                          !std::is_same_v<C, c3d::SetScissorRectangle> && !std::is_same_v<C, c3d::SetTextureAt> &&
                          !std::is_same_v<C, c3d::SetSamplerStateAt>)
                dirty_ = true;
            // Textures and sampler states are read by the bind group alone.
            if constexpr (std::is_same_v<C, c3d::SetTextureAt> || std::is_same_v<C, c3d::SetSamplerStateAt>)
                group_dirty_ = true;
            if constexpr (std::is_same_v<C, c3d::Clear>) {
                // Only stored: the next pass clears as it loads its attachments, so a clear
                // followed by a draw needs one pass, not two.
                pending_clear_ = PendingClear{c.red, c.green, c.blue, c.alpha, float(c.depth), c.stencil, c.mask};
                buffers_cleared_ = true;
            } else if constexpr (std::is_same_v<C, c3d::ConfigureBackBuffer>) {
                configure_back_buffer(c);
            } else if constexpr (std::is_same_v<C, c3d::SetRenderToTexture>) {
                set_render_to_texture(c);
            } else if constexpr (std::is_same_v<C, c3d::SetRenderToBackBuffer>) {
                // Flushed while current_ still names the target the clear was meant for.
                flush_clear();
                set_render_to_back_buffer();
            } else if constexpr (std::is_same_v<C, c3d::UploadToIndexBuffer>) {
                upload_index(c);
            } else if constexpr (std::is_same_v<C, c3d::UploadToVertexBuffer>) {
                upload_vertex(c);
            } else if constexpr (std::is_same_v<C, c3d::DrawTriangles>) {
                draw(c);
            } else if constexpr (std::is_same_v<C, c3d::SetVertexBufferAt>) {
                if (c.index >= 8) return refuse(Refusal::SlotNumber, "a vertex buffer slot of 8 or more");
                auto b = own<VertexBufferWrapper>(c.buffer);
                // A null buffer is allowed and empties the slot; a handle of another class is not.
                if (c.buffer && !b) return refuse(Refusal::ForeignHandle, "a vertex buffer that is not this context's");
                attributes_[c.index] = Attribute{b, c.buffer_offset, c.format};
            } else if constexpr (std::is_same_v<C, c3d::SetShaders>) {
                auto p = own<ShaderPairAgal>(c.program);
                if (c.program && !p) return refuse(Refusal::ForeignHandle, "a program that is not this context's");
                program_ = p;
                // The sampler settings written in the program take over its slots here. A later
                // SetSamplerStateAt wins until the next SetShaders, and slots the program doesn't
                // sample keep what they had.
                if (p)
                    for (std::size_t s = 0; s < 8; ++s)
                        if (p->samplers[s]) samplers_[s] = *p->samplers[s];
            } else if constexpr (std::is_same_v<C, c3d::SetProgramConstantsFromVector>) {
                set_constants(c);
            } else if constexpr (std::is_same_v<C, c3d::SetCulling>) {
                culling_ = c.face;
            } else if constexpr (std::is_same_v<C, c3d::CopyBitmapToTexture>) {
                copy_bitmap(c);
            } else if constexpr (std::is_same_v<C, c3d::SetTextureAt>) {
                if (c.sampler >= 8) return refuse(Refusal::SlotNumber, "a texture slot of 8 or more");
                auto t = own<TextureWrapper>(c.texture);
                if (c.texture && !t) return refuse(Refusal::ForeignHandle, "a texture that is not this context's");
                textures_[c.sampler] = t;
                // An emptied slot counts as not a cube.
                cube_[c.sampler] = t && c.cube;
            } else if constexpr (std::is_same_v<C, c3d::SetColorMask>) {
                // Red is bit 0 and alpha bit 3: red and alpha alone give 1 + 8 = 9.
                write_mask_ = (c.red ? 1u : 0u) | (c.green ? 2u : 0u) | (c.blue ? 4u : 0u) | (c.alpha ? 8u : 0u);
            } else if constexpr (std::is_same_v<C, c3d::SetDepthTest>) {
                depth_mask_ = c.depth_mask;
                depth_compare_ = c.pass_compare_mode;
            } else if constexpr (std::is_same_v<C, c3d::SetBlendFactors>) {
                blend_source_ = c.source_factor;
                blend_destination_ = c.destination_factor;
            } else if constexpr (std::is_same_v<C, c3d::SetSamplerStateAt>) {
                if (c.sampler >= 8) return refuse(Refusal::SlotNumber, "a sampler slot of 8 or more");
                using W = pennon_render::Context3DWrapMode;
                using F = pennon_render::Context3DTextureFilter;
                const agal_ir::Wrapping wrap = c.wrap == W::Repeat          ? agal_ir::Wrapping::Repeat
                                               : c.wrap == W::ClampURepeatV ? agal_ir::Wrapping::ClampURepeatV
                                               : c.wrap == W::RepeatUClampV ? agal_ir::Wrapping::RepeatUClampV
                                                                            : agal_ir::Wrapping::Clamp;
                // Filters from Anisotropic2x on are carried over by their distance from it, so
                // both enums have to number them alike from that value on.
                const agal_ir::Filter filter =
                    c.filter == F::Nearest ? agal_ir::Filter::Nearest
                    : c.filter == F::Linear
                        ? agal_ir::Filter::Linear
                        : agal_ir::Filter(int(agal_ir::Filter::Anisotropic2x) + int(c.filter) - int(F::Anisotropic2x));
                using M = pennon_render::Context3DMipFilter;
                const agal_ir::Mipmap mip = c.mip_filter == M::MipNearest  ? agal_ir::Mipmap::Nearest
                                            : c.mip_filter == M::MipLinear ? agal_ir::Mipmap::Linear
                                                                           : agal_ir::Mipmap::Disable;
                samplers_[c.sampler] = SamplerSetting{mip, wrap, filter};
            } else if constexpr (std::is_same_v<C, c3d::SetScissorRectangle>) {
                // Kept in twips as given. submit_draw converts it and limits it to the target at
                // each draw, since the target may change in between.
                scissor_ = c.rect;
            } else if constexpr (std::is_same_v<C, c3d::SetStencilActions>) {
                using Face = pennon_render::Context3DTriangleFace;
                // The order is compare, stencil fail, depth fail, pass; pipeline_for reads the
                // four codes of a face by these positions.
                const std::array<std::uint8_t, 4> set{
                    std::uint8_t(c.compare_mode), std::uint8_t(c.action_on_depth_pass_stencil_fail),
                    std::uint8_t(c.action_on_depth_fail), std::uint8_t(c.action_on_both_pass)};
                // Codes for a face that neither tests nor changes stencil: 0 is Always and 5 is
                // Keep in the tables of pipeline_for. Each command writes both faces, and one it
                // doesn't name becomes neutral.
                const std::array<std::uint8_t, 4> neutral{0, 5, 5, 5};
                stencil_front_ = c.face == Face::Front || c.face == Face::FrontAndBack ? set : neutral;
                stencil_back_ = c.face == Face::Back || c.face == Face::FrontAndBack ? set : neutral;
            } else if constexpr (std::is_same_v<C, c3d::SetStencilReferenceValue>) {
                // The reference goes with each draw, while the two masks are part of the pipeline
                // key.
                stencil_reference_ = c.reference_value;
                stencil_read_mask_ = c.read_mask;
                stencil_write_mask_ = c.write_mask;
            }
        },
        command);
}

// Ends a frame: the finished back buffer becomes the front one and the old front is drawn into
// next. The flush must come before the swap, or the clear would land on the wrong buffer.
void GpuContext3D::present() {
    descriptors_->sync_submits();
    // A frame of clears alone shows its clear colour.
    flush_clear();
    // The next draw must look its pipeline up again, since the target may go from a texture back
    // to a buffer of another format or sample count.
    dirty_ = true;
    // Views and handles swap together, so that back_bitmap_ goes on wrapping the image of back_.
    std::swap(back_, front_);
    std::swap(back_bitmap_, front_bitmap_);
    // current_ still names the views just moved to the front; without this, later draws would go
    // into the frame being shown.
    set_render_to_back_buffer();
    buffers_cleared_ = false;
    // flush_clear leaves the clear waiting when there is no target; dropped here, it can't reach
    // the next frame.
    pending_clear_.reset();
}

// Finds the pipeline of this key or translates, compiles and makes it. A failure returns null and
// caches nothing. draw keeps the returned pointer in kept_made_, so an entry of pipelines_ must
// stay where it is while that pointer is in use.
const GpuContext3D::Pipeline* GpuContext3D::pipeline_for(const PipelineKey& key, const ShaderPairAgal& program) {
    if (auto it = pipelines_.find(key); it != pipelines_.end()) return &it->second;
    std::array<std::uint8_t, 8> codes;
    for (int i = 0; i < 8; ++i) codes[std::size_t(i)] = key.formats[std::size_t(i)];
    const auto formats = agal_ir::attribute_formats_from_bytes(codes);
    // A varying the fragment program reads and the vertex program never
    // touches is still an output of the vertex stage (zeros): a stage input
    // nothing writes is no valid pipeline.
    // A matrix operand reads each of its rows.
    agal_ir::AgalProgram vertex = program.vertex;
    using agal_ir::Opcode;
    // The extra outputs go into a copy of the vertex program, so the program object stays as it
    // was parsed and can serve other keys.
    for (const auto& t : program.fragment.tokens) {
        const unsigned rows = t.opcode == Opcode::M44 ? 4 : t.opcode == Opcode::M33 || t.opcode == Opcode::M34 ? 3 : 1;
        for (const agal_ir::SourceField* s : {&t.source1, std::get_if<agal_ir::SourceField>(&t.source2)}) {
            if (!s || s->register_type != agal_ir::RegisterType::Varying || s->indirect) continue;
            const unsigned count = s == &t.source1 ? 1 : rows;
            for (unsigned n = 0; n < count; ++n) {
                agal_ir::Token touch;
                const auto reg = std::uint16_t(s->reg_num + n);
                // With an empty write mask the token changes no component; it only makes the
                // register appear among the vertex program's varyings. A matrix that starts at
                // varying 1 and has four rows adds 1, 2, 3 and 4.
                touch.dest = {agal_ir::RegisterType::Varying, agal_ir::Mask{0}, reg};
                touch.source1.register_type = agal_ir::RegisterType::Varying;
                touch.source1.reg_num = reg;
                touch.source2 = touch.source1;
                vertex.tokens.push_back(touch);
            }
        }
    }
    auto vm = agal_ir::IrBuilder::build_module(vertex, formats);
    auto fm = agal_ir::IrBuilder::build_module(program.fragment, formats);
    if (!vm || !fm) {
        // When both fail, the vertex program's error is the one reported.
        refuse(Refusal::ProgramCompile,
               "a program that does not translate: " + agal_ir::debug_text(vm ? fm.error() : vm.error()));
        return nullptr;
    }
    // Each varying is a shader location, which the device bounds as well.
    const std::uint32_t locations = descriptors_->limits.max_inter_stage_shader_variables;
    // The varying's register number serves as its location, so the number counts and not how many
    // are used: with a limit of 16, a program whose sole varying is 16 is refused.
    for (const auto* used : {&vm->varyings, &fm->varyings})
        for (std::uint16_t v : *used)
            if (v >= locations) {
                refuse(Refusal::ProgramCompile,
                       fmt::format("a program that does not translate: varying {} past the device's {}", v, locations));
                return nullptr;
            }
    auto vs = pennon_runtime_glsl::compile_glsl(vm->glsl, pennon_runtime_glsl::Stage::Vertex);
    auto fs = pennon_runtime_glsl::compile_glsl(fm->glsl, pennon_runtime_glsl::Stage::Fragment);
    if (!vs || !fs) {
        refuse(Refusal::ProgramCompile, "a program that does not compile: " + (vs ? fs.error() : vs.error()).message);
        return nullptr;
    }
    const wgpu::Device& device = descriptors_->device;
    // Bindings 0 and 1 are the constants, 2 to 9 the samplers and 10 to 17 the textures, so
    // sampler 3 takes 5 and 13. draw fills its bind group by the same numbers, and the two places
    // have to change together.
    std::vector<wgpu::BindGroupLayoutEntry> entries = {{0, wgpu::StageVertex, wgpu::BindingType::UniformBuffer},
                                                       {1, wgpu::StageFragment, wgpu::BindingType::UniformBuffer}};
    for (const auto& s : fm->samplers) {
        entries.push_back({2u + s.number, wgpu::StageFragment, wgpu::BindingType::Sampler});
        entries.push_back({10u + s.number, wgpu::StageFragment, wgpu::BindingType::SampledTexture});
    }
    auto layout = device.create_bind_group_layout(entries);
    wgpu::RenderPipelineDescriptor desc;
    desc.label = "Context3D pipeline";
    desc.layout = device.create_pipeline_layout(std::span(&layout, 1));
    desc.vertex = device.create_shader_module(*vs);
    desc.fragment = device.create_shader_module(*fs);
    // One layout per distinct vertex buffer, in order of first use; each read
    // slot an attribute of its buffer's.
    for (std::uint32_t i = 0; i < 8; ++i) {
        if (!(vm->attributes_read >> i & 1)) continue;
        // Position among the distinct buffers as draw counted them, not the slot number.
        // submit_draw binds the buffers in that same order.
        const std::size_t buffer = key.buffer_of[i];
        if (desc.buffers.size() <= buffer) desc.buffers.resize(buffer + 1);
        // Slots that share a buffer write the same stride again and add one attribute each.
        // Strides and offsets are kept in 4-byte values and become bytes here.
        desc.buffers[buffer].array_stride = std::uint64_t(key.strides[i]) * 4;
        desc.buffers[buffer].attributes.push_back(
            {vertex_format(key.formats[i] == 4 ? Context3DVertexBufferFormat::Bytes4
                                               : Context3DVertexBufferFormat(int(Context3DVertexBufferFormat::Float1) +
                                                                             key.formats[i])),
             std::uint64_t(key.offsets[i]) * 4, i});
    }
    desc.color_format = key.format;
    // made_pipeline packs the source factor into the high four bits and the destination into the
    // low four.
    desc.blend_factors = blend_factors(Context3DBlendFactor(key.blend >> 4), Context3DBlendFactor(key.blend & 15));
    desc.write_mask = key.write_mask;
    desc.cull = wgpu::CullMode(key.cull);
    // 0 means the target has no depth-stencil texture, and the pipeline then gets no depth or
    // stencil state at all.
    if (key.depth) {
        using F = wgpu::CompareFunction;
        // By Context3DCompareMode: always, equal, greater, greaterEqual, less, lessEqual, never, notEqual.
        static const F COMPARE[] = {F::Always, F::Equal,     F::Greater, F::GreaterEqual,
                                    F::Less,   F::LessEqual, F::Never,   F::NotEqual};
        desc.stencil = wgpu::StencilState{};
        // Undoes the packing of made_pipeline: Less is 4, and with depth writes its key is 1 + 4 +
        // 16 = 21. (21 - 1) & 15 gives 4 back, and bit 16 is set. The compare codes end at 7, so
        // adding 1 never reaches that bit.
        desc.stencil->depth = wgpu::StencilState::Depth{COMPARE[(key.depth - 1) & 15], (key.depth & 16) != 0};
        // By Context3DStencilAction: decrementSaturate, decrementWrap, incrementSaturate, incrementWrap,
        // invert, keep, set, zero.
        using S = wgpu::StencilOperation;
        static const S ACTION[] = {S::DecrementClamp, S::DecrementWrap, S::IncrementClamp, S::IncrementWrap,
                                   S::Invert,         S::Keep,          S::Replace,        S::Zero};
        // Takes the four codes of one face; the front face starts at 0 and the back at 4. Both
        // tables have eight entries, so masking with 7 keeps the index inside them.
        auto face = [&](std::size_t at) {
            return wgpu::StencilFace{COMPARE[key.stencil[at] & 7], ACTION[key.stencil[at + 1] & 7],
                                     ACTION[key.stencil[at + 2] & 7], ACTION[key.stencil[at + 3] & 7]};
        };
        desc.stencil->faces = wgpu::StencilState::Faces{face(0), face(4), key.stencil_read, key.stencil_write};
    }
    desc.sample_count = key.samples;
    auto pipeline = device.create_render_pipeline(desc);
    // The layout is kept with the pipeline because draw makes bind groups from it and uses its
    // address in the group cache's key.
    return &pipelines_.emplace(key, Pipeline{pipeline, layout}).first->second;
}

// The pipeline of the current state, made on first need.
const GpuContext3D::Pipeline* GpuContext3D::made_pipeline(const std::array<std::uint8_t, 8>& formats,
                                                          const std::array<std::uint8_t, 8>& buffer_of,
                                                          const std::array<std::uint8_t, 8>& offsets,
                                                          const std::array<std::uint8_t, 8>& strides) {
    using Face = pennon_render::Context3DTriangleFace;
    // The cull value goes into the key as computed here; FrontAndBack matches neither case and
    // ends up as None.
    const wgpu::CullMode cull = culling_ == Face::Back    ? wgpu::CullMode::Back
                                : culling_ == Face::Front ? wgpu::CullMode::Front
                                                          : wgpu::CullMode::None;
    if (culling_ == Face::FrontAndBack) {
        static std::atomic<bool> said{false};
        if (!said.exchange(true)) PENNON_ERROR(kStage3dTarget, "FrontAndBack culling not supported!");
    }
    // Packs compare mode and write flag into one byte, shifted by 1 so that 0 is free to mean no
    // depth-stencil texture.
    const std::uint8_t depth_key =
        current_.depth_stencil ? std::uint8_t(1 + int(depth_compare_) + (depth_mask_ ? 16 : 0)) : std::uint8_t(0);
    std::array<std::uint8_t, 8> stencil{};
    std::copy(stencil_front_.begin(), stencil_front_.end(), stencil.begin());
    std::copy(stencil_back_.begin(), stencil_back_.end(), stencil.begin() + 4);
    const bool with_stencil = current_.depth_stencil != nullptr;
    // Everything pipeline_for builds from has to be in this key, or draws with different state
    // would share a pipeline. Without a depth-stencil texture the stencil parts are zeroed, so
    // states that differ only there share one.
    PipelineKey key{program_->id,
                    formats,
                    buffer_of,
                    offsets,
                    strides,
                    std::uint8_t(int(blend_source_) << 4 | int(blend_destination_)),
                    std::uint8_t(write_mask_),
                    std::uint8_t(cull),
                    depth_key,
                    with_stencil ? stencil : std::array<std::uint8_t, 8>{},
                    with_stencil ? stencil_read_mask_ : 0,
                    with_stencil ? stencil_write_mask_ : 0,
                    current_samples_,
                    current_format_};
    return pipeline_for(key, *program_);
}

// Checks the draw against the bound state, then reuses or rebuilds the pipeline and bind group,
// and submits. Every refusal comes before the pass is prepared, so a refused draw leaves a pending
// clear waiting for the next pass.
void GpuContext3D::draw(const c3d::DrawTriangles& c) {
    // There is nothing to draw into until a back buffer is configured or a texture is made the
    // target.
    if (!current_.colour) return;
    // The command holds the buffer for the draw: no reference of our own is taken.
    const auto* index = dynamic_cast<const IndexBufferWrapper*>(c.index_buffer.get());
    if (!index) return refuse(Refusal::ForeignHandle, "an index buffer that is not this context's");
    if (!program_) return refuse(Refusal::NoProgram, "a draw without a program");
    const std::uint64_t indices = wgpu::buffer_size(index->buffer) / 4;
    // A negative count means the rest of the buffer, cut to whole triangles: with 10 indices and
    // first_index 2, 8 are left and 6 are drawn. A start past the end gives 0 here and is refused
    // just below.
    const std::uint64_t count = c.num_triangles < 0 ? (indices > c.first_index ? (indices - c.first_index) / 3 * 3 : 0)
                                                    : std::uint64_t(c.num_triangles) * 3;
    if (std::uint64_t(c.first_index) + count > indices)
        return refuse(Refusal::IndexRange, "a draw past the index buffer's end: not drawn");
    if (count == 0) return;
    // Every attribute the vertex program reads is bound, and no vertex the
    // indices name lies past its buffer.
    std::uint32_t highest = 0;
    // Comes after the range check because it reads data at these places. It runs over the drawn
    // indices at each draw, as both they and the bound buffers may have changed since the last
    // one.
    for (std::uint64_t i = c.first_index; i < c.first_index + count; ++i)
        highest = std::max<std::uint32_t>(
            highest, std::uint32_t(index->data[2 * i]) | std::uint32_t(index->data[2 * i + 1]) << 8);
    std::array<std::uint8_t, 8> formats, buffer_of{}, offsets{}, strides{};
    // 255 marks a slot the program doesn't read, since 0 already stands for Float1.
    formats.fill(255);
    // Slots reading one vertex buffer share its layout and its binding.
    std::array<const VertexBufferWrapper*, 8> distinct_buffers{};
    std::size_t distinct = 0;
    const std::uint8_t reads = program_->attributes_read;
    for (std::uint32_t i = 0; i < 8; ++i) {
        if (!(reads >> i & 1)) continue;
        const Attribute& a = attributes_[i];
        // Only slots the program reads are checked, so one left empty or stale elsewhere doesn't
        // stop the draw.
        if (!a.buffer) return refuse(Refusal::MissingAttribute, fmt::format("attribute {} read but not bound", i));
        const std::uint64_t stride = std::uint64_t(a.buffer->data_32_per_vertex) * 4;
        // First the attribute has to lie within one vertex: with 5 values a vertex, a Float3 at
        // offset 3 ends at byte 24 of 20 and is refused. Then the highest vertex named has to end
        // inside the buffer.
        if (std::uint64_t(a.offset) * 4 + attribute_bytes(a.format) > stride ||
            std::uint64_t(highest) * stride + std::uint64_t(a.offset) * 4 + attribute_bytes(a.format) > a.buffer->size)
            return refuse(Refusal::IndexRange, "a draw naming vertices past a vertex buffer's end: not drawn");
        formats[i] = attribute_code(a.format);
        std::size_t buffer = 0;
        while (buffer < distinct && distinct_buffers[buffer] != a.buffer.get()) ++buffer;
        // If slots 0 and 2 read buffer A and slot 1 reads B, buffer_of is 0, 1, 0 and two buffers
        // are bound.
        if (buffer == distinct) distinct_buffers[distinct++] = a.buffer.get();
        buffer_of[i] = std::uint8_t(buffer);
        // The stride test above bounds the offset: a vertex has at most 255 values and the
        // attribute takes at least one, so the offset fits in a byte.
        offsets[i] = std::uint8_t(a.offset);
        strides[i] = a.buffer->data_32_per_vertex;
    }
    // The pipeline and bind group of the last draw serve until a command
    // changes what they were made from.
    if (!dirty_ && !group_dirty_)
        return submit_draw(index->buffer, distinct_buffers, distinct, std::uint32_t(count), c.first_index);
    // A draw that reuses the kept state has returned before this. Textures, cube flags and program
    // change only through commands that set a dirty flag, so these checks needn't run again for
    // it.
    for (std::size_t s = 0; s < 8; ++s)
        if (program_->samplers[s] && !textures_[s])
            return refuse(Refusal::MissingAttribute, fmt::format("sampler {} read without a texture", s));
    // A cube sampled as a square or the reverse would read another view than the program's.
    for (std::size_t s = 0; s < 8; ++s) {
        if (!program_->samplers[s]) continue;
        const bool cube = program_->cube_samplers >> s & 1;
        // The texture itself is checked too: a flat one set with the cube flag has one layer, not
        // six.
        if (cube != cube_[s] || (cube && wgpu::texture_descriptor(textures_[s]->texture).size.depth != 6))
            return refuse(Refusal::UnsupportedState,
                          fmt::format("sampler {} bound to a {} where the program samples a {}", s,
                                      cube_[s] ? "cube" : "square texture", cube ? "cube" : "square texture"));
    }

    // A change of textures or samplers alone sets group_dirty_ and keeps the pipeline.
    if (dirty_ || !kept_made_) {
        // When this fails, kept_made_ is null and the flags stay set, so the next draw tries again
        // instead of using an old pipeline.
        kept_made_ = made_pipeline(formats, buffer_of, offsets, strides);
        if (!kept_made_) return;
    }
    const auto& pipeline = kept_made_->pipeline;
    const auto& layout = kept_made_->layout;

    const wgpu::Device& device = descriptors_->device;
    // The addresses serve as identity in the cache key; the texture isn't reached through them.
    std::array<const void*, 8> bound{};
    std::array<std::uint16_t, 8> settings{};
    for (std::size_t s = 0; s < 8; ++s)
        if (program_->samplers[s]) {
            bound[s] = textures_[s].get();
            // Packs a slot's state into one number: wrapping, filter times 4, 64 for a cube,
            // mipmap times 128. Different settings get different numbers as long as wrapping stays
            // below 4 and filter below 16.
            settings[s] = std::uint16_t(int(samplers_[s].filter) * 4 + int(samplers_[s].wrapping) +
                                        (cube_[s] ? 64 : 0) + int(samplers_[s].mipmap) * 128);
        }
    auto& cached = group_cache_[{{layout.get(), bound}, settings}];
    // A new texture may be given the address of one already freed and so match an old key. The
    // weak reference stored beside the group no longer leads to the bound texture in that case,
    // and the group is made again.
    bool stale = !cached.group;
    for (std::size_t s = 0; s < 8 && !stale; ++s)
        if (bound[s] && cached.textures[s].lock().get() != bound[s]) stale = true;
    auto& group = cached.group;
    if (stale) {
        for (std::size_t s = 0; s < 8; ++s) cached.textures[s] = bound[s] ? textures_[s] : nullptr;
        std::vector<wgpu::BindGroupEntry> entries(2);
        entries[0].binding = 0;
        entries[0].buffer = vertex_uniforms_;
        entries[1].binding = 1;
        entries[1].buffer = fragment_uniforms_;
        for (std::uint32_t s = 0; s < 8; ++s) {
            if (!program_->samplers[s]) continue;
            const auto& setting = samplers_[s];
            // Samplers depend on these three settings alone, so slots and bind groups with equal
            // settings share one.
            auto& sampler = sampler_cache_[{int(setting.filter), int(setting.wrapping), int(setting.mipmap)}];
            if (!sampler) {
                wgpu::SamplerDescriptor sd;
                // The anisotropic filters sample linearly too; only Nearest differs.
                sd.filter =
                    setting.filter == agal_ir::Filter::Nearest ? wgpu::FilterMode::Nearest : wgpu::FilterMode::Linear;
                // The shift doubles with each step: Anisotropic2x gives 2, the next value 4, then
                // 8 and 16.
                if (setting.filter >= agal_ir::Filter::Anisotropic2x)
                    sd.max_anisotropy = 2u << (int(setting.filter) - int(agal_ir::Filter::Anisotropic2x));
                using W = agal_ir::Wrapping;
                // This is the U direction, so RepeatUClampV repeats here and ClampURepeatV repeats
                // in V below.
                sd.address = setting.wrapping == W::Repeat || setting.wrapping == W::RepeatUClampV
                                 ? wgpu::AddressMode::Repeat
                                 : wgpu::AddressMode::ClampToEdge;
                sd.address_v = setting.wrapping == W::Repeat || setting.wrapping == W::ClampURepeatV
                                   ? wgpu::AddressMode::Repeat
                                   : wgpu::AddressMode::ClampToEdge;
                // Without mip levels only level 0 is read.
                if (setting.mipmap != agal_ir::Mipmap::Disable) {
                    sd.mipmap = setting.mipmap == agal_ir::Mipmap::Linear ? wgpu::FilterMode::Linear
                                                                          : wgpu::FilterMode::Nearest;
                    // Far above the number of levels a texture can have, so the whole chain may be
                    // used.
                    sd.lod_max = 1000.0f;
                }
                sampler = device.create_sampler(sd);
            }
            wgpu::BindGroupEntry e;
            // The sampler and texture bindings have to match the layout built in pipeline_for.
            e.binding = 2 + s;
            e.sampler = sampler;
            entries.push_back(e);
            wgpu::BindGroupEntry t;
            t.binding = 10 + s;
            t.texture = textures_[s]->texture;
            t.cube = cube_[s];
            entries.push_back(t);
        }
        group = device.create_bind_group(layout, entries);
    }
    kept_pipeline_ = pipeline;
    kept_group_ = group;
    // Cleared only now that pipeline and group are both in place; a draw that stopped earlier
    // leaves the flags set, so the next one doesn't run with half-updated state.
    dirty_ = group_dirty_ = false;
    submit_draw(index->buffer, distinct_buffers, distinct, std::uint32_t(count), c.first_index);
}

// Runs a pass without draws whose load operations do the clearing. With no target the clear stays
// pending. prepare_attachments uses it up, so a second call does nothing.
void GpuContext3D::flush_clear() {
    if (!pending_clear_ || !current_.colour) return;
    prepare_attachments();
    wgpu::CommandEncoder encoder = descriptors_->device.create_command_encoder("Context3D clear");
    encoder.begin_render_pass(pass_).end();
    descriptors_->queue.submit({encoder.finish()});
}

// Fills pass_ from current_ and takes the pending clear into it. A pass has to follow each call,
// since the clear is gone from pending_clear_ afterwards.
void GpuContext3D::prepare_attachments() {
    if (pass_.color_attachments.size() != 1) pass_.color_attachments.resize(1);
    wgpu::ColorAttachment& colour = pass_.color_attachments[0];
    colour.view = current_.colour;
    colour.resolve_target = current_.resolve;
    // A cube face is the target's layer, or its resolve's when multisampled.
    colour.layer = current_.resolve ? 0 : current_layer_;
    colour.resolve_layer = current_.resolve ? current_layer_ : 0;
    // Each draw is a pass of its own, so the default must be to load; otherwise a draw would wipe
    // the ones before it.
    colour.load = wgpu::LoadOp::Load;
    // pass_ is reused, so the depth part is rebuilt each time; clear operations or views from an
    // earlier pass would otherwise remain.
    pass_.depth_stencil.reset();
    auto& depth = pass_.depth_stencil;
    if (current_.depth_stencil) {
        depth.emplace();
        depth->view = current_.depth_stencil;
        depth->stencil_load = wgpu::LoadOp::Load;
        depth->depth_load = wgpu::LoadOp::Load;
    }
    if (pending_clear_) {
        // Bit 1 of the mask is colour, 2 depth and 4 stencil. A part whose bit is missing keeps
        // its contents: mask 6 clears depth and stencil and loads colour.
        if (pending_clear_->mask & 1) {
            colour.load = wgpu::LoadOp::Clear;
            colour.clear = {pending_clear_->red, pending_clear_->green, pending_clear_->blue, pending_clear_->alpha};
        }
        if (depth && (pending_clear_->mask & 4)) {
            depth->stencil_load = wgpu::LoadOp::Clear;
            depth->stencil_clear = pending_clear_->stencil;
        }
        if (depth && (pending_clear_->mask & 2)) {
            depth->depth_load = wgpu::LoadOp::Clear;
            // WebGPU takes depth clear values from 0 to 1 only.
            depth->depth_clear = std::clamp(pending_clear_->depth, 0.0f, 1.0f);
        }
        // Dropped even if a part didn't apply, such as a depth clear on a target without depth, so
        // it can't hit a later target.
        pending_clear_.reset();
    }
}

// Submits one draw as one pass, with the kept pipeline and bind group. draw has already checked
// the ranges and the target, and nothing is checked again here.
void GpuContext3D::submit_draw(const wgpu::Buffer& index, const std::array<const VertexBufferWrapper*, 8>& buffers,
                               std::size_t buffer_count, std::uint32_t count, std::uint32_t first_index) {
    prepare_attachments();
    wgpu::OnePassDraw one;
    one.pass = &pass_;
    one.pipeline = kept_pipeline_;
    one.group = kept_group_;
    // Slot b here is buffer b in the pipeline's layout, as numbered by buffer_of.
    for (std::size_t b = 0; b < buffer_count; ++b) one.vertex[b] = buffers[b]->buffer;
    one.vertex_count = std::uint32_t(buffer_count);
    one.index = index;
    // The reference is set for the draw and isn't part of the pipeline, so changing it needs no
    // other pipeline.
    if (current_.depth_stencil) one.stencil_reference = stencil_reference_;
    if (scissor_) {
        const auto [w, h] = *current_size_;
        auto px = [](std::int32_t twips, std::uint32_t most) {
            // A pixel is 20 twips, and the division drops the fraction: 205 twips give pixel 10.
            // Clamping to the target matters because WebGPU refuses a scissor that reaches outside
            // the attachment; a negative edge becomes 0.
            return std::uint32_t(std::clamp<std::int64_t>(twips / swf::Twips::kTwipsPerPixel, 0, most));
        };
        const std::uint32_t x0 = px(scissor_->x_min, w), x1 = px(scissor_->x_max, w), y0 = px(scissor_->y_min, h),
                            y1 = px(scissor_->y_max, h);
        // A rectangle whose edges are reversed or fall together gets size 0; the subtraction would
        // otherwise wrap to a huge unsigned number.
        one.scissor = std::array<std::uint32_t, 4>{x0, y0, x1 > x0 ? x1 - x0 : 0, y1 > y0 ? y1 - y0 : 0};
    }
    one.index_count = count;
    one.first_index = first_index;
    // The registers changed since the last draw go ahead of its pass, in its submission.
    std::array<wgpu::OnePassWrite, 2> writes;
    std::size_t write_count = 0;
    auto changed = [&](const wgpu::Buffer& buffer, const float* file, std::pair<std::size_t, std::size_t>& dirty) {
        if (dirty.first >= dirty.second) return;
        // Registers are 16 bytes, four floats: a dirty range of {4, 6} writes 32 bytes at offset
        // 64, read from float 16 on. The entry points into the register file, which stays
        // untouched until the submission below.
        writes[write_count++] = {
            buffer,
            dirty.first * 16,
            {reinterpret_cast<const std::uint8_t*>(file + dirty.first * 4), (dirty.second - dirty.first) * 16}};
        // Marks the range as sent, so the next draw writes nothing unless set_constants runs
        // again.
        dirty = {0, 0};
    };
    changed(vertex_uniforms_, vertex_constants_.data(), vertex_dirty_);
    changed(fragment_uniforms_, fragment_constants_.data(), fragment_dirty_);
    wgpu::submit_one_pass(descriptors_->device, std::span(writes.data(), write_count), one);
}

}  // namespace pennon_gpu_stage3d

namespace pennon_gpu_stage3d {

// Wraps the overload without the bool for callers that hold textures through the Texture3D handle.
// The bool is ignored: uncompressed textures can be rendered to in any case.
std::expected<pennon_render::Texture3D, pennon_render::Error> GpuContext3D::create_texture(
    std::uint32_t width, std::uint32_t height, pennon_render::Context3DTextureFormat format, bool,
    std::uint32_t streaming_levels) {
    auto made = create_texture(width, height, format, streaming_levels);
    PENNON_TRY_VOID(made);
    return pennon_render::Texture3D(std::move(*made));
}

std::expected<pennon_render::Texture3D, pennon_render::Error> GpuContext3D::create_cube_texture(
    std::uint32_t size, pennon_render::Context3DTextureFormat format, bool, std::uint32_t streaming_levels) {
    auto made = create_cube_texture(size, format, streaming_levels);
    PENNON_TRY_VOID(made);
    return pennon_render::Texture3D(std::move(*made));
}

// The caller's module is replaced only on success; when parsing fails it keeps the program it had.
std::expected<void, agal_ir::AgalError> GpuContext3D::upload_shaders(pennon_render::Program3D& module,
                                                                     std::span<const std::uint8_t> vertex,
                                                                     std::span<const std::uint8_t> fragment) {
    auto made = upload_shaders(vertex, fragment);
    PENNON_TRY_VOID(made);
    module = std::move(*made);
    return {};
}

}  // namespace pennon_gpu_stage3d
