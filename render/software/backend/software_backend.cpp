/*
 * Turns command lists into pixels of one shared framebuffer, on a raster thread or, without one,
 * on the calling thread. submit_frame first takes in the answer of the job before, so at most one
 * job is out at a time; it then compares the new list's record with the last one, lets choice_
 * pick a plan and sends the job. wait() receives the answer and absorb() books it on the caller's
 * side, where a panic voids the last record and forces a whole redraw. Updating a texture or
 * replacing the framebuffer's pixels also waits for the job first.
 */
#include "render/software/backend/software_backend.hpp"

#include "base/log.hpp"
#include "base/panic.hpp"
#include "base/switches.hpp"
#include "base/text.hpp"
#include "memory/alloc_admission.hpp"
#include "memory/cpu_budget.hpp"
#include "memory/fixed_ceiling.hpp"
#include "memory/memory_ceiling.hpp"
#include "memory/memory_tokens.hpp"
#include "memory/refusal_window.hpp"
#include "memory/reserve_alloc.hpp"
#include "render/filters.hpp"
#include "render/software/backend/cpus.hpp"
#include "render/software/backend/memory_shed.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"
#include "render/software/path/shape_data.hpp"
#include "render/software/strip/strata_runs.hpp"
#include "render/software/strip/strip_cache.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

namespace pennon_render_software {

using pennon_render::BitmapHandle;
using pennon_render::CommandList;
using pennon_render::damage::DrawnFrame;
using pennon_render::damage::Rect;

namespace {

constexpr const char* kSoftwareBackendTarget = "pennon_render_software";
// The path rasteriser's name for "PENNON_RASTER" and the debug text.
constexpr std::string_view kPathRasterName = "cairo";
// 536,870,911 pixels: at 4 bytes each, a row stays below 2^31 bytes.
constexpr std::uint32_t kWidthLimit = (std::uint32_t{1} << 29) - 1;
constexpr std::size_t kMostRasterTimes = 1199;
constexpr std::size_t kDroppedRasterTimes = 600;
constexpr std::size_t kMostDrawnRegions = 32;

// Red sits in the lowest byte and alpha in the highest: opaque red becomes 0xFF0000FF. last_serves
// relies on this when it reads the alpha back with a shift by 24.
std::uint32_t packed(swf::Color c) {
    return std::uint32_t{c.r} | std::uint32_t{c.g} << 8 | std::uint32_t{c.b} << 16 | std::uint32_t{c.a} << 24;
}

// The largest share of the ceiling one frame buffer may take: the host reads
// the picture back or presents it, which holds it a second time, and a movie
// that declares a stage far larger than it draws must not make a picture of
// most of the memory.
constexpr std::uint64_t kFrameShareOfCeiling = 4;

// width × height zeroed words, under admission from 1 MiB and never past a
// quarter of the ceiling; warned once when it can't be had.
std::optional<std::vector<std::uint32_t>> resized_frame(std::uint32_t width, std::uint32_t height) {
    namespace admission = pennon_memory::alloc_admission;
    namespace ceiling = pennon_memory::memory_ceiling;
    const std::uint64_t bytes = std::uint64_t{width} * height * 4;
    const std::uint64_t limit = ceiling::ceiling_or_default();
    // With a ceiling of 1 GiB the most is 256 MiB, which 8192x8192 just reaches.
    bool ok = bytes <= limit / kFrameShareOfCeiling;
    // The admission isn't asked about a size already refused above, nor about small ones: 512x512
    // is exactly 1 MiB and is the first square size that asks.
    if (ok && bytes >= (std::uint64_t{1} << 20) &&
        !admission::admits_weighed(bytes, admission::Kind::Needed, "the CPU framebuffer")) {
        ok = false;
    }
    if (ok && (width > kWidthLimit || height == 0)) ok = false;
    if (ok) {
        try {
            return std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, 0);
        } catch (const std::bad_alloc&) {
            // A failed allocation ends as an empty result like the refusals above, so callers need
            // to handle one case only: keep what they have.
            pennon_memory::alloc_admission::note_alloc_failed();
        }
    }
    // Shared by the whole process: the exchange lets one caller through, even when several
    // backends or threads fail together.
    static std::atomic<bool> said{false};
    if (!said.exchange(true)) {
        PENNON_WARN(kSoftwareBackendTarget,
                    "The CPU framebuffer at {}x{} didn't fit in memory: the one there is kept, with its size, until it "
                    "does (said once; KX-162)",
                    width, height);
    }
    return std::nullopt;
}

}  // namespace

// --- construction ---

std::unique_ptr<SoftwareRenderBackend> SoftwareRenderBackend::with_thread(std::uint32_t width, std::uint32_t height) {
    std::unique_ptr<SoftwareRenderBackend> self(new SoftwareRenderBackend());
    // Past the ceiling the admission lets go of what this renderer can make again.
    memory_shed::install_memory_hooks();
    self->threads_ = std::max<std::size_t>(engine::raster_threads(), 1);
    PENNON_INFO(kSoftwareBackendTarget, "Rasterizing frames on {} threads", self->threads_);
    const char* raster = pennon::read_switch("PENNON_RASTER");
    // Strips are the default. Only the path rasteriser's name, in any letter case, turns them off;
    // an unset switch or another value leaves them on.
    self->strip_rasterizer_ = !(raster != nullptr && pennon::equals_ignoring_ascii_case(raster, kPathRasterName));

    // At least 1x1, since resized_frame refuses a height of 0.
    self->viewport_width_ = std::max<std::uint32_t>(width, 1);
    self->viewport_height_ = std::max<std::uint32_t>(height, 1);
    self->framebuffer_ = std::make_shared<engine::Framebuffer>();
    // When the memory can't be had the framebuffer is left as constructed; submit_frame compares
    // its size with the viewport's and tries again.
    if (auto pixels = resized_frame(self->viewport_width_, self->viewport_height_)) {
        self->framebuffer_->pixels = std::move(*pixels);
        self->framebuffer_->width = self->viewport_width_;
        self->framebuffer_->height = self->viewport_height_;
    }

    const char* on_thread = pennon::read_switch("PENNON_RASTER_THREAD");
    auto frame_raster = self->new_frame_raster();
    // Only the exact text "0" keeps the drawing on the calling thread.
    if (on_thread != nullptr && std::string_view(on_thread) == "0") {
        self->inline_raster_ = std::move(frame_raster);
    } else {
        auto worker = engine::Worker::spawn(std::move(frame_raster));
        if (worker) {
            self->worker_ = std::move(*worker);
        } else {
            // No thread to be had: draw on this one rather than not at all.
            self->inline_raster_ = std::move(worker.error().raster);
        }
    }
    engine::RasterSetup offscreen;
    // Offscreen drawing gets a framebuffer of its own, so it doesn't write into the picture of the
    // frames.
    offscreen.frame = std::make_shared<engine::Framebuffer>();
    offscreen.threads = self->threads_;
    offscreen.strip_rasterizer = self->strip_rasterizer_;
    offscreen.trace = false;
    self->offscreen_raster_ = engine::make_raster(offscreen);

    const char* partial = pennon::read_switch("PENNON_PARTIAL_REDRAW");
    self->partial_redraw_ = !(partial != nullptr && std::string_view(partial) == "0");
    return self;
}

// The answer of a job still out is received and dropped, not absorbed: it is fetched only so that
// the drawing is over before the members go.
SoftwareRenderBackend::~SoftwareRenderBackend() {
    // The raster thread ends after its current job once the job channel closes.
    if (worker_ && worker_->in_flight()) (void)worker_->receive();
}

// Called again by dispatch when the raster thread is gone: the new rasteriser shares the same
// framebuffer_, so it goes on with the picture already there.
std::unique_ptr<engine::FrameRaster> SoftwareRenderBackend::new_frame_raster() const {
    engine::RasterSetup setup;
    setup.frame = framebuffer_;
    setup.threads = threads_;
    setup.strip_rasterizer = strip_rasterizer_;
    setup.trace = pennon::read_switch("PENNON_SW_TRACE") != nullptr;
    return engine::make_raster(setup);
}

// --- frames ---

bool SoftwareRenderBackend::last_serves(std::uint32_t w, std::uint32_t h, bool opaque, std::uint32_t background,
                                        const CommandList& commands) const {
    // True when the last record can stand in for this frame's: same size, same opaqueness and same
    // commands, but a frame that won't be compared with the last one. A frame that will be
    // compared needs both records side by side, so the last can't be given away. The walk through
    // the commands comes last, after the cheap tests.
    return last_drawn_ && last_drawn_->width == w && last_drawn_->height == h &&
           (last_drawn_->background >> 24 == 255) == opaque &&
           !compared(&*last_drawn_, w, h, background, engine::quality_byte(quality_), resizing_, partial_redraw_,
                     next_whole_) &&
           pennon_render::damage::draws_same(last_drawn_->record.entries, commands.commands());
}

// The order of steps matters. wait() can drop last_drawn_ and set next_whole_, so the size, the
// cache entries, the record and the plan, which build on them, come after it. Only the estimate
// runs before, and it is checked again later. The commands are read by drawn_rects, the record,
// the links and the chains, and are moved away only into the plan.
void SoftwareRenderBackend::submit_frame(swf::Color clear, CommandList commands,
                                         std::vector<pennon_render::BitmapCacheEntry> caches) {
    if (strip_rasterizer_ && !estimated_ && worker_ && worker_->in_flight()) {
        // The frame's own record is worked out while the raster thread still
        // draws the last frame, as an estimate would: checked against the
        // frame and its bitmaps' versions brought up to date below. Not when
        // the last record will serve (the same list redrawn whole): the work
        // would only take a CPU from the drawing.
        const stages::ContextScope context(stages::Context::Frame);
        const stages::Scope early(stages::Stage::Damage);
        const bool opaque = clear.a == 255;
        // Asked before the wait, so a panic taken in there can still void the answer. The question
        // is put again below, and a full record is made if it then fails.
        if (!last_serves(viewport_width_, viewport_height_, opaque, packed(clear), commands))
            estimated_ = Estimated{
                DrawnFrame::new_(commands.commands(), soft_bounds(), viewport_width_, viewport_height_, opaque),
                viewport_width_, viewport_height_, opaque};
    }
    // From here on no job is in flight: the raster thread doesn't touch the framebuffer, and
    // last_drawn_ and next_whole_ are settled.
    wait();
    // With a worker, the frame before has ended at this point. Without one, the note comes at the
    // end of this call, after the drawing.
    if (worker_) stage_frames_.note();
    const std::uint64_t started = pennon_memory::memory_transient::started();
    std::optional<stages::ContextScope> frame_context;
    std::optional<stages::Scope> damage_stage;
    frame_context.emplace(stages::Context::Frame);
    damage_stage.emplace(stages::Stage::Damage);

    std::uint32_t w, h;
    {
        std::lock_guard lock(framebuffer_->lock);
        // The sizes still differ here when an earlier resize found no memory, so each frame tries
        // again. New pixels are all zero, hence the whole redraw.
        if (viewport_width_ != framebuffer_->width || viewport_height_ != framebuffer_->height) {
            if (auto pixels = resized_frame(viewport_width_, viewport_height_)) {
                framebuffer_->pixels = std::move(*pixels);
                framebuffer_->width = viewport_width_;
                framebuffer_->height = viewport_height_;
                next_whole_ = true;
            }
        }
        // Taken from the framebuffer, not the viewport: if the resize failed, the frame is planned
        // for the pixels that exist.
        w = framebuffer_->width;
        h = framebuffer_->height;
    }
    const std::uint8_t quality = engine::quality_byte(quality_);
    const std::uint32_t background = packed(clear);

    auto [entries, partial] = plan_entries(std::move(caches));
    std::vector<Rect> bitmap_rects;
    // Changes inside a bitmap are turned into the places in the frame where this list draws it.
    // This has to happen while commands still holds the list.
    for (const auto& [bitmap, rects] : partial) {
        auto found = drawn_rects(commands, bitmap, rects);
        bitmap_rects.insert(bitmap_rects.end(), found.begin(), found.end());
    }

    engine::Plan plan;
    std::shared_ptr<void> retired;
    // The path rasteriser draws each frame whole and keeps no record, so draws_same_as_last
    // answers false for it.
    if (!strip_rasterizer_) {
        ++redraw_stats_.other_whole_frames;
        last_drawn_.reset();
        plan = engine::Plan{engine::Plan::Whole{std::move(commands)}};
    } else {
        const bool opaque = clear.a == 255;
        std::optional<DrawnFrame> record;
        // Every bitmap version comes from VERSIONS: read before any version is,
        // it tells whether versions read since it last stood here may have moved.
        const std::uint64_t versions = VERSIONS.load(std::memory_order_acquire);
        // Emptied whether it fits or not, so an estimate serves one frame at most. One made for
        // another size, opaqueness or list is thrown away.
        if (auto est = std::exchange(estimated_, std::nullopt)) {
            if (est->width == w && est->height == h && est->opaque == opaque &&
                pennon_render::damage::draws_same(est->record.entries, commands.commands())) {
                est->record.refresh_versions(soft_bounds());
                record = std::move(est->record);
            }
        }
        if (!record && last_serves(w, h, opaque, background, commands)) {
            // The same list again, only redrawn whole (a new background, say):
            // the last record is this frame's, once its versions are read anew
            // (when no bitmap took a new version since they were read).
            record = std::move(last_drawn_->record);
            // last_drawn_ stays set, with its size, background and quality around an empty record.
            // last_serves has just found from those values that the frames won't be compared, so
            // the entries aren't needed again.
            last_drawn_->record = DrawnFrame{};
            if (versions != versions_read_) record->refresh_versions(soft_bounds());
        }
        if (!record) record = DrawnFrame::new_(commands.commands(), soft_bounds(), w, h, opaque);
        // The count read before the versions is stored, not a fresh one. If a bitmap changes while
        // the record is being made, the next frame sees a different count and reads the versions
        // again.
        versions_read_ = versions;

        // marks is only a view into links, so links has to live until decide() has returned.
        auto links = strata::run_links(commands.commands());
        engine::LinkMarks marks;
        if (links) marks = std::span<const std::uint8_t>(*links);
        // The new chains are built first, then swapped in. The old ones stay in a local, because
        // moved_seams needs both sets to find the runs that moved.
        Chains old_chains = std::exchange(chains_, run_chains(record->cull, commands, marks));

        // Taken out into a local that outlives decide(), since in.last points into it. last_drawn_
        // can then be filled with the new record below.
        std::optional<LastDrawn> last = std::exchange(last_drawn_, std::nullopt);
        RedrawInputs in;
        in.width = w;
        in.height = h;
        in.next = &*record;
        in.last = last ? &*last : nullptr;
        in.background = background;
        in.quality = quality;
        // Read and cleared in one go: a request for a whole redraw serves one frame. A panic or an
        // answer with redraw_whole sets it again.
        in.next_whole = std::exchange(next_whole_, false);
        in.resizing = resizing_;
        in.partial_redraw = partial_redraw_;
        in.bitmap_rects = std::move(bitmap_rects);
        // Captures by reference, so it may be called only during decide(), while old_chains is
        // alive.
        in.moved_seams = [&](std::vector<Rect>& rects) {
            auto moved = moved_seams(old_chains, chains_);
            rects.insert(rects.end(), moved.begin(), moved.end());
        };
        in.threads = threads_;
        in.links = marks;
        in.memory_short = memory_short();
        plan = choice_.decide(in, std::move(commands), redraw_stats_);
        // Recorded before anything is drawn, on the expectation that the job succeeds; absorb()
        // drops it again after a panic. It must come after decide(), which reads the record
        // through in.next.
        last_drawn_ = LastDrawn{std::move(*record), w, h, background, quality};
        // With a worker, the old record travels with the job and is freed by whoever drops the
        // job, which spares this call the work. Without one it simply ends with this block.
        if (last && worker_) retired = std::make_shared<LastDrawn>(std::move(*last));
    }
    // Ended by hand before the job goes out. On the inline path the drawing happens within this
    // call and would otherwise be counted as damage work.
    damage_stage.reset();
    frame_context.reset();

    bool in_flight = false;
    // Cache entries need a job even when the frame itself has nothing to redraw. With neither, no
    // job is made and the picture stays as it is.
    if (!entries.empty() || !std::holds_alternative<engine::Plan::Nothing>(plan.kind)) {
        engine::Job job{std::move(entries), std::move(plan),          w, h, background, quality,
                        std::move(retired), std::exchange(fills_, {})};
        if (worker_) {
            dispatch(std::move(job));
            // Asked again after dispatch, which may have given up the worker and drawn the job on
            // this thread.
            in_flight = worker_ && worker_->in_flight();
        } else if (inline_raster_) {
            engine::Done done =
                engine::execute_caught(*inline_raster_, std::move(job), std::chrono::steady_clock::now());
            absorb(std::move(done));
        }
    }
    // No frame went out: the fills' bitmaps are drawn by none.
    fills_.clear();
    if (!worker_) stage_frames_.note();
    if (!in_flight) pennon_memory::memory_transient::end_render(started);
}

void SoftwareRenderBackend::dispatch(engine::Job job) {
    // send hands the job back when the thread is gone, so the same job can go to a new worker or
    // be drawn here without being built again.
    auto back = worker_->send(std::move(job));
    if (!back) return;
    PENNON_ERROR(kSoftwareBackendTarget, "The raster thread was gone: starting another");
    auto worker = engine::Worker::spawn(new_frame_raster());
    if (!worker) {
        // Draw this frame and the next ones here.
        inline_raster_ = std::move(worker.error().raster);
        // With worker_ empty and inline_raster_ set, later calls of submit_frame take the inline
        // path by themselves.
        worker_.reset();
        absorb(engine::execute_caught(*inline_raster_, std::move(*back), std::chrono::steady_clock::now()));
        return;
    }
    worker_ = std::move(*worker);
    if (worker_->send(std::move(*back))) {
        PENNON_ERROR(kSoftwareBackendTarget, "The new raster thread was gone too: the frame isn't drawn");
    }
}

void SoftwareRenderBackend::wait() {
    if (!worker_ || !worker_->in_flight()) return;
    const auto start = std::chrono::steady_clock::now();
    auto& budget = pennon_memory::cpu_budget::BUDGET;
    // Read once and used on both sides of the wait. If active were read again and had been
    // switched on meanwhile, the default false in was_running would be stored as if it had been
    // saved.
    const bool on = budget.active.load();
    bool was_running = false;
    // This thread runs no scripts while it is blocked, so the budget is told so. What goes back
    // afterwards is the earlier value, not simply true.
    if (on) was_running = budget.scripts_running.exchange(false);
    engine::Done done = worker_->receive();
    if (on) budget.scripts_running.store(was_running);
    waited_ += std::chrono::steady_clock::now() - start;
    absorb(std::move(done));
}

void SoftwareRenderBackend::absorb(engine::Done done) {
    if (done.panic) {
        ++panics_;
        panicked_ = true;
        PENNON_ERROR(kSoftwareBackendTarget,
                     "Rasterizing a frame panicked ({}), {} so far: it isn't shown, and the next is drawn whole, with "
                     "the rasterizer made anew",
                     *done.panic, panics_);
        // submit_frame recorded the frame before it was drawn, so the record now describes a
        // picture that wasn't finished. The return below also keeps this job's counts and time out
        // of the statistics.
        last_drawn_.reset();
        next_whole_ = true;
        return;
    }
    choice_.absorb_counts(done.whole_lookups, done.whole_stores);
    if (done.redraw_whole) next_whole_ = true;
    // The times are cut in blocks, not one by one: with 1200 stored, the oldest 600 go, and the
    // push below makes 601.
    if (raster_times_.size() > kMostRasterTimes) {
        raster_times_.erase(raster_times_.begin(),
                            raster_times_.begin() + static_cast<std::ptrdiff_t>(kDroppedRasterTimes));
    }
    raster_times_.push_back(done.raster_ms);
    last_raster_ms_ = done.raster_ms;
    for (const auto& name : done.unsupported) {
        // The insert succeeds only for a new name, so each filter is warned of once per backend,
        // not on every frame.
        if (warned_.insert(name).second) {
            PENNON_WARN(kSoftwareBackendTarget, "The software renderer doesn't support the {} filter; drawing without",
                        name);
        }
    }
    if (drawn_regions_) {
        drawn_regions_->insert(drawn_regions_->end(), done.drawn.begin(), done.drawn.end());
        // Too many regions collapse into one that covers the frame: 30 kept and 5 new make 35,
        // more than 32, so a single full rectangle replaces them. It covers more than was drawn,
        // never less.
        if (drawn_regions_->size() > kMostDrawnRegions) {
            std::lock_guard lock(framebuffer_->lock);
            *drawn_regions_ = {engine::PixelRect{0, 0, framebuffer_->width, framebuffer_->height}};
        }
    }
}

std::uint64_t SoftwareRenderBackend::texture_changes() const { return VERSIONS.load(std::memory_order_acquire); }

bool SoftwareRenderBackend::draws_same_as_last(const CommandList& commands) const {
    // A first look without waiting: when the lists already differ, the caller isn't held up by the
    // raster thread.
    if (!drew_same(commands)) return false;
    // Taking the answer in is no change of what this backend draws: a frame
    // that panicked forgets the last record, and then nothing is skipped.
    const_cast<SoftwareRenderBackend*>(this)->wait();
    return drew_same(commands);
}

bool SoftwareRenderBackend::drew_same(const CommandList& commands) const {
    // Only the command lists are compared from here on; size, background and quality aren't looked
    // at.
    if (next_whole_ || !last_drawn_) return false;
    return pennon_render::damage::draws_same(last_drawn_->record.entries, commands.commands());
}

std::vector<engine::PixelRect> SoftwareRenderBackend::take_drawn_regions() {
    // An empty answer means either that nothing was drawn or that regions aren't collected. Taking
    // them leaves an empty list in place, so the collecting goes on.
    if (!drawn_regions_) return {};
    return std::exchange(*drawn_regions_, {});
}

bool SoftwareRenderBackend::memory_short() const {
    return pennon_memory::refusal::stage() == pennon_memory::refusal::Stage::Refusing || strip_cache::is_short() ||
           pennon_memory::memory_ceiling::level() > 0;
}

// --- viewport and settings ---

pennon_render::ViewportSize SoftwareRenderBackend::viewport_dimensions() const {
    return {viewport_width_, viewport_height_, scale_factor_};
}

void SoftwareRenderBackend::set_viewport_dimensions(pennon_render::ViewportSize size) {
    scale_factor_ = size.scale_factor;
    viewport_width_ = std::max<std::uint32_t>(size.width, 1);
    viewport_height_ = std::max<std::uint32_t>(size.height, 1);
    // Must come before the lock: absorb() takes the same lock when the regions overflow. It must
    // also come before the swap, as the raster thread may still be drawing into the old pixels.
    wait();
    std::lock_guard lock(framebuffer_->lock);
    if (viewport_width_ == framebuffer_->width && viewport_height_ == framebuffer_->height) return;
    if (auto pixels = resized_frame(viewport_width_, viewport_height_)) {
        framebuffer_->pixels = std::move(*pixels);
        framebuffer_->width = viewport_width_;
        framebuffer_->height = viewport_height_;
        // The new pixels are zero, so neither the last record nor the collected regions describe
        // them any more. On failure both stay, since the old picture does too.
        last_drawn_.reset();
        if (drawn_regions_) drawn_regions_->clear();
    }
}

std::string SoftwareRenderBackend::debug_info() const {
    return strip_rasterizer_ ? std::string("Renderer: CPU raster (strata_cpu)")
                             : fmt::format("Renderer: CPU raster ({})", kPathRasterName);
}

bool SoftwareRenderBackend::is_short_of_memory() const { return pennon_memory::alloc_admission::failed_lately(); }

bool SoftwareRenderBackend::is_filter_supported(const pennon_render::Filter& filter) const {
    // Every filter but the Pixel Bender one.
    return !std::holds_alternative<pennon_render::ShaderFilter>(filter.value);
}

std::optional<pennon_render::PerfReport> SoftwareRenderBackend::take_perf_report() {
    std::uint64_t framebuffer_bytes;
    {
        // Held only to read the size; the report is put together after the lock is let go.
        std::lock_guard lock(framebuffer_->lock);
        framebuffer_bytes = std::uint64_t{framebuffer_->pixels.size()} * 4;
    }
    auto report = stages::take_report(framebuffer_bytes, BITMAP_BYTES.load(), stage_frames_, raster_times_);
    pennon_render::PerfReport out;
    for (const auto& profile : report.stages) {
        pennon_render::PerfReport::Stage stage;
        stage.name = profile.context + "/" + profile.stage;
        double total_ms = 0;
        // The samples are summed as fractional milliseconds and converted once at the end, so
        // rounding down to the unit of Duration happens once per stage: 1.5 and 2.25 give 3.75
        // with a count of 2.
        for (float ms : profile.ms) total_ms += ms;
        stage.total =
            std::chrono::duration_cast<pennon_render::Duration>(std::chrono::duration<double, std::milli>(total_ms));
        stage.count = profile.ms.size();
        out.stages.push_back(std::move(stage));
    }
    out.memory = std::move(report.memory);
    return out;
}

SoftwareRenderBackend::Inspect SoftwareRenderBackend::inspect() const {
    // Read without waiting, so a job still in flight isn't yet in the panics, the number of times
    // or the waited time.
    return {threads_,    strip_rasterizer_,       !worker_.has_value(), panics_,
            next_whole_, last_drawn_.has_value(), raster_times_.size(), waited_};
}

// --- shapes and bitmaps ---

pennon_render::ShapeHandle SoftwareRenderBackend::register_shape(const pennon_render::DistilledShape& shape,
                                                                 pennon_render::BitmapSource& bitmaps) {
    // The namespace is spelled out here and in the methods below, because the plain name would
    // find the member function itself.
    return pennon_render_software::register_shape(shape, bitmaps, *this);
}

std::expected<BitmapHandle, pennon_render::Error> SoftwareRenderBackend::register_bitmap(pennon_render::Bitmap b) {
    return pennon_render_software::register_bitmap(std::move(b));
}

std::expected<BitmapHandle, pennon_render::Error> SoftwareRenderBackend::register_text_bitmap(pennon_render::Bitmap b) {
    return pennon_render_software::register_text_bitmap(std::move(b));
}

std::expected<BitmapHandle, pennon_render::Error> SoftwareRenderBackend::register_bitmap_drawn_only(
    pennon_render::Bitmap b) {
    return pennon_render_software::register_bitmap_drawn_only(std::move(b));
}

std::expected<BitmapHandle, pennon_render::Error> SoftwareRenderBackend::create_empty_texture(std::uint32_t w,
                                                                                              std::uint32_t h) {
    return pennon_render_software::create_empty_texture(w, h);
}

std::expected<BitmapHandle, pennon_render::Error> SoftwareRenderBackend::create_texture_for_draw(std::uint32_t w,
                                                                                                 std::uint32_t h) {
    return pennon_render_software::create_texture_for_draw(w, h);
}

std::expected<BitmapHandle, pennon_render::Error> SoftwareRenderBackend::create_frame_texture(std::uint32_t w,
                                                                                              std::uint32_t h) {
    return pennon_render_software::create_frame_texture(w, h);
}

std::expected<void, pennon_render::Error> SoftwareRenderBackend::update_texture(const BitmapHandle& handle,
                                                                                pennon_render::Bitmap bitmap,
                                                                                pennon_render::PixelRegion region) {
    // The job in flight may be reading this bitmap, so it has to end before the pixels change.
    wait();
    return pennon_render_software::update_texture(handle, std::move(bitmap), region);
}

std::expected<void, pennon_render::Error> SoftwareRenderBackend::update_texture_rows(
    const pennon_render::BitmapHandle& handle, std::span<const std::uint8_t> rgba, std::uint32_t width,
    std::uint32_t height, pennon_render::PixelRegion region) {
    // Waits for the same reason as update_texture: the rows may overwrite pixels that the raster
    // thread is drawing from.
    wait();
    return pennon_render_software::update_texture_rows(handle, rgba, width, height, region);
}

}  // namespace pennon_render_software

namespace pennon_render_software {

std::expected<std::unique_ptr<pennon_render::Context3D>, pennon_render::Error> SoftwareRenderBackend::create_context3d(
    pennon_render::Stage3DProfile) {
    // Fails for every profile with an error, not a null context, so the caller can tell that the
    // feature isn't there.
    return std::unexpected(pennon_render::Error::of(pennon_render::ErrorKind::Unimplemented, "Stage3D on the CPU"));
}

}  // namespace pennon_render_software
