/*
 * Turns tessellated shapes into the buffers, ramp textures and bind groups they are drawn with.
 * upload_mesh gathers a shape's vertices, indices and gradient uniforms in CPU byte arrays,
 * uploads them through two pools, and only then makes the draws, whose offsets depend on where the
 * pools put the data. Gradients become ramps of 256 colours, mixed by one shared walk over the
 * stops either in sRGB or in linear light. A gradient under a colour transform that has to reach
 * its stops before mixing gets a ramp of its own, kept with the mesh's buffers for reuse. The byte
 * layouts written here must match what the pipelines read.
 */
#include "render/gpu/mesh.hpp"

#include "base/log.hpp"
#include "base/panic.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/gpu_texture.hpp"
#include "render/gpu/pipelines/pipelines.hpp"
#include "swf/value_types.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace pennon_render_gpu {

using namespace pennon_webgpu;
namespace tess = pennon_render::tessellate;

namespace {
constexpr const char* kMeshTarget = "pennon_render_gpu::mesh";

// Appends the value's bytes as they lie in memory, so the argument's type fixes how many are
// written. That is why constants passed to it are spelled with an exact type, such as
// std::int32_t{2}.
template <class T>
void put(std::vector<std::uint8_t>& out, const T& value) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof(T));
}

// Converting an out-of-range double to an integer is undefined, so infinities and large values are
// clamped first. NaN passes through a clamp unchanged and is turned into 0 before it.
std::int32_t saturate_i32(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

}  // namespace

namespace mesh {

// A mesh is useless once its own device is lost, and also once any bitmap it draws with is. Null
// bitmap handles are passed over.
bool Mesh::needs_remaking() const {
    if (lost && lost->load()) return true;
    return std::any_of(bitmaps.begin(), bitmaps.end(), [](const auto& b) { return b && b->is_lost(); });
}

bool Mesh::is_fixed() const {
    if (missing_bitmaps) return false;
    return std::none_of(bitmaps.begin(), bitmaps.end(), [](const auto& b) {
        return b && b->content().kind != pennon_render::ContentState::Kind::Unknown;
    });
}

}  // namespace mesh

namespace {

// Where entry j of a ramp falls between the stops: the two stops and the weight of the second.
struct RampStep {
    std::size_t i, next;
    float t;
};

// Calls each for the 256 ramp entries in order. There must be at least one stop, as n - 1 would
// wrap around on none; both callers return early in that case. With stops at 51 and 204, entry 20
// takes the first colour, entry 102 gets t = 51/153 = 0.333, and by entry 230 both i and next are
// the last stop, so its colour holds to the end.
template <class Each>
void walk_ramp(const std::vector<swf::types::GradientRecord>& stops, Each each) {
    const std::size_t n = stops.size();
    std::size_t i = 0;
    for (std::uint32_t j = 0; j < 256; ++j) {
        if (i + 1 < n && stops[i + 1].ratio < j) ++i;
        const std::size_t next = std::min(i + 1, n - 1);
        const float r0 = stops[i].ratio, r1 = stops[next].ratio;
        float t;
        // Entries up to the first of the two stops take its colour. Two stops at the same ratio
        // are caught here too, which keeps the division below from dividing by zero.
        if (j <= r0 || r0 == r1) t = 0;
        else if (j > r1) t = 1;
        else t = (static_cast<float>(j) - r0) / (r1 - r0);
        each(j, RampStep{i, next, t});
    }
}

// The standard sRGB decoding curve, straight near black and a power above: 128 becomes about
// 0.216, not 0.5.
float srgb_to_linear_light(std::uint8_t v) {
    const double x = v / 255.0;
    return static_cast<float>(x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4));
}

}  // namespace

// Gives 256 RGBA texels of 8 bits a channel, 1024 bytes in all. The colours are not multiplied by
// alpha, unlike those of linear_light_ramp. No stops give a fully transparent ramp.
std::vector<std::uint8_t> gradient_ramp(const tess::Gradient& g) {
    std::vector<std::uint8_t> out(1024, 0);
    const auto& stops = g.records;
    if (stops.empty()) return out;
    walk_ramp(stops, [&](std::uint32_t j, RampStep s) {
        const auto& a = stops[s.i].color;
        const auto& b = stops[s.next].color;
        // Rounded, as the CPU's colour table is.
        auto mix = [&](float x, float y) {
            // Adding a half before the cast, which cuts off the fraction, rounds to the nearest: a
            // quarter of the way from 10 to 20 is 12.5, and 13 is stored.
            return static_cast<std::uint8_t>(std::clamp(x + s.t * (y - x) + 0.5f, 0.0f, 255.0f));
        };
        out[j * 4 + 0] = mix(a.r, b.r);
        out[j * 4 + 1] = mix(a.g, b.g);
        out[j * 4 + 2] = mix(a.b, b.b);
        out[j * 4 + 3] = mix(a.a, b.a);
    });
    return out;
}

// Gives 1024 half floats, four to a texel, so a row takes 2048 bytes. The stops are decoded first
// and mixed in linear light, and the result is then multiplied by the mixed alpha: halfway from
// opaque white to transparent white, all four channels are 0.5.
std::vector<std::uint16_t> linear_light_ramp(const tess::Gradient& g) {
    std::vector<std::uint16_t> out(1024, 0);
    const auto& stops = g.records;
    if (stops.empty()) return out;
    walk_ramp(stops, [&](std::uint32_t j, RampStep s) {
        const auto& a = stops[s.i].color;
        const auto& b = stops[s.next].color;
        auto mix = [&](float x, float y) { return std::clamp(x + s.t * (y - x), 0.0f, 1.0f); };
        const float alpha = mix(a.a / 255.0f, b.a / 255.0f);
        out[j * 4 + 0] = tess::to_half(mix(srgb_to_linear_light(a.r), srgb_to_linear_light(b.r)) * alpha);
        out[j * 4 + 1] = tess::to_half(mix(srgb_to_linear_light(a.g), srgb_to_linear_light(b.g)) * alpha);
        out[j * 4 + 2] = tess::to_half(mix(srgb_to_linear_light(a.b), srgb_to_linear_light(b.b)) * alpha);
        out[j * 4 + 3] = tess::to_half(alpha);
    });
    return out;
}

namespace {
// A channel under a colour transform, as the CPU side computes a solid colour's.
std::uint8_t transformed_channel(std::uint8_t v, std::int16_t mult, std::int16_t add) {
    // The multiplier is fixed point with 256 as 1. A value of 200 with a multiplier of 128 and 20
    // added gives 25600 >> 8 = 100, then 120; with a multiplier of 512 and nothing added it gives
    // 400, which is held to 255.
    const std::int32_t prod = (std::int32_t{v} * mult) >> 8;
    const std::int32_t sum = std::clamp<std::int32_t>(prod + add, -32768, 32767);
    return static_cast<std::uint8_t>(std::clamp(sum, 0, 255));
}
}  // namespace

// Gives the last index of a colour table sized by the gradient's closest stops. Missing ends at 0
// and 1 are added first, so no records at all behave as one full span and give 255. Stops at 0,
// 128 and 255 make two spans and give 511.
float colour_table_last(const std::vector<swf::types::GradientRecord>& records) {
    std::vector<float> at;
    at.reserve(records.size() + 2);
    for (const auto& r : records) at.push_back(static_cast<float>(r.ratio) / 255.0f);
    if (at.empty() || at.front() != 0.0f) at.insert(at.begin(), 0.0f);
    if (at.back() != 1.0f) at.push_back(1.0f);
    const std::size_t spans = at.size() - 1;
    std::uint32_t need = 0;
    for (std::size_t i = 1; i < at.size(); ++i) {
        // Two stops at the same place make the span 0 and the quotient infinite, which the cap
        // turns into 4096 entries: ratios 0, 128, 128 and 255 give 4095. The cap also keeps
        // infinity away from the integer cast. Stops out of order give a negative number and count
        // as 1.
        const float m = std::ceil(1.0f / (at[i] - at[i - 1]));
        std::uint32_t n = 1;
        if (!std::isnan(m) && m >= 2.0f) n = std::bit_ceil(m >= 4096.0f ? 4096u : static_cast<std::uint32_t>(m));
        need = std::max(need, n);
    }
    const std::uint32_t base = spans == 1 ? 256 : spans == 2 ? 512 : 1024;
    return static_cast<float>(std::max(base, need) - 1);
}

// Tells whether the transform must be applied to the stops before they are mixed, which matters
// when it clamps. Take a red going from 200 to 0 with 100 added: transformed first, the ends are
// 255 and 100 and the middle is 177.5, while mixing first gives 100 + 100 = 200.
bool ramp_takes_transform(const tess::Gradient& g, const swf::ColorTransform& ct) {
    const bool two_ends = g.records.size() == 2 && g.records[0].ratio == 0 && g.records[1].ratio == 255 &&
                          g.interpolation != swf::types::GradientInterpolation::LinearRgb;
    if (!two_ends) return false;
    // Multiplying by 0 to 1 without adding clamps nothing: the mixed colour transformed is the same.
    if (ct.r_add != 0 || ct.g_add != 0 || ct.b_add != 0 || ct.a_add != 0) return true;
    const auto in01 = [](swf::Fixed8 m) { return m.get() >= 0 && m.get() <= 256; };
    return !(in01(ct.r_multiply) && in01(ct.g_multiply) && in01(ct.b_multiply) && in01(ct.a_multiply));
}

// Only the colours change. Ratios, spread, type and focal point are copied, so the table size
// worked out from the untransformed records holds for the result too.
tess::Gradient transformed_gradient(const tess::Gradient& g, const swf::ColorTransform& ct) {
    tess::Gradient out = g;
    for (auto& r : out.records) {
        auto& c = r.color;
        c = {transformed_channel(c.r, ct.r_multiply.get(), ct.r_add),
             transformed_channel(c.g, ct.g_multiply.get(), ct.g_add),
             transformed_channel(c.b, ct.b_multiply.get(), ct.b_add),
             transformed_channel(c.a, ct.a_multiply.get(), ct.a_add)};
    }
    return out;
}

// Returns the bind group of a gradient's ramp under this transform, making it on first use. The
// result is empty if the index is past the gradients that were uploaded or the buffers keep no
// such ramps. The lock is held to the end, so two threads can't make the same entry twice.
BindGroup transformed_ramp_binds(Descriptors& d, const mesh::Buffers& buffers, std::uint32_t index,
                                 const swf::ColorTransform& ct) {
    if (index >= buffers.gradients.size() || !buffers.transformed) return {};
    mesh::TransformedRamps& kept = *buffers.transformed;
    std::lock_guard guard(kept.lock);
    auto& list = kept.entries;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].gradient != index || list[i].transform != ct) continue;
        // Moves the entry found to the front and keeps the others in order: A, B, C with a hit on
        // C becomes C, A, B. The list thus runs from the latest used to the longest unused, which
        // the removal below relies on.
        std::rotate(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i),
                    list.begin() + static_cast<std::ptrdiff_t>(i + 1));
        return list.front().binds;
    }
    const tess::Gradient& g = buffers.gradients[index];
    DrawingState& state = drawing_state(d);
    mesh::TransformedRamps::Entry e{index, ct, {}, {}, {}};
    e.uniform =
        d.device.create_buffer({"transformed gradient", kGradientUniformBytes, BufferUniform | BufferCopyDst, false});
    std::vector<std::uint8_t> uniform;
    // The same five fields in the same order as upload_mesh writes, padded to the same size,
    // because both bind groups use the same layout. Only the second differs: upload_mesh puts 0 or
    // 1 there.
    put(uniform, std::clamp(g.focal_point.to_f32(), -0.98f, 0.98f));
    put(uniform, std::int32_t{2});  // the ramp holds transformed sRGB colours
    put(uniform, static_cast<std::int32_t>(g.gradient_type) + 1);
    put(uniform, static_cast<std::int32_t>(g.spread) + 1);
    put(uniform, colour_table_last(g.records));
    uniform.resize(kGradientUniformBytes, 0);
    d.queue.write_buffer(e.uniform, 0, uniform);
    e.ramp = d.device.create_texture(
        {"transformed gradient ramp", {256, 1, 1}, 1, 1, TextureFormat::Rgba8Unorm, TextureBinding | TextureCopyDst});
    d.queue.write_texture({e.ramp, 0, {}}, gradient_ramp(transformed_gradient(g, ct)), {0, 1024, std::nullopt},
                          {256, 1, 1});
    BindGroupEntry entries[3];
    entries[0].binding = 0;
    entries[0].buffer = e.uniform;
    entries[0].offset = 0;
    entries[0].size = kGradientUniformBytes;
    entries[1].binding = 1;
    entries[1].texture = e.ramp;
    entries[2].binding = 2;
    entries[2].sampler = state.samplers[sampler_index(false, true)];
    e.binds = d.device.create_bind_group(state.layouts.gradient, entries);
    // The limit is counted for each gradient, so one that is animated through many transforms
    // can't push out the ramps of another.
    const std::size_t same = static_cast<std::size_t>(
        std::count_if(list.begin(), list.end(), [&](const auto& x) { return x.gradient == index; }));
    // Searching from the back finds this gradient's longest unused entry. One is dropped before
    // the new one goes in, which keeps the number at the limit.
    if (same >= mesh::TransformedRamps::kMostPerGradient)
        for (std::size_t i = list.size(); i-- > 0;)
            if (list[i].gradient == index) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
    list.insert(list.begin(), std::move(e));
    return list.front().binds;
}

// Bounds in twips, rounded outwards so that no vertex falls outside: at 20 twips a pixel, a left
// edge at 1.02 becomes 20.4 and then 20, and a right edge at 3.01 becomes 60.2 and then 61.
swf::Rectangle<swf::Twips> vertex_bounds(const tess::Mesh& m) {
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    bool seen = false;
    for (const auto& draw : m.draws)
        for (const auto& v : draw.vertices) {
            seen = true;
            // A NaN coordinate is left out by itself, and the vertex's other coordinate still
            // counts. If every x is NaN, the infinities stay and saturate_i32 turns them into the
            // ends of the integer range.
            if (!std::isnan(v.x)) x0 = std::min<double>(x0, v.x), x1 = std::max<double>(x1, v.x);
            if (!std::isnan(v.y)) y0 = std::min<double>(y0, v.y), y1 = std::max<double>(y1, v.y);
        }
    constexpr std::int32_t kInvalid = 0x7FFFFFF;
    if (!seen) return {swf::Twips{kInvalid}, swf::Twips{kInvalid}, swf::Twips{kInvalid}, swf::Twips{kInvalid}};
    return {swf::Twips{saturate_i32(std::floor(x0 * swf::Twips::kTwipsPerPixel))},
            swf::Twips{saturate_i32(std::ceil(x1 * swf::Twips::kTwipsPerPixel))},
            swf::Twips{saturate_i32(std::floor(y0 * swf::Twips::kTwipsPerPixel))},
            swf::Twips{saturate_i32(std::ceil(y1 * swf::Twips::kTwipsPerPixel))}};
}

// Builds all the GPU data of one shape. Nothing is returned only when a pool has no room, which
// tessellate_pending_shapes takes as a reason to try again. Draws too big for a buffer or without
// a usable bitmap are left out, and the rest of the shape is still returned.
std::optional<mesh::Buffers> upload_mesh(
    Descriptors& d, MeshPool& geometry_pool, MeshPool& uniform_pool,
    const std::vector<std::pair<std::uint16_t, pennon_render::BitmapHandle>>& bitmaps, const tess::Mesh& tessellated,
    std::uint16_t id) {
    DrawingState& state = drawing_state(d);
    const std::uint64_t limit = d.limits.max_buffer_size;
    // At least 1, since the rounding of uniform offsets divides by it.
    const std::uint64_t align = std::max<std::uint32_t>(d.limits.min_uniform_buffer_offset_alignment, 1);
    const bool base_vertex = d.base_vertex();

    struct Pending {
        std::variant<mesh::Draw::Color, std::uint32_t, mesh::Draw::Bitmap> type;
        bool aligned = false;
        std::uint64_t v0, v1, i0, i1;
        std::uint32_t num_indices, num_mask_indices, mask_index_first = 0;
        bool stroke;
        bool opaque_strokes = true;
        const tess::Draw* source = nullptr;
    };
    std::vector<Pending> pending;
    pending.reserve(tessellated.draws.size());

    std::uint64_t vertex_estimate = 0, index_estimate = 0;
    for (const auto& draw : tessellated.draws) {
        // Gradient and bitmap draws with stroke data for every vertex take 24 bytes a vertex:
        // position 8, texture position 8, direction 4, key 4. All others take 20. The rule is
        // repeated where the vertices are written, and the two must agree for the estimate to
        // hold.
        const bool stroke_uv = !std::holds_alternative<tess::DrawType::Color>(draw.draw_type.value) &&
                               !draw.stroke_data.empty() && draw.stroke_data.size() == draw.vertices.size();
        vertex_estimate += draw.vertices.size() * (stroke_uv ? 24 : 20) + (base_vertex ? 20 : 0);
        index_estimate += (draw.indices.size() + draw.mask_indices.size()) * 4;
    }
    std::vector<std::uint8_t> vertices, indices, uniforms;
    // Room for the indices as well, because they are appended to this array before the upload.
    vertices.reserve(vertex_estimate + index_estimate);
    indices.reserve(index_estimate);

    // Gradients: a ramp texture and a uniform each, the uniforms in one range.
    std::vector<pennon_webgpu::Texture> ramps;
    std::vector<std::uint64_t> uniform_offsets;
    for (const auto& g : tessellated.gradients) {
        // Rounds up to the device's offset alignment: with 300 bytes used and an alignment of 256,
        // (300 + 255) / 256 * 256 puts the next uniform at 512.
        std::uint64_t at = (uniforms.size() + align - 1) / align * align;
        if (at + kGradientUniformBytes > limit) {
            // Gradients past what one uniform buffer holds are left out with their draws.
            PENNON_WARN(kMeshTarget, "Shape {} is too big to draw all of", id);
            // Stops instead of skipping one, so that a gradient's index stays the same in
            // uniform_offsets, ramps and the tessellated list.
            break;
        }
        uniforms.resize(at, 0);
        uniform_offsets.push_back(at);
        put(uniforms, std::clamp(g.focal_point.to_f32(), -0.98f, 0.98f));
        put(uniforms, static_cast<std::int32_t>(g.interpolation == swf::types::GradientInterpolation::LinearRgb));
        put(uniforms, static_cast<std::int32_t>(g.gradient_type) + 1);
        put(uniforms, static_cast<std::int32_t>(g.spread) + 1);
        put(uniforms, colour_table_last(g.records));
        uniforms.resize(at + kGradientUniformBytes, 0);
        // Linear-light ramps keep 16 bits a channel: in 8 bits dark stops lose most of their steps.
        const bool linear = g.interpolation == swf::types::GradientInterpolation::LinearRgb;
        pennon_webgpu::Texture ramp =
            d.device.create_texture({"gradient ramp",
                                     {256, 1, 1},
                                     1,
                                     1,
                                     linear ? TextureFormat::Rgba16Float : TextureFormat::Rgba8Unorm,
                                     TextureBinding | TextureCopyDst});
        if (linear) {
            const auto texels = linear_light_ramp(g);
            d.queue.write_texture({ramp, 0, {}},
                                  std::span(reinterpret_cast<const std::uint8_t*>(texels.data()), texels.size() * 2),
                                  {0, 2048, std::nullopt}, {256, 1, 1});
        } else {
            d.queue.write_texture({ramp, 0, {}}, gradient_ramp(g), {0, 1024, std::nullopt}, {256, 1, 1});
        }
        ramps.push_back(std::move(ramp));
    }

    for (const auto& draw : tessellated.draws) {
        const auto& dt = draw.draw_type.value;
        const bool is_color = std::holds_alternative<tess::DrawType::Color>(dt);
        const std::size_t nv = draw.vertices.size(), ns = draw.stroke_data.size();
        const bool stroke_uv = !is_color && ns != 0 && ns == nv;
        Pending p{};
        p.source = &draw;
        if (const auto* g = std::get_if<tess::DrawType::Gradient>(&dt)) {
            // This gradient was cut off above and has neither uniform nor ramp, so its draw is
            // dropped.
            if (g->index >= uniform_offsets.size()) continue;
            p.type = g->index;
            const auto& records = tessellated.gradients[g->index].records;
            p.opaque_strokes =
                std::all_of(records.begin(), records.end(), [](const auto& r) { return r.color.a == 255; });
        } else if (const auto* b = std::get_if<tess::DrawType::Bitmap>(&dt)) {
            // The bitmap's pixels aren't looked at here, so its strokes can't be taken as opaque.
            p.opaque_strokes = false;
            auto it = std::find_if(bitmaps.begin(), bitmaps.end(), [&](const auto& e) { return e.first == b->id; });
            if (it == bitmaps.end() || !it->second || it->second->needs_remaking()) continue;
            auto* texture = dynamic_cast<pennon_render_gpu::Texture*>(it->second.get());
            if (!texture) pennon::panic("A shape's bitmap is not a texture of the GPU renderer");
            const auto& extent = texture_descriptor(texture->texture).size;
            // The texture can be smaller than the registered bitmap, if it was scaled down to the
            // device's limit. It is then sampled linearly even when the fill isn't smoothed.
            const bool resized = texture->size.first != extent.width || texture->size.second != extent.height;
            const bool linear = b->is_smoothed || resized;
            // Bind groups are kept on the texture itself, one for each pairing of repeating and
            // linear, so all shapes that use the bitmap share them. The reference lets the first
            // use fill the slot.
            auto& binds = texture->binds[sampler_index(b->is_repeating, linear)];
            if (!binds) {
                BindGroupEntry entries[2];
                entries[0].binding = 0;
                entries[0].texture = texture->texture;
                entries[1].binding = 1;
                entries[1].sampler = state.samplers[sampler_index(b->is_repeating, linear)];
                binds = d.device.create_bind_group(state.layouts.bitmap, entries);
            }
            p.type = mesh::Draw::Bitmap{b->is_smoothed && !resized, b->is_repeating, binds, it->second};
        }
        const std::uint64_t stride = stroke_uv ? 24 : 20;
        std::uint64_t start = vertices.size();
        // Vertices of 20 bytes start at a multiple of 20 so that the draw can be addressed by
        // vertex number. After a draw of three 24-byte vertices the array ends at 72, and the next
        // such draw starts at 80.
        if (base_vertex && !stroke_uv && start % 20) start += 20 - start % 20;
        const std::uint64_t end = start + nv * stride;
        const std::uint64_t index_end = indices.size() + (draw.indices.size() + draw.mask_indices.size()) * 4;
        // Vertices and indices end up in one buffer, so their sum is held against the limit.
        // Nothing has been appended for this draw yet, so it can be skipped with nothing to undo.
        if (end + index_end > limit || index_end > limit) {
            PENNON_WARN(kMeshTarget, "Shape {} is too big to draw all of", id);
            continue;
        }
        vertices.resize(start, 0);
        // Where stroke data covers only some vertices, it belongs to the last ones: with 10
        // vertices and 4 entries, the strokes begin at vertex 6. More entries than vertices can't
        // be matched up, and the ns <= nv tests below then leave them unused.
        const std::size_t first_stroke = ns > nv ? 0 : nv - ns;
        if (is_color) {
            // Only the stroke vertices are looked at, so a see-through fill in the same draw
            // doesn't clear the mark.
            for (std::size_t k = first_stroke; k < nv && ns <= nv; ++k)
                if (draw.vertices[k].color.a != 255) p.opaque_strokes = false;
            for (std::size_t k = 0; k < nv; ++k) {
                const auto& v = draw.vertices[k];
                put(vertices, v.x);
                put(vertices, v.y);
                const std::uint8_t rgba[4] = {v.color.r, v.color.g, v.color.b, v.color.a};
                vertices.insert(vertices.end(), rgba, rgba + 4);
                if (k >= first_stroke && ns <= nv) {
                    const auto& s = draw.stroke_data[k - first_stroke];
                    put(vertices, s.direction_x);
                    put(vertices, s.direction_y);
                    put(vertices, s.key);
                } else {
                    // Zeros of the same 8 bytes as a direction and key, so that fill and stroke
                    // vertices keep one stride.
                    put(vertices, std::uint32_t{0});
                    put(vertices, 0.0f);
                }
            }
        } else {
            const auto& m = std::holds_alternative<tess::DrawType::Gradient>(dt)
                                ? std::get<tess::DrawType::Gradient>(dt).matrix
                                : std::get<tess::DrawType::Bitmap>(dt).matrix;
            // When m.k is 0 the matrix isn't applied. Each vertex gets m.a and m.d unchanged, so
            // the pair is the same over the whole draw, and the last float tells the two cases
            // apart.
            const bool singular = m.k == 0;
            for (std::size_t k = 0; k < nv; ++k) {
                const auto& v = draw.vertices[k];
                put(vertices, v.x);
                put(vertices, v.y);
                if (stroke_uv) {
                    const auto& s = draw.stroke_data[k];
                    if (!singular) {
                        // The stored position stays on the line, but the texture position is
                        // worked out for the edge, half a width away along the direction. For a
                        // vertex at (10, 5) with direction (0, 1) and a half width of 2, the
                        // matrix is applied to (10, 7).
                        const float nx = tess::from_half_flushed(s.direction_x) * draw.half_width;
                        const float ny = tess::from_half_flushed(s.direction_y) * draw.half_width;
                        const float x = v.x + nx, y = v.y + ny;
                        put(vertices, m.a * x + m.c * y + m.tx);
                        put(vertices, m.b * x + m.d * y + m.ty);
                    } else {
                        put(vertices, m.a);
                        put(vertices, m.d);
                    }
                    put(vertices, s.direction_x);
                    put(vertices, s.direction_y);
                    // The key also carries the mark for an unapplied matrix: a key of 0.5 is
                    // stored as -1.5, from which it can be worked out again.
                    put(vertices, singular ? -1.0f - s.key : s.key);
                } else if (!singular) {
                    put(vertices, m.a * v.x + m.c * v.y + m.tx);
                    put(vertices, m.b * v.x + m.d * v.y + m.ty);
                    put(vertices, 1.0f);
                } else {
                    put(vertices, m.a);
                    put(vertices, m.d);
                    put(vertices, 0.0f);
                }
            }
        }
        p.aligned = base_vertex && !stroke_uv;
        p.v0 = start;
        p.v1 = end;
        p.i0 = indices.size();
        const auto* ip = reinterpret_cast<const std::uint8_t*>(draw.indices.data());
        indices.insert(indices.end(), ip, ip + draw.indices.size() * 4);
        p.num_indices = static_cast<std::uint32_t>(draw.indices.size());
        // The mask count comes from the tessellator. If the mask has no triangles of its own,
        // mask_index_first stays 0 and the mask uses the front of the draw's indices; with its own
        // after 30 draw indices, it starts at 30.
        p.num_mask_indices = draw.mask_index_count;
        if (!draw.mask_indices.empty()) {
            // A mask's own triangles follow the draw's.
            const auto* mp = reinterpret_cast<const std::uint8_t*>(draw.mask_indices.data());
            indices.insert(indices.end(), mp, mp + draw.mask_indices.size() * 4);
            p.mask_index_first = p.num_indices;
        }
        p.i1 = indices.size();
        p.stroke = ns != 0 && ns == nv;
        pending.push_back(std::move(p));
    }

    mesh::Buffers out;
    out.ramps = std::move(ramps);
    // Cut to the gradients that were uploaded, so the index test in transformed_ramp_binds also
    // turns away those left out.
    out.gradients.assign(tessellated.gradients.begin(),
                         tessellated.gradients.begin() + static_cast<std::ptrdiff_t>(uniform_offsets.size()));
    // Noted before the indices are appended, as it is where they begin. Both strides are multiples
    // of 4, so the indices stay aligned to their size within the data.
    std::uint64_t vertex_bytes = vertices.size();
    if (!pending.empty()) {
        vertices.insert(vertices.end(), indices.begin(), indices.end());
        out.geometry = geometry_pool.upload(d, vertices);
        if (!out.geometry) return std::nullopt;
    }
    if (!uniforms.empty()) {
        out.uniforms = uniform_pool.upload(d, uniforms);
        if (!out.uniforms) return std::nullopt;
    }
    const std::uint64_t base = out.geometry ? out.geometry->start : 0;
    // One bind group for each gradient, made by the first draw that needs it and shared by later
    // ones.
    std::vector<BindGroup> gradient_groups(uniform_offsets.size());
    out.draws.reserve(pending.size());
    for (auto& p : pending) {
        mesh::Draw draw;
        const std::uint64_t vstart = p.v0 + base;
        // The pool chooses where the data lands, so the alignment made earlier may not survive and
        // is tested again. A start of 4080 gives vertex 204. If the test fails, base_vertex is
        // left as it was, and the byte range set below still locates the vertices.
        if (p.aligned && vstart % 20 == 0 && vstart / 20 < (1ull << 31))
            draw.base_vertex = static_cast<std::int32_t>(vstart / 20);
        draw.vertex_start = vstart;
        draw.vertex_end = p.v1 + base;
        // Offsets so far were relative to the shape's own arrays. With a pool start of 1000 and
        // 600 vertex bytes, an index offset of 24 becomes 1624.
        draw.index_start = p.i0 + base + vertex_bytes;
        draw.index_end = p.i1 + base + vertex_bytes;
        draw.num_indices = p.num_indices;
        draw.num_mask_indices = p.num_mask_indices;
        draw.mask_index_first = p.mask_index_first;
        draw.stroke = p.stroke;
        draw.stroke_ranges = p.source->stroke_ranges;
        draw.opaque_strokes = p.opaque_strokes;
        draw.miter_run = p.source->miter_run;
        if (const auto* gi = std::get_if<std::uint32_t>(&p.type)) {
            // Can't fail for a draw that got this far: its gradient has an entry in
            // uniform_offsets, and adding that entry also put bytes in uniforms.
            if (!out.uniforms) pennon::panic("Gradient draws have uniforms");
            auto& group = gradient_groups[*gi];
            if (!group) {
                BindGroupEntry entries[3];
                entries[0].binding = 0;
                entries[0].buffer = out.uniforms->buffer;
                entries[0].offset = out.uniforms->start + uniform_offsets[*gi];
                entries[0].size = kGradientUniformBytes;
                entries[1].binding = 1;
                entries[1].texture = out.ramps[*gi];
                entries[2].binding = 2;
                entries[2].sampler = state.samplers[sampler_index(false, true)];
                group = d.device.create_bind_group(state.layouts.gradient, entries);
            }
            draw.draw_type = mesh::Draw::Gradient{group, *gi};
        } else if (auto* b = std::get_if<mesh::Draw::Bitmap>(&p.type)) {
            draw.draw_type = std::move(*b);
        }
        out.draws.push_back(std::move(draw));
    }
    return out;
}

}  // namespace pennon_render_gpu
