// Stage3D pictures in frames the CPU draws. A context's picture is a texture of
// the GPU side alone; the CPU draws a copy read back from it where the frame
// had it, pixel for pixel and unsmoothed as the GPU draws it. Each copy is a
// bitmap of its own, so a partial redraw never takes it for last frame's. The
// copies out of the GPU are started before the previous picture is shown, so
// that the GPU finishes the context's drawing and copies it meanwhile, and are
// read by the thread that draws the frame.
#include <cstddef>
#include <variant>

#include "base/try.hpp"

#include "base/log.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/gpu_texture.hpp"
#include "render/gpu/readback.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"
#include "render/software/hybrid/frame_path/stage3d_fill.hpp"
#include "render/software/hybrid/hybrid_backend.hpp"
#include "render/webgpu/webgpu.hpp"

namespace pennon_render_software::hybrid {

namespace {

namespace cmd = pennon_render::cmd;
constexpr std::string_view kStage3DTarget = "pennon_render_software::hybrid";

bool holds_stage3d(const pennon_render::CommandList& commands) {
    for (const auto& c : commands.commands()) {
        if (std::holds_alternative<cmd::RenderStage3D>(c)) return true;
        if (const auto* m = std::get_if<cmd::RenderAlphaMask>(&c)) {
            if ((m->maskee && holds_stage3d(*m->maskee)) || (m->mask && holds_stage3d(*m->mask))) return true;
        } else if (const auto* b = std::get_if<cmd::Blend>(&c)) {
            if (b->commands && holds_stage3d(*b->commands)) return true;
        }
    }
    return false;
}

// The sync handle of a context's whole picture, none when it has no texture now.
std::unique_ptr<pennon_render::SyncHandle> picture_read(GpuBackend& renderer,
                                                        const pennon_render::BitmapHandle& picture) {
    const auto* texture = pennon_render_gpu::gpu_texture_of(picture.get());
    if (texture == nullptr || texture->needs_remaking()) return nullptr;
    const auto& extent = pennon_webgpu::texture_descriptor(texture->texture).size;
    const auto whole = pennon_render::PixelRegion::for_whole_size(extent.width, extent.height);
    return renderer.make_queue_sync_handle(pennon_render_gpu::TextureTarget{}, std::nullopt, picture, whole);
}

}  // namespace

void HybridRenderBackend::begin_stage3d_reads(const pennon_render::CommandList& commands) {
    if (!holds_stage3d(commands)) return;
    for (const auto& c : commands.commands()) {
        if (const auto* m = std::get_if<cmd::RenderAlphaMask>(&c)) {
            if (m->maskee) begin_stage3d_reads(*m->maskee);
            if (m->mask) begin_stage3d_reads(*m->mask);
            continue;
        }
        if (const auto* b = std::get_if<cmd::Blend>(&c)) {
            if (b->commands) begin_stage3d_reads(*b->commands);
            continue;
        }
        const auto* s = std::get_if<cmd::RenderStage3D>(&c);
        if (s == nullptr) continue;
        std::unique_ptr<pennon_render::SyncHandle> read;
        if (auto side = gpu_for_objects("Showing Stage3D in a frame the CPU draws")) {
            auto& renderer = *side->get().renderer;
            read = picture_read(renderer, s->bitmap);
            if (read && !renderer.start_sync_copy(*read)) read.reset();
        }
        stage3d_reads_.push_back(std::move(read));
    }
}

void HybridRenderBackend::stage3d_pictures_to_cpu(pennon_render::CommandList& commands) {
    stage3d_pictures_in(commands);
    // A read begun for a picture the walk no longer met is let go of.
    stage3d_reads_.clear();
}

void HybridRenderBackend::stage3d_pictures_in(pennon_render::CommandList& commands) {
    if (!holds_stage3d(commands)) return;
    auto& list = commands.commands();
    for (std::size_t i = 0; i < list.size();) {
        auto& c = list[i++];
        if (auto* m = std::get_if<cmd::RenderAlphaMask>(&c)) {
            if (m->maskee) stage3d_pictures_in(*m->maskee);
            if (m->mask) stage3d_pictures_in(*m->mask);
            continue;
        }
        if (auto* b = std::get_if<cmd::Blend>(&c)) {
            if (b->commands) stage3d_pictures_in(*b->commands);
            continue;
        }
        auto* s = std::get_if<cmd::RenderStage3D>(&c);
        if (s == nullptr) continue;
        const pennon_render::Transform transform = s->transform;
        auto copy = stage3d_copy(s->bitmap);
        if (!copy) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(--i));
            continue;
        }
        auto* soft = as_soft_bitmap(*copy);
        const std::uint32_t w = soft->width(), h = soft->height();
        c = cmd::RenderBitmap{std::move(*copy), transform, false, pennon_render::PixelSnapping::Never,
                              pennon_render::PixelRegion::for_whole_size(w, h)};
    }
}

std::optional<pennon_render::BitmapHandle> HybridRenderBackend::stage3d_copy(
    const pennon_render::BitmapHandle& picture) {
    std::unique_ptr<pennon_render::SyncHandle> begun;
    if (!stage3d_reads_.empty()) {
        begun = std::move(stage3d_reads_.front());
        stage3d_reads_.pop_front();
    }
    const auto* texture = pennon_render_gpu::gpu_texture_of(picture.get());
    if (texture == nullptr || texture->needs_remaking()) return std::nullopt;
    const auto& extent = pennon_webgpu::texture_descriptor(texture->texture).size;
    const std::uint32_t w = extent.width, h = extent.height;
    // A copy on its way out of the GPU is waited for on the thread that draws
    // the frame, while this one runs the next frame's scripts. The copy was
    // taken when it began, so later draws into the context don't reach it.
    if (begun && copied_out(*begun)) {
        if (auto blank = blank_bitmap(w, h)) {
            stage3d_fills_.push_back(stage3d_fill(std::move(begun), *blank, said_no_stage3d_copy_, stage3d_fill_hook_));
            return std::move(*blank);
        }
    }
    auto copied = [&]() -> std::expected<pennon_render::BitmapHandle, pennon_render::Error> {
        auto side = gpu_for_objects("Showing Stage3D in a frame the CPU draws");
        PENNON_TRY_VOID(side);
        // The picture's own texture, read straight back: drawing it one to one
        // into a twin first gives the same bytes, at the cost of a texture and a
        // 2D pass a frame, which on a software adapter took most of the frame.
        auto& renderer = *side->get().renderer;
        if (!begun) begun = picture_read(renderer, picture);
        auto bytes = read_from_gpu(renderer, std::move(begun), w, h);
        PENNON_TRY_VOID(bytes);
        return cpu_->register_bitmap(
            pennon_render::Bitmap::make(w, h, pennon_render::BitmapFormat::Rgba, std::move(*bytes)));
    }();
    if (!copied) {
        if (!said_no_stage3d_copy_->exchange(true))
            PENNON_WARN(kStage3DTarget, "A Stage3D picture is missing from frames drawn on the CPU: {}",
                        copied.error());
        return std::nullopt;
    }
    return std::move(*copied);
}

}  // namespace pennon_render_software::hybrid
