// Parts of a frame or cache drawn into buffers of their own, over the band
// threads when they are large enough, and the low-memory drawing that falls
// back to row bands and single row groups; small caches drawn whole.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "base/panic.hpp"
#include "memory/alloc_admission.hpp"
#include "memory/reserve_alloc.hpp"
#include "render/software/backend/pool.hpp"
#include "render/software/backend/raster_engine.hpp"
#include "render/software/backend/raster_internal.hpp"
#include "render/software/backend/scratch.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"
#include "strata/cpu/rows.hpp"

namespace pennon_render_software::engine {

namespace admission = pennon_memory::alloc_admission;
using pennon_render::BitmapCacheEntry;
using pennon_render::CommandList;

namespace detail {

std::optional<std::vector<std::uint8_t>> zeroed_bytes(std::uint64_t n) {
    if (n == 0) return std::nullopt;
    // Read before the attempt, so that a rise shows an allocation that failed on the way even when
    // the vector was had in the end.
    const auto failures = pennon_memory::alloc_reserve::PROCESS.failures.load();
    std::optional<std::vector<std::uint8_t>> out;
    try {
        out.emplace(static_cast<std::size_t>(n), std::uint8_t{0});
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {}
    if (!out || pennon_memory::alloc_reserve::PROCESS.failures.load() != failures) (void)admission::note_alloc_failed();
    return out;
}

std::optional<std::vector<std::uint8_t>> part_buffer(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) return std::nullopt;
    // Kept scratch holds old pixels, so the caller must have the whole buffer cleared or
    // overwritten; draw_recorded treats all of it as stale when given no `clear` box.
    if (auto kept = scratch::surface(width, height)) return kept;
    if (width >= raster::WIDTH_LIMIT) return std::nullopt;
    // Widened before multiplying: 40000 × 30000 × 4 is 4,800,000,000 bytes, which would wrap in 32
    // bits.
    return zeroed_bytes(std::uint64_t{width} * height * 4);
}

std::optional<strata::ClearRect> clipped(const strata_cpu::RenderContext& ctx, std::uint32_t width,
                                         std::uint32_t height, bool background) {
    if (background) return std::nullopt;
    const auto drawn = ctx.dispatcher->drawn();
    if (!drawn) return std::nullopt;
    strata::ClearRect r;
    // The far edges are clipped first and the near edges then held to them, so the box can't turn
    // inside out: x from 120 to 150 in a width of 100 gives x0 = x1 = 100, an empty box.
    r.x1 = std::min<std::uint32_t>(drawn->x1, width);
    r.y1 = std::min<std::uint32_t>(drawn->y1, height);
    r.x0 = std::min<std::uint32_t>(drawn->x0, r.x1);
    r.y0 = std::min<std::uint32_t>(drawn->y0, r.y1);
    return r;
}

namespace {
// Turns picks into the recorder's form, or an empty one when there is no source list. The markers
// inside `at` are passed on untranslated, hence the asserts that both sides use equal values. The
// source list goes over as a bare pointer, so the Picks must stay alive while it is recorded.
strata::PickedCommands picked(const Picks* picks) {
    static_assert(Picks::RUN_BREAK == strata::PickedCommands::RUN_BREAK_AT);
    static_assert(Picks::PART_HEAD == strata::PickedCommands::PART_HEAD_AT);
    if (!picks || !picks->from) return {};
    return strata::PickedCommands{picks->from.get(), picks->at};
}
}  // namespace

bool draw_recorded(strata::Strata& front, std::set<std::string>& names, const Settings& settings, std::uint32_t x,
                   std::uint32_t y, std::uint32_t width, std::uint32_t height, CommandList commands,
                   std::span<std::uint8_t> target, std::size_t stride, const std::optional<Box>& clear,
                   std::optional<Box>& box, const Picks* picks) {
    // Cleared first, so that an early return doesn't leave the box of a previous drawing.
    box.reset();
    if (width == 0 || height == 0 || width > MAX_STRIP_SIDE || height > MAX_STRIP_SIDE) return false;
    // The load keeps ordinary calls from running a zero counter down. fetch_sub gives the value
    // before the subtraction, so with 1 left and two threads past the load, just one panics.
    if (testing::FAIL_BAND_DRAWS.load() > 0 && testing::FAIL_BAND_DRAWS.fetch_sub(1) > 0)
        pennon::panic("a band drawing failed");
    const auto context = settings.row == static_cast<std::uint8_t>(stages::Context::Cache) ? stages::Context::Cache
                                                                                           : stages::Context::Frame;
    const stages::ContextScope scope(context);
    std::optional<strip_cache::Sink> sink;
    // A sink is set up only when the job has one that isn't already current on this thread; the
    // object lives until the function returns.
    if (auto counts = job_sink(); counts && counts != strip_cache::current_sink()) sink.emplace(std::move(counts));

    const auto w16 = static_cast<std::uint16_t>(width), h16 = static_cast<std::uint16_t>(height);
    // The commands are consumed here: after a failed rasterising the caller has nothing left to
    // retry with.
    auto ctx = front.record_tracked(w16, h16, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), std::nullopt,
                                    unpacked(settings.background), settings.quality, context == stages::Context::Cache,
                                    std::move(commands), names, true, picked(picks));
    const auto area = clipped(ctx, width, height, paints(unpacked(settings.background)));
    if (area) box = Box{area->x0, area->y0, area->x1, area->y1};
    const strata::ClearRect stale =
        clear ? strata::ClearRect{clear->x0, clear->y0, clear->x1, clear->y1} : strata::ClearRect{0, 0, width, height};
    stages::Scope rasterize(stages::Stage::Rasterize);
    const auto [ok, pixels] = strata::Strata::rasterize_held(no_images(), ctx, w16, h16, area, target, stale, stride);
    if (ok) rasterize.end(pixels);
    return ok;
}

// Set nodes don't move on later inserts, so the view stays valid, and a repeated name gets the
// view of the first copy. The set and its lock are never destroyed, so views also hold during
// process exit.
std::string_view interned(const std::string& name) {
    static auto* lock = new std::mutex();
    static auto* names = new std::set<std::string, std::less<>>();
    std::lock_guard guard(*lock);
    return *names->insert(name).first;
}

const strata_cpu::ImageRegistry& no_images() {
    static const auto* none = new strata_cpu::ImageRegistry();
    return *none;
}

void copy_clipped(std::span<const std::uint8_t> piece, std::uint32_t w, std::uint32_t h, std::span<std::uint8_t> target,
                  std::uint32_t tw, std::uint32_t th, std::uint32_t x, std::uint32_t y) {
    // Must come before the unsigned subtractions below, which would wrap for a position outside
    // the target. With it, a piece 64 wide at x = 80 in a target 100 wide copies 20 pixels per
    // row, while the source still advances by 64.
    if (x >= tw || y >= th) return;
    const std::size_t cw = std::min(tw - x, w), ch = std::min(th - y, h);
    if (piece.size() < std::size_t{w} * h * 4 || target.size() < std::size_t{tw} * th * 4) return;
    for (std::size_t r = 0; r < ch; ++r)
        std::memcpy(target.data() + ((y + r) * tw + x) * 4, piece.data() + r * w * 4, cw * 4);
}

}  // namespace detail

// Draws parts on this thread alone or with pool helpers. In `drawn`, pixels mean success, an empty
// vector an empty rectangle, and no pixels a part that failed. Parts in `undrawn` keep their
// commands, so the caller can try them again, as draw_parts_low_memory does.
PartsDrawn Raster::render_parts(std::vector<Part> parts, std::uint32_t background, std::uint8_t quality,
                                stages::Context context) {
    PartsDrawn out;
    if (!strata_) return out;
    std::uint64_t total = 0;
    for (const auto& p : parts) total += std::uint64_t{p.rect.width} * p.rect.height;
    // One part, one thread or a small total leads to the sequential path; otherwise there are
    // never more workers than parts.
    const std::size_t n = total <= ALONE_PIXELS ? 1 : std::min(parts.size(), threads_);

    // Memory the parts will take beyond what the pool holds idle.
    const std::uint64_t idle = scratch::PIXELS.bytes();
    // The difference is held at zero, since the unsigned subtraction would wrap when the pool has
    // more idle than needed. Needing 4,000,000 bytes with 3,000,000 idle announces 1,000,000, for
    // as long as this object lives, to the end of the function.
    const InFlight announced(4 * total > idle ? 4 * total - idle : 0);
    const Settings settings{background, quality, static_cast<std::uint8_t>(context)};

    if (n < 2) {
        for (auto& part : parts) {
            const PixelRect r = part.rect;
            if (r.width > MAX_STRIP_SIDE || r.height > MAX_STRIP_SIDE) {
                out.drawn.push_back(DrawnPart{r, std::nullopt});
                continue;
            }
            if (r.width == 0 || r.height == 0) {
                out.drawn.push_back(DrawnPart{r, std::vector<std::uint8_t>{}});
                continue;
            }
            // Asked for before anything is moved out of the part, so a refused buffer can hand the
            // part back whole.
            auto buffer = detail::part_buffer(r.width, r.height);
            if (!buffer) {
                out.undrawn.push_back(std::move(part));
                continue;
            }
            scratch::Held<std::uint8_t> held(std::move(*buffer));
            std::optional<Box> box;
            // Moved into a local that outlives the call below, which only borrows the picks.
            const std::optional<Picks> picks = std::exchange(part.picks, std::nullopt);
            if (detail::draw_recorded(*strata_, warned_, settings, r.x, r.y, r.width, r.height,
                                      std::move(part.commands), *held, 0, std::nullopt, box,
                                      picks ? &*picks : nullptr)) {
                out.drawn.push_back(DrawnPart{r, held.release()});
            } else {
                // The commands are already spent, so this part can't go to `undrawn`.
                out.drawn.push_back(DrawnPart{r, std::nullopt});
            }
        }
        return out;
    }

    // The rectangles are kept apart because the tasks take the parts' contents; a task's index is
    // also its index here.
    std::vector<PixelRect> rects;
    std::vector<Task> tasks;
    rects.reserve(parts.size());
    tasks.reserve(parts.size());
    for (auto& part : parts) {
        rects.push_back(part.rect);
        tasks.emplace_back(task::Part{part.rect.x, part.rect.y, part.rect.width, part.rect.height,
                                      std::move(part.commands), std::move(part.picks)});
    }
    auto work = new_work(std::move(tasks), settings);
    {
        // Declared before the offer, so that its destructor runs at the end of this block even if
        // finish_work throws. The results are taken only after the block.
        const Drained drained(*work);
        // One fewer than n, because this thread works too, in finish_work.
        pool().offer(work, n - 1);
        Warned names;
        finish_work(drawer(), names, *work);
    }
    auto undrawn = work->take_undrawn();
    std::vector<bool> gone(rects.size(), false);
    for (const auto& [index, commands] : undrawn) gone[index] = true;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (gone[i]) continue;
        const PixelRect r = rects[i];
        if (r.width == 0 || r.height == 0) {
            out.drawn.push_back(DrawnPart{r, std::vector<std::uint8_t>{}});
            continue;
        }
        auto surface = work->take_surface(i);
        out.drawn.push_back(DrawnPart{r, surface ? std::optional(std::move(surface->pixels)) : std::nullopt});
    }
    for (auto& [index, commands] : undrawn) out.undrawn.push_back(Part{rects[index], std::move(commands)});
    // Puts the parts in order from top to bottom, then left to right: corners (50, 0), (0, 10),
    // (10, 0) become (10, 0), (50, 0), (0, 10).
    std::stable_sort(out.undrawn.begin(), out.undrawn.end(), [](const Part& a, const Part& b) {
        return a.rect.y != b.rect.y ? a.rect.y < b.rect.y : a.rect.x < b.rect.x;
    });
    return out;
}

// Draws one part with as little memory at once as it can, handing each finished piece to `place`
// with its position in the target and ownership of its pixels. False means that some or all of the
// part is missing; pieces placed before that stay placed.
bool Raster::draw_one_part(const Part& part, std::uint32_t background, std::uint8_t quality, bool as_cache,
                           CommandList commands, const Place& place) {
    const PixelRect r = part.rect;
    if (r.width == 0 || r.height == 0) return true;
    if (!strata_ || r.width > MAX_STRIP_SIDE || r.height > MAX_STRIP_SIDE) return false;
    const Settings settings{background, quality,
                            static_cast<std::uint8_t>(as_cache ? stages::Context::Cache : stages::Context::Frame)};

    if (std::uint64_t{r.width} * r.height * 4 <= PIECE_BYTES) {
        // The commands are moved only once a buffer is had, so a refusal falls through to the
        // bands with them intact. A failed drawing has consumed them and must return.
        if (auto buffer = detail::part_buffer(r.width, r.height)) {
            scratch::Held<std::uint8_t> held(std::move(*buffer));
            std::optional<Box> box;
            if (!detail::draw_recorded(*strata_, warned_, settings, r.x, r.y, r.width, r.height, std::move(commands),
                                       *held, 0, std::nullopt, box))
                return false;
            place(r.x, r.y, r.width, r.height, held.release());
            return true;
        }
    }

    // In row bands of at most PIECE_BYTES, row group by row group when even those can't be had.
    auto rows =
        strata_->record_rows_at(r.width, r.height, static_cast<std::int32_t>(r.x), static_cast<std::int32_t>(r.y),
                                std::nullopt, unpacked(background), quality, as_cache, std::move(commands), warned_);
    if (!rows) return false;
    const std::size_t height = rows->height;
    // Rows go in groups of four, rounded up: a height of 10 makes 3 groups, the last with 2 rows.
    const std::size_t groups = (height + 3) / 4;
    // A group takes width × 4 rows × 4 bytes, hence the 16. At least one group per band keeps the
    // loop below advancing even when a single group exceeds PIECE_BYTES.
    const std::size_t per_band = std::max<std::size_t>(1, PIECE_BYTES / (16 * std::max<std::size_t>(r.width, 1)));
    // Rasterises groups lo to hi (hi excluded) from the one recording, which is why bands can be
    // retried without the commands. False only when the buffer was refused.
    auto band = [&](std::size_t lo, std::size_t hi) {
        const std::size_t top = std::min(height, 4 * lo), bottom = std::min(height, 4 * hi);
        const auto rows_px = static_cast<std::uint32_t>(bottom - top);
        if (rows_px == 0) return true;
        auto buffer = detail::part_buffer(r.width, rows_px);
        if (!buffer) return false;
        rows->rasterize(lo, hi, *buffer);
        place(r.x, r.y + static_cast<std::uint32_t>(top), r.width, rows_px, std::move(*buffer));
        return true;
    };
    bool complete = true;
    for (std::size_t lo = 0; lo < groups; lo += per_band) {
        const std::size_t hi = std::min(lo + per_band, groups);
        // A refused band is tried again one group at a time; a group that still can't be had is
        // skipped and the rest go on, so as much as possible is drawn.
        if (band(lo, hi)) continue;
        for (std::size_t g = lo; g < hi; ++g)
            if (!band(g, g + 1)) complete = false;
    }
    return complete;
}

bool Raster::draw_parts_low_memory(std::vector<Part> parts, std::uint32_t background, std::uint8_t quality,
                                   bool as_cache, const Place& place) {
    if (!strata_) return true;  // the path rasteriser never draws parts
    bool complete = true;
    // A part that fails doesn't stop the later ones; it only makes the result false.
    for (auto& part : parts) {
        CommandList commands = take_commands(part);
        if (!draw_one_part(part, background, quality, as_cache, std::move(commands), place)) complete = false;
    }
    return complete;
}

// Draws a cache entry whole, filters it and stores the result in its bitmap. Returns the names
// collected by the filters, and none when the drawing failed, in which case the bitmap gets no new
// pixels here.
std::vector<std::string> draw_small_entry(strata::Strata& front, std::set<std::string>& warned, BitmapCacheEntry entry,
                                          std::uint8_t quality) {
    SoftBitmap& bitmap = soft_bitmap(entry.handle);
    const stages::ContextScope scope(stages::Context::Cache);
    auto drawn = detail::draw_whole_strata(front, warned, bitmap, entry, quality);
    if (!drawn) return {};
    auto& target = drawn->target;
    const auto& box = drawn->box;
    const std::uint32_t w = bitmap.width(), h = bitmap.height();

    std::vector<std::string> names;
    const auto filtered = entry.filters.empty() ? std::nullopt : apply_entry_filters(target, entry.filters, box, names);
    stages::Scope copy(stages::Stage::CopyOut);
    // The surface may be the bitmap's own pixels, taken for the drawing, so it has to be given
    // back even when there were no filters.
    bitmap.set_filtered(std::move(target), filtered);
    copy.end(std::uint64_t{w} * h);
    return names;
}

}  // namespace pennon_render_software::engine
