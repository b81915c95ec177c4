#include "render/software/backend/bands.hpp"

#include "base/log.hpp"
#include "render/software/strip/sdraw.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <memory>

namespace pennon_render_software::engine {

using pennon_render::Command;
using pennon_render::CommandList;
using pennon_render::damage::Rect;

namespace {

bool overlaps(const Rect& a, const Rect& b) {
    return std::max(a.x_min, b.x_min) < std::min(a.x_max, b.x_max) &&
           std::max(a.y_min, b.y_min) < std::min(a.y_max, b.y_max);
}

std::uint64_t total_area(std::span<const Rect> rects) {
    std::uint64_t area = 0;
    for (const Rect& r : rects) area += r.area();
    return area;
}

std::uint64_t div_ceil(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

// Parts start on the frame's 4 × 4 tile grid: a part cut elsewhere strips
// its edges differently from a whole drawing, and pairs its paint columns
// differently.
constexpr std::int32_t kTileRows = 4;
Rect on_tiles(Rect r) {
    if (r.is_empty()) return r;  // stays empty
    if (r.y_min < 0) r.y_min = 0;
    if (r.x_min < 0) r.x_min = 0;
    r.y_min -= r.y_min % kTileRows;
    r.x_min -= r.x_min % kTileRows;
    return r;
}

// Which bands a rectangle overlaps. Bands cut from one rectangle lie one under
// the other with the same columns; there the answer is a range found by
// binary search instead of a test against every band.
class BandIndex {
public:
    explicit BandIndex(std::span<const Rect> bands) : bands_(bands) {
        stacked_ = !bands.empty();
        for (std::size_t j = 0; j < bands.size() && stacked_; ++j) {
            const Rect& b = bands[j];
            stacked_ = !b.is_empty() && b.x_min == bands[0].x_min && b.x_max == bands[0].x_max &&
                       (j == 0 || b.y_min == bands[j - 1].y_max);
        }
        if (!stacked_) return;
        // Bands cut alike, all but the last of one height: found by division.
        rows_ = bands[0].y_max - bands[0].y_min;
        for (std::size_t j = 1; j + 1 < bands.size() && rows_ > 0; ++j)
            if (bands[j].y_max - bands[j].y_min != rows_) rows_ = 0;
        if (bands.size() >= 2 && bands.back().y_max - bands.back().y_min > rows_) rows_ = 0;
        // Short stacks get the band of every row in a table: a division per
        // command cost more than the rest of the walk.
        const std::int64_t height = std::int64_t{bands.back().y_max} - bands.front().y_min;
        if (height > 0 && height <= kMostTableRows && bands.size() <= 0xFFFF) {
            band_of_row_.resize(static_cast<std::size_t>(height));
            for (std::size_t j = 0; j < bands.size(); ++j)
                std::fill(band_of_row_.begin() + (bands[j].y_min - bands.front().y_min),
                          band_of_row_.begin() + (bands[j].y_max - bands.front().y_min), static_cast<std::uint16_t>(j));
        }
    }

    // Calls f(j) for every band j the rectangle overlaps, in band order.
    template <class F>
    void each(const Rect& r, F&& f) const {
        if (!stacked_) {
            for (std::size_t j = 0; j < bands_.size(); ++j)
                if (overlaps(r, bands_[j])) f(j);
            return;
        }
        const Rect& first = bands_.front();
        if (std::max(r.x_min, first.x_min) >= std::min(r.x_max, first.x_max) || r.y_min >= r.y_max) return;
        const std::int32_t top = first.y_min, bottom = bands_.back().y_max;
        if (r.y_max <= top || r.y_min >= bottom) return;
        std::size_t lo, hi;
        if (!band_of_row_.empty()) {
            lo = band_of_row_[static_cast<std::size_t>(std::max(r.y_min, top) - top)];
            hi = std::size_t{band_of_row_[static_cast<std::size_t>(std::min(r.y_max, bottom) - 1 - top)]} + 1;
        } else if (rows_ > 0) {
            // First band ending below the top, one past the last starting above the bottom.
            const std::int64_t from = std::max<std::int64_t>(r.y_min, top) - top;
            const std::int64_t to = std::min<std::int64_t>(r.y_max, bottom) - top;
            lo = static_cast<std::size_t>(from / rows_);
            hi = std::min(static_cast<std::size_t>((to + rows_ - 1) / rows_), bands_.size());
        } else {
            lo = static_cast<std::size_t>(std::upper_bound(bands_.begin(), bands_.end(), r.y_min,
                                                           [](std::int32_t y, const Rect& b) { return y < b.y_max; }) -
                                          bands_.begin());
            hi = static_cast<std::size_t>(std::lower_bound(bands_.begin(), bands_.end(), r.y_max,
                                                           [](const Rect& b, std::int32_t y) { return b.y_min < y; }) -
                                          bands_.begin());
        }
        for (std::size_t j = lo; j < hi; ++j) f(j);
    }

private:
    static constexpr std::int64_t kMostTableRows = 1 << 16;
    std::span<const Rect> bands_;
    bool stacked_ = false;
    std::int64_t rows_ = 0;                   // the bands' height when cut alike, else 0
    std::vector<std::uint16_t> band_of_row_;  // per row of a short stack, its band
};

// What a band layout is expected to cost, in nanoseconds of one thread: each
// band records every command that touches it (kRecordNs each, the part that
// bands repeat), fills its own pixels (kBandPixelNs) and paints what the
// commands' bounds cover of it (kCoverPixelNs). Measured on the Flash-like
// scene: recording about 2 µs a command, rasterising split about evenly
// between the band's pixels and the covered ones.
constexpr double kRecordNs = 2000.0;
constexpr double kBandPixelNs = 2.5;
constexpr double kCoverPixelNs = 0.06;

// Each band goes to the thread that frees first, in band order, as the pool
// hands them out: when the last thread is done.
double finish_time(std::span<const double> cost, std::size_t threads) {
    std::vector<double> free_at(std::max<std::size_t>(threads, 1), 0.0);
    for (const double c : cost) {
        auto first = std::min_element(free_at.begin(), free_at.end());
        *first += c;
    }
    return *std::max_element(free_at.begin(), free_at.end());
}

}  // namespace

// Any layout: each command priced in each band it touches.
LayoutCost layout_cost(Bounds bounds, std::span<const Rect> bands, std::size_t threads) {
    if (bands.empty()) return {};
    std::vector<double> cost(bands.size(), 0.0);
    for (std::size_t j = 0; j < bands.size(); ++j) cost[j] = kBandPixelNs * static_cast<double>(bands[j].area());
    const BandIndex index(bands);
    std::uint64_t times = 0, counted = 0;
    for (const auto& b : bounds) {
        if (!b) {
            // Drawn in every band, over nothing of its own.
            for (double& c : cost) c += kRecordNs;
            continue;
        }
        ++counted;
        index.each(*b, [&](std::size_t j) {
            ++times;
            cost[j] += kRecordNs + kCoverPixelNs * static_cast<double>(clipped(*b, bands[j]).area());
        });
    }
    LayoutCost out;
    if (counted > 0) out.recorded = static_cast<double>(times) / static_cast<double>(counted);
    out.time = finish_time(cost, threads);
    return out;
}

RowProfile::RowProfile(Bounds bounds, const Rect& stack) : stack_(stack) {
    const std::int64_t height = std::int64_t{stack.y_max} - stack.y_min;
    if (stack.is_empty() || height > kMostRows) return;
    const auto rows = static_cast<std::size_t>(height);
    starts_.assign(rows + 1, 0);
    ends_.assign(rows + 1, 0);
    covered_.assign(rows + 1, 0);
    for (const auto& b : bounds) {
        if (!b) {
            ++unbounded_;
            continue;
        }
        ++counted_;
        const std::int64_t columns = std::int64_t{std::min(b->x_max, stack.x_max)} - std::max(b->x_min, stack.x_min);
        if (columns <= 0 || b->y_min >= b->y_max) continue;
        const auto top = static_cast<std::size_t>(std::clamp(b->y_min, stack.y_min, stack.y_max) - stack.y_min);
        const auto bottom = static_cast<std::size_t>(std::clamp(b->y_max, stack.y_min, stack.y_max) - stack.y_min);
        if (top >= bottom) continue;
        ++starts_[top];
        ++ends_[bottom];
        covered_[top] += columns;
        covered_[bottom] -= columns;
    }
    // Into running sums: starts_[k] draws beginning above row k, ends_[k]
    // draws ending at or above row k, covered_[k] covered pixels above row k.
    std::uint64_t begun = 0, ended = 0;
    std::int64_t width = 0, area = 0;
    for (std::size_t y = 0; y <= rows; ++y) {
        const std::uint64_t s = starts_[y];
        starts_[y] = begun;
        begun += s;
        ended += ends_[y];
        ends_[y] = ended;
        width += covered_[y];
        covered_[y] = area;
        area += width;
    }
    usable_ = true;
}

std::optional<LayoutCost> RowProfile::price(std::span<const Rect> bands, std::size_t threads) const {
    if (!usable_ || bands.empty()) return std::nullopt;
    std::vector<double> cost(bands.size(), 0.0);
    std::uint64_t times = 0;
    for (std::size_t j = 0; j < bands.size(); ++j) {
        const Rect& b = bands[j];
        // Stacked over exactly the profile's rows and columns.
        if (b.is_empty() || b.x_min != stack_.x_min || b.x_max != stack_.x_max ||
            b.y_min != (j == 0 ? stack_.y_min : bands[j - 1].y_max))
            return std::nullopt;
        const auto from = static_cast<std::size_t>(b.y_min - stack_.y_min);
        const auto to = static_cast<std::size_t>(b.y_max - stack_.y_min);
        if (to >= starts_.size()) return std::nullopt;
        // Draws touching rows [from, to): begun above `to`, not ended by `from`.
        const std::uint64_t touching = starts_[to] - ends_[from];
        times += touching;
        cost[j] = kBandPixelNs * static_cast<double>(b.area()) +
                  kRecordNs * static_cast<double>(touching + unbounded_) +
                  kCoverPixelNs * static_cast<double>(covered_[to] - covered_[from]);
    }
    if (bands.back().y_max != stack_.y_max) return std::nullopt;
    LayoutCost out;
    if (counted_ > 0) out.recorded = static_cast<double>(times) / static_cast<double>(counted_);
    out.time = finish_time(cost, threads);
    return out;
}

namespace {

std::uint32_t saturating_u32(std::int64_t v) {
    if (v <= 0) return 0;
    return v >= std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                          : static_cast<std::uint32_t>(v);
}

}  // namespace

namespace {
Command empty_blend(const swf::Rectangle<swf::Twips>& bounds) {
    pennon_render::cmd::Blend blend;
    blend.commands = std::make_unique<CommandList>();
    blend.mode = pennon_render::RenderBlendMode{};
    blend.bounds = bounds;
    return Command{std::move(blend)};
}
}  // namespace

Command run_break_marker() { return empty_blend(strata::RUN_BREAK); }
Command part_head_marker() { return empty_blend(strata::PART_HEAD); }

CommandList take_commands(CommandList own, std::optional<Picks> picks) {
    if (!picks || !picks->from) return own;
    const auto& from = picks->from->commands();
    auto& out = own.commands();
    out.reserve(out.size() + picks->at.size());
    for (const std::uint32_t i : picks->at) {
        if (i == Picks::RUN_BREAK) {
            out.push_back(run_break_marker());
        } else if (i == Picks::PART_HEAD) {
            out.push_back(part_head_marker());
        } else if (i < from.size()) {
            out.push_back(pennon_render::clone_command(from[i]));
        }
    }
    return own;
}

std::vector<Rect> cut(std::span<const Rect> damage, std::size_t per_thread, std::size_t threads) {
    std::vector<Rect> bands;
    const std::uint64_t per_band =
        std::max<std::uint64_t>(1, div_ceil(total_area(damage), std::uint64_t{per_thread} * threads));
    for (Rect r : damage) {
        // Negative corners move to 0 keeping the size; edges saturate.
        constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
        if (r.x_min < 0) {
            r.x_max = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{r.x_max} - r.x_min, kMax));
            r.x_min = 0;
        }
        if (r.y_min < 0) {
            r.y_max = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{r.y_max} - r.y_min, kMax));
            r.y_min = 0;
        }
        r = on_tiles(r);
        const std::uint64_t area = r.area();
        if (area == 0) continue;
        const std::uint64_t n = std::max<std::uint64_t>(1, div_ceil(area, per_band));
        const std::uint64_t height = static_cast<std::uint64_t>(r.y_max - r.y_min);
        std::uint64_t rows = std::max<std::uint64_t>(kMinBandRows, div_ceil(height, n));
        rows = div_ceil(rows, kTileRows) * kTileRows;
        for (std::int64_t y = r.y_min; y < r.y_max; y += static_cast<std::int64_t>(rows)) {
            const std::int64_t end = std::min<std::int64_t>(y + static_cast<std::int64_t>(rows), r.y_max);
            bands.push_back(Rect{r.x_min, static_cast<std::int32_t>(y), r.x_max, static_cast<std::int32_t>(end)});
        }
    }
    return bands;
}

std::vector<Part> parts_of(Bounds bounds, std::shared_ptr<const CommandList> shared, std::span<const Rect> given,
                           LinkMarks links) {
    const auto& list = shared->commands();
    const std::size_t count = list.size();
    const std::size_t nbands = std::min<std::size_t>(given.size(), 8);
    std::vector<Rect> bands(given.begin(), given.begin() + static_cast<std::ptrdiff_t>(nbands));
    for (Rect& b : bands) b = on_tiles(b);
    std::vector<std::uint8_t> masks(count, 0xFF);
    if (bounds.size() == count) {
        const BandIndex index(bands);
        for (std::size_t i = 0; i < count; ++i) {
            if (!bounds[i]) continue;
            std::uint8_t m = 0;
            index.each(*bounds[i], [&](std::size_t j) { m |= static_cast<std::uint8_t>(1u << j); });
            masks[i] = m;
        }
    }
    const bool linked = links && links->size() == count;
    if (linked) {
        // Commands of one run are drawn in the same bands.
        std::size_t start = 0;
        while (start < count) {
            std::size_t end = start + 1;
            while (end < count && ((*links)[end] & 1)) ++end;
            if (end - start >= 2) {
                std::uint8_t m = 0;
                for (std::size_t i = start; i < end; ++i) m |= masks[i];
                for (std::size_t i = start; i < end; ++i) masks[i] = m;
            }
            start = end;
        }
    }
    std::vector<Part> parts(nbands);
    for (std::size_t j = 0; j < nbands; ++j) {
        const Rect& b = bands[j];
        Part& part = parts[j];
        const bool empty = b.is_empty();
        part.rect.x = saturating_u32(std::max(b.x_min, 0));
        part.rect.y = saturating_u32(std::max(b.y_min, 0));
        part.rect.width = empty ? 0 : saturating_u32(std::int64_t{b.x_max} - b.x_min);
        part.rect.height = empty ? 0 : saturating_u32(std::int64_t{b.y_max} - b.y_min);
        part.picks.emplace();
        part.picks->from = shared;
    }
    // Room for every band's picks, with a break marker for every other one.
    std::array<std::size_t, 8> picked{};
    for (const std::uint8_t m : masks)
        for (unsigned b = m; b != 0; b &= b - 1) ++picked[static_cast<std::size_t>(std::countr_zero(b))];
    for (std::size_t j = 0; j < nbands; ++j) parts[j].picks->at.reserve(linked ? picked[j] + picked[j] / 2 : picked[j]);
    // One walk over the commands, each visiting only its own bands. A run
    // breaks in a band that skipped commands after one of the run it drew.
    constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    std::array<std::size_t, 8> previous;
    previous.fill(kNone);
    for (std::size_t i = 0; i < count; ++i) {
        for (unsigned m = masks[i]; m != 0; m &= m - 1) {
            const auto j = static_cast<std::size_t>(std::countr_zero(m));
            if (j >= nbands) break;
            auto& at = parts[j].picks->at;
            const std::size_t p = previous[j];
            if (linked && p != kNone && p + 1 < i && ((*links)[p] & 2)) at.push_back(Picks::RUN_BREAK);
            at.push_back(static_cast<std::uint32_t>(i));
            previous[j] = i;
        }
    }
    return parts;
}

std::vector<Part> parts_on_threads(Bounds bounds, std::shared_ptr<const CommandList> commands,
                                   std::span<const Rect> damage, std::size_t threads, LinkMarks links) {
    std::vector<Rect> chosen;
    if (threads < 2 || total_area(damage) < kCutFromPixels) {
        chosen.assign(damage.begin(), damage.end());
    } else {
        // 2 or 4 bands a thread, whichever is expected to end first: more
        // bands share uneven drawing better, fewer record each command fewer
        // times. Never 1 a thread while 2 will do: a band that runs long, or
        // whose thread starts late, then holds up the whole drawing, and the
        // estimate can't see how much a band's paints cost. A layout
        // recording commands too often is never taken: 1 a thread when 2
        // would.
        double best = 0;
        // One damage rectangle (a whole frame) is cut into one stack of
        // bands: its layouts are priced from the draws summed by row.
        std::optional<RowProfile> profile;
        for (const std::size_t per_thread : {std::size_t{2}, std::size_t{4}}) {
            auto bands = cut(damage, per_thread, threads);
            if (!profile && damage.size() == 1 && !bands.empty())
                profile.emplace(
                    bounds, Rect{bands.front().x_min, bands.front().y_min, bands.front().x_max, bands.back().y_max});
            const std::optional<LayoutCost> priced = profile ? profile->price(bands, threads) : std::nullopt;
            const LayoutCost e = priced ? *priced : layout_cost(bounds, bands, threads);
            PENNON_TRACE("pennon_render_software::engine", "{} bands a thread: draws recorded {} times, {} ms",
                         per_thread, e.recorded, e.time * 1e-6);
            if (e.recorded > kMostRecordings) break;
            // More bands only for a clear gain: their band edges cost more than estimated.
            if (chosen.empty() || e.time < best * 0.97) {
                best = e.time;
                chosen = std::move(bands);
            }
        }
        if (chosen.empty()) chosen = cut(damage, 1, threads);
    }
    std::vector<Part> parts;
    for (std::size_t at = 0; at < chosen.size(); at += 8) {
        const std::size_t n = std::min<std::size_t>(8, chosen.size() - at);
        auto chunk = parts_of(bounds, commands, std::span<const Rect>(chosen).subspan(at, n), links);
        for (auto& p : chunk) parts.push_back(std::move(p));
    }
    return parts;
}

Plan whole_on_threads(Bounds bounds, CommandList commands, std::uint32_t width, std::uint32_t height,
                      std::size_t threads, LinkMarks links) {
    if (threads < 2 || std::uint64_t{width} * height < kCutFromPixels) return Plan{Plan::Whole{std::move(commands)}};
    const Rect whole{0, 0, static_cast<std::int32_t>(std::min<std::uint32_t>(width, 1u << 30)),
                     static_cast<std::int32_t>(std::min<std::uint32_t>(height, 1u << 30))};
    auto shared = std::make_shared<const CommandList>(std::move(commands));
    return Plan{
        Plan::Parts{parts_on_threads(bounds, std::move(shared), std::span<const Rect>(&whole, 1), threads, links)}};
}

}  // namespace pennon_render_software::engine
