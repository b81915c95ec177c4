/*
 * Turns a command list into render passes on a target texture, and keeps the pool of idle textures
 * those passes borrow from. Surface::draw_commands first plays the list into a Recorder, which
 * flattens it into draws plus shared arrays of transform records and bitmap vertices. Groups that
 * need compositing become layers, drawn by recursive calls before the pass that reads them, since
 * passes cannot nest. The arrays are then uploaded and the draws replayed for each redraw
 * rectangle, with the pass split at every complex blend. Borrowed textures return to the pool at
 * the end, and TexturePool::end_frame decides which idle ones stay.
 */
#include "render/gpu/surface.hpp"

#include "base/log.hpp"
#include "base/panic.hpp"
#include "render/gpu/active_frame.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/gpu_profiler.hpp"
#include "render/gpu/gpu_texture.hpp"
#include "render/gpu/mesh.hpp"
#include "render/lines.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>

namespace pennon_render_gpu {

using namespace pennon_webgpu;
using pennon_render::StageQuality;

namespace {
constexpr const char* kTarget = "pennon_render_gpu::surface";

// One recorded draw: its kind, its transform record and what it draws with.
struct DrawCmd {
    enum Kind : std::uint8_t {
        Shape,
        Bitmap,
        Rect,
        Line,
        LineRect,
        PushMask,
        ActivateMask,
        DeactivateMask,
        PopMask,
        // A blend group's layer over a copy of the target: it ends the pass.
        Complex,
        // A layer scaled by another's alpha, drawn over the target.
        AlphaMask
    };
    Kind kind;
    std::uint32_t transform = 0;  // index of its record
    // Not owned: Recorder::kept holds the handle that keeps the mesh alive until the draws have
    // been encoded.
    const mesh::Mesh* shape = nullptr;
    BindGroup binds = nullptr;  // bitmaps
    // In bytes from the start of the recorder's vertices, not a vertex index.
    std::uint64_t vertex_offset = 0;
    // Drawn as one oversized triangle of three vertices instead of a quad of four, so the vertices
    // recorded and the draw call issued must agree on this flag.
    bool covers = false;
    // A shape with strokes that may paint translucently: each stroke covers each sample once.
    bool stroke_once = false;
    bool see_through = false;  // its colour transform may lower alpha
    std::uint8_t blend = 0;    // bitmaps: the TrivialBlend they are composited with; Complex: its ComplexBlend
    std::uint32_t layer = 0;   // Complex, and bitmaps with `reach`: its layer
    bool reach = false;        // drawn within its layer's reach
    // The redraw rectangles it is drawn in (bit i: rectangle i modulo 8).
    std::uint8_t hint = 255;
};

// Laid out as the vertex buffer is read: five floats, 20 bytes. Positions are in the unit square
// that the draw's transform record scales and moves.
struct PosUv {
    float x, y, u, v, w;
};

// A blend group drawn into a layer of its own before the pass that composites it.
struct PendingLayer {
    // Moved out when the layer is drawn, so each layer can be drawn once.
    pennon_render::CommandList commands;
    pennon_webgpu::Texture texture;
    // The pixels it is drawn and composited in; none: the whole target.
    std::optional<pennon_render::PixelRegion> reach = std::nullopt;
};

// The program a group composites its layer with where fixed-function blending cannot.
std::optional<ComplexBlend> complex_of(pennon_render::BlendMode mode) {
    using M = pennon_render::BlendMode;
    switch (mode) {
        case M::Lighten: return ComplexBlend::Lighten;
        case M::Darken: return ComplexBlend::Darken;
        case M::Difference: return ComplexBlend::Difference;
        case M::Invert: return ComplexBlend::Invert;
        case M::Alpha: return ComplexBlend::Alpha;
        case M::Erase: return ComplexBlend::Erase;
        case M::Overlay: return ComplexBlend::Overlay;
        case M::HardLight: return ComplexBlend::HardLight;
        // blend tries this table first. A mode found neither here nor in trivial_of is composited
        // with the Normal blend.
        default: return std::nullopt;
    }
}

// The fixed-function blend a group composites its layer with; none for the
// modes that read the target in a program.
std::optional<TrivialBlend> trivial_of(pennon_render::BlendMode mode) {
    using M = pennon_render::BlendMode;
    switch (mode) {
        case M::Normal:
        // Layer needs no special blend, only a texture of its own. Recorder::blend draws a Normal
        // group in place before it gets as far as this table.
        case M::Layer: return TrivialBlend::Normal;
        case M::Add: return TrivialBlend::Add;
        case M::Subtract: return TrivialBlend::Subtract;
        case M::Screen: return TrivialBlend::Screen;
        case M::Multiply: return TrivialBlend::Multiply;
        default: return std::nullopt;
    }
}

// Turns commands into draws; blend groups become layers composited by a
// fixed-function blend, and alpha masks draw their contents plainly for now.
class Recorder final : public pennon_render::CommandHandler {
public:
    Recorder(std::uint32_t width, std::uint32_t height, StageQuality quality)
        : width_(width), height_(height), quality_(quality), lines_(thin_line_code(quality)) {}

    std::vector<DrawCmd> draws;
    // Records are addressed by index, byte offset divided by kTransformBytes. Floats 0 to 15 hold
    // the matrix, 16 to 19 the colour multipliers and 20 to 23 the colour offsets.
    std::vector<std::uint8_t> transforms;  // 96 bytes each
    std::vector<PosUv> vertices;           // bitmaps' own
    // Draws point at meshes without owning them, so the handles stay here as long as the recorder
    // lives.
    std::vector<pennon_render::ShapeHandle> kept;
    std::vector<pennon_render::BitmapHandle> kept_bitmaps;
    // Set by any mask command and by strokes that must be drawn once. It decides whether the pass
    // gets a stencil buffer, and with that which pipeline variants are used.
    bool masks = false;

    void render_bitmap(pennon_render::BitmapHandle bitmap, const pennon_render::Transform& transform, bool smoothing,
                       pennon_render::PixelSnapping, pennon_render::PixelRegion region) override {
        auto* texture = dynamic_cast<pennon_render_gpu::Texture*>(bitmap.get());
        if (!texture) pennon::panic("A bitmap drawn by the GPU renderer is not one of its textures");
        if (texture->needs_remaking()) return;
        const auto& m = transform.matrix;
        const float rw = static_cast<float>(region.width()), rh = static_cast<float>(region.height());
        // The unit square onto the region's pixels as drawn: the region's
        // top-left corner lands on the matrix origin.
        const float a = m.a * rw, b = m.b * rw, c = m.c * rh, d = m.d * rh;
        const double tx = m.tx.value, ty = m.ty.value;
        // The texture behind a bitmap can differ in size from the bitmap itself. Texture
        // coordinates are taken relative to the bitmap's size, and a texture of another size is
        // sampled linearly even when smoothing is off, because its texels no longer match the
        // bitmap's pixels.
        const auto& extent = texture_descriptor(texture->texture).size;
        const float sw = static_cast<float>(texture->size.first ? texture->size.first : 1);
        const float sh = static_cast<float>(texture->size.second ? texture->size.second : 1);
        const float u0 = region.x_min / sw, v0 = region.y_min / sh, u1 = region.x_max / sw, v1 = region.y_max / sh;
        const bool resized = texture->size.first != extent.width || texture->size.second != extent.height;
        const bool linear = (smoothing && quality_ != StageQuality::Low) || resized;
        DrawCmd draw{DrawCmd::Bitmap};
        draw.transform = push_record(a, b, c, d, tx, ty, transform.tz, transform.color_transform);
        // Bind groups are cached on the texture, one per sampler, so a bitmap drawn in many frames
        // builds each of them once.
        auto& binds = texture->binds[sampler_index(false, linear)];
        if (!binds) binds = make_binds_(texture->texture, linear);
        draw.binds = binds;
        const double x0 = tx / 20, y0 = ty / 20;
        // True when an unrotated, unskewed bitmap reaches past every edge of the target. With a
        // width of 32, a = 40 and tx = -80 twips, it spans -4 to 36 and covers. Taking min and max
        // of both ends lets mirrored bitmaps, with negative a or d, pass the test too.
        draw.covers = b == 0 && c == 0 && std::min(x0, x0 + a) <= 0 && std::max(x0, x0 + a) >= width_ &&
                      std::min(y0, y0 + d) <= 0 && std::max(y0, y0 + d) >= height_;
        draw.vertex_offset = vertices.size() * sizeof(PosUv);
        if (draw.covers) {
            // A triangle with corners (0,0), (2,0) and (0,2) contains the whole unit square. The
            // coordinates are extrapolated to match: with u0 = 0.25 and u1 = 0.75 the far corner
            // gets 1.25, so at x = 1, halfway along, u is 0.75 as it would be on the quad.
            vertices.push_back({0, 0, u0, v0, 1});
            vertices.push_back({2, 0, 2 * u1 - u0, v0, 1});
            vertices.push_back({0, 2, u0, 2 * v1 - v0, 1});
        } else {
            // The corners go round the square, in the order that the shared square_indices buffer
            // expects.
            vertices.push_back({0, 0, u0, v0, 1});
            vertices.push_back({1, 0, u1, v0, 1});
            vertices.push_back({1, 1, u1, v1, 1});
            vertices.push_back({0, 1, u0, v1, 1});
        }
        // Moved last, since the texture pointer above was borrowed from this handle.
        kept_bitmaps.push_back(std::move(bitmap));
        add(draw);
    }
    void render_stage3d(pennon_render::BitmapHandle, const pennon_render::Transform&) override {
        static std::once_flag said;
        std::call_once(said, [] { PENNON_WARN(kTarget, "Stage3D pictures are not drawn by the GPU renderer yet"); });
    }
    void render_shape(pennon_render::ShapeHandle shape, const pennon_render::Transform& transform) override {
        auto* m = dynamic_cast<mesh::Mesh*>(shape.get());
        if (!m) pennon::panic("A shape drawn by the GPU renderer is not one of its meshes");
        // The buffers of a lost mesh cannot be drawn, so the shape is left out.
        if (m->lost && m->lost->load()) return;
        const auto& t = transform.matrix;
        DrawCmd draw{DrawCmd::Shape};
        draw.transform =
            push_record(t.a, t.b, t.c, t.d, t.tx.value, t.ty.value, transform.tz, transform.color_transform);
        draw.shape = m;
        const auto& ct = transform.color_transform;
        // A multiplier below one or a negative offset can make opaque colours translucent, and
        // overlapping parts of one stroke would then show darker or denser where they meet.
        draw.see_through = ct.a_multiply.to_f32() < 1.0f || ct.a_add < 0;
        // One translucent stroke range is enough to flag the whole shape. The choice is made again
        // for each mesh draw when the pass is encoded, so opaque draws of the same shape keep the
        // plain path.
        if (m->buffers)
            for (const auto& d : m->buffers->draws)
                if (!d.stroke_ranges.empty() && (draw.see_through || !d.opaque_strokes)) draw.stroke_once = true;
        // Drawing a stroke once takes the stencil buffer.
        masks = masks || draw.stroke_once;
        kept.push_back(std::move(shape));
        add(draw);
    }
    void render_alpha_mask(pennon_render::CommandList maskee, pennon_render::CommandList mask) override {
        // Both lists are only stored here. draw_commands draws them into these two textures before
        // the pass opens, and this draw then combines them over the full target.
        pennon_webgpu::Texture content = take_layer_();
        pennon_webgpu::Texture alpha = take_layer_();
        if (!content || !alpha) {
            // Without room for the layers the maskee shows unmasked.
            std::move(maskee).execute(*this);
            return;
        }
        DrawCmd draw{DrawCmd::AlphaMask};
        draw.transform =
            push_record(static_cast<float>(width_), 0, 0, static_cast<float>(height_), 0, 0, 0, swf::ColorTransform{});
        // Built while both textures are still at hand, as the next two lines move them into the
        // layers. The bindings tell them apart, content at 0 and alpha at 1.
        draw.binds = make_mask_binds_(content, alpha);
        layers.push_back({std::move(maskee), std::move(content)});
        layers.push_back({std::move(mask), std::move(alpha)});
        add(draw);
    }
    void draw_rect(swf::Color color, const pennon_render::Matrix& m) override {
        push_colored(DrawCmd::Rect, color, m, 0);
    }
    void draw_line(swf::Color color, const pennon_render::Matrix& m) override {
        // The shift of 10 twips is half a pixel. It moves the line from the edge between pixels
        // onto their centres, which keeps a one-pixel line from falling on either side.
        push_colored(DrawCmd::Line, color, m, 10);
    }
    void draw_line_rect(swf::Color color, const pennon_render::Matrix& m) override {
        push_colored(DrawCmd::LineRect, color, m, 10);
    }
    void push_mask() override { mask(DrawCmd::PushMask); }
    void activate_mask() override { mask(DrawCmd::ActivateMask); }
    void deactivate_mask() override { mask(DrawCmd::DeactivateMask); }
    void pop_mask() override { mask(DrawCmd::PopMask); }
    void blend(pennon_render::CommandList commands, pennon_render::RenderBlendMode mode,
               swf::Rectangle<swf::Twips> bounds) override {
        // Normal over the target is the same as its contents drawn in place.
        if (!mode.is_shader() && mode.builtin == pennon_render::BlendMode::Normal) {
            // Runs on this recorder and not on HintedRecorder, so the nested commands keep the
            // hint of the group and use up no hints of their own.
            std::move(commands).execute(*this);
            return;
        }
        // The bounds' pixels and two around them; bounds too small to say anything stand for the whole target.
        std::optional<pennon_render::PixelRegion> reach;
        {
            // Bounds are in twips. From 100 to 300 they give pixels 5 to 15, widened to 3 to 17.
            // Empty bounds widen to exactly 4 pixels, so the test for more than 4 sends them to
            // the whole target.
            const double x0 = std::floor(bounds.x_min.get() / 20.0) - 2, y0 = std::floor(bounds.y_min.get() / 20.0) - 2;
            const double x1 = std::ceil(bounds.x_max.get() / 20.0) + 2, y1 = std::ceil(bounds.y_max.get() / 20.0) + 2;
            if (x1 - x0 > 4 && y1 - y0 > 4) {
                // Clamped to the target before the conversion to unsigned, which could not
                // represent the negative values that the margin gives at the left and top edges.
                const double l = std::max(x0, 0.0), t = std::max(y0, 0.0);
                const double r = std::min(x1, double(width_)), b = std::min(y1, double(height_));
                if (r <= l || b <= t) return;  // wholly outside
                reach = pennon_render::PixelRegion{static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(t),
                                                   static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(b)};
            }
        }
        // A shader blend has no entry in either table, so both stay empty and the group ends up
        // composited with the Normal blend.
        std::optional<TrivialBlend> trivial = mode.is_shader() ? std::nullopt : trivial_of(mode.builtin);
        const std::optional<ComplexBlend> complex = mode.is_shader() ? std::nullopt : complex_of(mode.builtin);
        // Outside masks the pass may end for the backdrop copy: the stencil starts afresh in the next.
        if (complex && backdrops && mask_depth_ == 0) {
            pennon_webgpu::Texture texture = take_layer_();
            if (!texture) {
                std::move(commands).execute(*this);
                return;
            }
            DrawCmd draw{DrawCmd::Complex};
            draw.blend = static_cast<std::uint8_t>(*complex);
            // The index is read before the push, so it names the layer added on the next line. The
            // pairing holds because nested groups are recorded later, by the call that draws the
            // layer.
            draw.layer = static_cast<std::uint32_t>(layers.size());
            layers.push_back({std::move(commands), std::move(texture), reach});
            add(draw);
            return;
        }
        if (!trivial) {
            static std::once_flag said;
            std::call_once(said, [] {
                PENNON_INFO(kTarget, "Blend modes that read the target are composited as Layer inside masks for now");
            });
            // The fallback keeps the group's contents visible and in their place in the drawing
            // order, though without the effect of its mode.
            trivial = TrivialBlend::Normal;
        }
        pennon_webgpu::Texture texture = take_layer_ ? take_layer_() : pennon_webgpu::Texture{};
        if (!texture) {
            // Without a texture the contents are drawn straight onto the target, which loses the
            // group blend but not the picture.
            std::move(commands).execute(*this);
            return;
        }
        // The layer covers the target texel for texel.
        DrawCmd draw{DrawCmd::Bitmap};
        draw.transform =
            push_record(static_cast<float>(width_), 0, 0, static_cast<float>(height_), 0, 0, 0, swf::ColorTransform{});
        draw.binds = make_binds_(texture, false);
        // Selects one of the bitmap pipelines, so a fixed-function group goes down the same path
        // as an ordinary bitmap.
        draw.blend = static_cast<std::uint8_t>(*trivial);
        draw.covers = true;
        draw.layer = static_cast<std::uint32_t>(layers.size());
        draw.reach = reach.has_value();
        draw.vertex_offset = vertices.size() * sizeof(PosUv);
        // The oversized triangle again. Texture coordinates equal the positions because the layer
        // has the size of the target.
        vertices.push_back({0, 0, 0, 0, 1});
        vertices.push_back({2, 0, 2, 0, 1});
        vertices.push_back({0, 2, 0, 2, 1});
        layers.push_back({std::move(commands), std::move(texture), reach});
        add(draw);
    }

    std::vector<PendingLayer> layers;
    // Whether the target can be copied for complex blends.
    bool backdrops = false;
    std::function<BindGroup(const pennon_webgpu::Texture&, bool)> make_binds_;
    std::function<pennon_webgpu::Texture()> take_layer_;
    std::function<BindGroup(const pennon_webgpu::Texture&, const pennon_webgpu::Texture&)> make_mask_binds_;
    // The hint of the top-level command being recorded.
    std::uint8_t hint = 255;

    // A rectangle of exactly the clear colour over the whole target (straight
    // channels, not rounded to the colour transform's steps).
    void clear_rect(const Color& clear) {
        DrawCmd draw{DrawCmd::Rect};
        const std::size_t at = begin_record(static_cast<float>(width_), 0, 0, static_cast<float>(height_), 0, 0, 0);
        float* f = reinterpret_cast<float*>(transforms.data() + at);
        // The clear colour has its channels multiplied by alpha, while a record holds straight
        // ones, hence the division: red 0.25 at alpha 0.5 becomes 0.5. A zero alpha divides by 1
        // instead, which avoids a division by zero.
        const double a = clear.a > 0 ? clear.a : 1;
        f[16] = static_cast<float>(clear.r / a);
        f[17] = static_cast<float>(clear.g / a);
        f[18] = static_cast<float>(clear.b / a);
        f[19] = static_cast<float>(clear.a);
        draw.transform = static_cast<std::uint32_t>(at / kTransformBytes);
        add(draw);
    }

private:
    void add(DrawCmd draw) {
        // Every draw is stamped here with the hint of the top-level command it came from, so
        // commands unfolded from a group share the group's rectangles.
        draw.hint = hint;
        draws.push_back(draw);
    }
    void mask(DrawCmd::Kind kind) {
        // Counts the masks open while recording, separately from the depth kept while encoding.
        // blend reads it, because a complex blend ends the pass and a mask still open would lose
        // its stencil contents.
        if (kind == DrawCmd::PushMask) ++mask_depth_;
        if (kind == DrawCmd::PopMask && mask_depth_ > 0) --mask_depth_;
        masks = true;
        add(DrawCmd{kind});
    }
    void push_colored(DrawCmd::Kind kind, swf::Color color, const pennon_render::Matrix& m, std::int32_t shift) {
        DrawCmd draw{kind};
        // Rounds a channel down to steps of 1/256, the precision of a colour transform's
        // multipliers. 255 gives exactly 1, and 128 gives 128.5, cut to 128, so 0.5.
        auto channel = [](std::uint8_t v) {
            return std::trunc(std::clamp(v / 255.0 * 256.0, -32768.0, 32767.0)) / 256.0;
        };
        // The colour goes into the multiplier slots. The offsets stay at the zeros that
        // begin_record fills in.
        const std::size_t at = begin_record(m.a, m.b, m.c, m.d, m.tx.value + shift, m.ty.value + shift, 0);
        float* f = reinterpret_cast<float*>(transforms.data() + at);
        f[16] = static_cast<float>(channel(color.r));
        f[17] = static_cast<float>(channel(color.g));
        f[18] = static_cast<float>(channel(color.b));
        f[19] = static_cast<float>(channel(color.a));
        draw.transform = static_cast<std::uint32_t>(at / kTransformBytes);
        add(draw);
    }
    std::size_t begin_record(float a, float b, float c, float d, double tx, double ty, double tz) {
        // The byte offset is returned instead of a pointer, because a later record can make the
        // vector reallocate. Callers work out the pointer anew from data() after each call.
        const std::size_t at = transforms.size();
        transforms.resize(at + kTransformBytes, 0);
        float* f = reinterpret_cast<float*>(transforms.data() + at);
        // Column-major, so the last four values are the translation, converted from twips to
        // pixels. The line code rides in the third column, where a flat matrix has nothing to
        // store.
        const float world[16] = {a,
                                 b,
                                 0,
                                 0,
                                 c,
                                 d,
                                 0,
                                 0,
                                 lines_,
                                 0,
                                 1,
                                 0,
                                 static_cast<float>(tx / 20),
                                 static_cast<float>(ty / 20),
                                 static_cast<float>(tz),
                                 1};
        std::memcpy(f, world, sizeof(world));
        return at;
    }
    std::uint32_t push_record(float a, float b, float c, float d, double tx, double ty, double tz,
                              const swf::ColorTransform& ct) {
        const std::size_t at = begin_record(a, b, c, d, tx, ty, tz);
        float* f = reinterpret_cast<float*>(transforms.data() + at);
        f[16] = ct.r_multiply.to_f32();
        f[17] = ct.g_multiply.to_f32();
        f[18] = ct.b_multiply.to_f32();
        f[19] = ct.a_multiply.to_f32();
        // The offsets are whole steps of a 0 to 255 channel, so 51 is stored as 0.2. The
        // multipliers are fractions already.
        f[20] = ct.r_add / 255.0f;
        f[21] = ct.g_add / 255.0f;
        f[22] = ct.b_add / 255.0f;
        f[23] = ct.a_add / 255.0f;
        return static_cast<std::uint32_t>(at / kTransformBytes);
    }

    std::uint32_t width_, height_;
    StageQuality quality_;
    float lines_;
    std::uint32_t mask_depth_ = 0;
};

// Gives each top-level command its hint before the recorder takes it; nested
// lists reach the recorder directly and keep their command's hint.
class HintedRecorder final : public pennon_render::CommandHandler {
public:
    // Holds both by reference, so the recorder and the hints have to outlive the run of the
    // command list.
    HintedRecorder(Recorder& rec, const std::vector<std::uint8_t>& hints) : rec_(rec), hints_(hints) {}
    void render_bitmap(pennon_render::BitmapHandle bitmap, const pennon_render::Transform& transform, bool smoothing,
                       pennon_render::PixelSnapping snapping, pennon_render::PixelRegion region) override {
        next().render_bitmap(std::move(bitmap), transform, smoothing, snapping, region);
    }
    void render_stage3d(pennon_render::BitmapHandle bitmap, const pennon_render::Transform& transform) override {
        next().render_stage3d(std::move(bitmap), transform);
    }
    void render_shape(pennon_render::ShapeHandle shape, const pennon_render::Transform& transform) override {
        next().render_shape(std::move(shape), transform);
    }
    void render_alpha_mask(pennon_render::CommandList maskee, pennon_render::CommandList mask) override {
        next().render_alpha_mask(std::move(maskee), std::move(mask));
    }
    void draw_rect(swf::Color color, const pennon_render::Matrix& m) override { next().draw_rect(color, m); }
    void draw_line(swf::Color color, const pennon_render::Matrix& m) override { next().draw_line(color, m); }
    void draw_line_rect(swf::Color color, const pennon_render::Matrix& m) override { next().draw_line_rect(color, m); }
    void push_mask() override { next().push_mask(); }
    void activate_mask() override { next().activate_mask(); }
    void deactivate_mask() override { next().deactivate_mask(); }
    void pop_mask() override { next().pop_mask(); }
    void blend(pennon_render::CommandList commands, pennon_render::RenderBlendMode mode,
               swf::Rectangle<swf::Twips> bounds) override {
        next().blend(std::move(commands), std::move(mode), bounds);
    }

private:
    // Called exactly once per top-level command, whether or not it ends up drawing anything.
    // Missing a call or making two would shift the hints of all commands after it.
    Recorder& next() {
        // A list longer than its hints draws the rest everywhere.
        rec_.hint = at_ < hints_.size() ? hints_[at_] : 255;
        ++at_;
        return rec_;
    }
    Recorder& rec_;
    const std::vector<std::uint8_t>& hints_;
    std::size_t at_ = 0;
};

}  // namespace

// ---- texture pool ----

pennon_webgpu::Texture TexturePool::take(Descriptors& d, const TextureDescriptor& desc) {
    if (!count_) count_ = d.memory;
    // The label is no part of the key, so a texture given back as a blend layer can come out again
    // as a backdrop of the same size, format and usage. Its pixels are whatever the last user
    // left.
    Key key{desc.size.width, desc.size.height, desc.sample_count, desc.format, desc.usage};
    // Recorded even when the request is met from the idle textures: end_frame recognises steady
    // sizes by what was asked for, not by what was created.
    asked_now_.insert(key);
    auto it = idle_.find(key);
    if (it != idle_.end()) {
        // Taken out of the idle set altogether, so the pool does not know of textures in use. One
        // that is not handed back through give is simply not reused.
        pennon_webgpu::Texture t = std::move(it->second.texture);
        idle_.erase(it);
        return t;
    }
    pennon_webgpu::Texture made;
    // A failed allocation is counted and not raised as an error, so callers that can do without
    // the texture test the result and fall back.
    if (!d.check_memory([&] { made = d.device.create_texture(desc); })) {
        if (oom_count_) oom_count_->fetch_add(1);
    }
    return made;
}

void TexturePool::give(pennon_webgpu::Texture texture) {
    if (!texture) return;
    const auto& desc = texture_descriptor(texture);
    // Stamped with the current frame number, from which its age and the order of release are
    // worked out.
    idle_.emplace(Key{desc.size.width, desc.size.height, desc.sample_count, desc.format, desc.usage},
                  Idle{std::move(texture), frame_});
}

namespace {
std::uint64_t texture_bytes(const pennon_webgpu::Texture& t) {
    const auto& d = texture_descriptor(t);
    // Starts from a 64-bit value so that the product is not computed in 32 bits. At 4 bytes per
    // texel and 4 samples, 1024 by 768 comes to 12,582,912 bytes.
    return std::uint64_t{d.size.width} * d.size.height * bytes_per_texel(d.format) * d.sample_count;
}
}  // namespace

void TexturePool::let_go(std::uint64_t bytes) {
    if (count_) count_->released.fetch_add(bytes);
}

void TexturePool::end_frame(bool room) {
    // frame_ moves on before ages are measured, so a texture given back in the frame just ended
    // has an age of 1. With idle_frames at 1 it is kept, and at 0 nothing idle would survive.
    const std::uint64_t ended = frame_++;
    std::erase_if(idle_, [&](const auto& e) {
        if (frame_ - e.second.since <= settings_.idle_frames) return false;
        let_go(texture_bytes(e.second.texture));
        return true;
    });
    // Textures spared by the allowances while memory has room: those of steady
    // sizes, and frame-sized ones used in the frame that just ended.
    using It = std::multimap<Key, Idle>::iterator;
    std::vector<It> order;
    for (auto it = idle_.begin(); it != idle_.end(); ++it) order.push_back(it);
    // Most recently used first when handing out the allowances.
    std::stable_sort(order.begin(), order.end(), [](It a, It b) { return a->second.since > b->second.since; });
    // Addresses of multimap elements stay valid while other elements are erased, so these sets can
    // be consulted throughout the release loop below.
    std::set<const Idle*> spared;
    std::set<const Idle*> steady;
    std::uint64_t recent_left = settings_.recent_allowance, steady_left = settings_.steady_allowance;
    for (It it : order) {
        const auto& [w, h, samples, format, usage] = it->first;
        const std::uint64_t bytes = texture_bytes(it->second.texture);
        // Steady means that the size was asked for both in this frame and in the one before, which
        // makes it likely to be needed in the next.
        const bool is_steady = asked_now_.contains(it->first) && asked_before_.contains(it->first);
        if (is_steady) steady.insert(&it->second);
        // Without room nothing is spared, but steady sizes are still collected, because the
        // release loop uses them for its order.
        if (!room) continue;
        // Allowances are handed out greedily. A texture too large for what is left is passed over,
        // and a smaller one later in the order can still fit. A steady texture that does not fit
        // may yet qualify under the recent allowance.
        if (is_steady && bytes <= steady_left) {
            steady_left -= bytes;
            spared.insert(&it->second);
        } else if (it->second.since == ended && w >= frame_size_.first && h >= frame_size_.second &&
                   bytes <= recent_left) {
            recent_left -= bytes;
            spared.insert(&it->second);
        }
    }
    std::uint64_t bytes = 0;
    // Spared textures do not count against the idle budget, so the pool can hold up to the budget
    // and both allowances together.
    for (const auto& [key, idle] : idle_)
        if (!spared.contains(&idle)) bytes += texture_bytes(idle.texture);
    // Over the idle budget, the textures idle longest go first, steady sizes last.
    while (bytes > settings_.idle_budget) {
        auto victim = idle_.end();
        for (auto it = idle_.begin(); it != idle_.end(); ++it) {
            if (spared.contains(&it->second)) continue;
            if (victim == idle_.end()) {
                victim = it;
                continue;
            }
            const bool a = steady.contains(&it->second), b = steady.contains(&victim->second);
            // When one of the two is steady, the other is the better victim, whatever their ages.
            // Otherwise the one idle for longer is.
            if (a != b ? !a : it->second.since < victim->second.since) victim = it;
        }
        // Everything left is spared, so there is nothing more to release.
        if (victim == idle_.end()) break;
        bytes -= texture_bytes(victim->second.texture);
        let_go(texture_bytes(victim->second.texture));
        idle_.erase(victim);
    }
    // This frame's requests become the ones that the next frame is compared with. The explicit
    // clear is needed because a moved-from set is not guaranteed to be empty.
    asked_before_ = std::move(asked_now_);
    asked_now_.clear();
}

void TexturePool::release_idle() {
    // Counted before the clear, as the sum is taken from the entries themselves.
    let_go(idle_bytes());
    idle_.clear();
}

// Releases one texture per call and returns false once the pool is empty, so a caller can repeat
// it until it has enough memory. Steady sizes get no preference here.
bool TexturePool::release_oldest() {
    if (idle_.empty()) return false;
    auto oldest = std::min_element(idle_.begin(), idle_.end(),
                                   [](const auto& a, const auto& b) { return a.second.since < b.second.since; });
    let_go(texture_bytes(oldest->second.texture));
    idle_.erase(oldest);
    return true;
}

std::uint64_t TexturePool::release_idle_to(std::uint64_t allowance, std::uint64_t cap) {
    std::uint64_t bytes = idle_bytes(), gone = 0;
    // The first comparison protects the unsigned subtraction from wrapping. With an allowance of
    // 100 MB and a cap of 20 MB, 150 MB of idle textures shrink until at most 120 MB are left, and
    // 110 MB are not touched.
    while (bytes > allowance && bytes - allowance > cap && !idle_.empty()) {
        auto victim = std::min_element(idle_.begin(), idle_.end(), [](const auto& a, const auto& b) {
            // Among textures idle equally long the largest goes first, so fewer of them have to be
            // released.
            if (a.second.since != b.second.since) return a.second.since < b.second.since;
            return texture_bytes(a.second.texture) > texture_bytes(b.second.texture);
        });
        const std::uint64_t n = texture_bytes(victim->second.texture);
        let_go(n);
        idle_.erase(victim);
        bytes -= n;
        gone += n;
    }
    return gone;
}

std::size_t TexturePool::idle_count() const { return idle_.size(); }
std::uint64_t TexturePool::idle_bytes() const {
    std::uint64_t bytes = 0;
    for (const auto& [key, idle] : idle_) bytes += texture_bytes(idle.texture);
    return bytes;
}

namespace {
// Labels for the profiler's per-draw scopes. The switch has no default, and the final return
// serves values outside the enumeration.
const char* draw_scope_name(DrawCmd::Kind kind) {
    switch (kind) {
        case DrawCmd::Shape: return "render shape";
        case DrawCmd::Bitmap: return "render bitmap";
        case DrawCmd::Rect: return "draw rect";
        case DrawCmd::Line: return "draw line";
        case DrawCmd::LineRect: return "draw line rect";
        case DrawCmd::PushMask: return "push mask";
        case DrawCmd::ActivateMask: return "activate mask";
        case DrawCmd::DeactivateMask: return "deactivate mask";
        case DrawCmd::PopMask: return "pop mask";
        case DrawCmd::Complex: return "complex blend";
        case DrawCmd::AlphaMask: return "alpha mask";
    }
    return "draw";
}
}  // namespace

// Recorder stores this value in every transform record it begins, so all draws of one surface
// carry the same code.
float thin_line_code(StageQuality quality) {
    switch (quality) {
        case StageQuality::Low: return 3 + 4;
        case StageQuality::Medium: return 1 + 4;
        default: return 2 + 4;
    }
}

Surface::Surface(std::uint32_t width, std::uint32_t height, TextureFormat format, std::uint32_t sample_count,
                 StageQuality quality)
    : width_(std::max<std::uint32_t>(width, 1)),
      height_(std::max<std::uint32_t>(height, 1)),
      format_(format),
      sample_count_(sample_count),
      quality_(quality) {}

void Surface::draw_commands(Descriptors& d, ActiveFrame& frame, TexturePool& pool, pennon_render::CommandList commands,
                            const pennon_webgpu::Texture& target, std::optional<Color> clear) {
    // Runs once for the target and again, recursively, for each layer. The recursive calls share
    // pipelines, globals and scissors_ with the outer one, which is why layers have the surface's
    // own size and format.
    DrawingState& state = drawing_state(d);
    if (!pipelines_) pipelines_ = pipelines_for(d, sample_count_, format_);
    if (!globals_) {
        const float w = static_cast<float>(width_), h = static_cast<float>(height_);
        // Column-major, mapping pixels to clip space with y pointing down. On a 32 by 24 surface,
        // pixel (10, 6) lands at 10 * 2/32 - 1 = -0.375 and 1 - 6 * 2/24 = 0.5. It is uploaded
        // once, on the first call.
        const float view[16] = {2 / w, 0, 0, 0, 0, -2 / h, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
        globals_ = d.device.create_buffer({"globals", 64, BufferUniform | BufferCopyDst, false});
        d.queue.write_buffer(globals_, 0, std::span(reinterpret_cast<const std::uint8_t*>(view), 64));
        BindGroupEntry entry;
        entry.binding = 0;
        entry.buffer = globals_;
        entry.size = 64;
        globals_group_ = d.device.create_bind_group(state.layouts.globals, std::span(&entry, 1));
    }

    Recorder rec(width_, height_, quality_);
    rec.make_binds_ = [&](const pennon_webgpu::Texture& texture, bool linear) {
        BindGroupEntry entries[2];
        entries[0].binding = 0;
        entries[0].texture = texture;
        entries[1].binding = 1;
        entries[1].sampler = state.samplers[sampler_index(false, linear)];
        return d.device.create_bind_group(state.layouts.bitmap, entries);
    };
    rec.take_layer_ = [&] {
        // Layers are single-sampled whatever the surface's own sample count, because they are
        // sampled as plain textures when composited.
        return pool.take(
            d, {"blend layer", {width_, height_, 1}, 1, 1, format_, TextureRenderAttachment | TextureBinding});
    };
    rec.make_mask_binds_ = [&](const pennon_webgpu::Texture& content, const pennon_webgpu::Texture& alpha) {
        BindGroupEntry entries[3];
        entries[0].binding = 0;
        entries[0].texture = content;
        entries[1].binding = 1;
        entries[1].texture = alpha;
        entries[2].binding = 2;
        entries[2].sampler = state.samplers[sampler_index(false, false)];
        return d.device.create_bind_group(state.layouts.mask, entries);
    };
    // A complex blend reads the target through a copy, and the copy samples it, so the target has
    // to be bindable and single-sampled. Otherwise blend falls back to fixed-function blending.
    rec.backdrops =
        (texture_descriptor(target).usage & TextureBinding) != 0 && texture_descriptor(target).sample_count == 1;
    const bool multisampled = sample_count_ > 1;
    // A single-sampled target keeps its pixels outside the rectangles: the
    // clear is painted inside each of them instead.
    const bool paint_clear = scissors_ && clear && !multisampled;
    if (paint_clear) {
        // Recorded ahead of every command and with all hint bits set, so that it lies beneath the
        // content in each rectangle.
        rec.hint = 255;
        rec.clear_rect(*clear);
    }
    if (scissors_) {
        HintedRecorder hinted(rec, scissors_->hints);
        std::move(commands).execute(hinted);
    } else {
        std::move(commands).execute(rec);
    }

    // Each group's layer is drawn whole, cleared to transparent, before the pass that composites it.
    if (!rec.layers.empty()) {
        // The recursive calls below read scissors_ as their own, so the caller's rectangles are
        // put aside and restored afterwards. Leaving them in place would cut the layers to the
        // wrong area and apply hints meant for another list.
        auto scissors = std::move(scissors_);
        scissors_.reset();
        for (PendingLayer& layer : rec.layers) {
            // The empty hint list makes HintedRecorder give each command 255, so everything in the
            // layer is drawn within its reach.
            if (layer.reach) scissors_ = Scissors{{*layer.reach}, {}};
            else scissors_.reset();
            draw_commands(d, frame, pool, std::move(layer.commands), layer.texture, Color{0, 0, 0, 0});
        }
        scissors_.reset();
        scissors_ = std::move(scissors);
    }

    // Transform records, a bind group per max_transforms of them.
    std::vector<BindGroup> transform_groups;
    const std::uint32_t per_group = state.max_transforms;
    const std::uint64_t group_bytes = per_group * kTransformBytes;
    for (std::size_t at = 0; at < rec.transforms.size(); at += group_bytes) {
        // Each group is uploaded at full size, padded with zeros, so that every bind group covers
        // the same number of bytes even when the last holds few records.
        std::vector<std::uint8_t> bytes(group_bytes, 0);
        const std::size_t n = std::min<std::size_t>(group_bytes, rec.transforms.size() - at);
        std::memcpy(bytes.data(), rec.transforms.data() + at, n);
        auto slot = frame.transforms.push(d, bytes);
        if (!slot) pennon::panic("A group of transforms does not fit a transforms chunk");
        BindGroupEntry entry;
        entry.binding = 0;
        entry.buffer = slot->first;
        entry.offset = slot->second;
        entry.size = group_bytes;
        transform_groups.push_back(d.device.create_bind_group(state.layouts.transforms, std::span(&entry, 1)));
    }
    Buffer list_vertices;
    if (!rec.vertices.empty()) {
        const std::uint64_t size = rec.vertices.size() * sizeof(PosUv);
        list_vertices = frame.uploads.take(d, (size + 3) & ~std::uint64_t{3}, BufferVertex | BufferCopyDst);
        frame.uploads.writes().write(d, list_vertices, 0,
                                     std::span(reinterpret_cast<const std::uint8_t*>(rec.vertices.data()), size));
    }

    // Attachments: a multisampled frame buffer resolved into the target, and a stencil buffer when masked.
    pennon_webgpu::Texture frame_buffer;
    if (multisampled) {
        frame_buffer = pool.take(d, {"frame buffer",
                                     {width_, height_, 1},
                                     1,
                                     sample_count_,
                                     format_,
                                     TextureRenderAttachment | TextureBinding});
        if (!clear) {
            // Start from the target's pixels.
            static std::once_flag said;
            (void)said;
            // The pooled frame buffer holds unrelated pixels, and resolving it would overwrite the
            // target with them wherever nothing is drawn.
            run_copy_pipeline(d, frame.encoder, target, frame_buffer);
        }
    }
    pennon_webgpu::Texture stencil;
    if (rec.masks)
        stencil = pool.take(d, {"stencil",
                                {width_, height_, 1},
                                1,
                                sample_count_,
                                TextureFormat::Depth24PlusStencil8,
                                TextureRenderAttachment});

    ColorAttachment color;
    color.view = multisampled ? frame_buffer : target;
    color.resolve_target = multisampled ? target : nullptr;
    color.load = clear && !paint_clear ? LoadOp::Clear : LoadOp::Load;
    if (clear) color.clear = *clear;
    // The samples are resolved into the target when the pass ends and are not kept. A pass that
    // continues after a complex blend therefore refills the frame buffer from the target.
    color.store = !multisampled;
    RenderPassDescriptor desc{
        rec.masks ? "Chunked draw calls (with stencil)" : "Chunked draw calls (Stencilless)", {color}, std::nullopt};
    // Cleared to 0 at the start of every pass and not stored. Nothing is lost at a split, since
    // complex blends are recorded only outside masks.
    if (stencil) desc.depth_stencil = DepthStencilAttachment{stencil, LoadOp::Clear, 0, false};
    if (frame.profiler) desc.timestamp_writes = frame.profiler->pass_scope(desc.label);
    const bool time_draws = frame.profiler && frame.profiler->times_draws();
    RenderPass pass = frame.encoder.begin_render_pass(desc);

    const Pipelines& p = *pipelines_;
    const Device& device = d.device;
    const bool with_stencil = static_cast<bool>(stencil);
    const bool index_whole = true;
    std::int32_t depth = 0;
    MaskState mask_state = MaskState::NoMask;
    std::optional<std::uint32_t> reference;
    // What the pass has bound at present, so that equal bindings are not issued again. These must
    // match the pass exactly: whatever binds without going through the helpers has to reset its
    // entry.
    const RenderPipelineImpl* last_pipeline = nullptr;
    const BindGroupImpl* last_group2 = nullptr;
    std::size_t last_transform_group = SIZE_MAX;
    const BufferImpl* last_vertex = nullptr;
    std::uint64_t last_vertex_offset = UINT64_MAX;
    const BufferImpl* last_index = nullptr;
    // A pass starts with nothing bound.
    auto pass_begun = [&] {
        pass.set_bind_group(0, globals_group_);
        reference.reset();
        last_pipeline = nullptr;
        last_group2 = nullptr;
        last_transform_group = SIZE_MAX;
        last_vertex = nullptr;
        last_vertex_offset = UINT64_MAX;
        last_index = nullptr;
    };
    pass_begun();

    auto mask_of = [&]() -> std::optional<MaskState> {
        // Without a stencil attachment the pipeline must be the variant that expects none, because
        // pipeline and pass have to agree on their attachments.
        if (!with_stencil) return std::nullopt;
        return mask_state;
    };
    // False when the pipeline is still being compiled: the draw is skipped this frame.
    auto use_pipeline = [&](ShapePipeline& sp, std::optional<MaskState> as = std::nullopt) {
        const RenderPipeline* rp = sp.get(device, as ? as : mask_of(), &d.pipeline_compiler);
        if (!rp) return false;
        if (rp->get() != last_pipeline) {
            pass.set_pipeline(*rp);
            last_pipeline = rp->get();
        }
        return true;
    };
    // Whether a variant is there to draw with, without binding it.
    auto pipeline_ready = [&](ShapePipeline& sp, MaskState as) {
        return sp.get(device, as, &d.pipeline_compiler) != nullptr;
    };
    auto use_group2 = [&](const BindGroup& g) {
        if (g.get() != last_group2) {
            pass.set_bind_group(2, g);
            last_group2 = g.get();
        }
    };
    auto use_transforms = [&](std::uint32_t index) {
        // Record indices run across all groups, and the shader sees one group at a time. With 512
        // records to a group, record 700 is entry 188 of group 1. The remainder is handed to the
        // draw as its first instance, which is how the shader finds the record.
        const std::size_t group = index / per_group;
        if (group != last_transform_group) {
            pass.set_bind_group(1, transform_groups[group]);
            last_transform_group = group;
        }
        return index % per_group;
    };
    auto use_vertex = [&](const Buffer& b, std::uint64_t offset, std::uint64_t size) {
        if (b.get() != last_vertex || offset != last_vertex_offset) {
            pass.set_vertex_buffer(0, b, offset, size);
            last_vertex = b.get();
            last_vertex_offset = offset;
        }
    };
    auto use_index = [&](const Buffer& b) {
        if (b.get() != last_index) {
            pass.set_index_buffer(b);
            last_index = b.get();
        }
    };
    auto set_reference = [&](std::uint32_t r) {
        if (!with_stencil || reference == r) return;
        pass.set_stencil_reference(r);
        reference = r;
    };

    // The scissor of the part being drawn, narrowed to a reach; false when nothing is left.
    std::optional<pennon_render::PixelRegion> current_part;
    auto clip = [&](RenderPass& on, const std::optional<pennon_render::PixelRegion>& reach) {
        std::uint32_t x0 = 0, y0 = 0, x1 = width_, y1 = height_;
        for (const pennon_render::PixelRegion* r : std::initializer_list<const pennon_render::PixelRegion*>{
                 current_part ? &*current_part : nullptr, reach ? &*reach : nullptr}) {
            if (!r) continue;
            x0 = std::max(x0, r->x_min);
            y0 = std::max(y0, r->y_min);
            x1 = std::min(x1, r->x_max);
            y1 = std::min(y1, r->y_max);
        }
        // Nothing is left of the intersection, so the scissor stays as it was and the caller has
        // to skip the draw.
        if (x1 <= x0 || y1 <= y0) return false;
        on.set_scissor_rect(x0, y0, x1 - x0, y1 - y0);
        return true;
    };
    // One recorded command into the pass.
    auto execute = [&](const DrawCmd& c) {
        switch (c.kind) {
            case DrawCmd::PushMask:
                // A mask opened at depth 0 is drawn with reference 0, and its content with
                // reference 1. A second one inside it uses 1 and then 2. Deactivating returns to
                // the content's reference, so the mask's shapes can be drawn again to take their
                // marks back.
                set_reference(static_cast<std::uint32_t>(depth));
                ++depth;
                mask_state = MaskState::DrawMaskStencil;
                return;
            case DrawCmd::ActivateMask:
                mask_state = MaskState::DrawMaskedContent;
                set_reference(static_cast<std::uint32_t>(depth));
                return;
            case DrawCmd::DeactivateMask:
                mask_state = MaskState::ClearMaskStencil;
                set_reference(static_cast<std::uint32_t>(depth));
                return;
            case DrawCmd::PopMask:
                // The depth is tested before it is lowered: leaving the outermost mask returns to
                // unmasked drawing, and leaving an inner one to the content of the mask around it.
                // The max below keeps an unmatched pop from going negative.
                mask_state = depth <= 1 ? MaskState::NoMask : MaskState::DrawMaskedContent;
                depth = std::max(depth - 1, 0);
                set_reference(static_cast<std::uint32_t>(depth));
                return;
            default: break;
        }
        // While a mask is being drawn, depth already counts it, so its shapes use the level
        // outside it: 1 while the second nested mask is drawn.
        if (with_stencil && mask_state == MaskState::DrawMaskStencil)
            set_reference(static_cast<std::uint32_t>(depth - 1));
        const std::uint32_t instance = use_transforms(c.transform);
        switch (c.kind) {
            case DrawCmd::LineRect: {
                if (!use_pipeline(*p.color)) break;
                use_vertex(state.quad.outline_ring, 0, 0);
                use_index(state.quad.outline_ring_indices);
                pass.draw_indexed(24, 1, 0, 0, instance);
                break;
            }
            case DrawCmd::Rect:
            case DrawCmd::Line: {
                if (!use_pipeline(c.kind == DrawCmd::Rect ? *p.color : *p.lines)) break;
                use_vertex(state.quad.square_pos_color, 0, 0);
                use_index(c.kind == DrawCmd::Rect ? state.quad.square_indices : state.quad.pair_indices);
                pass.draw_indexed(c.kind == DrawCmd::Rect ? 6 : 2, 1, 0, 0, instance);
                break;
            }
            case DrawCmd::Bitmap: {
                if (!use_pipeline(*p.bitmap[c.blend])) break;
                // A layer's pixels outside its reach were not drawn.
                if (c.reach && !clip(pass, rec.layers[c.layer].reach)) break;
                use_group2(c.binds);
                if (c.covers) {
                    use_vertex(list_vertices, c.vertex_offset, 3 * sizeof(PosUv));
                    pass.draw(3, 1, 0, instance);
                    // Puts the scissor back to the current part, or the following draws would be
                    // cut to this layer's reach.
                    if (c.reach) clip(pass, std::nullopt);
                } else {
                    use_vertex(list_vertices, c.vertex_offset, 4 * sizeof(PosUv));
                    use_index(state.quad.square_indices);
                    pass.draw_indexed(6, 1, 0, 0, instance);
                }
                break;
            }
            case DrawCmd::AlphaMask: {
                if (!use_pipeline(*p.alpha_mask)) break;
                use_group2(c.binds);
                use_vertex(state.quad.square_positions, 0, 0);
                use_index(state.quad.square_indices);
                pass.draw_indexed(6, 1, 0, 0, instance);
                break;
            }
            case DrawCmd::Shape: {
                const auto& buffers = c.shape->buffers;
                if (!buffers || buffers->draws.empty()) break;
                const Buffer& geometry = buffers->geometry->buffer;
                for (const mesh::Draw& draw : buffers->draws) {
                    const bool masking =
                        mask_state == MaskState::DrawMaskStencil || mask_state == MaskState::ClearMaskStencil;
                    // Drawing a mask and clearing it use the same index count, so the clearing
                    // pass touches the triangles that left marks.
                    const std::uint32_t count = with_stencil && masking ? draw.num_mask_indices : draw.num_indices;
                    if (count == 0) continue;
                    ShapePipeline* sp;
                    if (std::holds_alternative<mesh::Draw::Color>(draw.draw_type)) {
                        sp = p.color.get();
                    } else if (const auto* g = std::get_if<mesh::Draw::Gradient>(&draw.draw_type)) {
                        sp = draw.stroke ? p.gradient_stroke.get() : p.gradient.get();
                        use_group2(g->bind_group);
                    } else {
                        const auto& b = std::get<mesh::Draw::Bitmap>(draw.draw_type);
                        sp = draw.stroke ? p.bitmap_stroke.get() : p.bitmap[0].get();
                        use_group2(b.binds);
                    }
                    std::uint32_t first = 0;
                    // Indices are four bytes wide, so an aligned byte offset becomes a first
                    // index, 48 giving 12, and the whole buffer can stay bound across draws.
                    if (index_whole && draw.index_start % 4 == 0) {
                        use_index(geometry);
                        first = static_cast<std::uint32_t>(draw.index_start / 4);
                    } else {
                        pass.set_index_buffer(geometry, draw.index_start, draw.index_end - draw.index_start);
                        // This binding bypassed use_index, so the cached entry is dropped.
                        // Otherwise the next draw would take the whole buffer to be bound and read
                        // its indices from the wrong place.
                        last_index = nullptr;
                    }
                    // With a base vertex the whole buffer is bound and the offset is added to each
                    // index. Without one, the draw's own range is bound and its indices count from
                    // there.
                    if (draw.base_vertex) use_vertex(geometry, 0, 0);
                    else use_vertex(geometry, draw.vertex_start, draw.vertex_end - draw.vertex_start);
                    const std::int32_t base = draw.base_vertex.value_or(0);
                    auto indices = [&](std::uint32_t from, std::uint32_t to) {
                        if (to > from) pass.draw_indexed(to - from, 1, first + from, base, instance);
                    };
                    const bool once = c.stroke_once && with_stencil && !masking && !draw.stroke_ranges.empty() &&
                                      (c.see_through || !draw.opaque_strokes);
                    if (!once) {
                        // A pipeline still being compiled skips this one draw, and the loop goes
                        // on with the rest of the shape.
                        if (use_pipeline(*sp)) indices(0, count);
                        continue;
                    }
                    // The stroke pass needs three variants; without all of them the draw waits a frame.
                    if (!pipeline_ready(*sp, MaskState::DrawStrokeOnce) ||
                        !pipeline_ready(*sp, MaskState::ClearMaskStencil) || !use_pipeline(*sp))
                        continue;
                    // Each stroke in turn: drawn where the stencil holds the content's
                    // reference, raising it; then its marks taken back without colour.
                    const auto content = static_cast<std::uint32_t>(depth);
                    use_pipeline(*sp);
                    // Fills ahead of the first stroke are drawn normally. With ranges 30 to 60 and
                    // 60 to 90 out of 120 indices, 0 to 30 goes first, then each stroke with its
                    // clearing, and 90 to 120 last.
                    indices(0, draw.stroke_ranges.front().first);
                    for (const auto& [from, to] : draw.stroke_ranges) {
                        use_pipeline(*sp, MaskState::DrawStrokeOnce);
                        set_reference(content);
                        indices(from, to);
                        use_pipeline(*sp, MaskState::ClearMaskStencil);
                        set_reference(content + 1);
                        indices(from, to);
                    }
                    // Back to the content's reference and pipeline, both for the remaining indices
                    // and for whatever is drawn next.
                    set_reference(content);
                    use_pipeline(*sp);
                    indices(draw.stroke_ranges.back().second, count);
                }
                break;
            }
            default: break;
        }
    };

    // The parts of the picture: the whole target, or each redraw rectangle in
    // turn under its scissor, drawing only the commands hinted for it.
    std::vector<std::pair<std::optional<pennon_render::PixelRegion>, std::uint8_t>> parts;
    // A single part without a rectangle. Its bits are all set, so it matches any hint that is not
    // zero.
    if (!scissors_) parts.push_back({std::nullopt, 255});
    else
        for (std::size_t i = 0; i < scissors_->rects.size(); ++i)
            parts.push_back({scissors_->rects[i], static_cast<std::uint8_t>(1u << (i % 8))});
    auto scissor = [&](RenderPass& on, const std::optional<pennon_render::PixelRegion>& region) {
        // Remembered for clip, which intersects it with a layer's reach. Without a region the
        // scissor is not touched, because a new pass starts with the whole target.
        current_part = region;
        if (!region) return;
        // Cut to the target, as a scissor rectangle must lie within the attachment. Clamping x1 to
        // at least x0 keeps the unsigned width from wrapping for a rectangle outside it.
        const std::uint32_t x0 = std::min(region->x_min, width_), y0 = std::min(region->y_min, height_);
        const std::uint32_t x1 = std::clamp(region->x_max, x0, width_), y1 = std::clamp(region->y_max, y0, height_);
        on.set_scissor_rect(x0, y0, x1 - x0, y1 - y0);
    };
    // The draws up to each complex blend in one pass; then the blend, over a copy of what the pass drew.
    std::size_t from = 0;
    pennon_webgpu::Texture backdrop;
    for (;;) {
        std::size_t to = from;
        while (to < rec.draws.size() && rec.draws[to].kind != DrawCmd::Complex) ++to;
        for (const auto& [region, bit] : parts) {
            scissor(pass, region);
            // Each rectangle replays the same commands from the start, so mask tracking starts
            // over with it.
            depth = 0;
            mask_state = MaskState::NoMask;
            // Every stencil pipeline reads the reference: it starts at the depth outside all masks.
            set_reference(0);

            for (std::size_t i = from; i < to; ++i) {
                const DrawCmd& c = rec.draws[i];
                if ((c.hint & bit) == 0) continue;
                const auto scope =
                    time_draws ? frame.profiler->begin_draw_scope(pass, draw_scope_name(c.kind)) : std::nullopt;
                execute(c);
                if (scope) frame.profiler->end_draw_scope(pass, scope);
            }
        }
        // The pass has to end before the copy below, since the target cannot be sampled while it
        // is attached. Ending it also resolves a multisampled frame buffer into the target.
        pass.end();
        if (frame.profiler) frame.profiler->end_pass_scope();
        if (to == rec.draws.size()) break;

        const DrawCmd& c = rec.draws[to];
        // Taken once and refilled for each complex blend of this call. If it cannot be had, the
        // blend is left out and drawing goes on with the commands after it.
        if (!backdrop)
            backdrop = pool.take(
                d, {"backdrop", {width_, height_, 1}, 1, 1, format_, TextureRenderAttachment | TextureBinding});
        if (backdrop) {
            run_copy_pipeline(d, frame.encoder, target, backdrop);
            BindGroupEntry entries[3];
            entries[0].binding = 0;
            entries[0].texture = rec.layers[c.layer].texture;
            entries[1].binding = 1;
            entries[1].texture = backdrop;
            entries[2].binding = 2;
            entries[2].sampler = state.samplers[sampler_index(false, false)];
            BindGroup group = d.device.create_bind_group(state.layouts.mask, entries);
            ColorAttachment onto;
            onto.view = target;
            onto.load = LoadOp::Load;
            // Drawn straight onto the single-sampled target even when the surface is multisampled,
            // as the finished pass has already resolved into it.
            RenderPass blend = frame.encoder.begin_render_pass({"Complex blend", {onto}, std::nullopt});
            blend.set_pipeline(complex_blend(d, format_, static_cast<ComplexBlend>(c.blend)));
            blend.set_bind_group(0, group);
            blend.set_vertex_buffer(0, state.quad.cover_pos_uv);
            for (const auto& [region, bit] : parts) {
                if ((c.hint & bit) == 0) continue;
                current_part = region;
                if (clip(blend, rec.layers[c.layer].reach)) blend.draw(3);
            }
            blend.end();
        }

        // The rest goes on over the target's pixels.
        from = to + 1;
        // The frame buffer's samples were not stored and do not contain the blend, so it is filled
        // again from the target before drawing goes on.
        if (multisampled) run_copy_pipeline(d, frame.encoder, target, frame_buffer);
        // From here on the pass must load what is there: clearing again would wipe out everything
        // drawn before the blend.
        color.load = LoadOp::Load;
        desc.color_attachments = {color};
        if (frame.profiler) desc.timestamp_writes = frame.profiler->pass_scope(desc.label);
        pass = frame.encoder.begin_render_pass(desc);
        // The new pass has nothing bound, so the cached bindings are forgotten along with the old
        // one.
        pass_begun();
    }
    // Given back after the last pass that reads or writes them is encoded, so a later take can
    // reuse them within the same encoder. Textures that were never taken are empty, and give
    // ignores those.
    pool.give(std::move(backdrop));
    pool.give(std::move(frame_buffer));
    pool.give(std::move(stencil));
    for (PendingLayer& layer : rec.layers) pool.give(std::move(layer.texture));
}

}  // namespace pennon_render_gpu
