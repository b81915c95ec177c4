// Frame execution on the raster thread: housekeeping, the cache entries group
// by group (small ones beside bigger ones, spread ones over the band threads),
// then the frame itself, whole or in parts.
#include "render/software/backend/raster_engine.hpp"

#include <algorithm>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>

#include "base/log.hpp"
#include "base/panic.hpp"
#include "memory/alloc_admission.hpp"
#include "memory/reserve_alloc.hpp"
#include "render/software/backend/cpus.hpp"
#include "render/software/backend/drawing_work.hpp"
#include "render/software/backend/frame_target.hpp"
#include "render/software/backend/pool.hpp"
#include "render/software/backend/raster_internal.hpp"
#include "render/software/backend/scratch.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"
#include "render/software/bitmaps/tint.hpp"
#include "render/software/strip/ramps.hpp"

namespace pennon_render_software::engine {

namespace admission = pennon_memory::alloc_admission;
using pennon_render::BitmapCacheEntry;
using pennon_render::CommandList;

namespace {

constexpr const char* kRasterEngineLog = "pennon_render_software::engine";

// Allocated once and never destroyed, like the slot below: band threads run until the process
// exits and may still ask for the tally while static objects are torn down.
std::mutex& sink_lock() {
    static auto* m = new std::mutex();
    return *m;
}
std::shared_ptr<strip_cache::WholeCounts>& sink_slot() {
    static auto* s = new std::shared_ptr<strip_cache::WholeCounts>();
    return *s;
}

// Publishes the job's tally to band threads for the job's duration.
class JobSink {
public:
    // The slot's former value is kept and put back at the end, so scopes nest as long as they end
    // in reverse order; the outermost one leaves the slot empty again.
    explicit JobSink(std::shared_ptr<strip_cache::WholeCounts> counts) {
        std::lock_guard guard(sink_lock());
        previous_ = std::exchange(sink_slot(), std::move(counts));
    }
    ~JobSink() {
        std::lock_guard guard(sink_lock());
        sink_slot() = std::move(previous_);
    }
    JobSink(const JobSink&) = delete;
    JobSink& operator=(const JobSink&) = delete;

private:
    std::shared_ptr<strip_cache::WholeCounts> previous_;
};

std::uint64_t pixels_of(const BitmapCacheEntry& entry) {
    const SoftBitmap& b = soft_bitmap(entry.handle);
    return std::uint64_t{b.width()} * b.height();
}

// A band thread's drawing context: a strip-rasterizer front of its own.
class BandDrawer final : public Drawer {
public:
    BandDrawer() : front_(strata::Strata::new_()) {}

    bool draw(const Settings& settings, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
              CommandList commands, std::span<std::uint8_t> target, std::size_t stride, const std::optional<Box>& clear,
              Warned& warned, std::optional<Box>& box) override {
        const bool ok = detail::draw_recorded(front_, front_.warned, settings, x, y, width, height, std::move(commands),
                                              target, stride, clear, box);
        for (const auto& name : front_.warned) warned.insert(detail::interned(name));
        return ok;
    }

    bool draw_picked(const Settings& settings, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                     std::uint32_t height, CommandList commands, const Picks& picks, std::span<std::uint8_t> target,
                     std::size_t stride, const std::optional<Box>& clear, Warned& warned,
                     std::optional<Box>& box) override {
        const bool ok = detail::draw_recorded(front_, front_.warned, settings, x, y, width, height, std::move(commands),
                                              target, stride, clear, box, &picks);
        for (const auto& name : front_.warned) warned.insert(detail::interned(name));
        return ok;
    }

    std::optional<std::vector<std::string>> draw_small_entry(BitmapCacheEntry entry, Warned& warned,
                                                             const Settings& settings) override {
        auto names = engine::draw_small_entry(front_, front_.warned, std::move(entry), settings.quality);
        for (const auto& name : front_.warned) warned.insert(detail::interned(name));
        return names;
    }

private:
    strata::Strata front_;
};

// Every new raster state puts the strip rasterizer's band drawers (back) in
// place; band threads make theirs anew when the maker changes.
void install_band_drawers() {
    set_band_drawer_maker([] { return std::make_unique<BandDrawer>(); });
}

// Lets go of the process-wide kept stores a panic may have left half-updated.
void release_kept_stores() {
    strip_cache::release();
    (void)strata::release_all_kept_paths();
    // Strong references are gathered under the registry's lock and used after it: neither
    // release() nor the end of a list's last reference then happens while the lock is held.
    std::vector<std::shared_ptr<strata::KeptRamps>> lists;
    {
        auto& reg = strata::kept_ramps();
        std::lock_guard guard(reg.mutex);
        for (auto& weak : reg.list)
            if (auto list = weak.lock()) lists.push_back(std::move(list));
    }
    for (auto& list : lists) (void)list->release();
    tints::release();
}

// A job that unwinds may leave caches undrawn that the planner counts as drawn:
// their records go, so that the next frame draws them whole.
class ForgetOnUnwind {
public:
    // Has to be made before the entries are moved out of the job, hence the copied handles. The
    // exception count is noted so that the destructor can tell its own scope's unwinding from one
    // already under way: made at 0 and destroyed at 1 it acts, made at 1 and destroyed at 1 it
    // doesn't.
    explicit ForgetOnUnwind(const std::vector<PlannedEntry>& entries) : unwinding_(std::uncaught_exceptions()) {
        handles_.reserve(entries.size());
        for (const auto& e : entries) handles_.push_back(e.entry.handle);
    }
    ~ForgetOnUnwind() {
        if (std::uncaught_exceptions() <= unwinding_) return;
        for (const auto& h : handles_)
            if (SoftBitmap* b = as_soft_bitmap(h)) b->set_drawn(nullptr);
    }
    ForgetOnUnwind(const ForgetOnUnwind&) = delete;
    ForgetOnUnwind& operator=(const ForgetOnUnwind&) = delete;

private:
    std::vector<pennon_render::BitmapHandle> handles_;
    int unwinding_;
};

// The thread that draws a batch needs the background as a colour.
Settings settings_of(std::uint32_t background, std::uint8_t quality, stages::Context context) {
    return Settings{background, quality, static_cast<std::uint8_t>(context)};
}

void append(std::vector<std::string>& to, std::vector<std::string> names) {
    to.insert(to.end(), std::make_move_iterator(names.begin()), std::make_move_iterator(names.end()));
}

}  // namespace

// The raster state's own context, for the batches it joins.
class Raster::OwnDrawer final : public Drawer {
public:
    explicit OwnDrawer(Raster& raster) : raster_(raster) {}

    // The caller's set is left alone: names go to the raster's warned_, which stays from job to
    // job until recover() clears it. strata_ is looked up during the call, so the drawer goes on
    // working after recover() has replaced it.
    bool draw(const Settings& settings, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
              CommandList commands, std::span<std::uint8_t> target, std::size_t stride, const std::optional<Box>& clear,
              Warned&, std::optional<Box>& box) override {
        if (!raster_.strata_) return false;
        return detail::draw_recorded(*raster_.strata_, raster_.warned_, settings, x, y, width, height,
                                     std::move(commands), target, stride, clear, box);
    }

    bool draw_picked(const Settings& settings, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                     std::uint32_t height, CommandList commands, const Picks& picks, std::span<std::uint8_t> target,
                     std::size_t stride, const std::optional<Box>& clear, Warned&, std::optional<Box>& box) override {
        if (!raster_.strata_) return false;
        return detail::draw_recorded(*raster_.strata_, raster_.warned_, settings, x, y, width, height,
                                     std::move(commands), target, stride, clear, box, &picks);
    }

    std::optional<std::vector<std::string>> draw_small_entry(BitmapCacheEntry entry, Warned&,
                                                             const Settings& settings) override {
        if (!raster_.strata_) return std::nullopt;
        return engine::draw_small_entry(*raster_.strata_, raster_.warned_, std::move(entry), settings.quality);
    }

private:
    Raster& raster_;
};

// Red ends up in the low byte, alpha in the high one. Opaque colours skip the arithmetic;
// otherwise the channels are scaled by alpha and rounded: r 200, g 100, b 0, a 128 gives 100, 50
// and 0, so 0x80003264. Alpha 0 gives 0.
std::uint32_t premultiplied(swf::Color c) {
    if (c.a == 255) return std::uint32_t{c.r} | std::uint32_t{c.g} << 8 | std::uint32_t{c.b} << 16 | 0xff000000u;
    auto channel = [&](std::uint8_t v) -> std::uint32_t {
        float x = (v / 255.0f) * (c.a / 255.0f);
        if (!(x >= 0)) x = 0;  // NaN too
        x = std::min(x, 1.0f);
        return static_cast<std::uint32_t>(std::clamp(x * 255.0f + 0.5f, 0.0f, 255.0f));
    };
    return channel(c.r) | channel(c.g) << 8 | channel(c.b) << 16 | std::uint32_t{c.a} << 24;
}

// Only splits the bytes and doesn't undo a premultiplication: 0xff204060 becomes r 0x60, g 0x40, b
// 0x20, a 0xff. The background is passed around in this straight form and premultiplied where it
// is filled in.
swf::Color unpacked(std::uint32_t rgba) {
    return swf::Color{static_cast<std::uint8_t>(rgba), static_cast<std::uint8_t>(rgba >> 8),
                      static_cast<std::uint8_t>(rgba >> 16), static_cast<std::uint8_t>(rgba >> 24)};
}

// Hands out a copy of the pointer, so a thread that asked during a job keeps the counts alive past
// the job's end. Null while no job is running.
std::shared_ptr<strip_cache::WholeCounts> job_sink() {
    std::lock_guard guard(sink_lock());
    return sink_slot();
}

Raster::Raster(const RasterSetup& setup)
    : frame_(setup.frame), threads_(std::max<std::size_t>(setup.threads, 1)), trace_(setup.trace) {
    if (setup.strip_rasterizer) {
        strata_ = std::make_unique<strata::Strata>(strata::Strata::new_());
        install_band_drawers();
    }
    drawer_ = std::make_unique<OwnDrawer>(*this);
}

Raster::~Raster() = default;

Drawer& Raster::drawer() { return *drawer_; }

std::unique_ptr<Raster> make_engine_raster(const RasterSetup& setup) { return std::make_unique<Raster>(setup); }

std::unique_ptr<FrameRaster> make_raster(const RasterSetup& setup) { return make_engine_raster(setup); }

// Brings the raster back to its starting state after a panic: the front may be half-updated like
// the kept stores, so a new one is built. drawer_ can stay, as it holds no front of its own.
void Raster::recover() {
    release_kept_stores();
    if (strata_) strata_ = std::make_unique<strata::Strata>(strata::Strata::new_());
    warned_.clear();
    tally_ = {};
}

raster::Surface Raster::run(raster::Surface target, std::uint8_t quality, CommandList commands) {
    raster::Draw draw(std::move(target), warned_, trace_ ? &tally_ : nullptr, quality != 0);
    std::move(commands).execute(draw);
    return std::move(draw).finish();
}

// Draws one job in a fixed order: the cache entries, then the frame that may show them, then the
// copy to the target. A refusal comes back in the Done; if the job unwinds instead, the guards
// below put the sinks back and drop the drawing records.
Done Raster::execute(Job job, std::chrono::steady_clock::time_point) {
    retired_.reset();  // drawing inline, nobody called after_answer
    const auto start = std::chrono::steady_clock::now();
    drawing_work::job_start();
    auto counts = std::make_shared<strip_cache::WholeCounts>();
    const strip_cache::Sink sink(counts);
    const JobSink band_sink(counts);
    const ForgetOnUnwind forget(job.entries);

    if (strata_) {
        strip_cache::end_frame();
        scratch::end_frame(start);
    }
    if (testing::FAIL_JOBS.load() > 0 && testing::FAIL_JOBS.fetch_sub(1) > 0) pennon::panic("a raster job failed");

    Done done;
    draw_groups(std::move(job.entries), job.quality, done.unsupported);
    bool refused;
    {
        const stages::ContextScope frame(stages::Context::Frame);
        refused = !draw_frame(std::move(job.plan), job.width, job.height, job.background, job.quality, done.drawn);
    }
    // Takes the frame's lock itself, so it has to stay outside the code that holds that lock. A
    // refused frame still passes on the rectangles that were noted as drawn.
    write_drawn_to_target(*frame_, done.drawn);
    (void)strata::end_frame();
    if (refused) {
        (void)admission::note_alloc_failed();
        done.refused = true;
        // What is on show is incomplete: partial redraws would keep the holes.
        done.redraw_whole = true;
    }
    (void)drawing_work::job_end();
    done.whole_lookups = counts->lookups.load();
    done.whole_stores = counts->stores.load();
    const auto end = std::chrono::steady_clock::now();
    done.raster_ms =
        end < start ? 0.0f : static_cast<float>(std::chrono::duration<double, std::milli>(end - start).count());
    return done;
}

// ---- cache entries --------------------------------------------------------------

void Raster::draw_groups(std::vector<PlannedEntry> entries, std::uint8_t quality,
                         std::vector<std::string>& unsupported) {
    const stages::ContextScope cache(stages::Context::Cache);
    // Groups are runs of neighbours with the same level: levels 0, 0, 1, 2, 2 give groups of 2, 1
    // and 2. The entries must arrive sorted by level. A group is finished before the next starts,
    // because a later cache may draw a bitmap of an earlier level.
    std::size_t i = 0;
    while (i < entries.size()) {
        std::size_t j = i + 1;
        while (j < entries.size() && entries[j].level == entries[i].level) ++j;
        std::vector<PlannedEntry> group;
        group.reserve(j - i);
        for (std::size_t k = i; k < j; ++k) group.push_back(std::move(entries[k]));
        draw_group(std::move(group), quality, unsupported);
        i = j;
    }
}

// Sorts the group three ways: small whole caches to share out, those planned for a thread of their
// own, and the rest for draw_entry() here. With one thread or no strip rasterizer all go to the
// rest. Small caches offered beside run while the others are drawn, and are joined last.
void Raster::draw_group(std::vector<PlannedEntry> group, std::uint8_t quality, std::vector<std::string>& unsupported) {
    const bool bands = threads_ >= 2 && strata_;
    std::vector<PlannedEntry> rest, spread;
    std::vector<pennon_memory::alloc_admission::ScratchHeld> holds;
    std::vector<BitmapCacheEntry> small;
    for (auto& planned : group) {
        if (bands) {
            if (auto* on = std::get_if<EntryPlan::OnThread>(&planned.plan.kind)) {
                // The memory hold leaves the plan here, as the plans are dropped before the
                // drawing starts; it is kept until the spread batch is finished.
                if (on->hold) holds.push_back(std::move(on->hold));
                spread.push_back(std::move(planned));
                continue;
            }
            if (std::holds_alternative<EntryPlan::Whole>(planned.plan.kind) &&
                pixels_of(planned.entry) < SMALL_PIXELS) {
                small.push_back(std::move(planned.entry));
                continue;
            }
        }
        rest.push_back(std::move(planned));
    }

    // Small caches: a lone one is drawn last here; several go to band threads,
    // beside the rest of the group when memory and the CPU budget allow.
    std::shared_ptr<Work> beside;
    std::optional<InFlight> beside_need;
    if (small.size() == 1) {
        rest.push_back(PlannedEntry{EntryPlan{EntryPlan::Whole{}}, std::move(small.front()), 0});
    } else if (small.size() >= 2) {
        bool go_beside = false;
        std::uint64_t need = 0;
        if ((!rest.empty() || !spread.empty()) && beside_allowed(threads_)) {
            // Up to threads - 1 band threads draw small caches at once, so the worst case is the
            // sum of that many largest needs. With 4 threads and needs of 100, 400, 300 and 200 KB
            // the list ends as 400, 300, 200, and 900 KB are asked for.
            std::vector<std::uint64_t> largest;  // the threads - 1 largest needs, largest first
            for (const auto& e : small) {
                const std::uint64_t px = pixels_of(e);
                // Four bytes a pixel, six times that with filters: 100 × 100 counts 40000 bytes
                // plain and 240000 filtered.
                const std::uint64_t bytes = e.filters.empty() ? px * 4 : px * 24;
                largest.insert(std::upper_bound(largest.begin(), largest.end(), bytes, std::greater<>()), bytes);
                if (largest.size() > threads_ - 1) largest.resize(threads_ - 1);
            }
            for (auto b : largest) need += b;
            go_beside = need < ASK_FROM_BYTES ||
                        admission::admits_weighed(need, admission::Kind::Scratch, "small caches beside bigger ones");
        }
        const std::size_t count = small.size();
        std::vector<Task> tasks;
        tasks.reserve(count);
        for (auto& e : small) tasks.emplace_back(task::Beside{std::move(e)});
        auto work = new_work(std::move(tasks), settings_of(0, quality, stages::Context::Cache));
        if (go_beside) {
            beside_need.emplace(need);
            // This thread is busy with the others, so up to one helper per cache is asked for; the
            // other branch asks for one fewer than could draw, as this thread joins in there. For
            // 3 caches on 4 threads that is 3 here and 2 there.
            pool().offer(work, std::min(count, threads_ - 1));
            beside = std::move(work);
        } else {
            const Drained drained(*work);
            pool().offer(work, std::min(count, threads_) - 1);
            Warned names;
            finish_work(*drawer_, names, *work);
            append(unsupported, work->take_small());
        }
    }
    // Joined on every way out, so that no band thread draws past the group.
    std::optional<Drained> beside_drained;
    if (beside) beside_drained.emplace(*beside);

    for (auto& planned : rest) draw_entry(std::move(planned.entry), std::move(planned.plan), quality, unsupported);

    if (!spread.empty()) {
        std::stable_sort(spread.begin(), spread.end(), [](const PlannedEntry& a, const PlannedEntry& b) {
            return pixels_of(a.entry) > pixels_of(b.entry);
        });
        const std::size_t count = spread.size();
        std::vector<Task> tasks;
        tasks.reserve(count);
        for (auto& planned : spread) tasks.emplace_back(task::Spread{std::move(planned.entry)});
        spread.clear();  // the plans, with their holds' references, go here
        auto work = new_work(std::move(tasks), settings_of(0, quality, stages::Context::Cache));
        const Drained drained(*work);
        pool().offer(work, std::min(count, threads_) - 1);
        Warned names;
        finish_work(*drawer_, names, *work);
        append(unsupported, work->take_small());
    }
    // Not before finish_work(): the memory the holds stand for is in use until the last spread
    // cache is drawn.
    holds.clear();

    if (beside) {
        Warned names;
        finish_work(*drawer_, names, *beside);
        append(unsupported, beside->take_small());
        // First the join, then the need, which must stay counted while the batch can still draw.
        // When an exception leaves the method, the order of declaration gives the same sequence.
        beside_drained.reset();
        beside_need.reset();
    }
}

// ---- the frame --------------------------------------------------------------------

bool Raster::draw_frame(Plan plan, std::uint32_t width, std::uint32_t height, std::uint32_t background,
                        std::uint8_t quality, std::vector<PixelRect>& drawn) {
    if (auto* whole = std::get_if<Plan::Whole>(&plan.kind))
        return draw_whole_frame(std::move(whole->commands), width, height, background, quality, drawn);
    if (auto* parts = std::get_if<Plan::Parts>(&plan.kind))
        return draw_frame_parts(std::move(parts->parts), background, quality, drawn);
    // Neither kind: the frame stays as it is. That counts as complete, and with `drawn` empty
    // nothing is copied to the target.
    return true;
}

bool Raster::draw_whole_frame(CommandList commands, std::uint32_t width, std::uint32_t height, std::uint32_t background,
                              std::uint8_t quality, std::vector<PixelRect>& drawn) {
    // Pixels and size change under one lock, so a reader never meets a size that doesn't fit the
    // pixels. The buffer is moved, not copied, hence 0 pixels for the CopyOut stage.
    auto install = [&](std::vector<std::uint32_t> pixels) {
        stages::Scope copy(stages::Stage::CopyOut);
        {
            std::lock_guard guard(frame_->lock);
            frame_->pixels = std::move(pixels);
            frame_->width = width;
            frame_->height = height;
        }
        copy.end(0);
        drawn.push_back(PixelRect{0, 0, width, height});
    };

    if (!strata_) {
        if (width == 0 || width >= raster::WIDTH_LIMIT || height == 0) return false;
        auto target = raster::Surface::zeroed(width, height);
        if (!target) return false;
        const std::uint32_t fill = premultiplied(unpacked(background));
        std::fill(target->pixels().begin(), target->pixels().end(), fill);
        raster::Surface out = run(std::move(*target), quality, std::move(commands));
        if (out.width() != width || out.height() != height) return false;
        install(std::move(out).take_pixels());
        return true;
    }

    // Checked before the narrowing to 16 bits, where a width of 65537 would turn into 1.
    if (width == 0 || height == 0 || width > MAX_STRIP_SIDE || height > MAX_STRIP_SIDE) return false;
    const auto w16 = static_cast<std::uint16_t>(width), h16 = static_cast<std::uint16_t>(height);
    // Recording comes before the frame's pixels are taken away, so readers keep the last frame
    // during it and an exception there loses nothing.
    auto ctx = strata_->record_tracked(w16, h16, 0, 0, std::nullopt, unpacked(background), quality, false,
                                       std::move(commands), warned_, true);
    const auto area = detail::clipped(ctx, width, height, detail::paints(unpacked(background)));

    stages::Scope rasterize(stages::Stage::Rasterize);
    std::vector<std::uint32_t> old;
    std::uint32_t old_w, old_h;
    {
        // Readers see a transparent pixel until the new frame is in.
        std::lock_guard guard(frame_->lock);
        // Taking the buffer out lets the drawing run without the lock. The 1 × 1 frame left behind
        // keeps the pixel count equal to width times height, which write_drawn_to_target() and
        // draw_parts_in_frame() test.
        old = std::exchange(frame_->pixels, std::vector<std::uint32_t>(1, 0));
        old_w = std::exchange(frame_->width, 1);
        old_h = std::exchange(frame_->height, 1);
    }
    const std::size_t count = static_cast<std::size_t>(width) * height;
    std::vector<std::uint32_t> target;
    // An equal-sized buffer is reused without a new allocation, its old contents still in it; the
    // ClearRect over the whole frame given to rasterize_held() covers them.
    if (old.size() == count && old_w == width && old_h == height) {
        target = std::move(old);
    } else {
        // The failure count is compared as well as bad_alloc caught, because an assign that
        // succeeds may still have raised it. The count is process-wide, so a failure on another
        // thread in between is noted too.
        const auto failures = pennon_memory::alloc_reserve::PROCESS.failures.load();
        bool had = true;
        try {
            target.assign(count, 0);
        } catch (const std::bad_alloc&) {
            had = false;
        }
        if (!had || pennon_memory::alloc_reserve::PROCESS.failures.load() != failures)
            (void)admission::note_alloc_failed();
        if (!had) {
            // Keep showing the last frame rather than nothing.
            std::lock_guard guard(frame_->lock);
            frame_->pixels = std::move(old);
            frame_->width = old_w;
            frame_->height = old_h;
            return false;
        }
        // Only now can the old buffer go: until the new one existed it was the frame to put back.
        // A new 1920 × 1080 buffer of 8294400 bytes therefore exists beside the old one for a
        // moment.
        old = {};
    }
    const std::span<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(target.data()), count * 4);
    const auto [ok, pixels] = strata::Strata::rasterize_held(detail::no_images(), ctx, w16, h16, area, bytes,
                                                             strata::ClearRect{0, 0, width, height});
    if (ok) rasterize.end(pixels);
    // Installed even when rasterizing failed: the last frame is gone or drawn over, and the single
    // transparent pixel must not stay. The false makes execute() ask for a whole redraw.
    install(std::move(target));
    return ok;
}

// Draws parts straight into the frame's pixels, without surfaces or copying. nullopt means nothing
// was touched and the caller can take another way; false means some part wasn't drawn. The
// rectangles mustn't overlap, since tasks on several threads write into the same buffer.
std::optional<bool> Raster::draw_parts_in_frame(std::vector<Part>& parts, std::uint32_t background,
                                                std::uint8_t quality, std::vector<PixelRect>& drawn) {
    // Held until the batch is joined: tasks keep raw pointers into the pixels, so nobody may swap
    // the buffer meanwhile. A task that took this lock would never finish.
    std::unique_lock guard(frame_->lock);
    const std::uint32_t fw = frame_->width, fh = frame_->height;
    if (frame_->pixels.size() != std::size_t{fw} * fh) return std::nullopt;
    std::uint64_t total = 0;
    for (const auto& p : parts) {
        const PixelRect& r = p.rect;
        // Subtracting avoids a sum that wraps: x 4294967290 plus width 10 would be 4 and pass. All
        // parts are checked before one is moved from, so the fallback gets them intact.
        if (r.width > MAX_STRIP_SIDE || r.height > MAX_STRIP_SIDE || r.x > fw || r.width > fw - r.x || r.y > fh ||
            r.height > fh - r.y)
            return std::nullopt;
        total += std::uint64_t{r.width} * r.height;
    }
    const std::span<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(frame_->pixels.data()),
                                        frame_->pixels.size() * 4);
    const std::size_t stride = std::size_t{fw} * 4;
    std::vector<PixelRect> rects;
    std::vector<Task> tasks;
    rects.reserve(parts.size());
    tasks.reserve(parts.size());
    for (auto& part : parts) {
        if (part.picks && part.picks->from && !retired_) retired_ = part.picks->from;
        const PixelRect r = part.rect;
        // Skipped in both lists, so that rects[i] stays the rectangle of task i when the boxes are
        // read below.
        if (r.width == 0 || r.height == 0) continue;
        // For a frame 800 wide the stride is 3200 bytes, and a part at x 10, y 2 starts at byte
        // 6440.
        const std::size_t offset = std::size_t{r.y} * stride + std::size_t{r.x} * 4;
        rects.push_back(r);
        tasks.emplace_back(task::PartInto{r.x, r.y, r.width, r.height, bytes.data() + offset, bytes.size() - offset,
                                          std::nullopt, std::move(part.commands), stride, std::move(part.picks)});
    }
    parts.clear();
    const std::size_t n = total <= ALONE_PIXELS ? 1 : std::min(tasks.size(), threads_);
    auto work =
        new_work(std::move(tasks), Settings{background, quality, static_cast<std::uint8_t>(stages::Context::Frame)});
    {
        const Drained drained(*work);
        if (n > 1) pool().offer(work, n - 1);
        Warned names;
        finish_work(drawer(), names, *work);
    }
    bool complete = true;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (work->box(i).first == NOT_DRAWN) {
            complete = false;
            continue;
        }
        drawn.push_back(rects[i]);
    }
    return complete;
}

// Tries the cheapest way first: straight into the frame, then parts on surfaces of their own that
// are copied in at the end, and one piece at a time when memory is refused.
bool Raster::draw_frame_parts(std::vector<Part> parts, std::uint32_t background, std::uint8_t quality,
                              std::vector<PixelRect>& drawn) {
    // One piece at a time into the frame, the frame locked per piece.
    auto place_piece = [&](bool timed) {
        // The callback refers to `drawn` and this raster, so it mustn't outlive the call. It takes
        // the frame's lock, so it mustn't be called with that held.
        return [this, &drawn, timed](std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h,
                                     std::vector<std::uint8_t> pixels) {
            std::optional<stages::Scope> copy;
            if (timed) copy.emplace(stages::Stage::CopyOut);
            {
                std::lock_guard guard(frame_->lock);
                detail::copy_clipped(pixels, w, h,
                                     std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(frame_->pixels.data()),
                                                             frame_->pixels.size() * 4),
                                     frame_->width, frame_->height, x, y);
            }
            if (copy) copy->end(std::uint64_t{w} * h);
            // Noted unclipped; write_rect() clips again before copying to the target.
            drawn.push_back(PixelRect{x, y, w, h});
            scratch::give_surface(std::move(pixels));
        };
    };

    if (strata_) {
        if (auto complete = draw_parts_in_frame(parts, background, quality, drawn)) return *complete;
    }

    std::uint64_t need = 0;
    for (const auto& p : parts) need += std::uint64_t{p.rect.width} * p.rect.height * 4;
    if (need >= ASK_FROM_BYTES && !admission::admits_weighed(need, admission::Kind::Scratch, "raster band scratch")) {
        return draw_parts_low_memory(std::move(parts), background, quality, false, place_piece(true));
    }

    PartsDrawn result = render_parts(std::move(parts), background, quality, stages::Context::Frame);
    bool complete = true;
    {
        // Taken after the drawing, so that readers wait only for the copies, and once for the
        // whole batch, so that they see its parts change together.
        std::lock_guard guard(frame_->lock);
        const std::span<std::uint8_t> frame_bytes(reinterpret_cast<std::uint8_t*>(frame_->pixels.data()),
                                                  frame_->pixels.size() * 4);
        for (auto& part : result.drawn) {
            if (!part.pixels) {
                complete = false;
                continue;
            }
            stages::Scope copy(stages::Stage::CopyOut);
            const PixelRect r = part.rect;
            detail::copy_clipped(*part.pixels, r.width, r.height, frame_bytes, frame_->width, frame_->height, r.x, r.y);
            copy.end(std::uint64_t{r.width} * r.height);
            drawn.push_back(r);
            scratch::give_surface(std::move(*part.pixels));
        }
    }
    // Runs after the locked block, as place_piece() locks the frame itself. Parts left over are
    // tried again one at a time, and only a failure there counts against the frame.
    if (!result.undrawn.empty() &&
        !draw_parts_low_memory(std::move(result.undrawn), background, quality, false, place_piece(false)))
        complete = false;
    return complete;
}

}  // namespace pennon_render_software::engine
