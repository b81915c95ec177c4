#pragma once
// What every drawing on a device shares: the bind group layouts, the shader
// modules, the bitmap samplers, the unit quads and the pipeline sets (one per
// sample count and colour format), whose render pipelines are compiled per
// mask state on first use.
#include "render/webgpu/webgpu.hpp"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

namespace pennon_render_gpu {

class Descriptors;

// Per-draw transform records: their bytes, and the most one bind group holds
// on any device (a device holds `max_transforms_for` its uniform binding size,
// given to every shader as the specialization constant of that id).
inline constexpr std::uint32_t kMaxTransforms = 200;
inline constexpr std::uint64_t kTransformBytes = 96;
inline constexpr std::uint32_t kMaxTransformsConstant = 10;
std::uint32_t max_transforms_for(std::uint64_t max_uniform_buffer_binding_size);

// How a draw takes part in stencil masking; none: the pass has no stencil.
// `DrawStrokeOnce` draws content where the stencil holds the reference and raises it
// there, so that a stroke's overlapping triangles paint each sample once; the
// stroke's triangles are then drawn again under `ClearMaskStencil` one step up.
enum class MaskState : std::uint8_t {
    NoMask = 0,
    DrawMaskStencil = 1,
    DrawMaskedContent = 2,
    ClearMaskStencil = 3,
    DrawStrokeOnce = 4
};

// Fixed-function blends a draw may use without reading the target.
enum class TrivialBlend : std::uint8_t { Normal = 0, Add = 1, Subtract = 2, Screen = 3, Multiply = 4 };
// How a shape or bitmap is coloured; the last two place strokes in the vertex stage.
enum class DrawShader : std::uint8_t { Color = 0, Gradient = 1, Bitmap = 2, GradientStroke = 3, BitmapStroke = 4 };
// Blend modes fixed-function blending cannot do.
enum class ComplexBlend : std::uint8_t {
    Multiply = 0,
    Lighten = 1,
    Darken = 2,
    Difference = 3,
    Invert = 4,
    Alpha = 5,
    Erase = 6,
    Overlay = 7,
    HardLight = 8
};
// How a blended draw is made.
enum class BlendMethod : std::uint8_t { Trivial, Fetch, Backdrop, Advanced };
// The variant names, as labels and logs show them.
const char* name_of(TrivialBlend blend);
const char* name_of(DrawShader shader);
const char* name_of(ComplexBlend blend);

struct BindLayouts {
    pennon_webgpu::BindGroupLayout globals, transforms, bitmap, gradient, mask, copy, empty;
    // The pass's colour attachment read by fetch draws (group 3); only on devices with framebuffer fetch.
    pennon_webgpu::BindGroupLayout input;
};

// Index of a texture's bind group and of the device sampler behind it:
// repeating linear, repeating nearest, clamped linear, clamped nearest.
inline std::size_t sampler_index(bool repeat, bool linear) { return 2 * !repeat + !linear; }

// The device's shared vertex and index buffers for unit squares and covering triangles.
struct Quad {
    pennon_webgpu::Buffer square_positions, square_pos_uv, cover_pos_uv, cover_positions, square_pos_color;
    // The covering triangle as position and two texture coordinates (16 bytes a vertex), for full-target passes.
    pennon_webgpu::Buffer cover_pos_plain_uv;
    pennon_webgpu::Buffer square_indices, pair_indices;
    // The unit square's corners in order, closed, for line strips.
    pennon_webgpu::Buffer outline_indices;
    // The unit square's outline as stroke vertices (8) and its triangles (24 indices).
    pennon_webgpu::Buffer outline_ring, outline_ring_indices;
};

class PipelineCompiler;

// A pipeline recipe with one variant per stencil use, each compiled at most
// once on first need; a background recipe may be compiled on the device's
// compile thread while the draws that want it are skipped, for up to 4 frames.
class ShapePipeline : public std::enable_shared_from_this<ShapePipeline> {
public:
    ShapePipeline(std::string name, pennon_webgpu::RenderPipelineDescriptor base, bool background = true)
        : name_(std::move(name)), base_(std::move(base)), background_(background) {}
    // The variant of a mask state (none: no stencil); none when it is being
    // compiled in the background (skip the draw). Never none without a compiler,
    // outside a frame or for a recipe that is not compiled in the background.
    const pennon_webgpu::RenderPipeline* get(const pennon_webgpu::Device& device, std::optional<MaskState> mask,
                                             PipelineCompiler* compiler = nullptr);
    // The variant, compiled here if needed (waiting for a compile running elsewhere).
    const pennon_webgpu::RenderPipeline& compile(const pennon_webgpu::Device& device, std::optional<MaskState> mask);
    bool compiled(std::optional<MaskState> mask) const;
    // What the variant of a mask state is made from.
    pennon_webgpu::RenderPipelineDescriptor descriptor(std::optional<MaskState> mask) const;
    const std::string& name() const { return name_; }
    bool background() const { return background_; }
    // Every variant: without a stencil attachment, then each mask state.
    void compile_all(const pennon_webgpu::Device& device);
    // The variant without a stencil attachment and the unmasked one.
    void compile_plain(const pennon_webgpu::Device& device);

private:
    static constexpr std::size_t kNone = 5;
    struct Slot {
        std::once_flag once;
        std::atomic<bool> ready{false};
        pennon_webgpu::RenderPipeline pipeline;
        std::uint32_t sent_at = 0;
    };
    static std::size_t slot_of(std::optional<MaskState> mask) { return mask ? static_cast<std::size_t>(*mask) : kNone; }
    bool masked_ready() const;

    std::string name_;
    pennon_webgpu::RenderPipelineDescriptor base_;
    bool background_;
    std::array<Slot, 6> slots_;  // by mask state, then none
    std::uint32_t masked_sent_at_ = 0;
    std::uint32_t masked_refused_at_ = 0;
};

// The pipelines of one sample count and colour format.
struct Pipelines {
    std::uint32_t sample_count = 1;
    pennon_webgpu::TextureFormat format = pennon_webgpu::TextureFormat::Rgba8Unorm;
    std::shared_ptr<ShapePipeline> color, lines, gradient, gradient_stroke, bitmap_stroke, alpha_mask;
    std::array<std::shared_ptr<ShapePipeline>, 5> bitmap;  // by TrivialBlend
    // Made on first use: the fixed-function blended draws (draw shader x TrivialBlend)
    // and the opaque bitmap pipeline without and with a stencil attachment.
    std::mutex made_lock;
    std::array<std::shared_ptr<ShapePipeline>, 25> trivial;
    std::array<std::shared_ptr<ShapePipeline>, 45> backdrop;  // draw shader x ComplexBlend
    std::array<std::shared_ptr<ShapePipeline>, 45> fetch;     // draw shader x ComplexBlend, drawn in fetch passes
    std::array<std::shared_ptr<ShapePipeline>, 45> advanced;  // draw shader x ComplexBlend
    std::array<pennon_webgpu::RenderPipeline, 2> opaque;
};

// Whether the blended draws of a method have programs here.
inline constexpr bool kFetchPrograms = true;
inline constexpr bool kBackdropPrograms = true;
inline constexpr bool kAdvancedPrograms = true;

// The blended draw of a draw shader, made on first use; `blend` indexes the
// method's operands (TrivialBlend below 5, ComplexBlend below 9). Fetch draws
// read the pass's colour attachment as group 3 and draw only in fetch passes;
// advanced ones are pipeline blend states of the device's advanced equations
// (not Invert, Alpha or Erase). None where the device has neither feature.
std::shared_ptr<ShapePipeline> blended_draw(Descriptors& descriptors, Pipelines& pipelines, DrawShader shader,
                                            BlendMethod method, std::uint8_t blend);
// Bitmaps drawn without blending, the target's alpha left as it is; made on first use.
const pennon_webgpu::RenderPipeline& bitmap_opaque(Descriptors& descriptors, Pipelines& pipelines, bool stencil);

struct DrawingState {
    std::uint32_t max_transforms = kMaxTransforms;  // records per transforms bind group on this device
    BindLayouts layouts;
    pennon_webgpu::PipelineLayout color_layout, gradient_layout, bitmap_layout, mask_layout, copy_layout;
    pennon_webgpu::ShaderModule color_vs, color_fs, gradient_vs, gradient_stroke_vs, gradient_fs, bitmap_vs,
        bitmap_stroke_vs, bitmap_fs, mask_vs, mask_fs, copy_vs, copy_fs;
    std::array<pennon_webgpu::Sampler, 4> samplers;
    Quad quad;
    std::mutex lock;
    std::map<std::pair<std::uint32_t, pennon_webgpu::TextureFormat>, std::shared_ptr<Pipelines>> sets;
    std::map<std::pair<pennon_webgpu::TextureFormat, std::uint32_t>, pennon_webgpu::RenderPipeline> copies;
    // The layer over a backdrop copy, by format and ComplexBlend (bind group: layouts.mask).
    pennon_webgpu::PipelineLayout complex_layout;
    pennon_webgpu::ShaderModule complex_fs;
    // Draws over the backdrop snapshot (group 3); colour draws bind the empty group as group 2.
    pennon_webgpu::PipelineLayout color_backdrop_layout, gradient_backdrop_layout, bitmap_backdrop_layout;
    pennon_webgpu::ShaderModule color_backdrop_fs, gradient_backdrop_fs, bitmap_backdrop_fs;
    // Draws over the pass's colour attachment read by framebuffer fetch (group 3), single- and
    // multisampled; only on devices with framebuffer fetch.
    pennon_webgpu::PipelineLayout color_fetch_layout, gradient_fetch_layout, bitmap_fetch_layout;
    pennon_webgpu::ShaderModule color_fetch_fs, gradient_fetch_fs, bitmap_fetch_fs;
    pennon_webgpu::ShaderModule color_fetch_ms_fs, gradient_fetch_ms_fs, bitmap_fetch_ms_fs;
    pennon_webgpu::BindGroup empty_group;
    // A pending blend's layer over its backdrop copy, within its rectangle (bind group: layouts.mask).
    pennon_webgpu::ShaderModule pending_fs;
    std::map<std::pair<pennon_webgpu::TextureFormat, std::uint32_t>, pennon_webgpu::RenderPipeline> pending;
    std::map<std::pair<pennon_webgpu::TextureFormat, std::uint32_t>, pennon_webgpu::RenderPipeline> complex;
};

// The device's drawing state, made on first use.
DrawingState& drawing_state(Descriptors& descriptors);
// The pipeline set of a sample count and format, made on first request.
std::shared_ptr<Pipelines> pipelines_for(Descriptors& descriptors, std::uint32_t sample_count,
                                         pennon_webgpu::TextureFormat format);
// Records a pass copying the whole of `source` over the whole of `destination`.
// Replaces each pixel of a single-sampled target with a layer blended over
// the backdrop (a copy of the target's pixels), both bound as `layouts.mask`
// is; drawn with copy.vert over the covering triangle. Made on first use, per
// sample count and for masked content (drawn where the stencil holds the reference).
const pennon_webgpu::RenderPipeline& complex_blend(Descriptors& descriptors, pennon_webgpu::TextureFormat format,
                                                   ComplexBlend blend, std::uint32_t sample_count = 1,
                                                   bool masked = false);
// A layer over the copy of what was under it (both the rectangle's size), drawn over the covering
// triangle with the viewport on the rectangle; transparent layer pixels are left alone. Made on first
// use, per sample count, for passes with a stencil attachment and for masked content in them (drawn where
// the stencil holds the reference).
const pennon_webgpu::RenderPipeline& pending_blend(Descriptors& descriptors, pennon_webgpu::TextureFormat format,
                                                   ComplexBlend blend, std::uint32_t sample_count, bool stencil,
                                                   bool masked);
// Copies `source` into `destination` (any sample count) by drawing it: whole, or only in these
// regions (x0, y0, x1, y1), the rest kept.
void run_copy_pipeline(Descriptors& descriptors, pennon_webgpu::CommandEncoder& encoder,
                       const pennon_webgpu::Texture& source, const pennon_webgpu::Texture& destination,
                       std::span<const std::array<std::uint32_t, 4>> regions = {});

// Vertex layouts of the drawing shaders.
pennon_webgpu::VertexBufferLayout position_layout();
pennon_webgpu::VertexBufferLayout pos_uv_layout();
pennon_webgpu::VertexBufferLayout color_layout();
pennon_webgpu::VertexBufferLayout pos_uv_stroke_layout();

}  // namespace pennon_render_gpu
