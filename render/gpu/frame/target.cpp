#include "render/gpu/frame/target.hpp"

#include "base/panic.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/frame/blend_ways.hpp"
#include "render/gpu/pipelines/pipelines.hpp"
#include "render/gpu/reports.hpp"
#include "render/gpu/texture_pool.hpp"

namespace pennon_render_gpu {

using namespace pennon_webgpu;

CommandTarget::CommandTarget(Descriptors& d, TexturePool& pool, const pennon_webgpu::Texture& target,
                             std::uint32_t sample_count, std::optional<Color> clear, bool paint_clear)
    : d_(d), pool_(pool), target_(target), sample_count_(sample_count) {
    const auto& desc = texture_descriptor(target);
    width_ = desc.size.width;
    height_ = desc.size.height;
    format_ = desc.format;
    // A clear painted as a rectangle (inside redraw rectangles) leaves the pass loading.
    if (!paint_clear) clear_ = clear;
    else cleared_ = true;
    // A multisampled picture over existing pixels starts from them.
    frame_buffer_stale_ = !clear.has_value();
    perf::LAYERS.fetch_add(1, std::memory_order_relaxed);
}

CommandTarget::~CommandTarget() {
    snapshot_binds_ = nullptr;
    fetch_binds_ = nullptr;
    pool_.give(std::move(frame_buffer_));
    pool_.give(std::move(stencil_));
    pool_.give(std::move(snapshot_));
}

void CommandTarget::allocate_samples(bool only_plain_draws) {
    if (samples_settled_) return;
    samples_settled_ = true;
    // Samples that must be kept or taken from existing pixels are not implicit.
    implicit_ =
        only_plain_draws && multisampled() && clear_ && !cleared_ && !frame_buffer_stale_ && stale_regions_.empty();
}

ColorAttachment CommandTarget::color_attachment(CommandEncoder& encoder) {
    ColorAttachment color;
    if (multisampled()) {
        samples_settled_ = true;
        // An implicit frame buffer has one pass: a second would find its samples gone.
        if (implicit_ && cleared_) pennon::panic("An implicitly multisampled target is drawn in one pass");
        const std::uint32_t kept = implicit_ ? TextureTransientAttachment : TextureBinding;
        if (!frame_buffer_)
            frame_buffer_ = pool_.take(d_, {"frame buffer",
                                            {width_, height_, 1},
                                            1,
                                            sample_count_,
                                            format_,
                                            TextureRenderAttachment | kept | fetch_usage(d_)});
        // The samples are kept between passes, but where a pass drew on the resolved target they are taken from it.
        if (frame_buffer_stale_) run_copy_pipeline(d_, encoder, target_, frame_buffer_);
        else if (!stale_regions_.empty()) run_copy_pipeline(d_, encoder, target_, frame_buffer_, stale_regions_);
        frame_buffer_stale_ = false;
        stale_regions_.clear();
        color.view = frame_buffer_;
        color.resolve_target = target_;
        color.store = !implicit_;
    } else {
        color.view = target_;
        color.store = true;
    }
    color.load = !cleared_ && clear_ ? LoadOp::Clear : LoadOp::Load;
    if (clear_) color.clear = *clear_;
    cleared_ = true;
    return color;
}

std::optional<DepthStencilAttachment> CommandTarget::stencil_attachment() {
    if (!stencil_)
        stencil_ = pool_.take(d_, {"stencil",
                                   {width_, height_, 1},
                                   1,
                                   sample_count_,
                                   TextureFormat::Depth24PlusStencil8,
                                   TextureRenderAttachment});
    if (!stencil_) return std::nullopt;
    DepthStencilAttachment a{stencil_, stencil_used_ ? LoadOp::Load : LoadOp::Clear, 0, true};
    stencil_used_ = true;
    return a;
}

void CommandTarget::drew_on_target(std::span<const PixelRect> regions) {
    if (!multisampled()) return;
    for (const PixelRect& r : regions) stale_regions_.push_back({r.x_min, r.y_min, r.x_max, r.y_max});
}

bool CommandTarget::snapshot_regions(CommandEncoder& encoder, std::span<const PixelRect> regions) {
    if (!snapshot_)
        snapshot_ = pool_.take(d_, {"backdrop",
                                    {width_, height_, 1},
                                    1,
                                    1,
                                    format_,
                                    TextureRenderAttachment | TextureBinding | TextureCopyDst});
    if (!snapshot_) return false;
    if ((texture_descriptor(target_).usage & TextureCopySrc) == 0) {
        run_copy_pipeline(d_, encoder, target_, snapshot_);
        return true;
    }
    for (const PixelRect& r : regions) {
        const std::uint32_t x0 = std::min(r.x_min, width_), y0 = std::min(r.y_min, height_);
        const std::uint32_t x1 = std::min(r.x_max, width_), y1 = std::min(r.y_max, height_);
        if (x1 <= x0 || y1 <= y0) continue;
        perf::SNAPSHOT_PIXELS.fetch_add(std::uint64_t{x1 - x0} * (y1 - y0), std::memory_order_relaxed);
        encoder.copy_texture_to_texture({target_, 0, {x0, y0, 0}}, {snapshot_, 0, {x0, y0, 0}}, {x1 - x0, y1 - y0, 1});
    }
    return true;
}

const BindGroup& CommandTarget::snapshot_binds() {
    if (!snapshot_binds_ && snapshot_) {
        DrawingState& s = drawing_state(d_);
        BindGroupEntry entries[2];
        entries[0].binding = 0;
        entries[0].texture = snapshot_;
        entries[1].binding = 1;
        entries[1].sampler = s.samplers[sampler_index(false, false)];
        snapshot_binds_ = d_.device.create_bind_group(s.layouts.bitmap, entries);
    }
    return snapshot_binds_;
}

bool CommandTarget::fetches() const {
    // A multisampled target's frame buffer is made here, with the usage where fetch is usable.
    if (multisampled()) return fetch_usage(d_) != 0;
    return (texture_descriptor(target_).usage & TextureInputAttachment) != 0;
}

const BindGroup& CommandTarget::fetch_binds() {
    const pennon_webgpu::Texture& attachment = multisampled() ? frame_buffer_ : target_;
    if (!fetch_binds_ && attachment && (texture_descriptor(attachment).usage & TextureInputAttachment)) {
        BindGroupEntry entry;
        entry.binding = 0;
        entry.texture = attachment;
        fetch_binds_ = d_.device.create_bind_group(drawing_state(d_).layouts.input, std::span(&entry, 1));
    }
    return fetch_binds_;
}

void CommandTarget::ensure_cleared(CommandEncoder& encoder) {
    // A picture over its present pixels has nothing to clear.
    if (cleared_ || !clear_) return;
    ColorAttachment color = color_attachment(encoder);
    perf::RENDER_PASSES.fetch_add(1, std::memory_order_relaxed);
    RenderPass pass = encoder.begin_render_pass({"Clear", {color}, std::nullopt});
    pass.end();
}

}  // namespace pennon_render_gpu
