// The drawing half of the GPU backend: shape registration and its drain,
// whole frames and offscreen drawing.
#include "base/log.hpp"
#include "base/panic.hpp"
#include "render/gpu/active_frame.hpp"
#include "render/gpu/cache_pages.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/frame/blend_ways.hpp"
#include "render/gpu/frame/copy_out.hpp"
#include "render/gpu/frame/surface.hpp"
#include "render/gpu/glyphs/glyph_atlas.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/gpu_texture.hpp"
#include "render/gpu/mesh.hpp"
#include "render/gpu/partial_redraw.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/readback.hpp"
#include "render/gpu/shape_queue.hpp"
#include "render/gpu/view_target.hpp"

#include <algorithm>
#include <mutex>

namespace pennon_render_gpu {

using namespace pennon_render;
namespace wgpu = pennon_webgpu;
namespace tess = pennon_render::tessellate;

namespace {
constexpr const char* kGpuFrameTarget = "pennon_render_gpu::backend";
constexpr std::uint16_t kReasonOutOfMemory = 0x0080;
}  // namespace

template <class T>
ShapeHandle GpuRenderBackend<T>::register_shape(const DistilledShape& shape, BitmapSource& bitmaps) {
    // A scale of 1 means that this and register_shape_with_scale run the same code, and differ
    // only in the scale handed to the preparation.
    PENNON_DEBUG(kGpuFrameTarget, "register_shape");
    return register_shape_internal(shape, bitmaps, 1.0f);
}

template <class T>
ShapeHandle GpuRenderBackend<T>::register_shape_with_scale(const DistilledShape& shape, BitmapSource& bitmaps,
                                                           float scale) {
    PENNON_DEBUG(kGpuFrameTarget, "register_shape_with_scale");
    return register_shape_internal(shape, bitmaps, scale);
}

// Prepares the shape on the CPU and returns a mesh handle at once, before any of it is on the GPU.
// The queue keeps the same mesh pointer and tessellate_pending_shapes fills it in later, so
// whoever holds the handle gets the draws without asking again.
template <class T>
ShapeHandle GpuRenderBackend<T>::register_shape_internal(const DistilledShape& shape, BitmapSource& source,
                                                         float scale) {
    const bool single_fill = shape.paths.size() == 1 && shape.paths[0].kind == DistilledPath::Kind::Fill;
    auto size_of = [&](std::uint16_t id) -> std::optional<tess::BitmapSize> {
        auto s = source.bitmap_size(id);
        if (!s) return std::nullopt;
        return tess::BitmapSize{s->width, s->height};
    };
    tess::PreparedShape prepared = tess::PreparedShape::new_(shape.paths, size_of, scale);
    std::vector<std::pair<std::uint16_t, BitmapHandle>> used;
    bool missing = false;
    for (const auto& path : prepared.paths) {
        const auto* fill = std::get_if<tess::DrawType::Bitmap>(&path.draw_type.value);
        if (!fill) continue;
        // Paths that share a bitmap share one entry, so upload_mesh finds at most one handle for
        // an id.
        if (std::any_of(used.begin(), used.end(), [&](const auto& e) { return e.first == fill->id; })) continue;
        auto handle = source.bitmap_handle(fill->id, *this);
        // Only a handle whose device still lives is taken. Failing that, an id whose size the
        // source can still tell marks the mesh as missing a bitmap, while an id without a size is
        // passed over and leaves the mark alone.
        if (handle && *handle && !(*handle)->is_lost()) {
            used.emplace_back(fill->id, std::move(*handle));
        } else if (source.bitmap_size(fill->id)) {
            missing = true;
        }
    }
    auto m = std::make_shared<mesh::Mesh>();
    m->bounds = shape.shape_bounds;
    m->single_fill = single_fill;
    if (glyphs_) m->outline = glyph_outline_of(shape);
    m->miter_limits = prepared.miter_limits;
    m->missing_bitmaps = missing;
    // The flag is shared, not copied as a value: when the device is lost, Mesh::needs_remaking
    // turns true for every mesh made from these descriptors without a visit to each.
    m->lost = descriptors_->lost;
    for (const auto& [id, handle] : used) m->bitmaps.push_back(handle);
    shapes_->pending.push_back(PendingShape{shape.id, std::move(prepared), std::move(used), m});
    return m;
}

// Works in two stages: shapes registered since the last call are tessellated, then these and
// whatever an earlier call had no room for are uploaded. submit_frame and render_offscreen call it
// before they draw, so that a newly registered shape has its buffers by then if memory allows.
template <class T>
void GpuRenderBackend<T>::tessellate_pending_shapes() {
    auto& q = *shapes_;
    if (!q.pending.empty()) {
        auto pending = std::exchange(q.pending, {});
        std::vector<tess::PreparedShape> prepared;
        std::vector<std::uint16_t> ids;
        prepared.reserve(pending.size());
        ids.reserve(pending.size());
        // The two lists are filled in step and the results are read back by the same index, which
        // is what ties a tessellated mesh to its entry. Only the prepared paths are moved out
        // here, as the id, bitmaps and mesh pointer are needed afterwards.
        for (auto& p : pending) {
            prepared.push_back(std::move(p.prepared));
            ids.push_back(p.id);
        }
        auto meshes = tessellate_shapes(std::move(prepared), ids);
        for (std::size_t i = 0; i < pending.size(); ++i)
            q.tessellated.push_back(TessellatedShape{pending[i].id, std::move(meshes[i]), std::move(pending[i].bitmaps),
                                                     std::move(pending[i].mesh)});
    }
    // Taken out whole, so that a shape that fails can be pushed back onto q.tessellated without
    // disturbing the list being walked.
    auto taken = std::exchange(q.tessellated, {});
    bool ran_out = false;
    auto& frame = *active_frame_;
    for (auto& shape : taken) {
        if (shape.mesh.use_count() == 1) continue;  // every handle was dropped
        std::optional<mesh::Buffers> buffers;
        // Each attempt starts from empty buffers and drops its result if the memory check fails.
        // It succeeds only if upload_mesh returned buffers and the device had room for all they
        // hold.
        auto attempt = [&] {
            buffers.reset();
            bool fits = descriptors_->check_memory([&] {
                buffers = upload_mesh(*descriptors_, *frame.geometry_pool, *frame.uniform_pool, shape.bitmaps,
                                      shape.tessellated, shape.id);
            });
            if (!fits) buffers.reset();
            return buffers.has_value();
        };
        bool ok = attempt();
        // Freeing unused memory and waiting for the GPU is slow, so it stops once a shape has
        // failed even after it. Later shapes in the same call get one plain attempt: a smaller one
        // may still fit, and the frame doesn't stall again for each.
        if (!ok && !ran_out) {
            release_unused_memory();
            waits::wait_on_gpu(*descriptors_, std::nullopt);
            ok = attempt();
        }
        if (ok) {
            fill_mesh(*shape.mesh, std::move(*buffers), shape.tessellated);
            continue;
        }
        // Kept in its tessellated form, so the next call repeats only the upload.
        q.tessellated.push_back(std::move(shape));
        ran_out = true;
    }
    // Logs only when the state changes, not on every frame that a shortage lasts.
    if (ran_out == q.short_of_memory) return;
    q.short_of_memory = ran_out;
    if (ran_out)
        PENNON_WARN(kGpuFrameTarget, "Out of GPU memory for {} shapes, which are left out until there's room",
                    q.tessellated.size());
    else PENNON_INFO(kGpuFrameTarget, "There's room for every shape again");
}

template <class T>
bool GpuRenderBackend<T>::is_short_of_memory() const {
    return shapes_->short_of_memory;
}
template <class T>
std::size_t GpuRenderBackend<T>::pending_shapes() const {
    return shapes_->pending.size();
}
template <class T>
std::size_t GpuRenderBackend<T>::left_out_shapes() const {
    return shapes_->tessellated.size();
}

template <class T>
void GpuRenderBackend<T>::memory_wait() {
    // An eighth of the texture budget may wait to be freed, but no less than 32 MiB: a budget of
    // 512 MiB allows 64 MiB, while one of 128 MiB would give 16 MiB and so gets 32.
    const std::uint64_t limit = std::max<std::uint64_t>(texture_budget_ / 8, 32u << 20);
    if (descriptors_->memory->waiting_to_be_freed() <= limit) return;
    // The commands recorded so far go out first, so that the wait covers them as well as earlier
    // submissions.
    active_frame_->submit_direct(*descriptors_);
    waits::wait_on_gpu(*descriptors_, std::nullopt);
}

template <class T>
void GpuRenderBackend<T>::submit_frame(swf::Color clear, CommandList commands, std::vector<BitmapCacheEntry> caches) {
    PENNON_DEBUG(kGpuFrameTarget, "submit_frame");
    auto& d = *descriptors_;
    settle();
    // With the device lost, the frame ends here, before a target texture is taken or anything is
    // recorded. The commands and caches passed in are dropped with it.
    if (d.lost->load()) {
        replace_lost_device();
        return;
    }
    tessellate_pending_shapes();
    if (glyphs_) glyphs_->begin_frame();
    if (!target_fitted_) fit_target(false);
    wgpu::Texture texture = target_.get_next_texture(d);
    if (gpu_times_) gpu_times_->start = pennon_platform::now();
    d.pipeline_compiler.begin_frame(d.background_pipelines.load());
    d.frame_counter.fetch_add(1);
    perf::CACHE_FRAMES.fetch_add(1, std::memory_order_relaxed);
    turn_over_caches(caches);
    const auto& desc = wgpu::texture_descriptor(texture);
    // The drawing surface is kept from frame to frame and built anew only when the target's size,
    // the sample count or the quality differs. drawn_quality_ remembers the quality it was last
    // built with.
    if (!surface_drawing_ || surface_drawing_->width() != desc.size.width ||
        surface_drawing_->height() != desc.size.height || surface_drawing_->sample_count() != surface_.sample_count ||
        surface_.quality != drawn_quality_) {
        surface_drawing_ = std::make_unique<Surface>(desc.size.width, desc.size.height, desc.format,
                                                     surface_.sample_count, surface_.quality);
        drawn_quality_ = surface_.quality;
    }
    surface_drawing_->set_group_each_blend(group_each_blend_);
    surface_drawing_->set_shader_blends(shader_blends_);
    surface_drawing_->set_glyphs(glyphs_.get());
    // The clear colour is multiplied by its alpha: red 255 with alpha 128 gives a = 0.502 and a
    // red of 0.502, not 1.
    const double a = clear.a / 255.0;
    const wgpu::Color clear_color{clear.r / 255.0 * a, clear.g / 255.0 * a, clear.b / 255.0 * a, a};
    // The plan is made while the command list is still whole. copy_out_caches reads the list too,
    // so both must come before draw_plan, which takes it by move.
    FramePlan plan = plan_frame(clear, commands, texture);
    std::optional<RedrawCheck> check;
    profiler_->begin_frame();
    // Caches are recorded ahead of the frame's own commands, which may draw from them. The list is
    // moved away here, so turn_over_caches has to have seen it already.
    draw_caches(in_drawing_order(std::move(caches)));
    // A cache draw skipped for a pipeline still compiling leaves its cache short, which the player would
    // keep showing: the frame counts as dropped so that every cache is drawn again.
    const bool caches_short = d.pipeline_compiler.waited.load();
    // The waiting flag was read just above, before the frame's own commands are recorded, so a
    // draw skipped among those doesn't count as a short cache.
    copy_out_caches(commands, active_frame_->encoder, cache_pages_->holds_pages());
    const auto frame_scope = profiler_->begin_scope(active_frame_->encoder, "Frame commands");
    draw_plan(plan, std::move(commands), texture, clear_color, check);
    profiler_->end_scope(active_frame_->encoder, frame_scope);
    profiler_->resolve(active_frame_->encoder);
    // A draw skipped for a pipeline still compiling: the next frame is drawn whole.
    skipped_draws_ = d.pipeline_compiler.end_frame();
    if (skipped_draws_) draw_whole_ = true;
    uploaded_bytes_ = 0;

    // Both marks are read and cleared for the next frame. The pool count has a statement of its
    // own because the || below would skip a second exchange whenever the first was true.
    const std::uint32_t pool_failures = oom_count_->exchange(0);
    const bool ran_out = d.out_of_memory.exchange(false) || pool_failures != 0;
    auto submit = [&](std::optional<wgpu::CommandBuffer> writes, wgpu::CommandBuffer frame) {
        return target_.submit(d, std::move(writes), std::move(frame));
    };
    bool submitted = true;
    wgpu::SubmissionIndex index{};
    // After a shortage the recorded work may refer to resources that were never properly made. The
    // validation scope catches the error that submitting it can raise, and the frame is then
    // marked as dropped.
    if (ran_out) {
        ever_ran_out_ = true;
        d.device.push_error_scope(wgpu::ErrorFilter::Validation);
        index = active_frame_->submit_to(d, submit);
        auto scope = d.device.pop_error_scope();
        if (scope && *scope) dropped_frame_ = true;
        submitted = !dropped_frame_;
        new_picture(kReasonOutOfMemory);
        release_unused_memory();
    } else {
        index = active_frame_->submit_to(d, submit);
    }
    // The check is filled in, if at all, while draw_plan records, but it can be finished only now,
    // as it needs the index of the submission.
    if (check) finish_check(std::move(*check), index);
    // Set after submitted was settled: a frame with short caches did reach the GPU, and
    // settle_stale_cleared is told so, yet it still counts as dropped.
    if (caches_short) dropped_frame_ = true;
    settle_stale_cleared(submitted);
    end_frame_upkeep();
    check_budget();
    profiler_->end_frame();
    take_profiled_frames();
    if (gpu_times_) gpu_times_->end(d);
}

template <class T>
void GpuRenderBackend<T>::take_profiled_frames() {
    // Collects timings that have already arrived. The poll doesn't wait for the GPU, so frames
    // still in flight are left for a later call, and results are thrown away if no pass totals are
    // kept.
    if (!profiler_->timed() || profiler_->pending() == 0) return;
    descriptors_->device.poll(false);
    for (auto& frame : profiler_->process_finished(descriptors_->queue.timestamp_period()))
        if (gpu_passes_) gpu_passes_->add(frame);
}

template <class T>
std::unique_ptr<SyncHandle> GpuRenderBackend<T>::render_offscreen(BitmapHandle handle, CommandList commands,
                                                                  StageQuality quality, PixelRegion bounds) {
    PENNON_DEBUG(kGpuFrameTarget, "render_offscreen");
    auto& d = *descriptors_;
    settle();
    tessellate_pending_shapes();
    // Raised before the checks below, so the generation moves on even when the call returns null
    // and draws nothing.
    ++picture_generation_;
    if (!handle || handle->needs_remaking()) return nullptr;
    auto* texture = gpu_texture_of(handle.get());
    if (!texture) pennon::panic("render_offscreen was given a bitmap of another renderer");
    ++texture->version;
    const auto size = wgpu::texture_descriptor(texture->texture).size;
    TextureTarget target{texture->texture, size, wgpu::TextureFormat::Rgba8Unorm, 0, 0, size.width, size.height, {}};
    Surface surface(size.width, size.height, wgpu::TextureFormat::Rgba8Unorm,
                    descriptors_->quality_sample_count(quality, wgpu::TextureFormat::Rgba8Unorm), quality);
    surface.set_group_each_blend(group_each_blend_);
    surface.set_shader_blends(shader_blends_);
    surface.set_glyphs(glyphs_.get());
    // A bitmap that caches write, or one marked stale, starts from transparent black. Any other
    // starts from a copy of its present pixels, so the commands draw on top of what is there.
    const bool from_clear = texture->written == Written::ByCaches || texture->stale;
    texture->stale = false;
    auto& frame = *active_frame_;
    // Drawn apart and copied back: the bitmap may be drawn from by its own commands.
    TargetStart start{TargetStart::CopyOf{texture->texture}};
    if (from_clear) start = TargetStart{TargetStart::Clear{{0, 0, 0, 0}}};
    TargetTexture drawn =
        surface.draw_commands(d, frame, *offscreen_pool_, std::move(commands), std::move(start)).take_color_texture();
    // With no colour texture to copy from, the bitmap keeps the pixels it had.
    if (drawn) frame.encoder.copy_texture_to_texture({drawn.texture(), 0, {}}, {texture->texture, 0, {}}, size);
    // Long runs of offscreen drawing are sent off in batches: the drawing that brings the count to
    // 101 submits what is recorded so far.
    if (++frame.caches_since_submit >= 101) frame.submit_direct(d);
    memory_wait();
    // The target gives up its own reference and passes on only the size and format. The bitmap
    // handle moved in beside it is what keeps the texture alive.
    target.texture = nullptr;
    return make_queue_sync_handle(std::move(target), std::nullopt, std::move(handle), bounds);
}

// The member templates are defined in a source file, so other sources can link only to what is
// instantiated here. A new member needs a line in this macro, and a new target type needs a use of
// it below.
#define PENNON_GPU_FRAME_MEMBERS(T)                                                                                   \
    template ShapeHandle GpuRenderBackend<T>::register_shape(const DistilledShape&, BitmapSource&);                   \
    template ShapeHandle GpuRenderBackend<T>::register_shape_with_scale(const DistilledShape&, BitmapSource&, float); \
    template ShapeHandle GpuRenderBackend<T>::register_shape_internal(const DistilledShape&, BitmapSource&, float);   \
    template void GpuRenderBackend<T>::tessellate_pending_shapes();                                                   \
    template bool GpuRenderBackend<T>::is_short_of_memory() const;                                                    \
    template std::size_t GpuRenderBackend<T>::pending_shapes() const;                                                 \
    template std::size_t GpuRenderBackend<T>::left_out_shapes() const;                                                \
    template void GpuRenderBackend<T>::memory_wait();                                                                 \
    template void GpuRenderBackend<T>::submit_frame(swf::Color, CommandList, std::vector<BitmapCacheEntry>);          \
    template std::unique_ptr<SyncHandle> GpuRenderBackend<T>::render_offscreen(BitmapHandle, CommandList,             \
                                                                               StageQuality, PixelRegion);
PENNON_GPU_FRAME_MEMBERS(PictureTarget)
PENNON_GPU_FRAME_MEMBERS(ViewTarget)

}  // namespace pennon_render_gpu
