/*
 * Turns recorded command lists into render passes on a target texture. A Surface method sets up a
 * CommandTarget and a SurfaceBatch, then runs a GpuCommandHandler, which asks the batch for layers
 * and bind groups while recording and hands it chunks through a callback. The batch joins
 * neighbouring draw chunks into one pass and copies what lies under a blend between passes. Mask
 * depth, mask state and waiting blends live in the batch and carry over from pass to pass, so
 * chunks have to be drawn in the order they were recorded. A cache's picture may instead be queued
 * on an atlas, whose pages are drawn many caches to a pass.
 */
#include "render/gpu/frame/surface.hpp"

#include "base/panic.hpp"
#include "render/gpu/active_frame.hpp"
#include "render/gpu/cache_pages.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/gpu_profiler.hpp"
#include "render/gpu/device/unverified.hpp"
#include "render/gpu/frame/atlas.hpp"
#include "render/gpu/frame/cache_atlas.hpp"
#include "render/gpu/frame/commands.hpp"
#include "render/gpu/frame/packed_lists.hpp"
#include "render/gpu/frame/shader_blend.hpp"
#include "render/gpu/frame/target.hpp"
#include "render/gpu/frame_buffers.hpp"
#include "render/gpu/mesh.hpp"
#include "render/gpu/reports.hpp"

#include <algorithm>
#include <deque>

namespace pennon_render_gpu {

using namespace pennon_webgpu;
using pennon_render::StageQuality;

// Named, not anonymous: SurfaceBatch, which has linkage, holds these.
namespace surface_parts {
// A part of the picture a pass is drawn in: the whole target, or one redraw rectangle.
struct DrawnPart {
    // Empty for the whole target, which then gets no scissor of its own.
    std::optional<PixelRect> rect;
    // Tested against a draw's hint byte: the draw is issued in this part only when they share a
    // bit. 255 matches every hint but 0.
    std::uint8_t bit = 255;
};
// A complex blend of a layer waiting, with the copy of what is under it, to ride in the next pass.
struct PendingBlend {
    // The pixels of the target in rect as they were when the blend was queued. They have to stay
    // alive until the pass that samples them is recorded.
    TargetTexture backdrop;
    pennon_webgpu::Texture layer;
    BindGroup binds;
    // rect becomes the viewport, so it places the layer; within becomes the scissor, so it limits
    // which of those pixels are written. within never reaches outside rect.
    PixelRect rect, within;
    std::uint8_t hint = 255;
    // The batch's mask depth and mask state at the moment of queueing, from which the stencil
    // reference is worked out when the blend is drawn.
    std::int32_t mask_depth = 0;
    bool with_stencil = false;
    MaskState mask_state = MaskState::NoMask;
    ComplexBlend index = ComplexBlend::Multiply;
};
// Where a list of a layer atlas page is drawn: its slot, with the globals of the slot's size.
struct ListPlace {
    // In pixels of the page. It serves as viewport and scissor, while the globals are made for its
    // width and height, so a list recorded for a small picture of its own lands in the slot
    // unchanged.
    PixelRect slot;
    BindGroup globals;
};
}  // namespace surface_parts
using surface_parts::DrawnPart;
using surface_parts::ListPlace;
using surface_parts::PendingBlend;

// One picture's drawing: the layers recording asks for and the batches it hands over.
class SurfaceBatch final : public LayerSource {
public:
    SurfaceBatch(Surface& surface, Descriptors& d, ActiveFrame& frame, TexturePool& pool, CommandTarget& target)
        : s_(surface), d_(d), frame_(frame), pool_(pool), target_(target), state_(drawing_state(d)) {
        // The whole target (a picture apiece for every cache) needs no list of its own.
        if (!s_.scissors_) {
            parts_ = std::span(&whole_, 1);
            return;
        }
        // Rectangle i answers to hint bit i % 8, so rectangles 0 and 8 share bit 1. A draw hinted
        // for one of them is then issued for the other as well, where the scissor cuts it to that
        // rectangle.
        for (std::size_t i = 0; i < s_.scissors_->rects.size(); ++i) {
            const auto& r = s_.scissors_->rects[i];
            scissor_parts_.push_back(
                {PixelRect{r.x_min, r.y_min, r.x_max, r.y_max}, static_cast<std::uint8_t>(1u << (i % 8))});
        }
        // Taken after the loop, since a push_back can move the vector's storage and leave an
        // earlier span dangling.
        parts_ = scissor_parts_;
    }
    // parts_ points into whole_ or scissor_parts_ of this same object, so a copy would go on
    // reading the source's members.
    SurfaceBatch(const SurfaceBatch&) = delete;
    SurfaceBatch& operator=(const SurfaceBatch&) = delete;

    // Draws the commands with a nested Surface, batch and recording on the same encoder. As this
    // happens while the outer list is still being recorded, the layer's passes are in the encoder
    // before the pass that samples the layer.
    pennon_webgpu::Texture draw_layer(pennon_render::CommandList commands, const PixelRect& rect) override {
        const std::uint32_t w = rect.x_max - rect.x_min, h = rect.y_max - rect.y_min;
        // Its own picture, cleared to transparent, at its place in this one.
        Surface layer(w, h, s_.format_, s_.sample_count_, s_.quality_);
        // Origins add up through nested layers: a layer at x 30 of a picture whose own origin is
        // 100 gets 130. The commands can so keep the coordinates they were recorded with.
        layer.set_origin(s_.origin_.first + rect.x_min, s_.origin_.second + rect.y_min);
        layer.set_group_each_blend(s_.group_each_blend_);
        layer.set_shader_blends(s_.shader_blends_);
        layer.set_glyphs(s_.glyphs_);
        CommandTarget drawn =
            layer.draw_commands(d_, frame_, pool_, std::move(commands), TargetStart{TargetStart::Clear{{0, 0, 0, 0}}});
        // The recording gives the layer back to the pool once it is drawn.
        return std::move(drawn).take_color_texture().release();
    }
    BindGroup bitmap_binds(const pennon_webgpu::Texture& texture, bool linear) override {
        BindGroupEntry entries[2];
        entries[0].binding = 0;
        entries[0].texture = texture;
        entries[1].binding = 1;
        entries[1].sampler = state_.samplers[sampler_index(false, linear)];
        return d_.device.create_bind_group(state_.layouts.bitmap, entries);
    }
    BindGroup page_binds(const CachePage& page, bool linear) override { return page.bind_group(d_, linear); }
    // A mesh without buffers has no ramps and yields an empty group; draw_run skips the shape of
    // such a mesh before it looks at any group.
    BindGroup gradient_binds(const mesh::Mesh& m, std::uint32_t gradient, const swf::ColorTransform& ct) override {
        if (!m.buffers) return {};
        return transformed_ramp_binds(d_, *m.buffers, gradient, ct);
    }
    // The mask layout is shared: pend_blend and complex_binds fill it with a layer at binding 0
    // and its backdrop at binding 1. A change to the layout has to be made in all three places.
    BindGroup mask_binds(const pennon_webgpu::Texture& maskee, const pennon_webgpu::Texture& mask) override {
        BindGroupEntry entries[3];
        entries[0].binding = 0;
        entries[0].texture = maskee;
        entries[1].binding = 1;
        entries[1].texture = mask;
        entries[2].binding = 2;
        entries[2].sampler = state_.samplers[sampler_index(false, false)];
        return d_.device.create_bind_group(state_.layouts.mask, entries);
    }
    std::uint64_t transient_limit() const override { return pool_.transient_limit(); }
    bool make_atlas_page(LayerAtlas& page) override {
        // The page is drawn into, sampled by the draws of its layers, and is the destination of
        // the copy when draw_atlas_page goes through a smaller texture, hence TextureCopyDst. When
        // the pool has no texture to give, the result is false and the page's bind group is left
        // alone.
        page.texture = pool_.take(
            d_, {"layer atlas",
                 {page.size, page.size, 1},
                 1,
                 1,
                 s_.format_,
                 TextureRenderAttachment | TextureBinding | TextureCopySrc | TextureCopyDst | fetch_usage(d_)});
        if (!page.texture) return false;
        page.binds = bitmap_binds(page.texture, false);
        return true;
    }
    void draw_atlas_page(LayerAtlas& page) override;
    void release_atlas_page(LayerAtlas& page) override {
        // The group goes first, so that the page holds no reference to a texture the pool can hand
        // to somebody else.
        page.binds = nullptr;
        pool_.give(std::move(page.texture));
    }

    void draw(std::vector<Chunk>& batch, bool last);
    // The caches placed on a cache atlas page, in one pass on `page`; their lists are given back.
    void draw_cache_page(CommandTarget& page, std::span<const Surface::PagePlace> places);
    void give_back(DrawList& list);

private:
    // Draws a run of draw chunks in one pass on `target`; with places, each list within its slot
    // of a layer atlas page (the lists are then the page's to give back). Without `resolve` the
    // pass leaves the resolve to the copy that follows it.
    void draw_run(std::vector<Chunk*>& run, CommandTarget& target, std::span<const ListPlace> places = {},
                  const char* atlas_label = "Layer atlas", bool resolve = true);
    // Whether the chunk reads regions of the target by copying them.
    static bool copies_target(const Chunk& next);
    void draw_shader_blend(Chunk& chunk);
    // Copies what is under the blend and keeps it pending; false where the target cannot be copied from.
    bool pend_blend(GroupedBlend& blend, bool in_mask);
    // The pending blends in a pass of their own.
    void draw_pending_blends();
    // The pending blends drawn in `pass` within a part of the picture (the caller restores its state).
    void draw_pending_in(RenderPass& pass, bool with_stencil, const DrawnPart& part);
    void drop_pending();
    void draw_blends(std::vector<GroupedBlend>& blends);
    // A complex blend inside masks: over a snapshot of what is under it, where the stencil holds the mask depth.
    void draw_masked_blend(GroupedBlend& blend);
    BindGroup complex_binds(const pennon_webgpu::Texture& layer);
    // Scissors the pass to the blend's rectangle within each part it is drawn in, drawing its layer's quad.
    void draw_in_parts(RenderPass& pass, const GroupedBlend& b, std::uint32_t first);
    // One quad per blend over its rectangle (positions in 0..1 of the target, the layer's coordinates),
    // in a buffer of this frame's uploads; bound to the pass.
    void bind_blend_quads(RenderPass& pass, std::span<const GroupedBlend> blends);

    Surface& s_;
    Descriptors& d_;
    ActiveFrame& frame_;
    TexturePool& pool_;
    CommandTarget& target_;
    DrawingState& state_;
    DrawnPart whole_{std::nullopt, 255};
    std::vector<DrawnPart> scissor_parts_;
    std::span<const DrawnPart> parts_;
    std::int32_t depth_ = 0;
    MaskState mask_state_ = MaskState::NoMask;
    std::vector<PendingBlend> pending_;
};

// Call this only once the pass using the list is recorded: it moves the layer textures out of the
// commands and back to the pool, after which the commands cannot be drawn again.
void SurfaceBatch::give_back(DrawList& list) {
    for (DrawCommand& c : list.commands) {
        if (c.texture) pool_.give(std::move(c.texture));
        if (c.second) pool_.give(std::move(c.second));
    }
    list.give_back(frame_.transforms);
}

// Takes the chunks from the front of a queue. Draw chunks collect in a run that becomes one pass,
// and any other kind ends the run. The batch is empty on return, and the target's colour texture
// has had any resolve still owed to it.
void SurfaceBatch::draw(std::vector<Chunk>& batch, bool last) {
    // The first batch shows whether the picture is one pass of plain draws: the whole picture in
    // one run of draw lists.
    bool plain = last, blends_or_stencil = false;
    for (const Chunk& c : batch) {
        plain = plain && c.kind == Chunk::Kind::Draw;
        blends_or_stencil = blends_or_stencil || c.kind != Chunk::Kind::Draw || c.needs_stencil;
    }
    // Decided before the first pass from the whole batch. A last batch of three draw chunks
    // without masks gives (true, false); with a blend among them it gives (false, true). A batch
    // that is not the last is never plain, as more passes may follow.
    target_.allocate_samples(plain, blends_or_stencil);
    // Pointers, because a group's content chunks are later put in at the front. They are pushed in
    // reverse, so contents A and B ahead of a queued C come out as A, B, C. Everything pointed to
    // belongs to batch, which is not changed before it is cleared at the end.
    std::deque<Chunk*> todo;
    for (Chunk& c : batch) todo.push_back(&c);
    std::vector<Chunk*> run;
    while (!todo.empty()) {
        Chunk* c = todo.front();
        todo.pop_front();
        if (c->kind == Chunk::Kind::Draw) {
            run.push_back(c);
            // Draw, Draw, Blend, Draw makes a pass of two lists and a pass of one; the blend
            // between them can ride at the start of the second pass.
            if (todo.empty() || todo.front()->kind != Chunk::Kind::Draw) {
                draw_run(run, target_, {}, "Layer atlas", todo.empty() || !copies_target(*todo.front()));
                run.clear();
            }
            continue;
        }
        if (c->kind == Chunk::Kind::Blend && c->shader) {
            // The shader reads the picture so far, so blends still waiting have to be in it first.
            draw_pending_blends();
            draw_shader_blend(*c);
            continue;
        }
        if (c->kind == Chunk::Kind::Blend) {
            // When pend_blend refuses, it has not taken the layer, and the slower ways below can
            // still use it. They draw at once, in a pass of their own.
            if (pend_blend(c->blend, c->in_mask)) continue;
            if (c->in_mask) {
                draw_masked_blend(c->blend);
                continue;
            }
            std::vector<GroupedBlend> one;
            one.push_back(std::move(c->blend));
            draw_blends(one);
            continue;
        }
        // The snapshots taken for a group have to contain the blends that came before it.
        draw_pending_blends();
        // The group's draws that read the backdrop read it as it was before any of the group is drawn.
        if (!c->content_rects.empty() && !c->content_chunks.empty()) {
            // The clear may still be waiting for a first pass. Without this the snapshot would
            // hold whatever the texture held before.
            target_.ensure_cleared(frame_.encoder);
            target_.snapshot_regions(frame_.encoder, c->content_rects);
        }
        draw_blends(c->blends);
        // The group's own draws come next, in order.
        for (auto it = c->content_chunks.rbegin(); it != c->content_chunks.rend(); ++it) todo.push_front(&*it);
    }
    // No further pass of this batch will carry the waiting blends. The resolve comes after them,
    // as it may have been put off by a run that expected a copy to follow.
    draw_pending_blends();
    target_.settle_resolve(frame_.encoder);
    batch.clear();
}

bool SurfaceBatch::copies_target(const Chunk& next) {
    // A complex blend copies (and resolves) just the regions it reads; a shader blend reads the
    // resolved picture, and a group's blends are drawn onto it.
    if (next.kind == Chunk::Kind::Blend) return !next.shader;
    // With blends in the group, draw_blends settles the resolve straight away, so leaving it out
    // of the run's pass would gain nothing. Without them only the regions read by the content
    // draws are wanted.
    return next.kind == Chunk::Kind::Blends && next.blends.empty() && !next.content_chunks.empty();
}

// True means the blend is dealt with: either queued, or dropped because nothing of it lies on the
// target. False leaves the layer with the caller.
bool SurfaceBatch::pend_blend(GroupedBlend& b, bool in_mask) {
    if (!target_.copyable()) return false;
    // Cuts the rectangle to the target. On a target 800 wide, 700..900 becomes 700..800, and
    // 810..900 becomes 800..800, which is empty.
    const PixelRect r{std::min(b.rect.x_min, target_.width()), std::min(b.rect.y_min, target_.height()),
                      std::min(b.rect.x_max, target_.width()), std::min(b.rect.y_max, target_.height())};
    if (r.empty()) {
        pool_.give(std::move(b.layer));
        return true;
    }
    // The copy taken next has to include the earlier blend. As this empties the queue each time,
    // pending_ never holds more than one blend, which is why looking at its front is enough
    // elsewhere.
    draw_pending_blends();
    TargetTexture backdrop = target_.copy_to_blend_buffer(frame_.encoder, r);
    if (!backdrop) return false;
    BindGroupEntry entries[3];
    entries[0].binding = 0;
    entries[0].texture = b.layer;
    entries[1].binding = 1;
    entries[1].texture = backdrop.texture();
    entries[2].binding = 2;
    entries[2].sampler = state_.samplers[sampler_index(false, false)];
    PendingBlend p;
    p.binds = d_.device.create_bind_group(state_.layouts.mask, entries);
    p.backdrop = std::move(backdrop);
    p.layer = std::move(b.layer);
    p.rect = r;
    // The part to write is cut to the clamped rectangle too, since it ends up as a scissor and has
    // to stay within the target.
    const PixelRect within = b.within.value_or(r);
    p.within = {std::max(within.x_min, r.x_min), std::max(within.y_min, r.y_min), std::min(within.x_max, r.x_max),
                std::min(within.y_max, r.y_max)};
    p.hint = b.hint;
    // Blends are queued between runs, when these members hold the state that the last run left
    // behind. A blend in an open mask is so drawn at the depth its place in the list calls for.
    p.mask_depth = depth_;
    p.with_stencil = in_mask;
    p.mask_state = mask_state_;
    p.index = static_cast<ComplexBlend>(b.mode);
    pending_.push_back(std::move(p));
    return true;
}

// Leaves its own pipeline, scissor, bind group 0, vertex buffer and stencil reference in the pass;
// only the viewport is put back. draw_run resets its record of these before it goes on.
void SurfaceBatch::draw_pending_in(RenderPass& pass, bool with_stencil, const DrawnPart& part) {
    for (const PendingBlend& p : pending_) {
        if ((p.hint & part.bit) == 0) continue;
        PixelRect r = p.within;
        if (part.rect)
            r = {std::max(r.x_min, part.rect->x_min), std::max(r.y_min, part.rect->y_min),
                 std::min(r.x_max, part.rect->x_max), std::min(r.y_max, part.rect->y_max)};
        if (r.empty()) continue;
        const bool masked = with_stencil && p.mask_state != MaskState::NoMask;
        pass.set_pipeline(pending_blend(d_, s_.format_, p.index, s_.sample_count_, with_stencil, masked));
        if (masked) {
            // Masked content is drawn at the depth itself, while the shapes of a mask still being
            // drawn go against the depth outside it. At depth 2 that is reference 2 for content
            // and 1 for a mask. The max below keeps the conversion to unsigned from wrapping.
            const std::int32_t ref = p.mask_state == MaskState::DrawMaskStencil ? p.mask_depth - 1 : p.mask_depth;
            pass.set_stencil_reference(static_cast<std::uint32_t>(std::max(ref, 0)));
        }
        pass.set_bind_group(0, p.binds);
        // The viewport stretches the three vertices' cover over the blend's rectangle, and the
        // scissor then cuts it to the part being redrawn. Moving the viewport instead of the
        // scissor would shift the layer.
        pass.set_viewport(p.rect.x_min, p.rect.y_min, p.rect.x_max - p.rect.x_min, p.rect.y_max - p.rect.y_min);
        pass.set_scissor_rect(r.x_min, r.y_min, r.x_max - r.x_min, r.y_max - r.y_min);
        pass.set_vertex_buffer(0, state_.quad.cover_pos_uv);
        pass.draw(3, 1, 0, 0);
    }
    // Later draws of the same pass place themselves over the full target and would otherwise be
    // squeezed into the last blend's rectangle.
    pass.set_viewport(0, 0, target_.width(), target_.height());
}

// Used when no following pass can carry the blends. Nothing is recorded for an empty queue, so
// callers need not check first.
void SurfaceBatch::draw_pending_blends() {
    if (pending_.empty()) return;
    ColorAttachment color = target_.attachments();
    RenderPassDescriptor desc{"Pending blends", {color}, std::nullopt};
    const bool with_stencil = pending_.front().with_stencil;
    if (with_stencil) {
        // Without a stencil attachment the masks around the blend cannot be applied; the blend is
        // then dropped undrawn and its layer still goes back to the pool.
        auto stencil = target_.stencil_attachment();
        if (!stencil) {
            drop_pending();
            return;
        }
        desc.depth_stencil = *stencil;
    }
    perf::RENDER_PASSES.fetch_add(1, std::memory_order_relaxed);
    if (color.resolve_target) perf::RESOLVES.fetch_add(1, std::memory_order_relaxed);
    RenderPass pass = frame_.encoder.begin_render_pass(desc);
    for (const DrawnPart& part : parts_) draw_pending_in(pass, with_stencil, part);
    pass.end();
    drop_pending();
}

// Only to be called after the pass drawing the blends has ended, or when they are given up:
// backdrop and layer can both be reused from here on.
void SurfaceBatch::drop_pending() {
    for (PendingBlend& p : pending_) {
        p.backdrop = TargetTexture();
        pool_.give(std::move(p.layer));
    }
    pending_.clear();
}

void SurfaceBatch::draw_blends(std::vector<GroupedBlend>& blends) {
    if (blends.empty()) return;
    std::vector<PixelRect> regions;
    // One region per blend, cut to what the blend may write. The same list serves the snapshot
    // before the pass and the update of the samples after it.
    for (const GroupedBlend& b : blends) regions.push_back(b.within.value_or(b.rect));
    // What is under the blends includes the picture's clear; they are drawn onto the resolved picture.
    target_.ensure_cleared(frame_.encoder);
    target_.settle_resolve(frame_.encoder);
    // All blends of the group read this one snapshot, so none of them sees the result of another.
    // If it cannot be taken, the blends are skipped, but their layers are given back below all the
    // same.
    if (target_.snapshot_regions(frame_.encoder, regions)) {
        // Each blend replaces whole pixels: drawn on the picture's colour texture, whose pixels then
        // become a multisampled frame buffer's samples in the blends' regions.
        ColorAttachment onto;
        // The single-sampled colour texture itself and not target_.attachments(), with its content
        // loaded, because the pass writes only the pixels within the scissors.
        onto.view = target_.color_texture();
        onto.load = LoadOp::Load;
        perf::RENDER_PASSES.fetch_add(1, std::memory_order_relaxed);
        RenderPass pass = frame_.encoder.begin_render_pass({"Complex blend", {onto}, std::nullopt});
        bind_blend_quads(pass, blends);
        std::uint32_t first = 0;
        for (GroupedBlend& b : blends) {
            pass.set_pipeline(complex_blend(d_, s_.format_, static_cast<ComplexBlend>(b.mode)));
            pass.set_bind_group(0, complex_binds(b.layer));
            draw_in_parts(pass, b, first);
            // Each blend has six vertices in the shared buffer, so the third blend starts at
            // vertex 12.
            first += 6;
        }
        pass.end();
        // Without this, a later pass on the multisampled buffer would resolve its older samples
        // over the blended pixels.
        target_.take_samples_from_color_texture(frame_.encoder, regions);
    }
    for (GroupedBlend& b : blends) pool_.give(std::move(b.layer));
    blends.clear();
}

// Binds the target's current snapshot, so it has to be called after snapshot_regions has
// succeeded.
BindGroup SurfaceBatch::complex_binds(const pennon_webgpu::Texture& layer) {
    BindGroupEntry entries[3];
    entries[0].binding = 0;
    entries[0].texture = layer;
    entries[1].binding = 1;
    entries[1].texture = target_.snapshot();
    entries[2].binding = 2;
    entries[2].sampler = state_.samplers[sampler_index(false, false)];
    return d_.device.create_bind_group(state_.layouts.mask, entries);
}

void SurfaceBatch::bind_blend_quads(RenderPass& pass, std::span<const GroupedBlend> blends) {
    std::vector<float> v;
    // Six vertices of five floats: a position, the layer's coordinates and a constant 1.
    v.reserve(blends.size() * 30);
    const float w = static_cast<float>(s_.width_), h = static_cast<float>(s_.height_);
    for (const GroupedBlend& b : blends) {
        // On a target 800 wide, a blend over 200..400 runs from 0.25 to 0.5. The quad covers the
        // whole rectangle even when within is smaller, so the layer keeps its scale and the
        // scissor does the cutting.
        const float x0 = b.rect.x_min / w, y0 = b.rect.y_min / h, x1 = b.rect.x_max / w, y1 = b.rect.y_max / h;
        const float quad[30] = {x0, y0, 0, 0, 1, x1, y0, 1, 0, 1, x1, y1, 1, 1, 1,
                                x0, y0, 0, 0, 1, x1, y1, 1, 1, 1, x0, y1, 0, 1, 1};
        v.insert(v.end(), quad, quad + 30);
    }
    // The size is in bytes, four to a float, or 120 for each blend.
    Buffer buffer = frame_.uploads.upload(d_, BufferVertex,
                                          std::span(reinterpret_cast<const std::uint8_t*>(v.data()), v.size() * 4));
    pass.set_vertex_buffer(0, buffer);
}

// first selects the blend's quad in the buffer bound by bind_blend_quads. The same quad is drawn
// once for each part whose bit is in the hint.
void SurfaceBatch::draw_in_parts(RenderPass& pass, const GroupedBlend& b, std::uint32_t first) {
    for (const DrawnPart& part : parts_) {
        if ((b.hint & part.bit) == 0) continue;
        PixelRect r = b.within.value_or(b.rect);
        if (part.rect) {
            r = {std::max(r.x_min, part.rect->x_min), std::max(r.y_min, part.rect->y_min),
                 std::min(r.x_max, part.rect->x_max), std::min(r.y_max, part.rect->y_max)};
        }
        // Unlike in pend_blend, the rectangle has not been cut to the picture yet, and WebGPU does
        // not accept a scissor that reaches outside the attachment.
        r.x_max = std::min(r.x_max, s_.width_);
        r.y_max = std::min(r.y_max, s_.height_);
        if (r.empty()) continue;
        pass.set_scissor_rect(r.x_min, r.y_min, r.x_max - r.x_min, r.y_max - r.y_min);
        pass.draw(6, 1, first, 0);
    }
}

// The fallback for a blend in a mask that could not be queued. When either the snapshot or the
// stencil is missing, nothing is drawn, and the layer goes back to the pool.
void SurfaceBatch::draw_masked_blend(GroupedBlend& b) {
    target_.ensure_cleared(frame_.encoder);
    const PixelRect regions[] = {b.within.value_or(b.rect)};
    if (target_.snapshot_regions(frame_.encoder, regions)) {
        // The target's own attachments are used here, samples included: a stencil attachment has
        // to have the same sample count as the colour it is paired with.
        ColorAttachment color = target_.attachments();
        auto stencil = target_.stencil_attachment();
        if (stencil) {
            RenderPassDescriptor desc{"Complex blend in masks", {color}, std::nullopt};
            desc.depth_stencil = *stencil;
            perf::RENDER_PASSES.fetch_add(1, std::memory_order_relaxed);
            if (color.resolve_target) perf::RESOLVES.fetch_add(1, std::memory_order_relaxed);
            RenderPass pass = frame_.encoder.begin_render_pass(desc);
            pass.set_pipeline(complex_blend(d_, s_.format_, static_cast<ComplexBlend>(b.mode), s_.sample_count_, true));
            pass.set_bind_group(0, complex_binds(b.layer));
            bind_blend_quads(pass, std::span(&b, 1));
            // depth_ is the reference that draw_run sets for content inside the open masks.
            pass.set_stencil_reference(static_cast<std::uint32_t>(std::max(depth_, 0)));
            draw_in_parts(pass, b, 0);
            pass.end();
        }
    }
    pool_.give(std::move(b.layer));
}

void SurfaceBatch::draw_shader_blend(Chunk& chunk) {
    GroupedBlend& b = chunk.blend;
    // The runner draws into the target's attachment with the surface's sample count, so the
    // samples have to be there before anything is copied or drawn.
    target_.allocate_samples(false, true);
    const pennon_webgpu::Texture& under = target_.color_texture();
    // An empty texture counts as one that cannot be copied from, and its descriptor is not read.
    const bool copies = under && (texture_descriptor(under).usage & TextureCopySrc) != 0;
    // A texture handed in that cannot be copied from is drawn into a copy that can be read.
    TargetTexture drawn_copy;
    if (!copies)
        drawn_copy = TargetTexture::pooled(pool_, pool_.take(d_, {"shader blend background",
                                                                  {target_.width(), target_.height(), 1},
                                                                  1,
                                                                  1,
                                                                  s_.format_,
                                                                  TextureBinding | TextureRenderAttachment}));
    const pennon_webgpu::Texture& background = copies ? target_.update_blend_buffer().texture() : drawn_copy.texture();
    // The clear and any resolve that was put off have to reach the colour texture before it is
    // read as the background below.
    target_.ensure_cleared(frame_.encoder);
    target_.settle_resolve(frame_.encoder);
    if (background && s_.shader_blends_) {
        // What is under the layer: the whole picture so far.
        if (copies)
            frame_.encoder.copy_texture_to_texture({under, 0, {0, 0, 0}}, {background, 0, {0, 0, 0}},
                                                   {target_.width(), target_.height(), 1});
        else run_copy_pipeline(d_, frame_.encoder, under, background);
        ColorAttachment color = target_.attachments();
        if (color.resolve_target) perf::RESOLVES.fetch_add(1, std::memory_order_relaxed);
        s_.shader_blends_->run(d_, frame_.encoder, chunk.shader, background, b.layer, b.rect.x_min, b.rect.y_min, color,
                               s_.sample_count_);
    }
    pool_.give(std::move(b.layer));
}

// Draws all layers placed on the page in one pass, each in its slot. Slots keep their coordinates
// when the pass goes to a smaller texture, as that texture stands for the page's top left corner.
void SurfaceBatch::draw_atlas_page(LayerAtlas& page) {
    std::vector<Chunk*> run;
    std::vector<ListPlace> places;
    for (AtlasLayer& layer : page.layers) {
        const std::uint32_t w = layer.slot.x_max - layer.slot.x_min, h = layer.slot.y_max - layer.slot.y_min;
        // Made for the slot's size and not the page's, because each layer was recorded as a
        // picture of its own.
        const BindGroup globals = pool_.get_globals(d_, w, h).bind_group;
        for (Chunk& c : layer.chunks) {
            run.push_back(&c);
            // run and places are filled side by side: places[i] is where run[i] goes, so a layer
            // of three chunks repeats its slot three times.
            places.push_back({layer.slot, globals});
        }
    }
    if (run.empty()) return;
    // A multisampled page mostly empty is drawn through a part of its size.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> part;
    if (s_.sample_count_ > 1 && layer_atlas_part_switch() && !d_.unverified().layer_atlas_part &&
        (d_.backend != pennon_webgpu::Api::Gl || d_.implicit_msaa()))
        part = atlas_part(page.size, page.used_width(), page.next_row);
    pennon_webgpu::Texture drawn = page.texture;
    // A smaller texture means fewer samples to clear, store and resolve. If the pool cannot supply
    // it, the page is drawn into directly, as if no part had been chosen.
    if (part) {
        drawn = pool_.take(d_, {"layer atlas part",
                                {part->first, part->second, 1},
                                1,
                                1,
                                s_.format_,
                                TextureRenderAttachment | TextureBinding | TextureCopySrc | fetch_usage(d_)});
        if (!drawn) {
            part.reset();
            drawn = page.texture;
        }
    }
    {
        // Starts as cleared to transparent, so the gaps between slots hold no colour. The inner
        // scope ends the target before the drawn texture is copied from and given back.
        CommandTarget target = CommandTarget::new_inner(
            d_, pool_, 0, 0, texture_descriptor(drawn).size, s_.format_, s_.sample_count_,
            TargetStart{TargetStart::ExistingCleared{drawn, {0, 0, 0, 0}}}, frame_.encoder, true);
        bool stencil = false;
        for (const Chunk* c : run) stencil = stencil || c->needs_stencil;
        // The page is drawn in one pass of draw lists.
        target.allocate_samples(true, stencil);
        draw_run(run, target, places);
    }
    if (part) {
        CommandTarget whole = CommandTarget::new_inner(
            d_, pool_, 0, 0, texture_descriptor(page.texture).size, s_.format_, 1,
            TargetStart{TargetStart::ExistingCleared{page.texture, {0, 0, 0, 0}}}, frame_.encoder, false);
        // The copy fills only the corner that the part covers. The rest of the page comes from the
        // pool and may hold old pixels, so the page is cleared as a whole first.
        whole.ensure_cleared(frame_.encoder);
        frame_.encoder.copy_texture_to_texture({drawn, 0, {0, 0, 0}}, {page.texture, 0, {0, 0, 0}},
                                               {part->first, part->second, 1});
        pool_.give(std::move(drawn));
    }
}

// Like draw_atlas_page, but the target comes from the caller and the lists belong to the places,
// so this method also returns their textures and vectors and empties their chunk vectors.
void SurfaceBatch::draw_cache_page(CommandTarget& page, std::span<const Surface::PagePlace> places) {
    std::vector<Chunk*> run;
    std::vector<ListPlace> lists;
    bool stencil = false;
    for (const Surface::PagePlace& place : places) {
        const BindGroup globals =
            pool_.get_globals(d_, place.rect.x_max - place.rect.x_min, place.rect.y_max - place.rect.y_min).bind_group;
        for (Chunk& c : *place.chunks) {
            run.push_back(&c);
            lists.push_back({place.rect, globals});
            stencil = stencil || c.needs_stencil;
        }
    }
    page.allocate_samples(!stencil, stencil);
    // A page whose caches drew nothing still has to end up transparent, though no pass is made to
    // clear it.
    if (!run.empty()) draw_run(run, page, lists, "Cache atlas");
    else page.ensure_cleared(frame_.encoder);
    // Hundreds of lists: their vectors go back under one hold of the spares' lock.
    for (const Surface::PagePlace& place : places)
        for (Chunk& c : *place.chunks)
            for (DrawCommand& dc : c.list.commands) {
                if (dc.texture) pool_.give(std::move(dc.texture));
                if (dc.second) pool_.give(std::move(dc.second));
            }
    {
        // give_back_locked relies on the lock being held by its caller. The textures went back to
        // the pool beforehand, so the lock covers just the vectors.
        auto guard = frame_.transforms.lock_spares();
        for (const Surface::PagePlace& place : places)
            for (Chunk& c : *place.chunks) c.list.give_back_locked(frame_.transforms);
    }
    for (const Surface::PagePlace& place : places) place.chunks->clear();
}

// Uploads the lists, opens one pass, then replays every list once for each part of the picture.
// Lists go back after the pass, except for atlas pages, whose callers still own them. Mask depth
// and state are read from the batch at the start and written back at the end, again except for
// atlas pages.
void SurfaceBatch::draw_run(std::vector<Chunk*>& run, CommandTarget& target, std::span<const ListPlace> places,
                            const char* atlas_label, bool resolve) {
    bool stencil_needed = false;
    for (Chunk* c : run) stencil_needed = stencil_needed || c->needs_stencil;
    const bool in_atlas = !places.empty();
    std::vector<std::shared_ptr<ChunkBuffers>> buffers;
    if (in_atlas) {
        // Either way buffers[i] belongs to run[i]. Packing changes the draws' record indices and
        // vertex offsets in the lists themselves, so they are only right together with these
        // buffers.
        buffers = upload_packed_lists(d_, frame_.transforms, run);
    } else {
        buffers.reserve(run.size());
        for (Chunk* c : run)
            buffers.push_back(frame_.transforms.upload(d_, c->list.transforms.bytes(), c->list.vertices.bytes()));
    }

    // Pending blends ride in this pass when they use the stencil as it does; else they go first.
    const bool ride = !in_atlas && !pending_.empty() && pending_.front().with_stencil == stencil_needed;
    // Waiting blends belong to the batch's own target. An atlas page is another texture, so its
    // pass leaves them waiting.
    if (!in_atlas && !ride) draw_pending_blends();
    // A pass with draws that read the target under them reads its attachment (framebuffer fetch).
    bool fetch_pass = false;
    if (target.fetches())
        for (Chunk* c : run)
            for (const DrawCommand& dc : c->list.commands)
                fetch_pass = fetch_pass || dc.blend_way == static_cast<std::uint8_t>(BlendWay::Fetch);
    // A multisampled pass that reads its attachment resolves it at its end: its samples can't wait
    // for a later pass's resolve.
    ColorAttachment color = target.attachments(resolve || fetch_pass);
    if (color.resolve_target) perf::RESOLVES.fetch_add(1, std::memory_order_relaxed);
    std::optional<DepthStencilAttachment> stencil;
    // The attachment may be missing even though it was asked for. From here on with_stencil
    // decides which pipelines are used, so that they fit the pass as it really is.
    if (stencil_needed) stencil = target.stencil_attachment();
    const bool with_stencil = stencil.has_value();
    RenderPassDescriptor desc{in_atlas       ? atlas_label
                              : with_stencil ? "Chunked draw calls (with stencil)"
                                             : "Chunked draw calls (Stencilless)",
                              {color},
                              std::nullopt};
    if (stencil) desc.depth_stencil = *stencil;
    desc.fetch = fetch_pass;
    if (frame_.profiler) desc.timestamp_writes = frame_.profiler->pass_scope(desc.label);
    const bool time_draws = frame_.profiler && frame_.profiler->times_draws();
    perf::RENDER_PASSES.fetch_add(1, std::memory_order_relaxed);
    RenderPass pass = frame_.encoder.begin_render_pass(desc);

    Pipelines& p = s_.pipelines_ ? *s_.pipelines_ : *pipelines_for(d_, s_.sample_count_, s_.format_);
    const Device& device = d_.device;
    // What the pass has bound at the moment, so that setting it again can be skipped. Code that
    // sets pass state without going through the helpers below has to reset the matching entry, or
    // a later draw runs with the wrong state.
    std::optional<std::uint32_t> reference;
    const RenderPipelineImpl* last_pipeline = nullptr;
    const BindGroupImpl* last_group2 = nullptr;
    const BufferImpl* last_vertex = nullptr;
    std::uint64_t last_vertex_offset = UINT64_MAX;
    const BufferImpl* last_index = nullptr;
    // An atlas page's layers hold no masks of the picture's.
    std::int32_t depth = in_atlas ? 0 : depth_;
    MaskState mask_state = in_atlas ? MaskState::NoMask : mask_state_;
    // On an atlas page the globals change with the slot and are bound in the list loop instead.
    if (!in_atlas) pass.set_bind_group(0, s_.globals_group_);

    auto mask_of = [&]() -> std::optional<MaskState> {
        if (!with_stencil) return std::nullopt;
        return mask_state;
    };
    // False when the pipeline is still being compiled: the draw is skipped this frame.
    auto use_pipeline = [&](ShapePipeline& sp, std::optional<MaskState> as = std::nullopt) {
        const RenderPipeline* rp = sp.get(device, as ? as : mask_of(), &d_.pipeline_compiler);
        if (!rp) return false;
        if (rp->get() != last_pipeline) {
            pass.set_pipeline(*rp);
            last_pipeline = rp->get();
        }
        return true;
    };
    // Looks a variant up without binding it, so that a draw needing several can be given up before
    // any of it is recorded.
    auto pipeline_ready = [&](ShapePipeline& sp, MaskState as) {
        return sp.get(device, as, &d_.pipeline_compiler) != nullptr;
    };
    auto use_group2 = [&](const BindGroup& g) {
        if (g.get() != last_group2) {
            pass.set_bind_group(2, g);
            last_group2 = g.get();
        }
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
        // An empty reference differs from every value, so the first call of a pass gets through.
        if (!with_stencil || reference == r) return;
        pass.set_stencil_reference(r);
        reference = r;
    };
    std::optional<PixelRect> current_part;
    // The scissor of the part being drawn, narrowed to a reach; false when nothing is left.
    auto clip = [&](const std::optional<PixelRect>& reach) {
        // Starts from the whole surface and narrows twice. A part 100..300 with a reach 250..400
        // leaves 250..300. With a reach 400..500 the bounds cross, and the result is false with
        // the pass's scissor untouched.
        std::uint32_t x0 = 0, y0 = 0, x1 = s_.width_, y1 = s_.height_;
        for (const PixelRect* r : std::initializer_list<const PixelRect*>{current_part ? &*current_part : nullptr,
                                                                          reach ? &*reach : nullptr}) {
            if (!r) continue;
            x0 = std::max(x0, r->x_min);
            y0 = std::max(y0, r->y_min);
            x1 = std::min(x1, r->x_max);
            y1 = std::min(y1, r->y_max);
        }
        if (x1 <= x0 || y1 <= y0) return false;
        pass.set_scissor_rect(x0, y0, x1 - x0, y1 - y0);
        return true;
    };

    // The pipeline of a draw with its blend bytes; none where the way has no programs (the draw is skipped).
    // Draws over the backdrop read the snapshot as group 3; without one they are skipped.
    const BindGroupImpl* last_group3 = nullptr;
    auto blended = [&](const DrawCommand& c, DrawShader shader,
                       const std::shared_ptr<ShapePipeline>& plain) -> ShapePipeline* {
        // Both bytes zero is the common draw, which takes the ready pipeline without a lookup.
        if (c.blend_way == 0 && c.blend_index == 0) return plain.get();
        if (c.blend_way == 0 && shader == DrawShader::Bitmap) return p.bitmap[c.blend_index % 5].get();
        if (c.blend_way == static_cast<std::uint8_t>(BlendWay::Backdrop)) {
            const BindGroup& snapshot = target.snapshot_binds();
            if (!snapshot) return nullptr;
            // Backdrop and fetch draws both use group 3 and share last_group3, so changing from
            // one way to the other binds the group again.
            if (snapshot.get() != last_group3) {
                pass.set_bind_group(3, snapshot);
                last_group3 = snapshot.get();
            }
        }
        if (c.blend_way == static_cast<std::uint8_t>(BlendWay::Fetch)) {
            const BindGroup& under = fetch_pass ? target.fetch_binds() : BindGroup{};
            if (!under) return nullptr;
            if (under.get() != last_group3) {
                pass.set_bind_group(3, under);
                last_group3 = under.get();
            }
        }
        return blended_draw(d_, p, shader, static_cast<BlendMethod>(c.blend_way), c.blend_index).get();
    };
    // Plain colours have nothing for group 2, but these ways read group 3. WebGPU wants every
    // group of a pipeline's layout set before a draw, so an empty one fills the gap.
    auto colour_groups = [&](const DrawCommand& c) {
        if (c.blend_way == static_cast<std::uint8_t>(BlendWay::Backdrop) ||
            c.blend_way == static_cast<std::uint8_t>(BlendWay::Fetch))
            use_group2(state_.empty_group);
    };
    const Buffer* list_vertices = nullptr;
    // Plain rectangles of consecutive transforms in a list are drawn as the instances of one draw (in
    // order, as separate draws would be); draws timed one by one are not joined.
    const bool join_rects = !time_draws;
    auto joinable_rect = [&](const DrawCommand& c) {
        return join_rects && c.kind == DrawKind::Rect && c.blend_way == 0 && c.blend_index == 0;
    };
    // The waiting join: rects_count instances starting at transform rects_first. Transforms 7, 8
    // and 9 become one draw of three instances from 7. It has to be flushed before any other
    // command touches the pass, as it relies on the state its first rectangle bound.
    std::uint32_t rects_first = 0, rects_count = 0;
    auto flush_rects = [&] {
        if (rects_count == 0) return;
        pass.draw_indexed(6, rects_count, 0, 0, rects_first);
        rects_count = 0;
    };
    // Mask commands only change depth, state and reference and return from the first switch; the
    // second switch does the drawing.
    auto execute = [&](const DrawCommand& c) {
        switch (c.kind) {
            case DrawKind::PushMask:
                // Inside one open mask (depth 1), a push sets reference 1 and depth 2, activation
                // and deactivation both use reference 2, and the pop goes back to depth 1 with
                // reference 1. The shapes of the new mask are so held to the area of the mask
                // around it.
                set_reference(static_cast<std::uint32_t>(depth));
                ++depth;
                mask_state = MaskState::DrawMaskStencil;
                return;
            case DrawKind::ActivateMask:
                mask_state = MaskState::DrawMaskedContent;
                set_reference(static_cast<std::uint32_t>(depth));
                return;
            case DrawKind::DeactivateMask:
                mask_state = MaskState::ClearMaskStencil;
                set_reference(static_cast<std::uint32_t>(depth));
                return;
            case DrawKind::PopMask:
                // Read before the depth goes down: popping at depth 1 leaves no mask, while
                // popping at 2 returns to the content of the outer one.
                mask_state = depth <= 1 ? MaskState::NoMask : MaskState::DrawMaskedContent;
                depth = std::max(depth - 1, 0);
                set_reference(static_cast<std::uint32_t>(depth));
                return;
            default: break;
        }
        // A pass can begin while a mask is still being drawn, and its start sets the reference to
        // depth. The mask's shapes need one less, as the push set it in the earlier pass.
        if (with_stencil && mask_state == MaskState::DrawMaskStencil)
            set_reference(static_cast<std::uint32_t>(std::max(depth - 1, 0)));
        // The transform record is chosen by the first instance number, so most draws have one
        // instance.
        const std::uint32_t instance = c.transform;
        switch (c.kind) {
            case DrawKind::LineRect: {
                ShapePipeline* sp = blended(c, DrawShader::Color, p.color);
                if (!sp || !use_pipeline(*sp)) break;
                colour_groups(c);
                use_vertex(state_.quad.outline_ring, 0, 0);
                use_index(state_.quad.outline_ring_indices);
                pass.draw_indexed(24, 1, 0, 0, instance);
                break;
            }
            case DrawKind::Rect:
            case DrawKind::Line: {
                ShapePipeline* sp = c.kind == DrawKind::Rect ? blended(c, DrawShader::Color, p.color) : p.lines.get();
                if (!sp || !use_pipeline(*sp)) break;
                if (c.kind == DrawKind::Rect) colour_groups(c);
                // Rectangles and lines share the square's vertices and differ in the indices: six
                // for two triangles, two for one segment.
                use_vertex(state_.quad.square_pos_color, 0, 0);
                use_index(c.kind == DrawKind::Rect ? state_.quad.square_indices : state_.quad.pair_indices);
                // Nothing is drawn yet. Pipeline and buffers are bound now, and flush_rects draws
                // once the loop has seen how many rectangles follow.
                if (joinable_rect(c)) {
                    rects_first = instance;
                    rects_count = 1;
                } else {
                    pass.draw_indexed(c.kind == DrawKind::Rect ? 6 : 2, 1, 0, 0, instance);
                }
                break;
            }
            case DrawKind::Bitmap:
            case DrawKind::LayerDraw:
            case DrawKind::BlendedLayerDraw: {
                ShapePipeline* sp =
                    c.blend_way == 0 ? p.bitmap[c.blend_index % 5].get() : blended(c, DrawShader::Bitmap, p.bitmap[0]);
                if (!sp || !use_pipeline(*sp)) break;
                // A layer's pixels outside its reach were not drawn.
                if (c.reach && !clip(c.reach)) break;
                use_group2(c.binds);
                if (!c.vertices) break;
                // Vertices at a whole vertex of the list's buffer are drawn from it bound once, by their
                // first vertex; others are bound at their own offset.
                std::uint32_t first_vertex = 0;
                // A quad at byte offset 3 * kVertexBytes is drawn with first vertex 3 from the
                // buffer bound at 0, so a row of bitmaps needs no binding in between.
                if (*c.vertices % kVertexBytes == 0) {
                    use_vertex(*list_vertices, 0, 0);
                    first_vertex = static_cast<std::uint32_t>(*c.vertices / kVertexBytes);
                } else {
                    use_vertex(*list_vertices, *c.vertices, c.vertex_count * kVertexBytes);
                }
                if (c.vertex_count == 3) {
                    pass.draw(3, 1, first_vertex, instance);
                } else {
                    use_index(state_.quad.square_indices);
                    pass.draw_indexed(6, 1, 0, static_cast<std::int32_t>(first_vertex), instance);
                }
                // Gives the part its full scissor back; otherwise the draws that follow would be
                // cut to this layer's reach.
                if (c.reach) clip(std::nullopt);
                break;
            }
            case DrawKind::AlphaMask: {
                if (!use_pipeline(*p.alpha_mask)) break;
                use_group2(c.binds);
                use_vertex(state_.quad.square_positions, 0, 0);
                use_index(state_.quad.square_indices);
                pass.draw_indexed(6, 1, 0, 0, instance);
                break;
            }
            case DrawKind::Shape: {
                const auto& mesh_buffers = c.mesh->buffers;
                if (!mesh_buffers || mesh_buffers->draws.empty()) break;
                const Buffer& geometry = mesh_buffers->geometry->buffer;
                for (const mesh::Draw& draw : mesh_buffers->draws) {
                    if (c.miter_run && draw.miter_run != *c.miter_run) continue;
                    // Putting a mask into the stencil and taking it out again have to draw the
                    // same indices, so both states count as masking.
                    const bool masking =
                        mask_state == MaskState::DrawMaskStencil || mask_state == MaskState::ClearMaskStencil;
                    // Without a stencil there are no masks to draw, and the full index count is
                    // used whatever the state says. A draw with no indices for the mask is passed
                    // over.
                    const std::uint32_t count = with_stencil && masking ? draw.num_mask_indices : draw.num_indices;
                    if (count == 0) continue;
                    ShapePipeline* sp;
                    if (std::holds_alternative<mesh::Draw::Color>(draw.draw_type)) {
                        sp = blended(c, DrawShader::Color, p.color);
                        if (sp) colour_groups(c);
                    } else if (const auto* g = std::get_if<mesh::Draw::Gradient>(&draw.draw_type)) {
                        sp = draw.stroke ? blended(c, DrawShader::GradientStroke, p.gradient_stroke)
                                         : blended(c, DrawShader::Gradient, p.gradient);
                        // The mesh's own ramp, unless the command carries one for this gradient
                        // index, such as those made by gradient_binds for a colour transform.
                        const BindGroup* binds = &g->bind_group;
                        for (const auto& [index, own] : c.gradient_binds)
                            if (index == g->index) binds = &own;
                        if (sp) use_group2(*binds);
                    } else {
                        const auto& b = std::get<mesh::Draw::Bitmap>(draw.draw_type);
                        sp = draw.stroke ? blended(c, DrawShader::BitmapStroke, p.bitmap_stroke)
                                         : blended(c, DrawShader::Bitmap, p.bitmap[0]);
                        if (sp) use_group2(b.binds);
                    }
                    if (!sp) continue;
                    std::uint32_t first = 0;
                    // index_start is in bytes with four to an index: 48 gives first index 12 of
                    // the buffer bound whole. A start such as 50 has to be bound as its own slice,
                    // and last_index is cleared so that the next use_index binds again.
                    if (draw.index_start % 4 == 0) {
                        use_index(geometry);
                        first = static_cast<std::uint32_t>(draw.index_start / 4);
                    } else {
                        pass.set_index_buffer(geometry, draw.index_start, draw.index_end - draw.index_start);
                        last_index = nullptr;
                    }
                    // With a base vertex the whole geometry buffer stays bound and the base is
                    // added to each index; otherwise the indices count from the draw's own vertex
                    // slice.
                    if (draw.base_vertex) use_vertex(geometry, 0, 0);
                    else use_vertex(geometry, draw.vertex_start, draw.vertex_end - draw.vertex_start);
                    const std::int32_t base = draw.base_vertex.value_or(0);
                    // from and to count from the start of this draw's indices. Empty ranges are
                    // left out, as happens when no fill comes before the first stroke.
                    auto indices = [&](std::uint32_t from, std::uint32_t to) {
                        if (to > from) pass.draw_indexed(to - from, 1, first + from, base, instance);
                    };
                    // Marking each pixel when a stroke first touches it keeps a stroke that
                    // crosses itself from being blended twice there. That only shows with strokes
                    // that are not opaque, and it needs the stencil, so all other draws go out in
                    // one piece.
                    const bool once = c.stroke_once && with_stencil && !masking && !draw.stroke_ranges.empty() &&
                                      (c.see_through || !draw.opaque_strokes);
                    if (!once) {
                        // The mask's indices may lie in a section of their own: with
                        // mask_index_first 30 and 12 mask indices, 30..42 is drawn.
                        const std::uint32_t from = with_stencil && masking ? draw.mask_index_first : 0;
                        if (use_pipeline(*sp)) indices(from, from + count);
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
                    indices(0, draw.stroke_ranges.front().first);
                    // At depth 2 a stroke is drawn where the stencil holds 2 and leaves 3. The
                    // second drawing, with reference 3, takes it back to 2, so the next stroke can
                    // cover the same pixels.
                    for (const auto& [from, to] : draw.stroke_ranges) {
                        use_pipeline(*sp, MaskState::DrawStrokeOnce);
                        set_reference(content);
                        indices(from, to);
                        use_pipeline(*sp, MaskState::ClearMaskStencil);
                        set_reference(content + 1);
                        indices(from, to);
                    }
                    // The reference goes back to the content's depth before the indices after the
                    // last stroke, which are drawn like the fill.
                    set_reference(content);
                    use_pipeline(*sp);
                    indices(draw.stroke_ranges.back().second, count);
                }
                break;
            }
            default: break;
        }
    };

    // An atlas page is a single part that matches every nonzero hint; its slots set their own
    // scissors in the list loop.
    static const DrawnPart kWholePage[1] = {DrawnPart{}};
    for (const DrawnPart& part : in_atlas ? std::span<const DrawnPart>(kWholePage) : parts_) {
        current_part = part.rect;
        if (part.rect) {
            // Cuts the rectangle to the surface, with the far edge never before the near one, so
            // the unsigned widths cannot wrap. On a surface 800 wide, 900..1000 becomes 800..800,
            // an empty scissor.
            const std::uint32_t x0 = std::min(part.rect->x_min, s_.width_), y0 = std::min(part.rect->y_min, s_.height_);
            const std::uint32_t x1 = std::clamp(part.rect->x_max, x0, s_.width_);
            const std::uint32_t y1 = std::clamp(part.rect->y_max, y0, s_.height_);
            pass.set_scissor_rect(x0, y0, x1 - x0, y1 - y0);
        }
        // Every part replays the same commands, so each has to start from the state in which the
        // pass began and not from where the previous part ended.
        depth = in_atlas ? 0 : depth_;
        mask_state = in_atlas ? MaskState::NoMask : mask_state_;
        if (ride) {
            // The blends come before all draws of this run in the list, so they are drawn first
            // within each part.
            draw_pending_in(pass, with_stencil, part);
            pass.set_bind_group(0, s_.globals_group_);
            // draw_pending_in has set these without the helpers. Without the resets, a first draw
            // that matches the old entries would run with the blend's pipeline, vertices or
            // reference.
            last_pipeline = nullptr;
            last_vertex = nullptr;
            reference.reset();
            // The blend's scissor may be smaller than the part and would clip everything drawn
            // after it.
            if (part.rect) {
                const std::uint32_t x0 = std::min(part.rect->x_min, s_.width_),
                                    y0 = std::min(part.rect->y_min, s_.height_);
                const std::uint32_t x1 = std::clamp(part.rect->x_max, x0, s_.width_);
                const std::uint32_t y1 = std::clamp(part.rect->y_max, y0, s_.height_);
                pass.set_scissor_rect(x0, y0, x1 - x0, y1 - y0);
            } else {
                pass.set_scissor_rect(0, 0, s_.width_, s_.height_);
            }
        }
        // Every stencil pipeline reads the reference: it starts at the depth outside the masks still open.
        set_reference(static_cast<std::uint32_t>(depth));
        const BindGroupImpl* last_globals = nullptr;
        const ChunkBuffers* last_buffers = nullptr;
        for (std::size_t li = 0; li < run.size(); ++li) {
            const DrawList& list = run[li]->list;
            // The chunks of one layer follow each other with the same slot, so viewport and
            // scissor change only from layer to layer.
            if (in_atlas && (li == 0 || !(places[li].slot == places[li - 1].slot))) {
                const PixelRect& r = places[li].slot;
                pass.set_viewport(r.x_min, r.y_min, r.x_max - r.x_min, r.y_max - r.y_min);
                pass.set_scissor_rect(r.x_min, r.y_min, r.x_max - r.x_min, r.y_max - r.y_min);
                if (places[li].globals.get() != last_globals) {
                    pass.set_bind_group(0, places[li].globals);
                    last_globals = places[li].globals.get();
                }
            }
            // Packed lists share a buffer pair and keep their bindings. For a new pair,
            // last_vertex is cleared so that the first bitmap draw binds the new vertices.
            if (buffers[li].get() != last_buffers) {
                pass.set_bind_group(1, buffers[li]->bind_group);
                list_vertices = &buffers[li]->vertices;
                last_vertex = nullptr;
                last_buffers = buffers[li].get();
            }
            // hints runs parallel to commands. A command left out by its hint does not end a join,
            // but it does leave a gap: after 7, with 8 left out, 9 is not the next transform and
            // starts a new draw.
            for (std::size_t i = 0; i < list.commands.size(); ++i) {
                if ((list.hints[i] & part.bit) == 0) continue;
                const DrawCommand& c = list.commands[i];
                if (rects_count != 0 && joinable_rect(c) && c.transform == rects_first + rects_count) {
                    ++rects_count;
                    continue;
                }
                flush_rects();
                const auto scope =
                    time_draws ? frame_.profiler->begin_draw_scope(pass, draw_kind_name(c.kind)) : std::nullopt;
                execute(c);
                if (scope) frame_.profiler->end_draw_scope(pass, scope);
            }
            // The next list may use other buffers, and transform numbers do not carry on from one
            // list to the next.
            flush_rects();
        }
    }
    // Masks still open at the end of the run stay open for the next pass and for a blend queued in
    // between.
    if (!in_atlas) {
        depth_ = depth;
        mask_state_ = mask_state;
    }
    pass.end();
    if (frame_.profiler) frame_.profiler->end_pass_scope();
    if (!in_atlas)
        for (Chunk* c : run) give_back(c->list);
    // They have now been drawn in every part, and with the pass ended their textures can be
    // reused.
    if (ride) drop_pending();
}

// A size of zero is raised to 1: WebGPU has no empty textures, and the blend quads divide by width
// and height.
Surface::Surface(std::uint32_t width, std::uint32_t height, TextureFormat format, std::uint32_t sample_count,
                 StageQuality quality)
    : width_(std::max<std::uint32_t>(width, 1)),
      height_(std::max<std::uint32_t>(height, 1)),
      format_(format),
      sample_count_(sample_count),
      quality_(quality) {}

Surface::~Surface() = default;

// Records one cache's picture. True means its lists were queued on the atlas to be drawn with a
// page later; false means the work on target is already in the encoder.
bool Surface::draw_cache(Descriptors& d, ActiveFrame& frame, TexturePool& pool, pennon_render::CommandList commands,
                         const pennon_render::BitmapHandle& handle, const pennon_webgpu::Texture& target,
                         CacheAtlas& atlas) {
    if (!pipelines_) pipelines_ = pipelines_for(d, sample_count_, format_);
    if (!globals_group_) globals_group_ = pool.get_globals(d, width_, height_).bind_group;
    const Color clear{0, 0, 0, 0};
    CommandTarget command_target =
        CommandTarget::new_inner(d, pool, 0, 0, {width_, height_, 1}, format_, sample_count_,
                                 TargetStart{TargetStart::ExistingCleared{target, clear}}, frame.encoder, true);
    SurfaceBatch batch(*this, d, frame, pool, command_target);
    RecordingSetup setup;
    setup.width = width_;
    setup.height = height_;
    setup.quality = quality_;
    // Reading the backdrop takes a texture that can be sampled and has a single sample.
    setup.backdrops =
        (texture_descriptor(target).usage & TextureBinding) != 0 && texture_descriptor(target).sample_count == 1;
    setup.group_each_blend = group_each_blend_;
    setup.facts = blend_facts(d);
    // Both are needed: a device that can read its attachment and a target that allows it.
    setup.facts.fetch_usable = setup.facts.fetch_usable && command_target.fetches();
    setup.shader_blends = shader_blends_ != nullptr;
    setup.glyphs = glyphs_;
    // What the batch callback works with, behind one pointer: a callback that small is kept without
    // an allocation, and one is made per cache.
    struct Queueing {
        SurfaceBatch& batch;
        CacheAtlas& atlas;
        const pennon_render::BitmapHandle& handle;
        const pennon_webgpu::Texture& target;
        GpuCommandHandler* recorder = nullptr;
        bool queued = false, drawn = false;
    } q{batch, atlas, handle, target};
    GpuCommandHandler handler(setup, frame.transforms, &batch, [at = &q](std::vector<Chunk>& chunks, bool last) {
        Queueing& q = *at;
        // Only a picture of plain draw lists in one batch can be drawn within a page's rectangle: blends
        // read what is under them, layer atlas pages go back to the pool once the batch is drawn, and
        // layers clipped to a reach are clipped in the target's own pixels.
        bool plain = last && !q.drawn && q.recorder && q.recorder->atlases().empty();
        for (const Chunk& c : chunks) {
            plain = plain && c.kind == Chunk::Kind::Draw;
            if (plain)
                for (const DrawCommand& dc : c.list.commands) plain = plain && !dc.reach && dc.blend_way == 0;
        }
        if (plain) {
            q.queued = q.atlas.queue(std::move(chunks), q.handle, q.target);
            chunks.clear();
            if (q.queued) return;
        }
        q.drawn = true;
        q.batch.draw(chunks, last);
    });
    // The recorder is only known after the callback has been made, so it is filled in here. It has
    // to be set before run, since the callback asks it for its atlas pages.
    q.recorder = &handler;
    handler.run(std::move(commands));
    // An empty command list records no pass, and the texture would then keep its old pixels. A
    // queued picture is left alone here.
    if (!q.queued) command_target.ensure_cleared(frame.encoder);
    return q.queued;
}

// Uses a temporary Surface of the page's size. It needs no globals group of its own, because
// draw_run binds those of each place's slot.
void Surface::draw_cache_page(Descriptors& d, ActiveFrame& frame, TexturePool& pool, const pennon_webgpu::Texture& page,
                              std::uint32_t sample_count, StageQuality quality, std::span<const PagePlace> places) {
    const auto& size = texture_descriptor(page).size;
    Surface surface(size.width, size.height, TextureFormat::Rgba8Unorm, sample_count, quality);
    surface.pipelines_ = pipelines_for(d, sample_count, TextureFormat::Rgba8Unorm);
    CommandTarget target = CommandTarget::new_inner(
        d, pool, 0, 0, {size.width, size.height, 1}, TextureFormat::Rgba8Unorm, sample_count,
        TargetStart{TargetStart::ExistingCleared{page, Color{0, 0, 0, 0}}}, frame.encoder, false);
    SurfaceBatch batch(surface, d, frame, pool, target);
    batch.draw_cache_page(target, places);
}

// Sets up the target, records the commands and draws them as batches come in. The target is
// returned with its clear carried out, even when the list was empty.
CommandTarget Surface::draw_commands(Descriptors& d, ActiveFrame& frame, TexturePool& pool,
                                     pennon_render::CommandList commands, TargetStart start,
                                     BackdropSource backdrop_source) {
    if (!pipelines_) pipelines_ = pipelines_for(d, sample_count_, format_);
    if (!globals_group_) globals_group_ = pool.get_globals(d, width_, height_).bind_group;
    // A single-sampled texture keeps its pixels outside the rectangles: the
    // clear is painted inside each of them instead.
    std::optional<Color> paint_clear;
    if (const auto* e = std::get_if<TargetStart::ExistingCleared>(&start.kind); e && scissors_ && sample_count_ == 1) {
        paint_clear = e->color;
        // The texture is now loaded instead of cleared. Whether the painted clear hides everything
        // is passed along, so a clear with alpha 1 still counts as an opaque start.
        start = TargetStart{TargetStart::Existing{e->texture, e->color.a >= 1.0}};
    }
    // Has to be read before start is moved into the target.
    const bool opaque = start.starts_opaque();
    CommandTarget target = CommandTarget::new_inner(d, pool, origin_.first, origin_.second, {width_, height_, 1},
                                                    format_, sample_count_, std::move(start), frame.encoder, true);
    // Without memory for its texture the picture is not drawn.
    if (!target.color_texture()) return target;
    SurfaceBatch batch(*this, d, frame, pool, target);

    RecordingSetup setup;
    setup.width = width_;
    setup.height = height_;
    setup.origin_x = origin_.first;
    setup.origin_y = origin_.second;
    setup.quality = quality_;
    setup.opaque_target = opaque;
    setup.backdrop_source = backdrop_source;
    const pennon_webgpu::Texture& drawn = target.color_texture();
    // Either way of getting at what is under a blend will do: copying the texture or sampling it.
    setup.backdrops = target.copyable() || (texture_descriptor(drawn).usage & TextureBinding) != 0;
    setup.group_each_blend = group_each_blend_;
    setup.facts = blend_facts(d);
    // A target whose attachment cannot be read gets no fetch draws: their blends take layers.
    setup.facts.fetch_usable = setup.facts.fetch_usable && target.fetches();
    setup.shader_blends = shader_blends_ != nullptr;
    setup.glyphs = glyphs_;
    if (scissors_) {
        // Hints say which rectangles a command touches, using the same bits as the batch's parts.
        setup.hints = scissors_->hints;
        setup.has_hints = true;
    }
    GpuCommandHandler handler(setup, frame.transforms, &batch,
                              [&](std::vector<Chunk>& chunks, bool last) { batch.draw(chunks, last); });
    // Goes in ahead of the commands, so everything is drawn on top of it, and the parts' scissors
    // keep it inside the redraw rectangles.
    if (paint_clear) handler.clear_rect(*paint_clear);
    handler.run(std::move(commands));
    target.ensure_cleared(frame.encoder);
    return target;
}

}  // namespace pennon_render_gpu
