// BitmapData.draw and applyFilter on the CPU: drawn on the owning thread once
// the frame in flight is done (large draws in bands over the band threads),
// read back through a sync handle. Pixel Bender shaders are not run.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/log.hpp"
#include "base/panic.hpp"
#include "render/damage/drawn_frame.hpp"
#include "render/filters.hpp"
#include "render/software/backend/pool.hpp"
#include "render/software/backend/raster_engine.hpp"
#include "render/software/backend/raster_internal.hpp"
#include "render/software/backend/scratch.hpp"
#include "render/software/backend/soft_sync_internal.hpp"
#include "render/software/backend/software_backend.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"
#include "render/software/filters/apply.hpp"
#include "strata/common/simd/level.hpp"
#include "strata/cpu/rows.hpp"
#include "swf/value_types.hpp"

namespace pennon_render_software {

using pennon_render::BitmapHandle;
using pennon_render::CommandList;

namespace {

// Each draw, filter and readback here first calls wait(), so none of them works on pixels the
// frame in flight still needs. render_offscreen picks a drawing route from the engine at hand, the
// size of the area touched and the thread count, then gives the finished pixels to the target
// bitmap and raises its write count. apply_filter works in a private buffer around the source
// rectangle and copies the clipped outcome into the destination. Both return a handle naming a
// bitmap and a region, which resolve_sync_handle later turns into bytes for the caller, while a
// null handle means that no result was produced.
constexpr const char* kBackendOffscreenLog = "pennon_render_software";
// Pixel count from which a draw is split over threads, provided there are at least two: 256 x 256
// is exactly 65536 and is banded, 255 x 256 is 65280 and is not. drawn_part uses the same number,
// so a part this large gives way to the banded route.
constexpr std::uint64_t BANDED_FROM = 65536;
// At four bytes a pixel the widest row takes 2147483644 bytes, which still fits a signed 32-bit
// integer.
constexpr std::uint32_t WIDTH_MAX = (std::uint32_t{1} << 29) - 1;
// Held as a signed 64-bit value so that sums and negative margins can be compared with it without
// wrapping.
constexpr std::int64_t kMost = std::numeric_limits<std::uint32_t>::max();

// A null pointer and a raster of another type both come out of the cast as null and panic, so
// callers can use the reference without a check.
engine::Raster& concrete(engine::FrameRaster* raster) {
    auto* r = dynamic_cast<engine::Raster*>(raster);
    if (r == nullptr) pennon::panic("the offscreen raster state is missing");
    return *r;
}

// The rows of one band: [first, last) row groups, their pixel rows from `top`.
struct BandRows {
    // Counted in groups of four pixel rows, the unit the recording is split by; top is 4 * first
    // and is where the band's pixels are copied into the target.
    std::size_t first = 0, last = 0;
    std::uint32_t top = 0, bottom = 0;
};

// Aims at four bands a thread so that uneven drawing evens out, but with no band under 8 groups
// except the last. Height 100 with 25 recorded groups and 4 threads gives per = max(40 / 16, 8) =
// 8, so the bands are groups 0-8, 8-16, 16-24 and 24-25, the last one covering pixel rows 96 to
// 100. The thread count must not be zero, as it is divided by.
std::vector<BandRows> offscreen_bands(std::uint32_t height, std::size_t recorded_groups, std::size_t threads) {
    const std::size_t groups = std::min<std::size_t>((std::size_t{height} + 3) / 4, recorded_groups);
    if (groups == 0) return {};
    const std::size_t per = std::max<std::size_t>((groups + 4 * threads - 1) / (4 * threads), 8);
    std::vector<BandRows> out;
    for (std::size_t first = 0; first < groups; first += per) {
        const std::size_t last = std::min(first + per, groups);
        out.push_back(BandRows{first, last, static_cast<std::uint32_t>(std::min<std::size_t>(4 * first, height)),
                               static_cast<std::uint32_t>(std::min<std::size_t>(4 * last, height))});
    }
    return out;
}

// The target's pixels drawn in bands over the band threads; none on failure.
std::optional<raster::Surface> draw_banded(engine::Raster& raster, SoftBitmap& bitmap, const BitmapHandle& target,
                                           std::uint32_t w, std::uint32_t h, std::uint8_t quality,
                                           CommandList commands) {
    // Takes the commands over, so after a failure from here on the caller has nothing left to draw
    // by another route.
    auto recorded = raster.strata()->record_rows_at(w, h, 0, 0, target, std::nullopt, quality, true,
                                                    std::move(commands), raster.warned());
    if (!recorded) return std::nullopt;
    auto rows = std::make_shared<const strata_cpu::Rows>(std::move(*recorded));
    // The recorded height is rounded up to whole groups, and offscreen_bands takes the smaller of
    // that and the target's own, so no band asks for groups that were not recorded.
    const auto bands = offscreen_bands(h, (std::size_t{rows->height} + 3) / 4, raster.threads());
    std::vector<engine::Task> tasks;
    for (const auto& b : bands) tasks.emplace_back(engine::task::Band{rows, b.first, b.last});
    rows.reset();  // the tasks hold the recording, and let go of it when run
    auto work = engine::new_work(std::move(tasks), engine::Settings{0, quality, 2});
    {
        // Lives only in this block, so its destructor has run before any surface is taken out of
        // the work below.
        const engine::Drained drained(*work);
        // One fewer than the threads wanted, since the calling thread goes on into finish_work
        // with its own drawer.
        engine::pool().offer(work, std::min(raster.threads(), bands.size()) - 1);
        engine::Warned names;
        engine::finish_work(raster.drawer(), names, *work);
    }
    std::vector<std::optional<engine::DrawnSurface>> drawn;
    bool all = true;
    // Goes on after a missing surface instead of stopping, so that give_back can return every
    // surface that did come out to the scratch store.
    for (std::size_t i = 0; i < bands.size(); ++i) {
        drawn.push_back(work->take_surface(i));
        if (!drawn.back()) all = false;
    }
    auto give_back = [&] {
        for (auto& d : drawn)
            if (d) scratch::give_surface(std::move(d->pixels));
    };
    if (!all) {
        give_back();
        return std::nullopt;
    }

    stages::Scope copy(stages::Stage::CopyOut);
    // The bitmap's own surface is reused when its size is right, which spares an allocation. On a
    // mismatch it is put back before a new one is tried, so a failure further down does not leave
    // the bitmap without its pixels.
    auto out = bitmap.take_for_redraw();
    if (!out || out->width() != w || out->height() != h) {
        if (w == 0 || w > WIDTH_MAX || h == 0) {
            if (out) (void)bitmap.set_surface(std::move(*out));
            give_back();
            return std::nullopt;
        }
        if (out) (void)bitmap.set_surface(std::move(*out));
        out = raster::Surface::zeroed(w, h);
        if (!out) {
            give_back();
            return std::nullopt;
        }
    }
    const auto bytes = out->data();
    // The lowest row reached by any band. A reused surface still holds old pixels, so rows below
    // this one must be cleared: with h 1000 and covered 996, the last 4 rows are zeroed.
    std::uint32_t covered = 0;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        auto& d = *drawn[i];
        engine::detail::copy_clipped(d.pixels, d.width, d.height, bytes, w, h, 0, bands[i].top);
        covered = std::max(covered, std::min(h, bands[i].top + d.height));
        scratch::give_surface(std::move(d.pixels));
    }
    if (covered < h) std::memset(bytes.data() + std::size_t{covered} * w * 4, 0, std::size_t{h - covered} * w * 4);
    copy.end(std::uint64_t{w} * h);
    return out;
}

// The exchange lets a single caller through in the life of the process, even when threads race, so
// a movie that fails on each frame does not flood the log.
void say_draw_failed(std::uint32_t w, std::uint32_t h, bool strip) {
    static std::atomic<bool> said{false};
    if (said.exchange(true)) return;
    PENNON_WARN(kBackendOffscreenLog,
                "BitmapData.draw on the CPU failed, the {}x{} bitmap is left unchanged: SIMD level {}, rasterizer {}, "
                "free RAM {}",
                w, h, strata_common::simd::name(strata_common::simd::detect()),
                strip ? std::string_view("strata_cpu") : raster::NAME, "unknown");
}

// The pixels the commands draw on in a w x h target, from their bounds.
pennon_render::PixelRegion drawn_region(const CommandList& commands, std::uint32_t w, std::uint32_t h) {
    const auto frame = pennon_render::damage::DrawnFrame::new_(commands.commands(), soft_bounds(), w, h, false);
    // The box starts inside out, left at w and right at 0, so that min and max take its edges from
    // the rectangles. Signed 64-bit values keep a rectangle starting left of the bitmap negative
    // until clamp brings it to 0.
    std::int64_t x0 = w, y0 = h, x1 = 0, y1 = 0;
    for (const auto& e : frame.entries) {
        // An empty rectangle draws nothing, yet its corners would stretch the box.
        if (e.rect.x_max <= e.rect.x_min || e.rect.y_max <= e.rect.y_min) continue;
        x0 = std::min<std::int64_t>(x0, e.rect.x_min);
        y0 = std::min<std::int64_t>(y0, e.rect.y_min);
        x1 = std::max<std::int64_t>(x1, e.rect.x_max);
        y1 = std::max<std::int64_t>(y1, e.rect.y_max);
    }
    auto clamp = [](std::int64_t v, std::uint32_t most) {
        return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, most));
    };
    return {clamp(x0, w), clamp(y0, h), clamp(x1, w), clamp(y1, h)};
}

// The part of a w x h target a draw over `region` needs drawn: the region
// grown by two pixels for anti-aliasing and hairlines at its edges, clamped;
// none when the whole target is drawn instead (the region is most of it, or
// large enough that bands over the band threads draw it sooner).
std::optional<pennon_render::PixelRegion> drawn_part(pennon_render::PixelRegion region, std::uint32_t w,
                                                     std::uint32_t h, std::size_t threads) {
    // The lower edges are tested before the subtraction because unsigned values would wrap below
    // zero. In an 800 x 600 target the region (100, 50)-(140, 90) becomes (98, 48)-(142, 92),
    // which is 1936 pixels and far under half of the target, so this part is drawn alone.
    constexpr std::uint32_t kGrow = 2;
    const pennon_render::PixelRegion part{
        region.x_min > kGrow ? region.x_min - kGrow : 0, region.y_min > kGrow ? region.y_min - kGrow : 0,
        std::min(w, std::min(region.x_max, w) + kGrow), std::min(h, std::min(region.y_max, h) + kGrow)};
    const std::uint64_t area = std::uint64_t{part.width()} * part.height();
    if (area == 0 || 2 * area > std::uint64_t{w} * h) return std::nullopt;
    if (threads >= 2 && area >= BANDED_FROM) return std::nullopt;
    // The old pixels are laid under the part as an image, which sides beyond
    // the strips' reach can't be.
    if (w > engine::MAX_STRIP_SIDE || h > engine::MAX_STRIP_SIDE) return std::nullopt;
    return part;
}

// Rounds towards positive infinity: at 20 twips a pixel, 21 twips give 2 and -21 give -1. A caller
// wanting a left or top margin negates the edge first, so that rounding up widens the margin.
std::int64_t ceil_pixels(std::int64_t twips) {
    return static_cast<std::int64_t>(std::ceil(static_cast<double>(twips) / swf::Twips::kTwipsPerPixel));
}

}  // namespace

// Tries the routes in a fixed order: the raster's own run when it has no strata, then a small part
// alone, then bands, then the whole target on this thread. The commands are moved into whichever
// is chosen, so a failed route is reported and not followed by another.
std::unique_ptr<pennon_render::SyncHandle> SoftwareRenderBackend::render_offscreen(BitmapHandle target,
                                                                                   CommandList commands,
                                                                                   pennon_render::StageQuality quality,
                                                                                   pennon_render::PixelRegion region) {
    wait();
    const stages::ContextScope context(stages::Context::Offscreen);
    const auto start = std::chrono::steady_clock::now();
    stages::Scope whole(stages::Stage::CopyOut);
    SoftBitmap& bitmap = soft_bitmap(target);
    const std::uint8_t q = engine::quality_byte(quality);
    const std::uint32_t w = bitmap.width(), h = bitmap.height();
    engine::Raster& raster = concrete(offscreen_raster_.get());
    std::size_t threads_used = 1;
    std::optional<raster::Surface> result;

    if (raster.strata() == nullptr) {
        // The surface is about to be taken out of the bitmap. If a command also draws the target
        // as an image, a copy of the old pixels must stand in for it; otherwise a 1 x 1 surface is
        // enough and the copy is saved.
        bool reads_itself = false;
        commands.for_each_drawn([&](const BitmapHandle& b) { reads_itself |= b.get() == target.get(); },
                                [](const pennon_render::ShapeHandle&) {});
        std::optional<raster::Surface> taken;
        {
            auto guard = bitmap.surface();
            auto stand_in = reads_itself ? raster::Surface::from_bytes(guard->width(), guard->height(), guard->data())
                                         : raster::Surface::zeroed(1, 1);
            if (stand_in) {
                taken = std::move(*guard);
                *guard = std::move(*stand_in);
            }
        }
        if (taken) result = raster.run(std::move(*taken), q, std::move(commands));
    } else if (const auto part = drawn_part(drawn_region(commands, w, h), w, h, raster.threads())) {
        // A small draw into a large bitmap, as games draw their entities into
        // one screen each frame: only the rectangle the draw covers is drawn
        // (over the old pixels there) and copied in.
        const auto pw = static_cast<std::uint16_t>(part->width()), ph = static_cast<std::uint16_t>(part->height());
        std::optional<raster::Surface> drawn;
        {
            // The part's corner is passed as the origin, so that pixel (x_min, y_min) of the
            // target lands at (0, 0) of the small surface; the blit below adds the same offset
            // back.
            auto ctx = raster.strata()->record_tracked(pw, ph, static_cast<std::int32_t>(part->x_min),
                                                       static_cast<std::int32_t>(part->y_min), target, std::nullopt, q,
                                                       true, std::move(commands), raster.warned(), true);
            const auto area = engine::detail::clipped(ctx, pw, ph, true);
            stages::Scope rasterize(stages::Stage::Rasterize);
            if (auto out = raster::Surface::zeroed(pw, ph)) {
                const auto [ok, pixels] = strata::Strata::rasterize_held(engine::detail::no_images(), ctx, pw, ph, area,
                                                                         out->data(), strata::ClearRect{0, 0, 0, 0});
                if (ok) {
                    rasterize.end(pixels);
                    drawn = std::move(out);
                }
            }
        }
        // Returns here because the commands are already used up; the bitmap has not been written
        // to at this point.
        if (!drawn) {
            say_draw_failed(w, h, true);
            return nullptr;
        }
        // The recording let go of the target's pixels: they are written in place.
        bitmap.blit(*drawn, part->x_min, part->y_min);
        // Raised only once the new pixels are in, so a failed draw doesn't count as a write.
        bitmap.writes.fetch_add(1);
        whole.end(0);
        // The handle carries the region the caller asked for, not the part that was drawn.
        return std::make_unique<SoftSyncHandle>(SoftSync{std::move(target), region});
    } else if (raster.threads() >= 2 && std::uint64_t{w} * h >= BANDED_FROM) {
        threads_used = raster.threads();
        result = draw_banded(raster, bitmap, target, w, h, q, std::move(commands));
    } else if (w != 0 && h != 0 && w <= engine::MAX_STRIP_SIDE && h <= engine::MAX_STRIP_SIDE) {
        // Both sides were just checked against MAX_STRIP_SIDE, so they fit 16 bits. A target with
        // a zero or longer side enters no branch and is reported as failed below.
        const auto w16 = static_cast<std::uint16_t>(w), h16 = static_cast<std::uint16_t>(h);
        auto ctx = raster.strata()->record_tracked(w16, h16, 0, 0, target, std::nullopt, q, true, std::move(commands),
                                                   raster.warned(), true);
        // The target's old pixels lie under the drawing: all of it is rasterised.
        const auto area = engine::detail::clipped(ctx, w, h, true);
        stages::Scope rasterize(stages::Stage::Rasterize);
        // Drawn into a fresh surface, so the bitmap keeps its old pixels until the whole drawing
        // has succeeded.
        if (auto out = raster::Surface::zeroed(w, h)) {
            const auto [ok, pixels] = strata::Strata::rasterize_held(engine::detail::no_images(), ctx, w16, h16, area,
                                                                     out->data(), strata::ClearRect{0, 0, 0, 0});
            if (ok) {
                rasterize.end(pixels);
                result = std::move(out);
            }
        }
    }

    if (!result) {
        say_draw_failed(w, h, raster.strata() != nullptr);
        return nullptr;
    }
    if (std::uint64_t{w} * h > 65535) {
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        PENNON_DEBUG(kBackendOffscreenLog, "BitmapData.draw {}x{}: {} ms on {} threads", w, h, ms, threads_used);
    }
    (void)bitmap.set_surface(std::move(*result));
    bitmap.writes.fetch_add(1);
    whole.end(0);
    return std::make_unique<SoftSyncHandle>(SoftSync{std::move(target), region});
}

// The work buffer holds the source rectangle with its corner at (left, top) and the filter's
// margins around it. Since the source is copied out before the destination is opened, both may be
// the same bitmap.
std::unique_ptr<pennon_render::SyncHandle> SoftwareRenderBackend::apply_filter(
    BitmapHandle source, std::pair<std::uint32_t, std::uint32_t> point, std::pair<std::uint32_t, std::uint32_t> size,
    BitmapHandle dest, std::pair<std::uint32_t, std::uint32_t> dest_point, const pennon_render::Filter& filter) {
    wait();
    const stages::ContextScope context(stages::Context::Offscreen);
    stages::Scope whole(stages::Stage::CopyOut);
    SoftBitmap& from = soft_bitmap(source);
    SoftBitmap& to = soft_bitmap(dest);
    const auto [sw, sh] = size;

    // The filter's output area around the source rectangle, in whole pixels.
    auto twips = [](std::uint32_t px) {
        // Multiplied in 64 bits and capped: 107374183 pixels would be 2147483660 twips, just over
        // the 32-bit maximum.
        return swf::Twips{static_cast<std::int32_t>(std::min<std::int64_t>(
            std::int64_t{px} * swf::Twips::kTwipsPerPixel, std::numeric_limits<std::int32_t>::max()))};
    };
    const auto out =
        filter.calculate_dest_rect(swf::Rectangle<swf::Twips>{swf::Twips{0}, twips(sw), swf::Twips{0}, twips(sh)});
    auto bounded = [](std::int64_t v) { return std::clamp<std::int64_t>(v, 0, kMost); };
    // Negated in 64 bits, as the lowest 32-bit value has no positive counterpart. For a source 100
    // pixels wide and an output from -90 to 2090 twips, left is 4.5 rounded up to 5, right is
    // 104.5 rounded up to 105, and W is 110.
    const std::int64_t left = bounded(std::max<std::int64_t>(ceil_pixels(-std::int64_t{out.x_min.get()}), 0));
    const std::int64_t top = bounded(std::max<std::int64_t>(ceil_pixels(-std::int64_t{out.y_min.get()}), 0));
    // Measured from the source's left edge, so it includes the source width and never falls below
    // it, even for a filter whose output is smaller.
    const std::int64_t right = bounded(std::max<std::int64_t>(ceil_pixels(out.x_max.get()), sw));
    const std::int64_t bottom = bounded(std::max<std::int64_t>(ceil_pixels(out.y_max.get()), sh));
    const std::int64_t W = std::max<std::int64_t>(left + right, 1), H = std::max<std::int64_t>(top + bottom, 1);
    if (W > WIDTH_MAX) return nullptr;
    // Starts as transparent black, which is what the margins keep when they are not filled from
    // the source's edges.
    auto buffer = engine::detail::zeroed_bytes(static_cast<std::uint64_t>(W) * 4 * static_cast<std::uint64_t>(H));
    if (!buffer) return nullptr;
    std::uint8_t* work = buffer->data();

    // The source rectangle, clipped to the source, at (left, top).
    std::int64_t cw = 0, ch = 0;
    {
        // Added in 64 bits so that a start near the 32-bit limit can't wrap round to a small end
        // and pass the test.
        const std::uint64_t x_end = std::uint64_t{point.first} + sw, y_end = std::uint64_t{point.second} + sh;
        if (sw == 0 || sh == 0 || x_end > kMost || y_end > kMost) return nullptr;
        auto surface = from.surface();
        const std::uint32_t fw = surface->width(), fh = surface->height();
        if (point.first >= fw || point.second >= fh) return nullptr;
        // Only the pixels that exist are copied: with a source 64 wide, a start at 60 and a size
        // of 10, cw is 4, while the buffer stays sized for 10.
        cw = std::min<std::int64_t>({std::int64_t{fw} - point.first, sw, W - left});
        ch = std::min<std::int64_t>({std::int64_t{fh} - point.second, sh, H - top});
        if (cw <= 0 || ch <= 0) return nullptr;
        const auto in = surface->data();
        for (std::int64_t y = 0; y < ch; ++y)
            std::memcpy(work + ((top + y) * W + left) * 4,
                        in.data() + ((point.second + y) * std::uint64_t{fw} + point.first) * 4,
                        static_cast<std::size_t>(cw) * 4);
    }

    // Beyond the source, its edge pixels (the colour matrix filter sees transparency there).
    if (!std::holds_alternative<swf::types::ColorMatrixFilter>(filter.value)) {
        for (std::int64_t y = 0; y < H; ++y) {
            // The nearest row that holds source pixels: with top 2 and ch 3 these are rows 2 to 4,
            // so row 0 repeats row 2 and row 6 repeats row 4. The source columns of those rows are
            // never overwritten, so the rows can be filled in any order.
            const std::int64_t sy = std::clamp<std::int64_t>(y, top, top + ch - 1);
            std::uint8_t* row = work + y * W * 4;
            const std::uint8_t* from_row = work + sy * W * 4;
            // Skipped for the source's own rows, where memcpy would be given the same memory on
            // both sides.
            if (sy != y) std::memcpy(row + left * 4, from_row + left * 4, static_cast<std::size_t>(cw) * 4);
            for (std::int64_t x = 0; x < left; ++x) std::memcpy(row + x * 4, from_row + left * 4, 4);
            for (std::int64_t x = left + cw; x < W; ++x) std::memcpy(row + x * 4, from_row + (left + cw - 1) * 4, 4);
        }
    }

    // Covers the buffer itself, so the filtered pixels are then read back from work.
    const filters::BitmapView view{work, buffer->size(), static_cast<std::uint32_t>(W), static_cast<std::uint32_t>(H)};
    (void)filters::apply_drawn(view, std::span<const pennon_render::Filter>(&filter, 1), std::nullopt);

    // Into the destination, clipped.
    const auto dx = static_cast<std::int32_t>(dest_point.first), dy = static_cast<std::int32_t>(dest_point.second);
    // The source rectangle's corner, not the margin's, lands on the destination point. A negative
    // point, which arrives as a large unsigned value, skips pixels instead: at dx -3 copying
    // starts at column left + 3 of the buffer and column 0 of the destination.
    const std::int64_t sx0 = left - std::min(dx, 0), sy0 = top - std::min(dy, 0);
    const std::int64_t px = std::max(dx, 0), py = std::max(dy, 0);
    std::uint32_t dw, dh;
    {
        auto surface = to.surface();
        dw = surface->width();
        dh = surface->height();
        const std::int64_t cw2 = std::min<std::int64_t>(std::int64_t{dw} - px, W - sx0);
        const std::int64_t ch2 = std::min<std::int64_t>(std::int64_t{dh} - py, H - sy0);
        // Nothing would land inside the destination, so it is left as it was and no write is
        // noted.
        if (cw2 <= 0 || ch2 <= 0) return nullptr;
        const auto outb = surface->data();
        for (std::int64_t y = 0; y < ch2; ++y)
            std::memcpy(outb.data() + ((py + y) * dw + px) * 4, work + ((sy0 + y) * W + sx0) * 4,
                        static_cast<std::size_t>(cw2) * 4);
    }
    (void)to.note_written();
    whole.end(std::uint64_t{sw} * sh);
    // Names the whole destination, not just the rectangle written.
    return std::make_unique<SoftSyncHandle>(SoftSync{std::move(dest), pennon_render::PixelRegion{0, 0, dw, dh}});
}

// The handle is taken by value and destroyed on return, so it can be resolved once. A null handle
// fails the cast just like one of another type and gives the same error.
std::expected<void, pennon_render::Error> SoftwareRenderBackend::resolve_sync_handle(
    std::unique_ptr<pennon_render::SyncHandle> handle, pennon_render::PixelReadback readback) {
    wait();
    auto* sync = dynamic_cast<SoftSyncHandle*>(handle.get());
    if (sync == nullptr)
        return std::unexpected(
            pennon_render::Error::of(pennon_render::ErrorKind::Unimplemented, "foreign sync handle"));
    read_back(sync->sync, [&](std::span<const std::uint8_t> bytes, std::size_t stride) {
        readback(bytes, static_cast<std::uint32_t>(stride));
    });
    return {};
}

// Succeeds although nothing will run: the parsed shader is only wrapped in a handle. The insert
// into warned_ reports true the first time only, so each renderer warns once however many shaders
// are compiled.
std::expected<pennon_pixel_bender::PixelBenderShaderHandle, pennon_render::Error>
SoftwareRenderBackend::compile_pixelbender_shader(pennon_pixel_bender::PixelBenderShader shader) {
    if (warned_.insert("Pixel Bender shaders").second)
        PENNON_WARN(kBackendOffscreenLog, "The CPU renderer doesn't run Pixel Bender shaders: they do nothing");
    return std::make_shared<pennon_pixel_bender::ParsedShader>(std::move(shader));
}

// The arguments are unnamed and unread, so the output is left untouched and the caller gets an
// error.
std::expected<pennon_render::PixelBenderRunResult, pennon_render::Error> SoftwareRenderBackend::run_pixelbender_shader(
    const pennon_pixel_bender::PixelBenderShaderHandle&, std::span<const pennon_render::PixelBenderShaderArgument>,
    const pennon_render::PixelBenderOutput&) {
    return std::unexpected(pennon_render::Error::of(pennon_render::ErrorKind::Unimplemented, "run_pixelbender_shader"));
}

}  // namespace pennon_render_software
