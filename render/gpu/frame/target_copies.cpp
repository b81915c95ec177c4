// Region copies out of a picture: the backdrop of one blend, and the regions
// of the snapshot grouped blends and backdrop draws read. A multisampled frame
// buffer is resolved only in the regions copied, by the hardware where the
// device does that outside passes, else by a shader pass.
#include "base/panic.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/frame/target.hpp"
#include "render/gpu/pipelines/pipelines.hpp"
#include "render/gpu/reports.hpp"
#include "render/gpu/texture_pool.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace pennon_render_gpu {

using namespace pennon_webgpu;

// Decides how the copies below read the picture. True means they resolve the frame buffer's
// samples themselves; false means they read the single-sampled texture from readable(). An
// implicit frame buffer is not stored after its pass, so there are no samples to resolve later.
bool CommandTarget::copies_resolve() const { return multisampled() && d_->backend != Api::Gl && !implicit_; }

const pennon_webgpu::Texture& CommandTarget::readable() const {
    // Static because the function returns a reference: the empty texture has to outlive the call,
    // and copyable() tests for it.
    static const pennon_webgpu::Texture kNone;
    if (resolve_buffer_) return resolve_buffer_->texture();
    if (frame_buffer_) return frame_buffer_->texture();
    return kNone;
}

bool CommandTarget::copyable() const {
    // A multisampled frame buffer is made with what its region copies need.
    if (multisampled() && d_->backend != Api::Gl) return true;
    const pennon_webgpu::Texture& from = readable();
    return from && (texture_descriptor(from).usage & TextureCopySrc) != 0;
}

// The region must be non-empty and inside the picture, otherwise this panics; snapshot_regions()
// clips instead. The result can be an empty TargetTexture when the pool yields no texture, and in
// that case nothing has been recorded in the encoder.
TargetTexture CommandTarget::copy_to_blend_buffer(CommandEncoder& encoder, const PixelRect& region) {
    if (region.empty() || region.x_max > size_.width || region.y_max > size_.height)
        pennon::panic("A region copied out of a target lies within it");
    // Has to run before copies_resolve(), whose answer depends on whether the frame buffer is
    // implicit.
    allocate_samples(false, true);
    const std::uint32_t w = region.x_max - region.x_min, h = region.y_max - region.y_min;
    const bool resolve = copies_resolve();
    // A resolve writes the texture as an attachment and not as a copy destination, so that path
    // needs the extra usage.
    const std::uint32_t usage =
        TextureCopySrc | TextureCopyDst | TextureBinding | (resolve ? TextureRenderAttachment : 0u);
    TargetTexture out =
        TargetTexture::pooled(*pool_, pool_->take(*d_, {"blend backdrop", {w, h, 1}, 1, 1, format_, usage}));
    if (!out) return out;
    // What is under the region includes the picture's clear.
    ensure_cleared(encoder);
    if (!resolve) {
        encoder.copy_texture_to_texture({readable(), 0, {region.x_min, region.y_min, 0}}, {out.texture(), 0, {}},
                                        {w, h, 1});
        return out;
    }
    perf::RESOLVES.fetch_add(1, std::memory_order_relaxed);
    if (d_->region_resolves) {
        encoder.resolve_texture({frame_buffer_->texture(), 0, {region.x_min, region.y_min, 0}}, {out.texture(), 0, {}},
                                {w, h, 1});
        return out;
    }
    perf::RENDER_PASSES.fetch_add(1, std::memory_order_relaxed);
    ColorAttachment color;
    color.view = out.texture();
    // The pooled texture may hold pixels of an earlier use, so the pass starts from transparent
    // black and loads nothing.
    color.load = LoadOp::Clear;
    color.clear = {0, 0, 0, 0};
    RenderPass pass = encoder.begin_render_pass({"Resolve region", {color}, std::nullopt});
    pass.set_pipeline(d_->resolve_region_pipeline(sample_count_, format_));
    pass.set_bind_group(0, resolve_bind_group());
    // The output is only as large as the region, so the instance index carries the region's origin
    // in the picture. A region starting at (16, 2) gives 2 * 65536 + 16 = 131088, which works only
    // while x stays below 65536.
    pass.draw(3, 1, 0, resolve_instance(region.x_min, region.y_min));
    pass.end();
    return out;
}

// Refreshes only the given regions and returns false only when there is no snapshot. Regions that
// are empty or wholly outside the picture are dropped, and the call still succeeds.
bool CommandTarget::snapshot_regions(CommandEncoder& encoder, std::span<const PixelRect> regions) {
    allocate_samples(false, true);
    const Snapshot* snapshot = snapshot_backdrop();
    if (!snapshot) return false;
    ensure_cleared(encoder);
    std::vector<PixelRect> within;
    for (const PixelRect& r : regions) {
        // Clamping both corners clips the region: in a picture 100 wide, x from 90 to 120 becomes
        // 90 to 100, while 120 to 130 becomes 100 to 100 and is skipped as empty.
        const PixelRect c{std::min(r.x_min, size_.width), std::min(r.y_min, size_.height),
                          std::min(r.x_max, size_.width), std::min(r.y_max, size_.height)};
        if (c.empty()) continue;
        // Widened to 64 bits before multiplying so that a large area cannot overflow. Overlapping
        // regions are counted once each.
        perf::SNAPSHOT_PIXELS.fetch_add(std::uint64_t{c.x_max - c.x_min} * (c.y_max - c.y_min),
                                        std::memory_order_relaxed);
        within.push_back(c);
    }
    const pennon_webgpu::Texture& to = snapshot->texture.texture();
    if (!copies_resolve()) {
        const pennon_webgpu::Texture& from = readable();
        // A texture handed in that cannot be copied from is drawn whole instead.
        if ((texture_descriptor(from).usage & TextureCopySrc) == 0) {
            // The clipped regions are not passed on, so the snapshot is redrawn even when the list
            // is empty.
            run_copy_pipeline(*d_, encoder, from, to);
            return true;
        }
        for (const PixelRect& c : within)
            encoder.copy_texture_to_texture({from, 0, {c.x_min, c.y_min, 0}}, {to, 0, {c.x_min, c.y_min, 0}},
                                            {c.x_max - c.x_min, c.y_max - c.y_min, 1});
        return true;
    }
    // Leaves before a resolve is counted or a pass is opened for nothing.
    if (within.empty()) return true;
    perf::RESOLVES.fetch_add(1, std::memory_order_relaxed);
    if (d_->region_resolves) {
        for (const PixelRect& c : within)
            encoder.resolve_texture({frame_buffer_->texture(), 0, {c.x_min, c.y_min, 0}},
                                    {to, 0, {c.x_min, c.y_min, 0}}, {c.x_max - c.x_min, c.y_max - c.y_min, 1});
        return true;
    }
    perf::RENDER_PASSES.fetch_add(1, std::memory_order_relaxed);
    ColorAttachment color;
    color.view = to;
    // Loading keeps what earlier calls put in the snapshot outside these regions; a clear would
    // wipe it.
    color.load = LoadOp::Load;
    RenderPass pass = encoder.begin_render_pass({"Resolve regions", {color}, std::nullopt});
    pass.set_pipeline(d_->resolve_region_pipeline(sample_count_, format_));
    pass.set_bind_group(0, resolve_bind_group());
    for (const PixelRect& c : within) {
        // Picture and snapshot share coordinates, so the packed origin stays 0 and the scissor
        // alone confines each draw to its region.
        pass.set_scissor_rect(c.x_min, c.y_min, c.x_max - c.x_min, c.y_max - c.y_min);
        pass.draw(3, 1, 0, 0);
    }
    pass.end();
    return true;
}

// Runs the opposite way to the copies above, from the resolved texture back into the samples. It
// does nothing unless the target is multisampled and has both textures, since otherwise there are
// no separate samples to bring up to date.
void CommandTarget::take_samples_from_color_texture(CommandEncoder& encoder, std::span<const PixelRect> regions) {
    if (!multisampled() || !resolve_buffer_ || !frame_buffer_) return;
    std::vector<std::array<std::uint32_t, 4>> within;
    for (const PixelRect& r : regions) {
        const PixelRect c{std::min(r.x_min, size_.width), std::min(r.y_min, size_.height),
                          std::min(r.x_max, size_.width), std::min(r.y_max, size_.height)};
        // Passed as two corners, not as origin and size like the scissor rectangles above.
        if (!c.empty()) within.push_back({c.x_min, c.y_min, c.x_max, c.y_max});
    }
    if (within.empty()) return;
    perf::RENDER_PASSES.fetch_add(1, std::memory_order_relaxed);
    run_copy_pipeline(*d_, encoder, resolve_buffer_->texture(), frame_buffer_->texture(), within);
}

}  // namespace pennon_render_gpu
