/*
 * Sets up the drawing backend over a device and a target, keeps the target's size and quality in
 * step with the view, and owns the textures that bitmaps and caches are drawn from. Bitmap
 * creation and upload run through create_making_room, which frees reusable memory and tries once
 * more before reporting OutOfMemory. Upload bytes are counted so that a long run of them is
 * flushed to the GPU. Spare textures are capped by recent demand, which end_frame_upkeep moves
 * along at each frame's end. Changes of size or quality pass through new_picture, so that what was
 * drawn before is not taken for current.
 */
#include "render/gpu/gpu_backend.hpp"
#include "base/switches.hpp"
#include "base/text.hpp"
#include "render/gpu/cache_pages.hpp"
#include "render/gpu/partial_redraw.hpp"
#include "render/gpu/view_target.hpp"

#include "base/log.hpp"
#include "base/panic.hpp"
#include "memory/memory_ceiling.hpp"
#include "render/gpu/active_frame.hpp"
#include "render/gpu/bitmap_clamp.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/unverified.hpp"
#include "render/gpu/frame/surface.hpp"
#include "render/gpu/glyphs/glyph_atlas.hpp"
#include "render/gpu/gpu_texture.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/pipelines/pipelines.hpp"
#include "render/gpu/readback.hpp"
#include "render/gpu/shape_queue.hpp"
#include "render/gpu/spare_textures.hpp"
#include "render/gpu/sync_handle.hpp"
#include "wstr/utf8_check.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <mutex>

#include "base/try.hpp"

namespace pennon_render_gpu {

using namespace pennon_render;
namespace wgpu = pennon_webgpu;

namespace {
constexpr const char* kGpuBackendTarget = "pennon_render_gpu::backend";

// Separate bits, because new_picture ORs them together: a size and a quality change before the
// same frame leave 0x0003.
constexpr std::uint16_t kReasonSize = 0x0001;
constexpr std::uint16_t kReasonQuality = 0x0002;

// A whole decimal number or nothing: white space around it and one leading '+' are dropped, and
// every remaining character must then be a digit. " +8 " gives 8, while "8x", "-1", "++8", an
// empty value and one too big for 64 bits give none, so the caller's default applies.
std::optional<std::uint64_t> read_unsigned(std::optional<std::string> value) {
    if (!value || !pennon_wstr::is_valid_utf8(*value)) return std::nullopt;
    auto t = pennon::trim_white_space(*value);
    if (t.starts_with('+')) t.remove_prefix(1);
    if (t.empty()) return std::nullopt;
    std::uint64_t out = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    if (ec != std::errc{} || end != t.data() + t.size()) return std::nullopt;
    return out;
}

// The usages are a union of what bitmaps go through: CopyDst for queue writes, TextureBinding for
// being drawn from, and RenderAttachment for passes into them, such as the one with which
// update_texture clears a stale texture.
wgpu::TextureDescriptor bitmap_texture(wgpu::Extent3d size) {
    return {"",
            size,
            1,
            1,
            wgpu::TextureFormat::Rgba8Unorm,
            wgpu::TextureCopySrc | wgpu::TextureCopyDst | wgpu::TextureBinding | wgpu::TextureRenderAttachment};
}

// Vulkan has no texture with a side of 0: such a bitmap gets one transparent texel.
wgpu::Extent3d texture_extent(std::uint32_t width, std::uint32_t height) {
    // One side of 0 is enough: 0 x 50 becomes 1 x 1, not 1 x 50. The Texture made from it is given
    // the asked size too, and by that size update_texture knows that there is nothing to write.
    if (width == 0 || height == 0) return {1, 1, 1};
    return {width, height, 1};
}

Error out_of_memory() { return Error::of(ErrorKind::OutOfMemory); }

}  // namespace

namespace perf {
// A running total of bytes, added to with relaxed order as it guards no other data. Unlike the
// backend's uploaded_bytes_, it is not zeroed by a flush.
std::atomic<std::uint64_t> UPLOADED{0};
}

std::optional<bool> env_flag(std::string_view name, const EnvLookup& env) { return pennon::parse_flag(env(name)); }

// Rounds a side up to a multiple of an eighth of the next power of two (at least 64), so that a
// growing window needs a new target only now and then. 1100 has bit_ceil 2048 and step 256, giving
// 1280; 300 has step 64, giving 320. The sum is taken in 64 bits so that it cannot wrap, and
// max_side caps the result even off the step.
std::uint32_t grown_side(std::uint32_t side, std::uint32_t max_side) {
    std::uint64_t step = side < 2 ? 64 : std::max<std::uint64_t>(64, std::bit_ceil(std::uint64_t{side}) / 8);
    std::uint64_t grown = (std::uint64_t{side} + step - 1) / step * step;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(grown, max_side));
}

namespace {

// Of the strategy, `split` has the last row written apart from the rest and `whole` has an update
// rewrite the full picture. Both are applied to text bitmaps alone. Clearing `whole` also ends the
// split of updates, which needs both, but not that of a first upload.
Uploads backend_uploads(const pennon_webgpu::AdapterInfo& info) {
    Uploads uploads = Uploads::decide(info.backend, info.vendor, info.name, info.driver_info);
    // Adreno 4xx text bitmaps take partial uploads; only the presenter's pictures go whole there.
    if (auto adreno = adreno_model(info.name); adreno && *adreno >= 400 && *adreno <= 499) uploads.whole = false;
    return uploads;
}

// The flag belongs to the process, not to a backend: a second backend logs nothing, even on
// another adapter.
void log_blind_fixes_once(const pennon_webgpu::AdapterInfo& info) {
    static std::once_flag once;
    std::call_once(once, [&] {
        for (const auto& line : unverified::blind_fixes(info)) PENNON_INFO(kGpuBackendTarget, "{}", line);
        for (const auto& line : unverified::powervr_gl_lines(info)) PENNON_INFO(kGpuBackendTarget, "{}", line);
    });
}

}  // namespace

// Leaves the object half made: the surface, pools, active frame and budget are filled in by
// create, which is the way to get a usable one.
template <class T>
GpuRenderBackend<T>::GpuRenderBackend(std::shared_ptr<Descriptors> descriptors, T target)
    : descriptors_(std::move(descriptors)), target_(std::move(target)), cache_pages_(std::make_unique<CachePages>()) {}

// Defaulted here, where the types held by its unique_ptr members are complete, as their deletion
// requires.
template <class T>
GpuRenderBackend<T>::~GpuRenderBackend() = default;

template <class T>
std::expected<std::unique_ptr<GpuRenderBackend<T>>, Error> GpuRenderBackend<T>::create(
    std::shared_ptr<Descriptors> descriptors, T target, const EnvLookup& env) {
    std::unique_ptr<GpuRenderBackend> b(new GpuRenderBackend(std::move(descriptors), std::move(target)));
    auto& d = *b->descriptors_;
    // The player sets its quality later; until then frames are drawn at the lowest.
    b->surface_ = {b->target_.format(), b->target_.width(), b->target_.height(),
                   d.quality_sample_count(StageQuality::Low, b->target_.format()), StageQuality::Low};
    b->readback_pool_ = ReadbackPool::create();
    // Starts with room for nothing; make_empty raises the limit as textures are asked for. The
    // twins below have no such limit and are trimmed at each frame's end instead.
    b->spare_textures_ = std::make_shared<SpareTextures>(0);  // raised by the demand
    b->frame_twins_ = std::make_shared<SpareTextures>(UINT64_MAX);
    b->active_frame_ = std::make_unique<ActiveFrame>(d);
    if (d.base_vertex())
        PENNON_INFO(kGpuBackendTarget, "Vertex buffers bound whole, each draw starting at its base vertex");
    else PENNON_INFO(kGpuBackendTarget, "Vertex buffers bound per draw ({})", "no base vertex support");
    b->viewport_ = {b->target_.width(), b->target_.height(), 1.0};
    b->env_ = env;
    b->upload_strategy_ = backend_uploads(d.info);
    log_blind_fixes_once(d.info);
    drawing_state(d);  // layouts, shaders and quads, before any memory runs short
    b->shapes_ = std::make_unique<ShapeQueue>();
    // On unless the value is exactly "0": "false" or an empty value leaves the atlas on, as this
    // is not read through env_flag.
    if (env("PENNON_GLYPH_ATLAS").value_or("1") != "0") b->glyphs_ = b->make_glyph_atlas();
    b->rebuild_texture_pools();
    // A device that reports its own memory budget gives the first figure.
    if (auto report = d.memory_report ? d.memory_report() : std::nullopt)
        b->budget_ = GpuBudget{GpuBudget::Source::Driver, report->budget, 0, std::nullopt, 0};
    b->apply_budget();
    // Being set is what counts here and for PENNON_GPU_PASSES, whatever the value: "0" turns them
    // on as well.
    if (env("PENNON_GPU_TIMES")) b->gpu_times_.emplace();
    const bool passes = GpuPasses::on() || env("PENNON_GPU_PASSES").has_value();
    if (passes) b->gpu_passes_.emplace();
    b->profiler_ = std::make_unique<GpuProfiler>(d.device, passes);
    b->active_frame_->profiler = b->profiler_.get();
    b->partial_redraw_ = env_flag("PENNON_PARTIAL_REDRAW", env).value_or(true);
    b->price_partial_ = env_flag("PENNON_REDRAW_COST", env).value_or(true);
    b->verify_redraw_ = env_flag("PENNON_VERIFY_REDRAW", env).value_or(false);
    // Kept as read; the planner merges damage into 1 to 8 rectangles of it.
    b->redraw_max_rects_ = read_unsigned(env("PENNON_REDRAW_MAX_RECTS")).value_or(8);
    return b;
}

template <class T>
std::uint32_t GpuRenderBackend<T>::max_side() const {
    return descriptors_->limits.max_texture_dimension_2d;
}

// Called first by the entry points that change the surface, write bitmaps or read pixels back. The
// flag is lowered before the recycling, so one request is served once.
template <class T>
void GpuRenderBackend<T>::settle() {
    descriptors_->sync_submits();
    if (active_frame_->recycle_pending) {
        active_frame_->recycle_pending = false;
        active_frame_->recycle();
    }
}

// Reasons add up rather than replace each other. Calling it twice for one change, as a viewport
// change that also resizes the target does, only moves the generation on by two.
template <class T>
void GpuRenderBackend<T>::new_picture(std::uint16_t reason) {
    ++picture_generation_;
    last_drawn_.reset();
    draw_whole_ = true;
    invalidations_ |= reason;
}

// A side of 0, as a minimised window may have, becomes 1, and one past the device's limit is cut
// to it. new_picture is called here because fit_target may keep the target as it is, and the
// picture is out of date even then. Outside a resize the target is remade even at an unchanged
// size.
template <class T>
void GpuRenderBackend<T>::set_viewport_dimensions(ViewportSize size) {
    settle();
    viewport_ = {std::clamp<std::uint32_t>(size.width, 1, max_side()),
                 std::clamp<std::uint32_t>(size.height, 1, max_side()), size.scale_factor};
    new_picture(kReasonSize);
    fit_target(!resizing_);
}

// Starting a resize leaves a fitted target alone, as it already covers the view. Ending one brings
// a grown target back to the view's exact size: 1280 wide for a view of 1100 becomes 1100.
template <class T>
void GpuRenderBackend<T>::set_resizing(bool resizing) {
    if (resizing == resizing_) return;
    resizing_ = resizing;
    fit_target(false);
}

template <class T>
void GpuRenderBackend<T>::fit_target(bool force) {
    std::uint32_t w = viewport_.width, h = viewport_.height;
    std::uint32_t tw = target_.width(), th = target_.height();
    bool resize = true;
    // During a resize a target that covers the view is kept, spare margin included. One too small
    // in either direction is remade with both sides grown. Whichever branch is taken,
    // target_fitted_ must hold for the resize to be skipped.
    if (resizing_ && tw >= w && th >= h && target_fitted_) {
        w = tw;
        h = th;
        resize = force;
    } else {
        if (resizing_) {
            w = grown_side(w, max_side());
            h = grown_side(h, max_side());
        }
        if (tw == w && th == h && target_fitted_ && !force) resize = false;
    }
    if (resize) {
        // A failed resize leaves target_fitted_ false, so the next call tries again even if the
        // sizes seem to match.
        target_fitted_ = descriptors_->check_memory([&] { target_.resize(w, h); });
        new_picture(kReasonSize);
    }
    // Compares the target's own sizes, not w and h, so the surface follows what the target really
    // became. When they agree, the frame pool and its textures are kept.
    if (surface_.width == target_.width() && surface_.height == target_.height()) return;
    surface_ = {target_.format(), target_.width(), target_.height(), surface_.sample_count, surface_.quality};
    // The frame's own textures are of the old size now.
    frame_pool_ = std::make_unique<TexturePool>(frame_pool_->settings(), oom_count_);
}

template <class T>
void GpuRenderBackend<T>::set_quality(StageQuality quality) {
    // The sample count depends on the target's format as well as on the quality, so both fields
    // are set together; fit_target later carries them over unchanged.
    settle();
    new_picture(kReasonQuality);
    surface_.quality = quality;
    surface_.sample_count = descriptors_->quality_sample_count(quality, target_.format());
}

template <class T>
void GpuRenderBackend<T>::end_frame_upkeep() {
    frame_pool_->set_window(target_.width(), target_.height());
    frame_pool_->end_frame(*descriptors_);
    offscreen_pool_->end_frame(*descriptors_);
    end_atlas_frame();
    active_frame_->transforms.end_frame();
    // Given the number of the frame now ending, so the count goes up only afterwards.
    readback_pool_->end_frame(frame_number_);
    ++frame_number_;
    // The cap is worked out before the slot moves on, so this frame's demand still counts in it.
    // The slots form a ring: the next one holds the oldest frame's bytes and is zeroed for the
    // coming frame.
    spare_textures_->end_frame_keeping(30, spare_texture_cap());
    empty_texture_slot_ = (empty_texture_slot_ + 1) % empty_texture_bytes_.size();
    empty_texture_bytes_[empty_texture_slot_] = 0;
    frame_twins_->end_frame_keeping(0, std::nullopt);
}

// Spares may take what make_empty was asked for over the ring's frames, but at most an eighth of
// the texture budget. With a budget of 256 MiB, a demand of 10 MiB allows 10 and one of 100 MiB
// allows 32. Once memory has run out nothing is allowed.
template <class T>
std::uint64_t GpuRenderBackend<T>::spare_texture_cap() const {
    if (descriptors_->out_of_memory.load()) return 0;
    std::uint64_t demand = 0;
    for (auto b : empty_texture_bytes_) demand += b;
    return std::min(texture_budget_ / 8, demand);
}

// `work` may run twice, so it must be repeatable: callers either overwrite their result or write
// the same texels again. False means that the second try failed too. In the browser it runs once,
// unchecked, and true says nothing about memory.
template <class T>
bool GpuRenderBackend<T>::create_making_room(const std::function<void()>& work) {
    if (descriptors_->backend == wgpu::Api::BrowserWebGpu) {
        work();
        return true;
    }
    if (descriptors_->check_memory(work)) return true;
    // Let go of what is kept only for reuse, then wait so that it is really free.
    release_unused_memory();
    waits::wait_on_gpu(*descriptors_, std::nullopt);
    return descriptors_->check_memory(work);
}

template <class T>
std::expected<wgpu::Texture, Error> GpuRenderBackend<T>::create_bitmap_texture(wgpu::Extent3d size) {
    wgpu::Texture made;
    if (!create_making_room([&] { made = descriptors_->device.create_texture(bitmap_texture(size)); }))
        return std::unexpected(out_of_memory());
    return made;
}

// The hooks capture `this`, so the atlas must not outlive the backend that owns it.
template <class T>
std::unique_ptr<GlyphAtlas> GpuRenderBackend<T>::make_glyph_atlas() {
    GlyphAtlas::Hooks hooks;
    // Fresh textures cleared by a queue write: no submission in the middle of a recording.
    hooks.make_page = [this](std::uint32_t w, std::uint32_t h) -> std::optional<BitmapHandle> {
        auto made = create_bitmap_texture({w, h, 1});
        if (!made) return std::nullopt;
        // Four bytes a pixel, multiplied as size_t: a page of 1024 x 1024 takes 4 MiB of zeros.
        const std::vector<std::uint8_t> clear(std::size_t{w} * h * 4, 0);
        descriptors_->queue.write_texture({*made, 0, {0, 0, 0}}, clear, {0, w * 4, std::nullopt}, {w, h, 1});
        return std::make_shared<Texture>(std::move(*made),
                                         CountedMemory(descriptors_->memory, clear.size(), MemoryKind::Bitmaps),
                                         descriptors_->lost, std::pair{w, h}, Written::Freely, false);
    };
    hooks.write = [this](const BitmapHandle& page, std::span<const PixelRegion> regions, PixelRegion area,
                         std::span<const std::uint8_t> rows, std::uint32_t stride) {
        auto* texture = gpu_texture_of(page.get());
        // Tiles for a page that cannot be written are dropped without an error, as the hook has no
        // result to give one in.
        if (!texture || texture->needs_remaking()) return;
        ++texture->version;
        std::vector<wgpu::Queue::TextureRegion> copies;
        copies.reserve(regions.size());
        // `rows` starts at the corner of `area`, not of the page, so each offset is relative to
        // it: a region at (20, 10) in an area at (16, 8) with a stride of 400 starts at 2 * 400 +
        // 4 * 4 = 816. A region starting above or left of the area would wrap the unsigned
        // subtraction.
        for (const PixelRegion& r : regions)
            copies.push_back(
                {{r.x_min, r.y_min, 0},
                 {r.width(), r.height(), 1},
                 (std::uint64_t{r.y_min} - area.y_min) * stride + (std::uint64_t{r.x_min} - area.x_min) * 4});
        descriptors_->queue.write_texture_regions(texture->texture, 0, rows, stride, copies);
    };
    return std::make_unique<GlyphAtlas>(std::move(hooks), cpu_glyph_painter());
}

// Bounds the upload data in flight: once the sum passes the limit, the work recorded so far is
// submitted and waited for, and counting starts again. A sum equal to the limit does not flush
// yet. Callers count after writing, so the wait covers their own upload.
template <class T>
void GpuRenderBackend<T>::count_upload(std::uint64_t bytes) {
    uploaded_bytes_ += bytes;
    if (uploaded_bytes_ <= kUploadFlushBytes) return;
    active_frame_->submit_direct(*descriptors_);
    waits::wait_on_gpu(*descriptors_, std::nullopt);
    uploaded_bytes_ = 0;
    ++flushes_;
}

template <class T>
std::expected<BitmapHandle, Error> GpuRenderBackend<T>::register_bitmap(Bitmap bitmap) {
    PENNON_DEBUG(kGpuBackendTarget, "register_bitmap");
    return register_bitmap_internal(std::move(bitmap), BitmapUse::Plain);
}
template <class T>
std::expected<BitmapHandle, Error> GpuRenderBackend<T>::register_text_bitmap(Bitmap bitmap) {
    return register_bitmap_internal(std::move(bitmap), BitmapUse::Text);
}
template <class T>
std::expected<BitmapHandle, Error> GpuRenderBackend<T>::register_bitmap_drawn_only(Bitmap bitmap) {
    return register_bitmap_internal(std::move(bitmap), BitmapUse::DrawnOnly);
}

template <class T>
std::expected<BitmapHandle, Error> GpuRenderBackend<T>::register_bitmap_internal(Bitmap bitmap, BitmapUse use) {
    settle();
    bitmap.to_rgba();
    // Taken before the clamp, so the Texture knows the size the caller gave even when its texels
    // are fewer.
    std::pair<std::uint32_t, std::uint32_t> size{bitmap.width, bitmap.height};
    clamp_bitmap(max_side(), bitmap);
    auto extent = texture_extent(bitmap.width, bitmap.height);
    auto texture = create_bitmap_texture(extent);
    PENNON_TRY_VOID(texture);
    perf::UPLOADED.fetch_add(bitmap.data.size(), std::memory_order_relaxed);

    std::uint32_t w = bitmap.width, h = bitmap.height;
    // With a height of 100, rows 0 to 98 go in one write and row 99 in another; a single row has
    // nothing to split.
    bool split = use == BitmapUse::Text && upload_strategy_.split && h >= 2;
    auto write = [&](std::uint32_t first, std::uint32_t rows) {
        std::size_t row = std::size_t{w} * 4;
        descriptors_->queue.write_texture({*texture, 0, {0, first, 0}},
                                          std::span(bitmap.data).subspan(first * row, rows * row),
                                          {0, w * 4, std::nullopt}, {w, rows, 1});
    };
    // The upload needs memory of its own, so it can fail after the texture was made. A retry
    // writes every row again.
    bool done = create_making_room([&] {
        if (w == 0 || h == 0) return;  // the one texel stays transparent
        if (!split) return write(0, h);
        write(0, h - 1);
        write(h - 1, 1);
    });
    if (!done) return std::unexpected(out_of_memory());
    count_upload(std::uint64_t{w} * h * 4);

    std::uint64_t bytes = std::uint64_t{extent.width} * extent.height * 4;
    return std::make_shared<Texture>(
        std::move(*texture), CountedMemory(descriptors_->memory, bytes, MemoryKind::Bitmaps), descriptors_->lost, size,
        use == BitmapUse::DrawnOnly ? Written::Never : Written::Freely,
        use == BitmapUse::Text && upload_strategy_.whole);
}

template <class T>
std::expected<void, Error> GpuRenderBackend<T>::update_texture(const BitmapHandle& handle, Bitmap bitmap,
                                                               PixelRegion region) {
    PENNON_DEBUG(kGpuBackendTarget, "update_texture");
    settle();
    // An empty region succeeds before the handle is looked at.
    if (region.width() == 0 || region.height() == 0) return {};
    auto* texture = dynamic_cast<Texture*>(handle.get());
    if (!texture) pennon::panic("update_texture was given a bitmap of another renderer");
    if (texture->needs_remaking()) return std::unexpected(out_of_memory());
    ++picture_generation_;
    ++texture->version;

    bitmap.to_rgba();
    // Once the picture was scaled or cut to the limit, the caller's region no longer matches its
    // pixels, so the whole texture is written instead.
    bool clamped = clamp_bitmap(max_side(), bitmap);
    auto extent = wgpu::texture_descriptor(texture->texture).size;
    // A texture made for a side of 0 holds one transparent texel; nothing of a
    // picture fits in it.
    if (texture->size.first == 0 || texture->size.second == 0) return {};
    std::uint32_t W = extent.width, H = extent.height;
    // The source is read as rows of the texture's width: data shorter (or longer)
    // than the picture is fitted to it the bitmap's own way, never read past.
    std::size_t whole = std::size_t{W} * H * 4;
    if (bitmap.data.size() != whole) bitmap.resize_data(whole);
    if (clamped || texture->whole_uploads) region = PixelRegion::for_whole_size(W, H);
    region.x_max = std::min(region.x_max, W);
    region.y_max = std::min(region.y_max, H);
    if (region.width() == 0 || region.height() == 0) return {};
    std::uint32_t ew = region.width(), eh = region.height();

    // A reused texture still holds its former picture, and the upload may cover only part of it,
    // so the rest is cleared first.
    if (texture->stale) {
        wgpu::ColorAttachment clear;
        clear.view = texture->texture;
        active_frame_->encoder.begin_render_pass({"clear spare", {clear}}).end();
    }
    // Queue writes take effect ahead of commands submitted after them. Without this submission,
    // draws already recorded would show the new pixels, and the clear above would wipe them.
    active_frame_->submit_direct(*descriptors_);
    perf::UPLOADED.fetch_add(std::uint64_t{ew} * eh * 4, std::memory_order_relaxed);

    // For rows 5 to 15 (end excluded) the split falls at 14. Unsplit, it equals y_max and the
    // second write is empty.
    std::uint32_t split_row =
        texture->whole_uploads && upload_strategy_.split && eh >= 2 ? region.y_max - 1 : region.y_max;
    // The span holds full rows of the picture, and the layout's offset skips to the region's left
    // edge. With W = 100, x from 10 to 30 and rows 5 to 8, it starts at byte 2000, is 1200 long,
    // and its first texel is 40 bytes in.
    auto write = [&](std::uint32_t start, std::uint32_t end) {
        if (start >= end) return;
        std::size_t row = std::size_t{W} * 4;
        descriptors_->queue.write_texture({texture->texture, 0, {region.x_min, start, 0}},
                                          std::span(bitmap.data).subspan(start * row, (end - start) * row),
                                          {std::uint64_t{region.x_min} * 4, W * 4, std::nullopt}, {ew, end - start, 1});
    };
    if (!create_making_room([&] {
            write(region.y_min, split_row);
            write(split_row, region.y_max);
        }))
        return std::unexpected(out_of_memory());
    // Lowered only after a successful write; a failed one leaves the texture to be cleared again
    // next time.
    texture->stale = false;
    count_upload(std::uint64_t{ew} * eh * 4);
    return {};
}

template <class T>
std::expected<BitmapHandle, Error> GpuRenderBackend<T>::make_empty(std::uint32_t width, std::uint32_t height) {
    settle();
    // Too large a size is refused, not clamped as for a registered bitmap; a side of 0 passes and
    // gets the one texel.
    if (width > max_side() || height > max_side()) return std::unexpected(Error::of(ErrorKind::TooLarge));
    // Demand is counted whether or not a spare serves it, and before the cap is raised, so this
    // request counts in its own cap.
    empty_texture_bytes_[empty_texture_slot_] += std::uint64_t{width} * height * 4;
    spare_textures_->raise_max(spare_texture_cap());
    auto extent = texture_extent(width, height);
    wgpu::Texture texture = spare_textures_->take(extent.width, extent.height);
    if (!texture) {
        auto made = create_bitmap_texture(extent);
        PENNON_TRY_VOID(made);
        texture = std::move(*made);
    }
    std::uint64_t bytes = std::uint64_t{extent.width} * extent.height * 4;
    auto out =
        std::make_shared<Texture>(std::move(texture), CountedMemory(descriptors_->memory, bytes, MemoryKind::Bitmaps),
                                  descriptors_->lost, std::pair{width, height}, Written::ByCaches, false);
    out->spares = spare_textures_;
    return out;
}

// Draws on a pool apart from the ordinary spares and adds nothing to their demand. Unlike
// make_empty it refuses a side of 0, and any failure is just none.
template <class T>
std::optional<BitmapHandle> GpuRenderBackend<T>::create_frame_twin(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0 || width > max_side() || height > max_side()) return std::nullopt;
    wgpu::Texture texture = frame_twins_->take(width, height);
    if (texture) {
        static std::once_flag said;
        std::call_once(said, [] {
            PENNON_INFO(kGpuBackendTarget,
                        "Memory ceiling: refused caches' GPU textures are the frame before's, not new ones each "
                        "frame (perf/gpu-refused-frame-textures; said once)");
        });
    } else {
        auto made = create_bitmap_texture({width, height, 1});
        if (!made) return std::nullopt;
        texture = std::move(*made);
    }
    auto out = std::make_shared<Texture>(
        std::move(texture), CountedMemory(descriptors_->memory, std::uint64_t{width} * height * 4, MemoryKind::Bitmaps),
        descriptors_->lost, std::pair{width, height}, Written::Freely, false);
    out->spares = frame_twins_;
    return out;
}

template <class T>
std::expected<BitmapHandle, Error> GpuRenderBackend<T>::create_empty_texture(std::uint32_t width,
                                                                             std::uint32_t height) {
    return make_empty(width, height);
}

template <class T>
std::expected<BitmapHandle, Error> GpuRenderBackend<T>::create_frame_texture(std::uint32_t width,
                                                                             std::uint32_t height) {
    auto made = make_empty(width, height);
    // Under the memory ceiling a frame texture is freed when dropped, not kept as a spare.
    if (made && pennon_memory::memory_ceiling::level() != 0) static_cast<Texture&>(**made).spares_forgotten = true;
    return made;
}

template <class T>
std::unique_ptr<SyncHandle> GpuRenderBackend<T>::make_queue_sync_handle(TextureTarget target,
                                                                        std::optional<wgpu::SubmissionIndex> index,
                                                                        BitmapHandle handle, PixelRegion area) {
    // Two states of a readback: with nothing copied yet, the handle keeps the bitmap and area to
    // copy later; otherwise it takes over the filled buffer and the submission to wait for.
    if (std::holds_alternative<std::monostate>(target.readback))
        return std::make_unique<QueueSyncHandle>(
            QueueSyncHandle::NotCopied{std::move(handle), area, descriptors_, readback_pool_});
    auto* pooled = std::get_if<std::unique_ptr<PooledReadback>>(&target.readback);
    if (!pooled) pennon::panic("Buffer must be Borrowed as it was set to be Borrowed earlier");
    // Read before the buffer is moved into the handle, after which *pooled is null.
    auto dimensions = (*pooled)->dimensions();
    return std::make_unique<QueueSyncHandle>(
        QueueSyncHandle::AlreadyCopied{index, std::move(*pooled), dimensions, descriptors_});
}

// Takes the handle over: it is gone on return, also when the capture fails, so a caller cannot
// retry with it. start_sync_copy only borrows its handle.
template <class T>
std::expected<void, Error> GpuRenderBackend<T>::resolve_sync_handle(std::unique_ptr<SyncHandle> handle,
                                                                    PixelReadback readback) {
    settle();
    auto* queue_handle = dynamic_cast<QueueSyncHandle*>(handle.get());
    if (!queue_handle) pennon::panic("resolve_sync_handle was given a sync handle of another renderer");
    if (!queue_handle->capture(readback, *active_frame_, *descriptors_)) return std::unexpected(out_of_memory());
    return {};
}

template <class T>
bool GpuRenderBackend<T>::start_sync_copy(SyncHandle& handle) {
    settle();
    auto* queue_handle = dynamic_cast<QueueSyncHandle*>(&handle);
    if (!queue_handle) pennon::panic("start_sync_copy was given a sync handle of another renderer");
    return queue_handle->start_copy(*active_frame_, *descriptors_);
}

// The members are templates defined in this source file, so another kind of target needs its own
// line here or its users will not link.
template class GpuRenderBackend<PictureTarget>;
template class GpuRenderBackend<ViewTarget>;

}  // namespace pennon_render_gpu
