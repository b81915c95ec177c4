/*
 * Builds what the GPU needs for drawing: bind group layouts, shader modules, unit-square buffers
 * and render pipelines, made on demand and kept. drawing_state creates the per-device part once,
 * and pipelines_for keeps a set of pipelines for each sample count and format. Shape pipelines
 * start as recipes: shape stores a descriptor, and ShapePipeline compiles a variant for a mask
 * state when a draw or a background job asks. Blended draws join a set under its made_lock, while
 * the copy, complex and pending blend pipelines live in the drawing state under its own lock.
 */
#include "render/gpu/pipelines/pipelines.hpp"
#include "render/gpu/reports.hpp"

#include "base/panic.hpp"
#include "render/gpu/device/bitmap_samplers.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/tessellate_mesh.hpp"

#include <cstring>
#include <span>
#include <tuple>
#include <vector>

// SPIR-V of the drawing shaders, compiled at build time.
#include "bitmap_backdrop_frag.spv.h"
#include "bitmap_fetch_frag.spv.h"
#include "bitmap_fetch_ms_frag.spv.h"
#include "bitmap_frag.spv.h"
#include "bitmap_stroke_vert.spv.h"
#include "bitmap_vert.spv.h"
#include "color_backdrop_frag.spv.h"
#include "color_fetch_frag.spv.h"
#include "color_fetch_ms_frag.spv.h"
#include "color_frag.spv.h"
#include "color_vert.spv.h"
#include "complex_blend_frag.spv.h"
#include "copy_frag.spv.h"
#include "copy_vert.spv.h"
#include "gradient_backdrop_frag.spv.h"
#include "gradient_fetch_frag.spv.h"
#include "gradient_fetch_ms_frag.spv.h"
#include "gradient_frag.spv.h"
#include "gradient_stroke_vert.spv.h"
#include "gradient_vert.spv.h"
#include "mask_frag.spv.h"
#include "mask_vert.spv.h"
#include "pending_blend_frag.spv.h"

namespace pennon_render_gpu {

using namespace pennon_webgpu;

namespace {

// N is deduced from the embedded array, so the span covers the whole shader without a separate
// word count.
template <std::size_t N>
ShaderModule module(const Device& device, const std::uint32_t (&words)[N]) {
    return device.create_shader_module(std::span<const std::uint32_t>(words, N));
}

// Makes a buffer that already holds the items: it is mapped at creation, filled by the CPU and
// unmapped, so no encoder or queue write is needed. The unmap must come before the GPU uses the
// buffer.
template <class T>
Buffer filled(const Device& device, std::uint32_t usage, const std::vector<T>& items) {
    // Rounded up to a multiple of 4, which WebGPU demands of a buffer mapped at creation: 6 bytes
    // become (6 + 3) & ~3 = 8, and 8 stay 8.
    std::uint64_t size = (items.size() * sizeof(T) + 3) & ~std::uint64_t{3};
    Buffer buffer = device.create_buffer({"", size, usage | BufferCopyDst, true});
    auto mapped = buffer_mapped_range(buffer, 0, size);
    // A buffer the device refused has no mapping; its error is already raised.
    if (mapped.size() < items.size() * sizeof(T)) return buffer;
    std::memcpy(mapped.data(), items.data(), items.size() * sizeof(T));
    buffer_unmap(buffer);
    return buffer;
}

// Has to match pos_uv_layout: 20 bytes, the position at offset 0, then u, v and w read as one
// three-float attribute at offset 8.
struct PosUv {
    float x, y, u, v, w;
};
// A stroke 20 twips wide that keeps its width at every scale, with mitred corners.
constexpr float kHairlineCode = 20;

// Has to match color_layout byte for byte: position at 0, colour at 8, two half floats at 12 and
// the code at 16, which makes 20 bytes without padding.
struct PosColor {
    float x, y;
    std::uint8_t rgba[4];
    std::uint16_t nx, ny;
    float code;
};

// The buffers all describe the unit square from (0, 0) to (1, 1), once per vertex layout that
// needs it, so one set serves the whole device and each draw scales it by its own transform.
Quad make_quad(const Device& device) {
    Quad q;
    q.square_positions = filled<float>(device, BufferVertex, {0, 0, 1, 0, 1, 1, 0, 1});
    q.square_pos_uv =
        filled<PosUv>(device, BufferVertex, {{0, 0, 0, 0, 1}, {1, 0, 1, 0, 1}, {1, 1, 1, 1, 1}, {0, 1, 0, 1, 1}});
    // One triangle with legs of length 2 contains the unit square, as its long edge x + y = 2 runs
    // through the corner (1, 1). The texture coordinates equal the position, so within the square
    // they still go from 0 to 1, and there is no inner diagonal where two triangles meet.
    q.cover_pos_uv = filled<PosUv>(device, BufferVertex, {{0, 0, 0, 0, 1}, {2, 0, 2, 0, 1}, {0, 2, 0, 2, 1}});
    q.cover_positions = filled<float>(device, BufferVertex, {0, 0, 2, 0, 0, 2});
    q.cover_pos_plain_uv = filled<float>(device, BufferVertex, {0, 0, 0, 0, 2, 0, 2, 0, 0, 2, 0, 2});
    std::vector<PosColor> corners;
    for (auto [x, y] : {std::pair{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}})
        corners.push_back({x, y, {255, 255, 255, 255}, 0, 0, 0});
    q.square_pos_color = filled(device, BufferVertex, corners);
    q.square_indices = filled<std::uint32_t>(device, BufferIndex, {0, 1, 2, 0, 2, 3});
    q.pair_indices = filled<std::uint32_t>(device, BufferIndex, {0, 1});
    // The first corner comes again at the end, so a line strip closes the square.
    q.outline_indices = filled<std::uint32_t>(device, BufferIndex, {0, 1, 2, 3, 0});
    // The unit square's outline as a stroke one pixel wide with mitred corners: an
    // outer and an inner vertex per corner, pushed out by the colour shader. Line
    // strips would leave part of the first corner's pixel uncovered.
    const std::uint16_t one = pennon_render::tessellate::to_half(1.0f);
    // Bit 15 is the sign of a half float: 1.0 is 0x3c00, and with the bit set 0xbc00 is -1.0.
    const auto minus = static_cast<std::uint16_t>(one | 0x8000u);
    std::vector<PosColor> ring;
    // Each corner's offset points away from the middle of the square: (0, 0) gets (-1, -1) and (1,
    // 0) gets (1, -1).
    for (auto [x, y, nx, ny] : {std::tuple{0.f, 0.f, minus, minus}, std::tuple{1.f, 0.f, one, minus},
                                std::tuple{1.f, 1.f, one, one}, std::tuple{0.f, 1.f, minus, one}}) {
        const auto flip = [](std::uint16_t h) { return static_cast<std::uint16_t>(h ^ 0x8000u); };
        // The outer vertex goes in before the inner one with both signs turned, so corner i has
        // its outer vertex at 2i and its inner one at 2i + 1. The indices below depend on this
        // order.
        ring.push_back({x, y, {255, 255, 255, 255}, nx, ny, kHairlineCode});
        ring.push_back({x, y, {255, 255, 255, 255}, flip(nx), flip(ny), kHairlineCode});
    }
    q.outline_ring = filled(device, BufferVertex, ring);
    std::vector<std::uint32_t> ring_indices;
    // Each side is two triangles between corner i and the next corner k. At i = 3, k wraps to 0
    // and the indices are 6, 0, 1, 6, 1, 7, which closes the ring.
    for (std::uint32_t i = 0; i < 4; ++i) {
        const std::uint32_t k = (i + 1) % 4;
        ring_indices.insert(ring_indices.end(), {2 * i, 2 * k, 2 * k + 1, 2 * i, 2 * k + 1, 2 * i + 1});
    }
    q.outline_ring_indices = filled(device, BufferIndex, ring_indices);
    return q;
}

std::shared_ptr<ShapePipeline> shape(const DrawingState& s, std::string name, const PipelineLayout& layout,
                                     const ShaderModule& vs, const ShaderModule& fs, VertexBufferLayout buffer,
                                     BlendMode blend, std::uint32_t samples, TextureFormat format,
                                     Topology topology = Topology::TriangleList,
                                     std::optional<std::pair<std::uint32_t, std::uint32_t>> constant = std::nullopt,
                                     bool fetch = false,
                                     std::optional<std::pair<std::uint32_t, std::uint32_t>> second = std::nullopt) {
    // Only the recipe is put together here; no GPU pipeline exists until the ShapePipeline is
    // asked to compile. This keeps it cheap to call under a lock.
    RenderPipelineDescriptor d;
    d.label = name;
    d.layout = layout;
    d.vertex = vs;
    d.fragment = fs;
    d.buffers = {std::move(buffer)};
    d.topology = topology;
    d.color_format = format;
    d.blend = blend;
    d.sample_count = samples;
    // The same count sizes the transforms binding in drawing_state, so the shader constant and the
    // layout must both come from max_transforms.
    d.constants = {{kMaxTransformsConstant, s.max_transforms}};
    if (constant) d.constants.push_back(*constant);
    if (second) d.constants.push_back(*second);
    d.fetch = fetch;
    return std::make_shared<ShapePipeline>(std::move(name), std::move(d));
}

// One test and operation for both faces, and no depth.
StencilState one_stencil(CompareFunction compare, StencilOperation pass) {
    StencilState s;
    s.compare = compare;
    s.pass = pass;
    return s;
}

}  // namespace

// In these layouts the first number is the stride in bytes, and each attribute gives its format,
// byte offset and shader location.
VertexBufferLayout position_layout() { return {8, {{VertexFormat::Float32x2, 0, 0}}}; }
VertexBufferLayout pos_uv_layout() { return {20, {{VertexFormat::Float32x2, 0, 0}, {VertexFormat::Float32x3, 8, 1}}}; }
VertexBufferLayout color_layout() {
    return {20,
            {{VertexFormat::Float32x2, 0, 0},
             {VertexFormat::Unorm8x4, 8, 1},
             {VertexFormat::Float16x2, 12, 2},
             {VertexFormat::Float32, 16, 3}}};
}
// Location 1 has two components here and three in pos_uv_layout, and the stride is 24 instead of
// 20, so fills and strokes can't share vertex data. The two half floats at 16 take 4 bytes, which
// puts the last float at 20.
VertexBufferLayout pos_uv_stroke_layout() {
    return {24,
            {{VertexFormat::Float32x2, 0, 0},
             {VertexFormat::Float32x2, 8, 1},
             {VertexFormat::Float16x2, 16, 2},
             {VertexFormat::Float32, 20, 3}}};
}

// No mask at all leaves the descriptor without a stencil state, for passes that have no stencil
// attachment. NoMask sets a default one, since a pipeline has to agree with its pass about having
// a stencil even when it doesn't use it.
RenderPipelineDescriptor ShapePipeline::descriptor(std::optional<MaskState> mask) const {
    RenderPipelineDescriptor d = base_;
    if (mask) {
        StencilState s;
        // The stencil value works as a count of nested masks, and each masked state acts only
        // where it equals the reference. For example, a mask shape drawn at reference 0 raises the
        // pixels it covers from 0 to 1, content at reference 1 then lands on those pixels alone,
        // and clearing at reference 1 lowers them to 0 again.
        switch (*mask) {
            case MaskState::NoMask: break;
            case MaskState::DrawMaskStencil:
                s = one_stencil(CompareFunction::Equal, StencilOperation::IncrementClamp);
                break;
            case MaskState::DrawMaskedContent: s = one_stencil(CompareFunction::Equal, StencilOperation::Keep); break;
            case MaskState::ClearMaskStencil:
                s = one_stencil(CompareFunction::Equal, StencilOperation::DecrementClamp);
                break;
            // The first piece of a stroke to hit a pixel raises its value, so an overlapping piece
            // no longer equals the reference and is dropped. A translucent stroke therefore
            // doesn't darken where it crosses itself.
            case MaskState::DrawStrokeOnce:
                s = one_stencil(CompareFunction::Equal, StencilOperation::IncrementClamp);
                break;
        }
        d.stencil = s;
        // Drawing and clearing a mask change the stencil alone. DrawStrokeOnce uses the same
        // stencil operation as DrawMaskStencil but does write colour, so it must stay out of this
        // test.
        if (*mask == MaskState::DrawMaskStencil || *mask == MaskState::ClearMaskStencil) d.write_color = false;
    }
    return d;
}

// A drawing thread and a background job may ask for the same variant at once: call_once lets one
// compile while the other waits, and both get the same slot. The reference is valid while this
// ShapePipeline lives.
const RenderPipeline& ShapePipeline::compile(const Device& device, std::optional<MaskState> mask) {
    Slot& slot = slots_[slot_of(mask)];
    std::call_once(slot.once, [&] {
        slot.pipeline = device.create_render_pipeline(descriptor(mask));
        perf::PIPELINES.fetch_add(1, std::memory_order_relaxed);
        // Stored last and with release order, so a thread that sees true through an acquire load
        // also sees the finished pipeline.
        slot.ready.store(true, std::memory_order_release);
    });
    return slot.pipeline;
}

bool ShapePipeline::compiled(std::optional<MaskState> mask) const {
    return slots_[slot_of(mask)].ready.load(std::memory_order_acquire);
}

// Slots below kNone are indexed by MaskState value, which is why get can cast the same indices
// back to states. The variant without a mask state isn't part of the answer.
bool ShapePipeline::masked_ready() const {
    for (std::size_t i = 0; i < kNone; ++i)
        if (!slots_[i].ready.load(std::memory_order_acquire)) return false;
    return true;
}

// Answers the pipeline to draw with, or null when it is left to a background job and the caller
// has to do without it for now; each null also sets the compiler's waited flag. Without an enabled
// compiler and background_ it never answers null, but compiles in place. It also compiles in place
// when a job can't be sent or has taken more than 3 frames.
const RenderPipeline* ShapePipeline::get(const Device& device, std::optional<MaskState> mask,
                                         PipelineCompiler* compiler) {
    Slot& slot = slots_[slot_of(mask)];
    // Even a ready masked variant is held back in a frame where this pipeline has already refused
    // a masked draw. If the job finished midway and only the later draws went through, a mask
    // could be cleared that was never drawn, and the stencil count would be off.
    if (slot.ready.load(std::memory_order_acquire) &&
        !(mask && background_ && compiler && compiler->enabled.load() && masked_refused_at_ == compiler->frame.load()))
        return &slot.pipeline;
    const bool background = background_ && compiler && compiler->enabled.load();
    if (background) {
        const std::uint32_t frame = compiler->frame.load();
        // The job holds a shared reference and a copy of the device handle, so both outlast the
        // compile even if the set of pipelines is dropped meanwhile.
        auto self = shared_from_this();
        if (mask) {
            // One job compiles every masked variant: a draw that masks soon needs the others.
            if (masked_refused_at_ == frame) {
                compiler->waited.store(true);
                return nullptr;
            }
            if (!masked_ready()) {
                // Zero counts as not sent. If send refuses the job, nothing is recorded and
                // control falls through to compiling in place.
                if (masked_sent_at_ == 0) {
                    if (compiler->send([self, device] {
                            for (std::size_t i = 0; i < kNone; ++i) self->compile(device, static_cast<MaskState>(i));
                        })) {
                        masked_sent_at_ = frame;
                        compiler->waited.store(true);
                        masked_refused_at_ = frame;
                        return nullptr;
                    }
                } else if (frame - masked_sent_at_ <= 3) {
                    // A job sent at frame 10 is waited for through frame 13. At frame 14 the call
                    // goes on to compile, which either does the work itself or blocks until the
                    // running job has finished it.
                    compiler->waited.store(true);
                    masked_refused_at_ = frame;
                    return nullptr;
                }
            }
        } else if (slot.sent_at == 0) {
            // The unmasked variant keeps its own sent frame in its slot and has no refusal lasting
            // the rest of the frame, because it depends on no other draw: it is used as soon as it
            // is ready.
            if (compiler->send([self, device] { self->compile(device, std::nullopt); })) {
                slot.sent_at = frame;
                compiler->waited.store(true);
                return nullptr;
            }
        } else if (frame - slot.sent_at <= 3) {
            compiler->waited.store(true);
            return nullptr;
        }
    }
    // Also reached when the job finished between the check at the top and masked_ready, in which
    // case compile returns the slot at once.
    return &compile(device, mask);
}

// Blocks until the variants are built. DrawStrokeOnce isn't among them and is compiled when
// something asks for it.
void ShapePipeline::compile_all(const Device& device) {
    compile(device, std::nullopt);
    for (auto mask :
         {MaskState::NoMask, MaskState::DrawMaskStencil, MaskState::DrawMaskedContent, MaskState::ClearMaskStencil})
        compile(device, mask);
}

// Covers unmasked drawing in both kinds of pass: the first variant is for passes without a stencil
// attachment, the second for passes with one.
void ShapePipeline::compile_plain(const Device& device) {
    compile(device, std::nullopt);
    compile(device, MaskState::NoMask);
}

// The first caller builds the state while others wait. It is put together in a local and stored in
// d.drawing only when complete, so if a step throws, call_once stays open and the next call starts
// afresh. Nothing called from inside may ask for the drawing state of the same Descriptors, as
// that would deadlock.
DrawingState& drawing_state(Descriptors& d) {
    std::call_once(d.drawing_once, [&] {
        auto s = std::make_shared<DrawingState>();
        const Device& device = d.device;
        // A device that cannot hold one record draws nothing anyway; one keeps the arithmetic sound.
        s->max_transforms = std::max<std::uint32_t>(max_transforms_for(d.limits.max_uniform_buffer_binding_size), 1);
        auto layout = [&](std::vector<BindGroupLayoutEntry> entries) {
            return device.create_bind_group_layout(entries);
        };
        s->layouts.globals = layout({{0, StageVertex, BindingType::UniformBuffer, false, 64}});
        // Sized for a full array of max_transforms records, the count the shaders receive as a
        // constant.
        s->layouts.transforms = layout(
            {{0, StageVertex, BindingType::UniformBuffer, false, std::uint64_t{s->max_transforms} * kTransformBytes}});
        s->layouts.bitmap = layout({{0, StageFragment, BindingType::SampledTexture, false, 0},
                                    {1, StageFragment, BindingType::Sampler, false, 0}});
        s->layouts.gradient = layout({{0, StageFragment, BindingType::UniformBuffer, false, 16},
                                      {1, StageFragment, BindingType::SampledTexture, false, 0},
                                      {2, StageFragment, BindingType::Sampler, false, 0}});
        s->layouts.mask = layout({{0, StageFragment, BindingType::SampledTexture, false, 0},
                                  {1, StageFragment, BindingType::SampledTexture, false, 0},
                                  {2, StageFragment, BindingType::Sampler, false, 0}});
        s->layouts.copy = layout({{0, StageFragment, BindingType::SampledTexture, false, 0},
                                  {1, StageFragment, BindingType::Sampler, false, 0}});
        // Colour draws bind nothing of their own at group 2, yet the backdrop and the fetched
        // input sit at group 3 for every shader. The empty layout fills that gap, and empty_group
        // is the group that fits it.
        s->layouts.empty = layout({});
        s->empty_group = device.create_bind_group(s->layouts.empty, {});
        auto pl = [&](std::vector<BindGroupLayout> groups) { return device.create_pipeline_layout(groups); };
        const auto& L = s->layouts;
        s->color_layout = pl({L.globals, L.transforms});
        s->gradient_layout = pl({L.globals, L.transforms, L.gradient});
        s->bitmap_layout = pl({L.globals, L.transforms, L.bitmap});
        s->mask_layout = pl({L.globals, L.transforms, L.mask});
        s->copy_layout = pl({L.copy});
        // Complex and pending blends reuse the mask's bindings, two textures and a sampler, but as
        // group 0 because they take no globals or transforms.
        s->complex_layout = pl({L.mask});
        // Draws over the backdrop snapshot: the snapshot is group 3 (a texture and a sampler, as bitmaps).
        s->color_backdrop_layout = pl({L.globals, L.transforms, L.empty, L.bitmap});
        s->gradient_backdrop_layout = pl({L.globals, L.transforms, L.gradient, L.bitmap});
        s->bitmap_backdrop_layout = pl({L.globals, L.transforms, L.bitmap, L.bitmap});
        s->color_vs = module(device, color_vert);
        s->color_fs = module(device, color_frag);
        s->gradient_vs = module(device, gradient_vert);
        s->gradient_stroke_vs = module(device, gradient_stroke_vert);
        s->gradient_fs = module(device, gradient_frag);
        s->bitmap_vs = module(device, bitmap_vert);
        s->bitmap_stroke_vs = module(device, bitmap_stroke_vert);
        s->bitmap_fs = module(device, bitmap_frag);
        s->mask_vs = module(device, mask_vert);
        s->mask_fs = module(device, mask_frag);
        s->copy_vs = module(device, copy_vert);
        s->copy_fs = module(device, copy_frag);
        s->complex_fs = module(device, complex_blend_frag);
        s->color_backdrop_fs = module(device, color_backdrop_frag);
        s->pending_fs = module(device, pending_blend_frag);
        s->gradient_backdrop_fs = module(device, gradient_backdrop_frag);
        s->bitmap_backdrop_fs = module(device, bitmap_backdrop_frag);
        // These objects exist only on devices with the feature. fetch_draw tells by layouts.input
        // whether they were made, so that layout has to stay unset otherwise.
        if (device.features() & FeatureFramebufferFetch) {
            // L refers to s->layouts itself, so the layout assigned here is seen through L.input
            // just below.
            s->layouts.input = layout({{0, StageFragment, BindingType::InputAttachment, false, 0}});
            s->color_fetch_layout = pl({L.globals, L.transforms, L.empty, L.input});
            s->gradient_fetch_layout = pl({L.globals, L.transforms, L.gradient, L.input});
            s->bitmap_fetch_layout = pl({L.globals, L.transforms, L.bitmap, L.input});
            s->color_fetch_fs = module(device, color_fetch_frag);
            s->gradient_fetch_fs = module(device, gradient_fetch_frag);
            s->bitmap_fetch_fs = module(device, bitmap_fetch_frag);
            s->color_fetch_ms_fs = module(device, color_fetch_ms_frag);
            s->gradient_fetch_ms_fs = module(device, gradient_fetch_ms_frag);
            s->bitmap_fetch_ms_fs = module(device, bitmap_fetch_ms_frag);
        }
        // One flag sets repeating for both axes, which leaves four samplers. Readers must find
        // them through sampler_index with the same argument order, repeat first, although pick
        // takes linear first.
        const BitmapSamplers& bitmap = d.bitmap_samplers();
        for (bool repeat : {true, false})
            for (bool linear : {true, false})
                s->samplers[sampler_index(repeat, linear)] = bitmap.pick(linear, repeat, repeat);
        s->quad = make_quad(device);
        d.drawing = std::move(s);
    });
    return *d.drawing;
}

// Division rounds down, so a partial record doesn't count: room for 150.5 records gives 150, room
// for 819 gives 200, and room for less than one gives 0, which drawing_state raises to 1.
std::uint32_t max_transforms_for(std::uint64_t max_uniform_buffer_binding_size) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(max_uniform_buffer_binding_size / kTransformBytes, 200));
}

// The names follow the enumerators' order, here and in the two tables below. There is no range
// check, so callers pass only valid enumerators; the draws built from a raw index check it first.
const char* name_of(TrivialBlend blend) {
    static constexpr const char* kNames[] = {"Normal", "Add", "Subtract", "Screen", "Multiply"};
    return kNames[static_cast<std::size_t>(blend)];
}
const char* name_of(DrawShader shader) {
    static constexpr const char* kNames[] = {"Color", "Gradient", "Bitmap", "GradientStroke", "BitmapStroke"};
    return kNames[static_cast<std::size_t>(shader)];
}
const char* name_of(ComplexBlend blend) {
    static constexpr const char* kNames[] = {"Multiply", "Lighten", "Darken",  "Difference", "Invert",
                                             "Alpha",    "Erase",   "Overlay", "HardLight"};
    return kNames[static_cast<std::size_t>(blend)];
}

namespace {
// Indexed by TrivialBlend, in the same order as its names. blended_draw rejects an index of 5 or
// more before it reads this table.
constexpr BlendMode kTrivialBlends[] = {BlendMode::PremultipliedAlpha, BlendMode::Add, BlendMode::Subtract,
                                        BlendMode::Screen, BlendMode::Multiply};
}  // namespace

namespace {
// A draw over the backdrop snapshot: its own vertex stage, its shading blended with the snapshot's pixel.
std::shared_ptr<ShapePipeline> backdrop_draw(Descriptors& d, Pipelines& p, DrawShader shader, std::uint8_t blend) {
    // The table has 9 slots per shader, so an index of 9 would silently land in the next shader's
    // first slot.
    if (blend >= 9) pennon::panic("A complex blend's index is past its table");
    DrawingState& s = drawing_state(d);
    // Held from lookup to storing, so two threads can't make the same draw twice. The work under
    // it is only filling in a descriptor.
    std::lock_guard guard(p.made_lock);
    auto& made = p.backdrop[static_cast<std::size_t>(shader) * 9 + blend];
    if (made) return made;
    const ShaderModule* vs = &s.color_vs;
    const ShaderModule* fs = &s.color_backdrop_fs;
    const PipelineLayout* layout = &s.color_backdrop_layout;
    VertexBufferLayout buffer = color_layout();
    // A stroke has a vertex shader and vertex layout of its own, but shares the fragment shader
    // and pipeline layout with the fill of its kind.
    switch (shader) {
        case DrawShader::Color: break;
        case DrawShader::Gradient:
        case DrawShader::GradientStroke:
            vs = shader == DrawShader::Gradient ? &s.gradient_vs : &s.gradient_stroke_vs;
            fs = &s.gradient_backdrop_fs, layout = &s.gradient_backdrop_layout;
            buffer = shader == DrawShader::Gradient ? pos_uv_layout() : pos_uv_stroke_layout();
            break;
        case DrawShader::Bitmap:
        case DrawShader::BitmapStroke:
            vs = shader == DrawShader::Bitmap ? &s.bitmap_vs : &s.bitmap_stroke_vs;
            fs = &s.bitmap_backdrop_fs, layout = &s.bitmap_backdrop_layout;
            buffer = shader == DrawShader::Bitmap ? pos_uv_layout() : pos_uv_stroke_layout();
            break;
    }
    const auto mode = static_cast<ComplexBlend>(blend);
    // The shader has already mixed in the snapshot's pixel, so its output replaces the target; a
    // blend state on top would apply the backdrop twice. Constant 1 gives the shader the blend's
    // index.
    made = shape(s, std::string(name_of(shader)) + " (" + name_of(mode) + " over the backdrop)", *layout, *vs, *fs,
                 std::move(buffer), BlendMode::Replace, p.sample_count, p.format, Topology::TriangleList,
                 std::pair<std::uint32_t, std::uint32_t>{1, blend});
    return made;
}

// A draw over the pass's colour attachment: its own vertex stage, its shading blended with the pixel
// (each sample's own when multisampled) it reads by framebuffer fetch.
std::shared_ptr<ShapePipeline> fetch_draw(Descriptors& d, Pipelines& p, DrawShader shader, std::uint8_t blend) {
    if (blend >= 9) pennon::panic("A complex blend's index is past its table");
    DrawingState& s = drawing_state(d);
    // A null answer means the device has no framebuffer fetch; the caller needs another blend
    // method for this draw.
    if (!s.layouts.input) return nullptr;
    std::lock_guard guard(p.made_lock);
    auto& made = p.fetch[static_cast<std::size_t>(shader) * 9 + blend];
    if (made) return made;
    // With several samples the shader has to read its own sample of the attachment, which takes
    // the separate ms fragment shaders. Layouts and vertex stages are the same either way.
    const bool samples = p.sample_count > 1;
    const ShaderModule* vs = &s.color_vs;
    const ShaderModule* fs = samples ? &s.color_fetch_ms_fs : &s.color_fetch_fs;
    const PipelineLayout* layout = &s.color_fetch_layout;
    VertexBufferLayout buffer = color_layout();
    switch (shader) {
        case DrawShader::Color: break;
        case DrawShader::Gradient:
        case DrawShader::GradientStroke:
            vs = shader == DrawShader::Gradient ? &s.gradient_vs : &s.gradient_stroke_vs;
            fs = samples ? &s.gradient_fetch_ms_fs : &s.gradient_fetch_fs, layout = &s.gradient_fetch_layout;
            buffer = shader == DrawShader::Gradient ? pos_uv_layout() : pos_uv_stroke_layout();
            break;
        case DrawShader::Bitmap:
        case DrawShader::BitmapStroke:
            vs = shader == DrawShader::Bitmap ? &s.bitmap_vs : &s.bitmap_stroke_vs;
            fs = samples ? &s.bitmap_fetch_ms_fs : &s.bitmap_fetch_fs, layout = &s.bitmap_fetch_layout;
            buffer = shader == DrawShader::Bitmap ? pos_uv_layout() : pos_uv_stroke_layout();
            break;
    }
    const auto mode = static_cast<ComplexBlend>(blend);
    // Replace for the same reason as over the backdrop, here with the pixel read from the
    // attachment. Constant 2 takes the lowest bit of draw_caution at the moment the recipe is
    // made, and the recipe then stays in its slot with that value.
    made = shape(s, std::string(name_of(shader)) + " (Fetch " + name_of(mode) + ")", *layout, *vs, *fs,
                 std::move(buffer), BlendMode::Replace, p.sample_count, p.format, Topology::TriangleList,
                 std::pair<std::uint32_t, std::uint32_t>{1, blend}, true,
                 std::pair<std::uint32_t, std::uint32_t>{2, (d.draw_caution.load() & 1) ? 1u : 0u});
    return made;
}

// The pipeline blend state of an advanced equation, by ComplexBlend; Invert, Alpha and Erase have none.
std::optional<BlendMode> advanced_equation(std::uint8_t blend) {
    // What gets an equation here decides what blended_draw accepts for the Advanced method; for a
    // blend that falls to the default it panics.
    switch (static_cast<ComplexBlend>(blend)) {
        case ComplexBlend::Multiply: return BlendMode::AdvancedMultiply;
        case ComplexBlend::Lighten: return BlendMode::AdvancedLighten;
        case ComplexBlend::Darken: return BlendMode::AdvancedDarken;
        case ComplexBlend::Difference: return BlendMode::AdvancedDifference;
        case ComplexBlend::Overlay: return BlendMode::AdvancedOverlay;
        case ComplexBlend::HardLight: return BlendMode::AdvancedHardLight;
        default: return std::nullopt;
    }
}
}  // namespace

// Finds or makes the recipe for one shader and blend within the set p. What blend means depends on
// method: 0 is Normal for a trivial blend, but Multiply for the other methods, which count by
// ComplexBlend. Null means the device lacks what the method needs, while an index out of range is
// a caller's error and panics.
std::shared_ptr<ShapePipeline> blended_draw(Descriptors& d, Pipelines& p, DrawShader shader, BlendMethod method,
                                            std::uint8_t blend) {
    if (method == BlendMethod::Backdrop) return backdrop_draw(d, p, shader, blend);
    if (method == BlendMethod::Fetch) return fetch_draw(d, p, shader, blend);
    std::optional<BlendMode> equation;
    if (method == BlendMethod::Advanced) {
        if (blend >= 9) pennon::panic("A complex blend's index is past its table");
        equation = advanced_equation(blend);
        // Tested before the device's features, so a wrong request panics on every device and not
        // just on those that offer the equations.
        if (!equation) pennon::panic("Invert, Alpha and Erase have no advanced equation");
        // Built only where the device offers the equations.
        if (!(d.device.features() & FeatureAdvancedBlend)) return nullptr;
    } else if (blend >= 5) {
        pennon::panic("A trivial blend's index is past its table");
    }
    DrawingState& s = drawing_state(d);
    std::lock_guard guard(p.made_lock);
    // A reference into the set's table, so assigning to it below is what keeps the recipe. For a
    // bitmap (2) with Screen (3) the trivial slot is 2 * 5 + 3 = 13; the advanced table has 9
    // slots per shader.
    auto& made = equation ? p.advanced[static_cast<std::size_t>(shader) * 9 + blend]
                          : p.trivial[static_cast<std::size_t>(shader) * 5 + blend];
    if (made) return made;
    const ShaderModule* vs = &s.color_vs;
    const ShaderModule* fs = &s.color_fs;
    const PipelineLayout* layout = &s.color_layout;
    VertexBufferLayout buffer = color_layout();
    // Layout, shaders and vertex buffer must change together: the gradient and bitmap shaders read
    // bindings at group 2 that the colour layout doesn't have.
    switch (shader) {
        case DrawShader::Color: break;
        case DrawShader::Gradient:
            vs = &s.gradient_vs, fs = &s.gradient_fs, layout = &s.gradient_layout, buffer = pos_uv_layout();
            break;
        case DrawShader::Bitmap:
            vs = &s.bitmap_vs, fs = &s.bitmap_fs, layout = &s.bitmap_layout, buffer = pos_uv_layout();
            break;
        case DrawShader::GradientStroke:
            vs = &s.gradient_stroke_vs, fs = &s.gradient_fs, layout = &s.gradient_layout,
            buffer = pos_uv_stroke_layout();
            break;
        case DrawShader::BitmapStroke:
            vs = &s.bitmap_stroke_vs, fs = &s.bitmap_fs, layout = &s.bitmap_layout, buffer = pos_uv_stroke_layout();
            break;
    }
    const std::string label =
        equation ? std::string(name_of(shader)) + " (Advanced " + name_of(static_cast<ComplexBlend>(blend)) + ")"
                 : std::string(name_of(shader)) + " (" + name_of(static_cast<TrivialBlend>(blend)) + ")";
    // The fragment shader is the ordinary one, since the blending is done by the pipeline's blend
    // state. That is the difference from the Backdrop and Fetch methods, where the shader does it.
    made = shape(s, label, *layout, *vs, *fs, std::move(buffer), equation ? *equation : kTrivialBlends[blend],
                 p.sample_count, p.format);
    return made;
}

// Unlike the shape pipelines this one is compiled on the spot, under made_lock, so its first use
// can hold up other threads making draws for the same set. The reference points into p and is
// valid only while the set lives.
const RenderPipeline& bitmap_opaque(Descriptors& d, Pipelines& p, bool stencil) {
    DrawingState& s = drawing_state(d);
    std::lock_guard guard(p.made_lock);
    auto& made = p.opaque[stencil ? 1 : 0];
    if (made) return made;
    RenderPipelineDescriptor desc;
    desc.layout = s.bitmap_layout;
    desc.vertex = s.bitmap_vs;
    desc.fragment = s.bitmap_fs;
    desc.buffers = {pos_uv_layout()};
    desc.color_format = p.format;
    desc.sample_count = p.sample_count;
    desc.blend = BlendMode::Replace;
    desc.write_mask = 0x7;  // the target keeps its alpha
    // Always with Keep neither tests nor changes the stencil; the state is there so the pipeline
    // fits a pass that has a stencil attachment.
    if (stencil) desc.stencil = one_stencil(CompareFunction::Always, StencilOperation::Keep);
    desc.constants = {{kMaxTransformsConstant, s.max_transforms}};
    // late_saturate: clamped after the multiplication by alpha.
    if (!stencil) desc.constants.emplace_back(0, 1);
    made = d.device.create_render_pipeline(desc);
    perf::PIPELINES.fetch_add(1, std::memory_order_relaxed);
    return made;
}

// The lock is held until the set is stored, so two callers with the same sample count and format
// share one set. Little time passes under it, because shape compiles nothing.
std::shared_ptr<Pipelines> pipelines_for(Descriptors& d, std::uint32_t samples, TextureFormat format) {
    DrawingState& s = drawing_state(d);
    std::lock_guard guard(s.lock);
    // A new key gets an empty pointer, which is filled in at the very end. If making the set
    // throws, the slot stays empty and the next call builds it again.
    auto& slot = s.sets[{samples, format}];
    if (slot) return slot;
    auto p = std::make_shared<Pipelines>();
    p->sample_count = samples;
    p->format = format;
    constexpr auto over = BlendMode::PremultipliedAlpha;
    p->color = shape(s, "Color", s.color_layout, s.color_vs, s.color_fs, color_layout(), over, samples, format);
    // Differs from Color only in joining its vertices into a strip of lines.
    p->lines = shape(s, "Lines", s.color_layout, s.color_vs, s.color_fs, color_layout(), over, samples, format,
                     Topology::LineStrip);
    p->gradient =
        shape(s, "Gradient", s.gradient_layout, s.gradient_vs, s.gradient_fs, pos_uv_layout(), over, samples, format);
    p->gradient_stroke = shape(s, "Gradient stroke", s.gradient_layout, s.gradient_stroke_vs, s.gradient_fs,
                               pos_uv_stroke_layout(), over, samples, format);
    p->bitmap_stroke = shape(s, "Bitmap stroke", s.bitmap_layout, s.bitmap_stroke_vs, s.bitmap_fs,
                             pos_uv_stroke_layout(), over, samples, format);
    static constexpr const char* kBlendNames[] = {"Normal", "Add", "Subtract", "Screen", "Multiply"};
    // Must keep the order of TrivialBlend and of kTrivialBlends: i serves below both as a place in
    // p->bitmap and as the blend's index in p->trivial.
    static constexpr BlendMode kBlends[] = {BlendMode::PremultipliedAlpha, BlendMode::Add, BlendMode::Subtract,
                                            BlendMode::Screen, BlendMode::Multiply};
    // Both tables point to the same ShapePipeline, so a variant compiled through one is ready
    // through the other and blended_draw finds its bitmap row already filled.
    for (std::size_t i = 0; i < 5; ++i) {
        p->bitmap[i] = shape(s, std::string("Bitmap (") + kBlendNames[i] + ")", s.bitmap_layout, s.bitmap_vs,
                             s.bitmap_fs, pos_uv_layout(), kBlends[i], samples, format);
        // The same recipes as the Bitmap row of the blended draws.
        p->trivial[static_cast<std::size_t>(DrawShader::Bitmap) * 5 + i] = p->bitmap[i];
    }
    p->alpha_mask =
        shape(s, "Alpha Mask", s.mask_layout, s.mask_vs, s.mask_fs, position_layout(), over, samples, format);
    slot = p;
    return p;
}

// Compiled in place on first use while s.lock is held, so that first use also holds up
// pipelines_for and run_copy_pipeline. Later calls only look it up.
const RenderPipeline& complex_blend(Descriptors& d, TextureFormat format, ComplexBlend blend,
                                    std::uint32_t sample_count, bool masked) {
    DrawingState& s = drawing_state(d);
    std::lock_guard guard(s.lock);
    // The blend takes the low 8 bits, the sample count starts at bit 8 and the mask flag is bit
    // 16. Overlay (7) with 4 samples and a mask gives 7 + 1024 + 65536 = 66567. A sample count of
    // 256 or more would run into the flag.
    const std::uint32_t key = static_cast<std::uint32_t>(blend) | (sample_count << 8) | (masked ? 1u << 16 : 0u);
    auto& made = s.complex[{format, key}];
    if (!made) {
        RenderPipelineDescriptor desc;
        desc.label = std::string("Complex blend (") + name_of(blend) + ")";
        desc.sample_count = sample_count;
        // A masked blend touches only pixels whose stencil equals the reference, and leaves the
        // count as it is for the draws that follow.
        if (masked) desc.stencil = one_stencil(CompareFunction::Equal, StencilOperation::Keep);
        desc.layout = s.complex_layout;
        desc.vertex = s.copy_vs;
        // The vertex stage is the copy's, so the vertices come in pos_uv_layout, as the quad's
        // square_pos_uv and cover_pos_uv do.
        desc.fragment = s.complex_fs;
        desc.buffers = {pos_uv_layout()};
        desc.color_format = format;
        desc.constants = {{kMaxTransformsConstant, s.max_transforms}, {1, static_cast<std::uint32_t>(blend)}};
        made = d.device.create_render_pipeline(desc);
    }
    return made;
}

// Shares its layout and vertex stage with complex_blend but has its own fragment shader. It also
// tells a pass that merely has a stencil from a draw that is masked by it, which takes two flags
// instead of one.
const RenderPipeline& pending_blend(Descriptors& d, TextureFormat format, ComplexBlend blend,
                                    std::uint32_t sample_count, bool stencil, bool masked) {
    DrawingState& s = drawing_state(d);
    std::lock_guard guard(s.lock);
    // Bit 16 means a stencil here and a mask in complex_blend; the keys can't clash because each
    // function has a map of its own. Multiply (0) with 1 sample and an unmasked stencil gives 256
    // + 65536 = 65792.
    const std::uint32_t key =
        static_cast<std::uint32_t>(blend) | (sample_count << 8) | (stencil ? 1u << 16 : 0u) | (masked ? 1u << 17 : 0u);
    auto& made = s.pending[{format, key}];
    if (!made) {
        RenderPipelineDescriptor desc;
        desc.label = std::string("Pending blend (") + name_of(blend) + ")";
        desc.sample_count = sample_count;
        // masked has an effect only together with stencil. Outside a mask the test passes
        // everywhere, yet the state is still needed to match the pass.
        if (stencil)
            desc.stencil =
                one_stencil(masked ? CompareFunction::Equal : CompareFunction::Always, StencilOperation::Keep);
        desc.layout = s.complex_layout;
        desc.vertex = s.copy_vs;
        desc.fragment = s.pending_fs;
        desc.buffers = {pos_uv_layout()};
        desc.color_format = format;
        // The shader's output goes to the target as it is, without a second blend by the pipeline.
        desc.blend = BlendMode::Replace;
        desc.constants = {{kMaxTransformsConstant, s.max_transforms}, {1, static_cast<std::uint32_t>(blend)}};
        made = d.device.create_render_pipeline(desc);
    }
    return made;
}

// Copies by drawing, with the format and sample count taken from the destination. Each region is
// left, top, right and bottom in pixels, and an empty span means the whole target. It begins and
// ends a render pass of its own, so no other pass may be open on the encoder.
void run_copy_pipeline(Descriptors& d, CommandEncoder& encoder, const Texture& source, const Texture& destination,
                       std::span<const std::array<std::uint32_t, 4>> regions) {
    DrawingState& s = drawing_state(d);
    const TextureFormat format = texture_descriptor(destination).format;
    const std::uint32_t samples = texture_descriptor(destination).sample_count;
    RenderPipeline pipeline;
    {
        // The lock covers just the lookup and creation. The handle is copied out, so the pass is
        // recorded without holding up other users of the drawing state.
        std::lock_guard guard(s.lock);
        auto& made = s.copies[{format, samples}];
        if (!made) {
            RenderPipelineDescriptor desc;
            desc.label = "Copy";
            desc.layout = s.copy_layout;
            desc.vertex = s.copy_vs;
            desc.fragment = s.copy_fs;
            desc.buffers = {pos_uv_layout()};
            desc.color_format = format;
            desc.sample_count = samples;
            desc.constants = {{kMaxTransformsConstant, s.max_transforms}};
            made = d.device.create_render_pipeline(desc);
        }
        pipeline = made;
    }
    BindGroupEntry entries[2];
    entries[0].binding = 0;
    entries[0].texture = source;
    entries[1].binding = 1;
    // Neither repeating nor linear, so a pixel takes the value of a single texel and isn't mixed
    // with its neighbours.
    entries[1].sampler = s.samplers[sampler_index(false, false)];
    BindGroup group = d.device.create_bind_group(s.layouts.copy, entries);
    // Whole: cleared first (nothing to load), then one triangle over the whole target replaces every
    // pixel. In regions: the rest is kept, each region replaced under its scissor.
    ColorAttachment target;
    target.view = destination;
    target.load = regions.empty() ? LoadOp::Clear : LoadOp::Load;
    target.clear = {0, 0, 0, 0};
    RenderPass pass = encoder.begin_render_pass({"Copy", {target}, std::nullopt});
    pass.set_pipeline(pipeline);
    pass.set_bind_group(0, group);
    pass.set_vertex_buffer(0, s.quad.cover_pos_uv);
    // Three vertices are the cover triangle, which reaches past the target on two sides and so
    // fills it.
    if (regions.empty()) pass.draw(3);
    const auto size = texture_descriptor(destination).size;
    for (const auto& r : regions) {
        // Regions may reach past the destination, but WebGPU refuses a scissor rectangle that
        // does. In a target 100 wide, a region from 90 to 130 is cut to 90 and 100, which leaves a
        // width of 10.
        const std::uint32_t x0 = std::min(r[0], size.width), y0 = std::min(r[1], size.height);
        const std::uint32_t x1 = std::min(r[2], size.width), y1 = std::min(r[3], size.height);
        // Drops regions that are empty, reversed or wholly outside. Without this, x1 - x0 would
        // wrap round to a huge unsigned width for a reversed one.
        if (x1 <= x0 || y1 <= y0) continue;
        pass.set_scissor_rect(x0, y0, x1 - x0, y1 - y0);
        // The same triangle is drawn for each region and only the scissor limits it, so a region
        // gets exactly the pixels a whole copy would put there.
        pass.draw(3);
    }
    pass.end();
}

}  // namespace pennon_render_gpu
