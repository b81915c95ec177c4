// Bitmap-cache entries drawn into their bitmaps: whole (reusing the old pixels
// and clearing only what the old drawing covered), in full-width bands straight
// into the cache's pixels, only the damaged parts, or as plain pixel copies.
#include <algorithm>
#include <cstring>

#include "memory/alloc_admission.hpp"
#include "render/software/backend/drawing_work.hpp"
#include "render/software/backend/pool.hpp"
#include "render/software/backend/raster_engine.hpp"
#include "render/software/backend/raster_internal.hpp"
#include "render/software/backend/scratch.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"
#include "render/software/filters/apply.hpp"
#include "swf/value_types.hpp"

namespace pennon_render_software::engine {

namespace admission = pennon_memory::alloc_admission;
using pennon_render::BitmapCacheEntry;
using pennon_render::CommandList;
using BoxArray = std::array<std::uint32_t, 4>;

namespace {

// Straight colour, not premultiplied, with red in the low byte: r=0x11, g=0x22, b=0x33, a=0x44
// gives 0x44332211. The path-rasteriser fill in draw_whole_entry uses premultiplied() instead, so
// the two values differ for translucent colours.
std::uint32_t packed(swf::Color c) {
    return std::uint32_t{c.r} | std::uint32_t{c.g} << 8 | std::uint32_t{c.b} << 16 | std::uint32_t{c.a} << 24;
}

// Installs the drawn pixels: filters first, then the box they leave.
void finish(SoftBitmap& bitmap, raster::Surface target, const BitmapCacheEntry& entry, std::optional<BoxArray> box,
            std::vector<std::string>& unsupported, bool complete) {
    // Counted here because target is moved away before the stage is closed.
    const std::uint64_t pixels = std::uint64_t{target.width()} * target.height();
    const auto filtered =
        entry.filters.empty() ? std::nullopt : apply_entry_filters(target, entry.filters, box, unsupported);
    stages::Scope copy(stages::Stage::CopyOut);
    bitmap.set_filtered(std::move(target), filtered);
    copy.end(pixels);
    // Comes after the new pixels are installed, so the mark applies to them and not to the drawing
    // they replace.
    if (!complete) cache_pixels_not_had(bitmap);
}

// A part's pixels blitted into the bitmap.
Place blit_into(SoftBitmap& bitmap, bool& complete) {
    // Both captures are references, so the returned callback must not outlive the bitmap or the
    // flag. The flag is only ever lowered here, so one failed piece marks the whole drawing even
    // if later pieces succeed.
    return [&bitmap, &complete](std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h,
                                std::vector<std::uint8_t> pixels) {
        // The surface has to be built before the buffer is given to scratch, since the move leaves
        // nothing dependable in pixels. The buffer is given back even when no surface could be
        // made.
        auto part = raster::Surface::from_bytes(w, h, pixels);
        scratch::give_surface(std::move(pixels));
        if (!part) {
            complete = false;
            return;
        }
        stages::Scope copy(stages::Stage::CopyOut);
        bitmap.blit(*part, x, y);
        copy.end(std::uint64_t{w} * h);
    };
}

}  // namespace

// Reached for refused sizes and failed rasterising as well as for missing memory, so
// note_alloc_failed is told about all of these. The set_drawn(nullptr) call is what drops the
// record of a finished drawing.
void cache_pixels_not_had(SoftBitmap& bitmap) {
    bitmap.set_drawn(nullptr);
    (void)admission::note_alloc_failed();
}

// Works in place: the view points at the bytes of the caller's surface, which must stay put until
// apply_drawn returns. An empty box goes in and comes out as none, and unsupported is added to,
// never cleared, so names from several entries can gather in one list.
std::optional<BoxArray> apply_entry_filters(raster::Surface& pixels,
                                            const std::vector<std::shared_ptr<const pennon_render::Filter>>& filters,
                                            std::optional<BoxArray> box, std::vector<std::string>& unsupported) {
    std::vector<pennon_render::Filter> list;
    list.reserve(filters.size());
    // Null filters are skipped, so list can be shorter than filters, but the order of the rest is
    // kept.
    for (const auto& f : filters)
        if (f) list.push_back(*f);
    auto data = pixels.data();
    const filters::BitmapView view{data.data(), data.size(), pixels.width(), pixels.height()};
    std::optional<filters::DrawnBox> drawn;
    if (box) drawn = filters::DrawnBox{(*box)[0], (*box)[1], (*box)[2], (*box)[3]};
    const filters::MapReader read_map =
        [](const pennon_render::BitmapHandle& handle) -> std::optional<filters::MapCopy> {
        // A map that is not a software bitmap gives none. Otherwise its pixels are copied out, so
        // the filter works on bytes of its own and the source surface is held only for the length
        // of this callback.
        SoftBitmap* map = as_soft_bitmap(handle);
        if (map == nullptr) return std::nullopt;
        auto surface = map->surface();
        filters::MapCopy copy;
        const auto bytes = surface->data();
        copy.pixels.assign(bytes.begin(), bytes.end());
        copy.width = surface->width();
        copy.height = surface->height();
        return copy;
    };
    auto applied = filters::apply_drawn(view, list, drawn, read_map);
    for (const char* name : applied.unsupported) unsupported.emplace_back(name);
    if (!applied.drawn) return std::nullopt;
    return BoxArray{applied.drawn->left, applied.drawn->top, applied.drawn->right, applied.drawn->bottom};
}

// Runs exactly one of four drawings, all under the Cache stage context. Only the banded and whole
// drawings take the unsupported list, because they alone run the entry's filters; the damaged and
// copy drawings never look at them.
void Raster::draw_entry(BitmapCacheEntry entry, EntryPlan plan, std::uint8_t quality,
                        std::vector<std::string>& unsupported) {
    SoftBitmap& bitmap = soft_bitmap(entry.handle);
    const stages::ContextScope cache(stages::Context::Cache);
    if (auto* parts = std::get_if<EntryPlan::Parts>(&plan.kind)) {
        render_cache_bands(bitmap, entry, std::move(parts->parts), quality, unsupported);
    } else if (auto* damaged = std::get_if<EntryPlan::Damaged>(&plan.kind)) {
        draw_damaged(bitmap, entry, std::move(damaged->parts), quality);
    } else if (std::holds_alternative<EntryPlan::Copies>(plan.kind)) {
        draw_copies(bitmap, entry);
    } else {
        draw_whole_entry(bitmap, entry, quality, unsupported);
    }
}

namespace detail {

std::optional<DrawnWhole> draw_whole_strata(strata::Strata& front, std::set<std::string>& warned, SoftBitmap& bitmap,
                                            BitmapCacheEntry& entry, std::uint8_t quality) {
    const std::uint32_t w = bitmap.width(), h = bitmap.height();
    // The strip rasterizer takes 16-bit sides, so this check must precede the casts below: 65535
    // still fits, while 65536 would become 0.
    if (w == 0 || h == 0 || w > MAX_STRIP_SIDE || h > MAX_STRIP_SIDE) {
        entry.commands = {};
        cache_pixels_not_had(bitmap);
        return std::nullopt;
    }
    const auto w16 = static_cast<std::uint16_t>(w), h16 = static_cast<std::uint16_t>(h);
    // The command list is moved out here, so entry.commands must not be read afterwards; only the
    // clear colour, filters and handle are still good.
    auto ctx = front.record_tracked(w16, h16, 0, 0, std::nullopt, entry.clear, quality, true, std::move(entry.commands),
                                    warned, true);
    const auto area = clipped(ctx, w, h, paints(entry.clear));

    stages::Scope rasterize(stages::Stage::Rasterize);
    // The old box is read before take_for_redraw takes the pixels away, because it tells which of
    // the reused pixels are stale.
    const auto old_box = bitmap.drawn_box();
    auto target = bitmap.take_for_redraw();
    strata::ClearRect stale{0, 0, 0, 0};
    if (target) {
        // Reused pixels need clearing only where the old drawing reached: with an old box of (10,
        // 20) to (50, 60) in a 200×100 cache that is 1600 pixels instead of 20000. Without a known
        // box the whole surface counts as stale. A newly zeroed surface keeps the empty rectangle,
        // as it has nothing to clear.
        stale = old_box ? strata::ClearRect{(*old_box)[0], (*old_box)[1], (*old_box)[2], (*old_box)[3]}
                        : strata::ClearRect{0, 0, w, h};
    } else {
        target = raster::Surface::zeroed(w, h);
        if (!target) {
            cache_pixels_not_had(bitmap);
            return std::nullopt;
        }
        drawing_work::note_made(std::uint64_t{w} * h * 4);
    }
    const auto [ok, pixels] = strata::Strata::rasterize_held(no_images(), ctx, w16, h16, area, target->data(), stale);
    if (!ok) {
        cache_pixels_not_had(bitmap);
        return std::nullopt;
    }
    rasterize.end(pixels);
    DrawnWhole out{std::move(*target), std::nullopt};
    if (area) out.box = BoxArray{area->x0, area->y0, area->x1, area->y1};
    return out;
}

}  // namespace detail

void Raster::draw_whole_entry(SoftBitmap& bitmap, BitmapCacheEntry& entry, std::uint8_t quality,
                              std::vector<std::string>& unsupported) {
    const std::uint32_t w = bitmap.width(), h = bitmap.height();
    if (!strata_) {
        if (w == 0 || h == 0 || w >= raster::WIDTH_LIMIT) return;
        auto target = raster::Surface::zeroed(w, h);
        if (!target) return;
        drawing_work::note_made(std::uint64_t{w} * h * 4);
        const std::uint32_t fill = premultiplied(entry.clear);
        // Surfaces hold premultiplied pixels, so the clear colour is converted before it is laid
        // under the drawing.
        std::fill(target->pixels().begin(), target->pixels().end(), fill);
        raster::Surface drawn = run(std::move(*target), quality, std::move(entry.commands));
        finish(bitmap, std::move(drawn), entry, std::nullopt, unsupported, true);
        return;
    }
    auto drawn = detail::draw_whole_strata(*strata_, warned_, bitmap, entry, quality);
    // The helper has already marked the bitmap on each of its failures, so there is nothing left
    // to do here.
    if (!drawn) return;
    finish(bitmap, std::move(drawn->target), entry, drawn->box, unsupported, true);
}

// Sorts the parts into full-width bands, which threads draw at once straight into the target, and
// the rest, which are drawn afterwards one by one. Two flags are kept apart: complete says whether
// all pixels were had, known says whether the drawn box can be worked out from the bands.
void Raster::render_cache_bands(SoftBitmap& bitmap, BitmapCacheEntry& entry, std::vector<Part> parts,
                                std::uint8_t quality, std::vector<std::string>& unsupported) {
    if (!strata_) {
        cache_pixels_not_had(bitmap);
        return;
    }
    const std::uint32_t W = bitmap.width(), H = bitmap.height();
    const auto old_drawn = bitmap.drawn_box();
    auto target = bitmap.take_for_redraw();
    BoxArray old{0, 0, 0, 0};
    if (target) {
        old = old_drawn ? *old_drawn : BoxArray{0, 0, W, H};
    } else {
        // The allocation sits last in the condition, so it is tried only once the sides have
        // passed, and target is set by the test itself.
        if (W == 0 || H == 0 || W >= raster::WIDTH_LIMIT || !(target = raster::Surface::zeroed(W, H))) {
            cache_pixels_not_had(bitmap);
            return;
        }
        drawing_work::note_made(std::uint64_t{W} * H * 4);
    }
    const std::uint32_t tw = target->width(), th = target->height();
    std::span<std::uint8_t> bytes = target->data();

    // The band test compares each part with the end of the one before, which works only in order
    // of y. Sorting stably keeps parts with the same y in input order.
    std::stable_sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.rect.y < b.rect.y; });
    std::vector<Task> tasks;
    std::vector<PixelRect> bands;
    std::vector<Part> aside;
    std::uint32_t end = 0;
    bool contiguous = true, known = true;
    for (auto& part : parts) {
        const PixelRect r = part.rect;
        // Accepted bands never overlap, because each must start at or below the previous end; that
        // lets threads write their slices without locking. The bottom is summed in 64 bits so that
        // it cannot wrap, and the surface must have the bitmap's size for the offsets below to
        // hold.
        const bool band =
            r.x == 0 && r.width == W && r.y >= end && std::uint64_t{r.y} + r.height <= H && tw == W && th == H;
        if (!band) {
            aside.push_back(std::move(part));
            known = false;
            continue;
        }
        // Cuts the old box to this band and shifts it to the band's own rows. With old rows 30 to
        // 120, a band at y=100 of height 50 gets top 100 and bottom 120, so it clears its rows 0
        // to 20.
        const std::uint32_t top = std::max(old[1], r.y), bottom = std::min(old[3], r.y + r.height);
        const Box clear =
            old[0] >= old[2] || top >= bottom ? Box{0, 0, 0, 0} : Box{old[0], top - r.y, old[2], bottom - r.y};
        if (r.y != end) contiguous = false;
        end = r.y + r.height;
        const std::size_t offset = std::size_t{r.y} * W * 4, length = std::size_t{r.height} * W * 4;
        // The task carries a bare pointer into target's bytes, so target must be neither moved nor
        // freed until the work is over.
        tasks.emplace_back(task::PartInto{0, r.y, W, r.height, bytes.data() + offset, length, clear,
                                          std::move(part.commands), 0, std::move(part.picks)});
        bands.push_back(r);
    }
    bool complete = true;
    std::optional<BoxArray> box;  // the drawn box while known; none is empty
    if (!tasks.empty()) {
        const std::size_t count = tasks.size();
        auto work = new_work(std::move(tasks),
                             Settings{packed(entry.clear), quality, static_cast<std::uint8_t>(stages::Context::Cache)});
        {
            // This inner scope closes before the boxes are read and before target is moved, so
            // Drained ends while the pixels the tasks point at still exist.
            const Drained drained(*work);
            // One less than the useful number of threads, as this thread draws too: 3 bands with 8
            // threads offer 2 places, a single band offers none. The count is at least 1 here;
            // threads_ must be as well, or the subtraction would wrap.
            pool().offer(work, std::min(count, threads_) - 1);
            Warned names;
            finish_work(drawer(), names, *work);
        }
        for (std::size_t i = 0; i < count; ++i) {
            const PixelRect r = bands[i];
            const auto [tag, b] = work->box(i);
            if (tag == NOT_DRAWN) {
                const std::uint32_t last = std::min(r.y + r.height, th);
                const std::size_t row_bytes = std::size_t{std::min(tw, W)} * 4;
                // A reused target may still show the old drawing in this band, so its rows are
                // blanked instead of being left with outdated pixels.
                for (std::uint32_t y = r.y; y < last; ++y)
                    std::memset(bytes.data() + std::size_t{y} * tw * 4, 0, row_bytes);
                complete = false;
            } else if (tag == DRAWN_BOX) {
                // An empty box means the band drew nothing; it adds nothing to the union but
                // leaves the result known.
                if (b.x0 >= b.x1) continue;
                // Boxes come back in the band's own rows: (5, 3) to (40, 20) from a band at y=100
                // becomes (5, 103) to (40, 120).
                const BoxArray moved{b.x0, b.y0 + r.y, b.x1, b.y1 + r.y};
                if (!box) {
                    box = moved;
                } else {
                    box = BoxArray{std::min((*box)[0], moved[0]), std::min((*box)[1], moved[1]),
                                   std::max((*box)[2], moved[2]), std::max((*box)[3], moved[3])};
                }
            } else {
                // Any other tag gives no usable box, so the union of the remaining bands can't
                // stand for the whole drawing.
                known = false;
            }
        }
    }
    // The box counts as known only when bands cover every row from 0 to H without a gap. For
    // H=300, bands 0–128, 128–256 and 256–300 pass; losing the last one leaves end at 256 and the
    // box unknown.
    known = known && contiguous && end == H;

    // Parts that aren't full-width bands, one at a time, into the target.
    const Place into_target = [&](std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h,
                                  std::vector<std::uint8_t> pixels) {
        detail::copy_clipped(pixels, w, h, bytes, tw, th, x, y);
        scratch::give_surface(std::move(pixels));
    };
    // These parts may overlap the bands, so they wait until the band work has ended and this
    // thread alone writes to the target.
    for (auto& part : aside) {
        CommandList commands = take_commands(part);
        if (!draw_one_part(part, packed(entry.clear), quality, true, std::move(commands), into_target))
            complete = false;
    }
    std::optional<BoxArray> drawn;
    // Known but without any box means nothing was drawn, given as an empty box; none is kept for a
    // box that isn't known.
    if (known) drawn = box ? *box : BoxArray{0, 0, 0, 0};
    finish(bitmap, std::move(*target), entry, drawn, unsupported, complete);
}

// Blits only the damaged rectangles, so pixels outside them stay as they were. Parts that the
// buffered drawing could not get memory for are tried again with little scratch, and the bitmap is
// marked once at the end if anything is still missing.
void Raster::draw_damaged(SoftBitmap& bitmap, BitmapCacheEntry& entry, std::vector<Part> parts, std::uint8_t quality) {
    std::uint64_t need = 0;
    for (const auto& p : parts) need += std::uint64_t{p.rect.width} * p.rect.height * 4;
    const std::uint32_t clear = packed(entry.clear);
    bool complete = true;
    const Place blit = blit_into(bitmap, complete);
    // Three 256×256 parts need 786432 bytes and go ahead unasked; a fourth makes 1048576, which
    // reaches the limit and asks first. A refusal sends all the parts to the low-memory drawing.
    if (need < ASK_FROM_BYTES || admission::admits_weighed(need, admission::Kind::Scratch, "raster band scratch")) {
        PartsDrawn result = render_parts(std::move(parts), clear, quality, stages::Context::Cache);
        for (auto& part : result.drawn) {
            if (!part.pixels) {
                complete = false;
                continue;
            }
            blit(part.rect.x, part.rect.y, part.rect.width, part.rect.height, std::move(*part.pixels));
        }
        if (!result.undrawn.empty() && !draw_parts_low_memory(std::move(result.undrawn), clear, quality, true, blit))
            complete = false;
    } else if (!draw_parts_low_memory(std::move(parts), clear, quality, true, blit)) {
        complete = false;
    }
    if (!complete) cache_pixels_not_had(bitmap);
}

void Raster::draw_copies(SoftBitmap& bitmap, BitmapCacheEntry& entry) {
    stages::Scope copy(stages::Stage::CopyOut);
    const std::uint32_t W = bitmap.width(), H = bitmap.height();
    auto target = bitmap.take_for_redraw();
    if (!target) {
        if (W == 0 || H == 0 || W >= raster::WIDTH_LIMIT) return;
        target = raster::Surface::zeroed(W, H);
        if (!target) return;
        drawing_work::note_made(std::uint64_t{W} * H * 4);
    }
    const std::uint32_t tw = target->width(), th = target->height();
    std::span<std::uint8_t> out = target->data();
    // The copies may leave parts of the target uncovered, and a reused surface still holds its old
    // pixels there.
    std::memset(out.data(), 0, out.size());
    for (const auto& command : entry.commands.commands()) {
        const auto* draw = std::get_if<pennon_render::cmd::RenderBitmap>(&command);
        if (draw == nullptr) continue;
        SoftBitmap* source = as_soft_bitmap(draw->bitmap);
        if (source == nullptr) continue;
        const auto& region = draw->region;
        // Whole pixels, truncated toward zero.
        const std::int64_t dx = draw->transform.matrix.tx.get() / swf::Twips::kTwipsPerPixel;
        // Dividing truncates, so at 20 twips to the pixel an offset of -30 gives -1, not -2.
        const std::int64_t dy = draw->transform.matrix.ty.get() / swf::Twips::kTwipsPerPixel;
        auto surface = source->surface();
        const std::int64_t sw = surface->width(), sh = surface->height();
        const auto in = surface->data();
        // Clip the region to the source, then its place to the target.
        std::int64_t x0 = std::min<std::int64_t>(region.x_min, sw), x1 = std::min<std::int64_t>(region.x_max, sw);
        std::int64_t y0 = std::min<std::int64_t>(region.y_min, sh), y1 = std::min<std::int64_t>(region.y_max, sh);
        // Source column x lands at x - x_min + dx, so columns that would fall left of the target
        // are skipped: with x_min 10 and dx -4, copying starts at column 14, which lands at 0.
        if (dx < 0) x0 = std::max(x0, -dx + region.x_min);
        if (dy < 0) y0 = std::max(y0, -dy + region.y_min);
        // The same relation solved for the right edge: a target 100 wide with dx 95 and a region
        // from 10 to 30 stops at column 15, so five columns land at 95 to 99.
        x1 = std::min<std::int64_t>(x1, std::int64_t{tw} - dx + region.x_min);
        y1 = std::min<std::int64_t>(y1, std::int64_t{th} - dy + region.y_min);
        // Must come before the copy: a negative width cast to size_t would become a huge length.
        if (x0 >= x1 || y0 >= y1) continue;
        for (std::int64_t y = y0; y < y1; ++y) {
            const std::int64_t ty = y - region.y_min + dy, tx = x0 - region.x_min + dx;
            // Goes row by row because source and target have different row lengths. The bytes
            // replace what is there without blending, so where copies overlap the later command
            // wins.
            std::memcpy(out.data() + (ty * tw + tx) * 4, in.data() + (y * sw + x0) * 4,
                        static_cast<std::size_t>(x1 - x0) * 4);
        }
    }
    (void)bitmap.set_surface(std::move(*target));
    copy.end(std::uint64_t{W} * H);
}

}  // namespace pennon_render_software::engine
