// Blur steps and atlas compositing as compute passes.
#include "render/gpu/filters/blur_compute.hpp"

#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/frame_buffers.hpp"
#include "render/gpu/texture_pool.hpp"

#include "blur_compute_comp.spv.h"
#include "composite_comp.spv.h"

#include <algorithm>
#include <cmath>

namespace pennon_render_gpu {

using namespace pennon_webgpu;

namespace {

// The weight at which run closes a batch before adding another step. The test comes before the
// step is added, so a batch can end above this, and one huge step still fits in a batch of its
// own.
constexpr std::uint32_t kComputeBatchWeight = 128;

BindGroupLayoutEntry compute_entry(std::uint32_t binding, BindingType type, std::uint64_t size = 0) {
    BindGroupLayoutEntry e;
    e.binding = binding;
    e.visibility = StageCompute;
    e.type = type;
    e.min_binding_size = size;
    return e;
}

// The sum is taken in 64 bits so that adding b - 1 cannot wrap for 32-bit inputs. 65 over 64 gives
// 2, and 0 gives 0; b must not be 0.
std::uint32_t ceil_div_u32(std::uint64_t a, std::uint64_t b) { return static_cast<std::uint32_t>((a + b - 1) / b); }

ComputePipeline make_compute(Descriptors& d, const char* label, const PipelineLayout& layout,
                             std::span<const std::uint32_t> words) {
    ComputePipelineDescriptor desc;
    desc.label = label;
    desc.layout = layout;
    desc.module = d.device.create_shader_module(words);
    return d.device.create_compute_pipeline(desc);
}

// Records, the dispatch uniform and the workgroup grid of one batch.
void dispatch_batch(Descriptors& d, ComputePass& pass, UploadBuffers& uploads, const BindGroupLayout& layout,
                    std::vector<BindGroupEntry> entries, std::uint32_t records_binding,
                    std::span<const std::uint8_t> records, std::uint32_t count, std::uint32_t total) {
    // At least 1, so that the column count below cannot become 0 through the limit.
    const std::uint32_t limit = std::max<std::uint32_t>(d.limits.max_compute_workgroups_per_dimension, 1);
    // The workgroups are laid out as a grid no wider than the device allows. With a limit of
    // 65535, a total of 100000 becomes 65535 columns by 2 rows. The grid can hold more groups than
    // needed, so the uniform carries the true total as well as the column count. total must be
    // above 0, or the row count would divide by 0; both callers dispatch only when some record has
    // workgroups.
    DispatchUniform u{count, total, std::min(total, limit), 0};
    Buffer storage = uploads.upload(d, BufferStorage, records);
    Buffer uniform = filters::upload_value(d, uploads, BufferUniform, u);
    BindGroupEntry r;
    r.binding = records_binding;
    r.buffer = storage;
    r.size = records.size();
    entries.push_back(r);
    BindGroupEntry un;
    // The uniform always takes the binding right after the records: 3 for the blur layout, 4 for
    // the compositing one.
    un.binding = records_binding + 1;
    un.buffer = uniform;
    un.size = sizeof(DispatchUniform);
    entries.push_back(un);
    BindGroup group = d.device.create_bind_group(layout, entries);
    pass.set_bind_group(0, group);
    pass.dispatch_workgroups(u.columns, ceil_div_u32(total, u.columns), 1);
}

}  // namespace

// Turns one step into the numbers the shader reads. first_workgroup stays 0 here, because it
// depends on the steps already in the batch; run fills it in.
ComputeBlurRecord compute_blur_record(const ComputeBlurStep& s) {
    ComputeBlurRecord r{};
    std::copy(s.region.begin(), s.region.end(), r.region);
    std::copy(s.bounds.begin(), s.bounds.end(), r.bounds);
    std::copy(s.reach.begin(), s.reach.end(), r.reach);
    r.offset[0] = s.offset[0];
    r.offset[1] = s.offset[1];
    r.horizontal = s.horizontal ? 1 : 0;
    // The same kernel as blur_kernel, with weights kept in units of 1/255. Size 4 gives a = 1.5, m
    // = 1, edge weight 127 and divisor 3 * 255 + 2 * 127 = 1019, which is blur_kernel's 3.996
    // times 255.
    const float a = (s.size - 1.0f) / 2.0f;
    const float b = std::ceil(a) - 1.0f;
    r.m = std::max(static_cast<std::int32_t>(b), 0);
    r.edge_weight = std::floor((a - b) * 255.0f);
    r.divisor = static_cast<float>(2 * r.m + 1) * 255.0f + 2.0f * r.edge_weight;
    // The stretch of a line given to one workgroup grows with the kernel, between 32 and 512
    // pixels. Size 4 (m = 1) would give 8 and is raised to 32; size 40 (m = 19) gives 80.
    // Computing in 64 bits keeps 4 * m from overflowing.
    r.segment = static_cast<std::uint32_t>(std::clamp<std::int64_t>(4 * std::int64_t{r.m} + 4, 32, 512));
    // A reversed or empty region counts as 0 wide or high, which ends up as zero workgroups and
    // makes run skip the step.
    const std::int64_t w = std::max(s.region[2] - s.region[0], 0), h = std::max(s.region[3] - s.region[1], 0);
    const std::int64_t lines = s.horizontal ? h : w;
    // Lines run along the blur: rows for a horizontal step, columns for a vertical one. A
    // workgroup covers 64 of them.
    r.line_groups = ceil_div_u32(static_cast<std::uint64_t>(lines), 64);
    return r;
}

// A horizontal step of size 4 on a 200 by 100 region has ceil(100 / 64) = 2 line groups and
// ceil(200 / 32) = 7 segments, so 14 workgroups. The record must come from compute_blur_record,
// since a segment of 0 would divide by 0.
std::uint32_t compute_blur_workgroups(const ComputeBlurRecord& r) {
    const std::int64_t w = std::max(r.region[2] - r.region[0], 0), h = std::max(r.region[3] - r.region[1], 0);
    const std::int64_t length = r.horizontal ? w : h;
    return r.line_groups * ceil_div_u32(static_cast<std::uint64_t>(length), r.segment);
}

std::unique_ptr<ComputeBlur> ComputeBlur::make(const Device& device) {
    auto c = std::make_unique<ComputeBlur>();
    // The minimum sizes 96, 160 and 16 are those of ComputeBlurRecord, CompositeRecord and
    // DispatchUniform, so a change to one of those structs has to be made here too. Only layouts
    // are created now; each pipeline waits for its first use.
    const BindGroupLayoutEntry blur[4] = {
        compute_entry(0, BindingType::SampledTexture), compute_entry(1, BindingType::StorageTexture),
        compute_entry(2, BindingType::StorageBuffer, 96), compute_entry(3, BindingType::UniformBuffer, 16)};
    c->bind_group_layout = device.create_bind_group_layout(blur);
    c->pipeline_layout = device.create_pipeline_layout(std::span(&c->bind_group_layout, 1));
    const BindGroupLayoutEntry composite[5] = {
        compute_entry(0, BindingType::SampledTexture), compute_entry(1, BindingType::SampledTexture),
        compute_entry(2, BindingType::StorageTexture), compute_entry(3, BindingType::StorageBuffer, 160),
        compute_entry(4, BindingType::UniformBuffer, 16)};
    c->composite_bind_group_layout = device.create_bind_group_layout(composite);
    c->composite_pipeline_layout = device.create_pipeline_layout(std::span(&c->composite_bind_group_layout, 1));
    return c;
}

const ComputePipeline& ComputeBlur::pipeline(Descriptors& d) {
    // The flag guards the pipeline member, so the reference returned stays valid and unchanged
    // after the first call.
    std::call_once(blur_once_,
                   [&] { blur_pipeline_ = make_compute(d, "Compute blur", pipeline_layout, blur_compute_comp); });
    return blur_pipeline_;
}

const ComputePipeline& ComputeBlur::composite_pipeline(Descriptors& d) {
    std::call_once(composite_once_, [&] {
        composite_pipeline_ = make_compute(d, "Compute composite", composite_pipeline_layout, composite_comp);
    });
    return composite_pipeline_;
}

void ComputeBlur::run(Descriptors& d, CommandEncoder& encoder, UploadBuffers& uploads,
                      const std::vector<ComputeBlurDispatch>& dispatches) {
    bool any = false;
    // Checked first so that a list without steps neither builds the pipeline nor opens an empty
    // pass.
    for (const auto& dispatch : dispatches) any = any || !dispatch.steps.empty();
    if (!any) return;
    const auto& p = pipeline(d);
    ComputePass pass = encoder.begin_compute_pass();
    pass.set_pipeline(p);
    std::vector<ComputeBlurRecord> batch;
    for (const auto& dispatch : dispatches) {
        batch.reserve(dispatch.steps.size());
        std::uint32_t weight = 0, total = 0;
        // Sends the batch as one dispatch and restarts the counts. Workgroups within a dispatch
        // have no order among them, so a step that reads another step's output must sit in a later
        // ComputeBlurDispatch, as apply_computed arranges.
        auto flush = [&] {
            if (!batch.empty()) {
                std::vector<BindGroupEntry> entries;
                entries.reserve(4);  // with the records and the dispatch uniform
                entries.resize(2);
                entries[0].binding = 0;
                entries[0].texture = dispatch.source;
                entries[1].binding = 1;
                entries[1].texture = dispatch.destination;
                dispatch_batch(d, pass, uploads, bind_group_layout, std::move(entries), 2,
                               std::span(reinterpret_cast<const std::uint8_t*>(batch.data()),
                                         batch.size() * sizeof(ComputeBlurRecord)),
                               static_cast<std::uint32_t>(batch.size()), total);
            }
            batch.clear();
            weight = 0;
            total = 0;
        };
        for (const auto& step : dispatch.steps) {
            if (weight >= kComputeBatchWeight) flush();
            // Widened before multiplying, as the area of a large region can exceed 32 bits.
            const std::int64_t pixels = std::int64_t{std::max(step.region[2] - step.region[0], 0)} *
                                        std::max(step.region[3] - step.region[1], 0);
            // Each step costs 1 plus 1 per 4096 pixels. A 256 by 256 region weighs 17, so eight of
            // them reach 136 and the ninth starts a new batch.
            weight += 1 + static_cast<std::uint32_t>(pixels / 4096);
            ComputeBlurRecord r = compute_blur_record(step);
            const std::uint32_t groups = compute_blur_workgroups(r);
            if (groups == 0) continue;
            // Records in a batch own consecutive ranges of workgroups: after a step of 14 groups
            // the next one starts at 14. Skipping steps without groups keeps empty ranges out.
            r.first_workgroup = total;
            total += groups;
            batch.push_back(r);
        }
        // Flushed after every dispatch because the textures are bound per batch and the next
        // dispatch may name others.
        flush();
    }
    pass.end();
}

void ComputeBlur::composite(Descriptors& d, CommandEncoder& encoder, UploadBuffers& uploads,
                            const pennon_webgpu::Texture& input, const pennon_webgpu::Texture& blurred,
                            const pennon_webgpu::Texture& output, const std::vector<CompositeEntry>& entries) {
    std::vector<CompositeRecord> records;
    records.reserve(entries.size());
    std::uint32_t total = 0;
    for (const auto& e : entries) {
        const std::int32_t w = e.place[2] - e.place[0], h = e.place[3] - e.place[1];
        // Empty places are dropped here, so each kept record has at least one workgroup and total
        // is above 0 whenever records is not empty.
        if (w <= 0 || h <= 0) continue;
        CompositeRecord r{};
        std::copy(e.place.begin(), e.place.end(), r.place);
        // A workgroup covers up to 64 pixels of a single row, unlike the blur's 64 lines. A place
        // 100 wide and 10 high takes 2 * 10 = 20 workgroups.
        r.row_groups = ceil_div_u32(static_cast<std::uint64_t>(w), 64);
        r.first_workgroup = total;
        total += r.row_groups * static_cast<std::uint32_t>(h);
        if (const auto* g = std::get_if<CompositeGlow>(&e.what)) {
            // The kind tells the shader which fields count: 0 for a glow, 1 for a matrix, 2 for a
            // copy. The record started zeroed, so fields of the other kinds stay 0.
            r.kind = 0;
            r.color[0] = g->color.r / 255.0f;
            r.color[1] = g->color.g / 255.0f;
            r.color[2] = g->color.b / 255.0f;
            r.color[3] = g->color.a / 255.0f;
            // Strength is 8.8 fixed point, so 256 becomes 1.0 and 384 becomes 1.5.
            r.strength = static_cast<float>(g->strength) / 256.0f;
            r.inner = (g->flags & 0x80) ? 1 : 0;
            r.knockout = (g->flags & 0x40) ? 1 : 0;
            r.composite_source = (g->flags & 0x20) ? 1 : 0;
            r.blur_offset[0] = g->offset_x;
            r.blur_offset[1] = g->offset_y;
            r.blur_is_input = g->blur_is_input ? 1 : 0;
        } else if (const auto* m = std::get_if<CompositeMatrix>(&e.what)) {
            r.kind = 1;
            std::copy(std::begin(m->matrix), std::end(m->matrix), r.matrix);
        } else {
            r.kind = 2;
        }
        records.push_back(r);
    }
    if (records.empty()) return;
    const auto& p = composite_pipeline(d);
    ComputePass pass = encoder.begin_compute_pass();
    pass.set_pipeline(p);
    // All entries share these three textures and a single dispatch, so places that overlap would
    // be written in no fixed order.
    std::vector<BindGroupEntry> binds(3);
    binds[0].binding = 0;
    binds[0].texture = input;
    binds[1].binding = 1;
    binds[1].texture = blurred;
    binds[2].binding = 2;
    binds[2].texture = output;
    dispatch_batch(
        d, pass, uploads, composite_bind_group_layout, std::move(binds), 3,
        std::span(reinterpret_cast<const std::uint8_t*>(records.data()), records.size() * sizeof(CompositeRecord)),
        static_cast<std::uint32_t>(records.size()), total);
    pass.end();
}

namespace blur {

std::unique_ptr<FilterTarget> apply_computed(ComputeBlur& compute, Descriptors& d, TexturePool& pool,
                                             CommandEncoder& encoder, UploadBuffers& uploads,
                                             const FilterSource& source, const std::vector<BlurStep>& steps) {
    if (steps.empty()) return nullptr;
    // The targets can be larger than the blurred region, which always starts at (0, 0) and has the
    // source's size.
    const std::uint32_t w = std::max(source.size[0], source.target_size[0]);
    const std::uint32_t h = std::max(source.size[1], source.target_size[1]);
    constexpr std::uint32_t usage =
        TextureCopySrc | TextureCopyDst | TextureBinding | TextureStorage | TextureRenderAttachment;
    std::unique_ptr<FilterTarget> targets[2];
    // A single step needs only one target; from two steps on, two targets take turns however many
    // steps follow.
    const std::size_t count = std::min<std::size_t>(steps.size(), 2);
    for (std::size_t i = 0; i < count; ++i)
        targets[i] = std::make_unique<FilterTarget>(d, pool, w, h, TextureFormat::Rgba8Unorm, 1, usage, true);
    const auto sw = static_cast<std::int32_t>(source.size[0]), sh = static_cast<std::int32_t>(source.size[1]);
    const auto& src = texture_descriptor(source.texture).size;
    // The source is smaller than its target on some axis, so the first step may read only the
    // source's own rectangle.
    const bool inside = source.size[0] < source.target_size[0] || source.size[1] < source.target_size[1];
    std::vector<ComputeBlurDispatch> dispatches;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        ComputeBlurStep s;
        s.region = {0, 0, sw, sh};
        s.reach = s.region;
        s.size = steps[i].size;
        s.horizontal = steps[i].horizontal;
        // One dispatch per step, because each step after the first reads what the one before
        // wrote.
        ComputeBlurDispatch dispatch;
        dispatch.destination = targets[i % 2]->texture();
        if (i == 0) {
            const auto px = static_cast<std::int32_t>(source.point[0]), py = static_cast<std::int32_t>(source.point[1]);
            // The region is written from (0, 0), but its pixels lie at the source's point. With
            // point (10, 20), size 100 by 50 and target 128 by 64, the reads stay within 10, 20 to
            // 110, 70. Without that limit the kernel may reach neighbouring pixels across the
            // whole source texture.
            s.offset = {px, py};
            s.bounds = inside ? std::array<std::int32_t, 4>{px, py, px + sw, py + sh}
                              : std::array<std::int32_t, 4>{0, 0, static_cast<std::int32_t>(src.width),
                                                            static_cast<std::int32_t>(src.height)};
            dispatch.source = source.texture;
        } else {
            // Later steps read a target whose content starts at (0, 0), so the offset stays 0 and
            // reads stop at the region's edge.
            s.bounds = s.region;
            dispatch.source = targets[(i + 1) % 2]->texture();
        }
        dispatch.steps.push_back(s);
        dispatches.push_back(std::move(dispatch));
    }
    compute.run(d, encoder, uploads, dispatches);
    // Steps alternate between targets by index, so the last index tells which one holds the
    // result; the other is released on return.
    return std::move(targets[(steps.size() - 1) % 2]);
}

}  // namespace blur

}  // namespace pennon_render_gpu
