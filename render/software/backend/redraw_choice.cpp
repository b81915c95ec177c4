/*
 * Chooses for each frame between drawing nothing, only the changed rectangles, or the whole
 * picture. decide compares the frame with the last one drawn, then weighs how much of the picture
 * and of the drawing the rectangles touch. absorb_counts feeds it from the strip cache's lookups
 * and stores, setting whether the cache is churning. Both keep their state in the RedrawChoice
 * between frames, so the choice depends on earlier frames as well.
 */
#include "render/software/backend/redraw_choice.hpp"

#include <algorithm>
#include <limits>

namespace pennon_render_software {

using pennon_render::damage::Damage;
using pennon_render::damage::Rect;
using pennon_render::damage::Redraw;

namespace {

// Reasons of invalidated frames, by bit.
constexpr std::uint16_t kBackground = 1u << 11;
constexpr std::uint16_t kSetup = 1u << 12;
constexpr std::uint16_t kUnlisted = 1u << 13;

// Edges that merely touch don't overlap: 0 to 10 and 10 to 20 share nothing.
bool overlaps(const Rect& a, const Rect& b) {
    return std::max(a.x_min, b.x_min) < std::min(a.x_max, b.x_max) &&
           std::max(a.y_min, b.y_min) < std::min(a.y_max, b.y_max);
}

}  // namespace

bool compared(const LastDrawn* last, std::uint32_t width, std::uint32_t height, std::uint32_t background,
              std::uint8_t quality, bool resizing, bool partial_redraw, bool next_whole) {
    return last != nullptr && last->width == width && last->height == height && last->quality == quality &&
           last->background == background && !resizing && partial_redraw && !next_whole;
}

engine::Plan RedrawChoice::decide(const RedrawInputs& in, pennon_render::CommandList commands,
                                  pennon_render::RedrawStats& stats) {
    const auto& next = *in.next;
    const engine::Bounds bounds(next.cull);
    // Moves the commands out, so it may run once at most and its result must be returned directly.
    auto whole = [&] {
        return engine::whole_on_threads(bounds, std::move(commands), in.width, in.height, in.threads, in.links);
    };

    const LastDrawn* last = in.last;
    const bool comparable =
        compared(last, in.width, in.height, in.background, in.quality, in.resizing, in.partial_redraw, in.next_whole);
    Redraw outcome;
    outcome.kind = Redraw::Kind::WholeUnknown;
    if (comparable) {
        auto damage = pennon_render::damage::DrawnFrame::damage(last->record, next);
        if (damage) {
            // Added before redraw_in, so that changed bitmaps count in its choice even where the
            // commands are the same.
            damage->rects.insert(damage->rects.end(), in.bitmap_rects.begin(), in.bitmap_rects.end());
            if (in.moved_seams) in.moved_seams(damage->rects);
        }
        outcome = Damage::redraw_in(std::move(damage), in.width, in.height, 8);
        if (outcome.kind == Redraw::Kind::Rects) {
            outcome = next.priced(std::move(outcome), in.width, in.height,
                                  pennon_render::damage::CostWeights{0.05, 50.0, 50.0});
        }
    }

    switch (outcome.kind) {
        // Returns before any state changes: an unchanged frame uses up neither a pending whole
        // frame nor a probe step.
        case Redraw::Kind::Unchanged: ++stats.unchanged_frames; return engine::Plan{engine::Plan::Nothing{}};
        case Redraw::Kind::Rects: break;
        case Redraw::Kind::WholeLarge:
        case Redraw::Kind::WholeCheaper:
        case Redraw::Kind::WholeUnknown:
            partial_unworthy = true;
            if (whole_left > 0) --whole_left;
            if (outcome.kind == Redraw::Kind::WholeLarge) {
                ++stats.mostly_changed_frames;
            } else if (outcome.kind == Redraw::Kind::WholeCheaper) {
                ++stats.cheaper_whole_frames;
            } else if (last == nullptr) {
                // A missing last frame is tested first, as the later tests read it. If size,
                // quality and background all match, the cause lies elsewhere, such as resizing or
                // unknown damage.
                stats.count_invalidated(kUnlisted);
            } else if (last->width == in.width && last->height == in.height && last->quality == in.quality &&
                       last->background == in.background) {
                ++stats.other_whole_frames;
            } else if (last->background == in.background) {
                stats.count_invalidated(kSetup);
            } else {
                stats.count_invalidated(kBackground);
            }
            return whole();
    }

    // Coverage of the rectangles: of the picture, and of the drawing.
    const auto& rects = outcome.rects;
    std::uint64_t area = 0;
    for (const Rect& r : rects) area += r.area();
    const double a = static_cast<double>(area) / (static_cast<double>(in.width) * static_cast<double>(in.height));
    std::size_t touched = 0;
    for (const auto& b : next.cull) {
        // A command without bounds could draw anywhere, so it counts as touched.
        if (!b || std::any_of(rects.begin(), rects.end(), [&](const Rect& r) { return overlaps(*b, r); })) ++touched;
    }
    const double t = static_cast<double>(touched) / static_cast<double>(std::max<std::size_t>(next.cull.size(), 1));
    // The two thresholds lie apart so that the verdict doesn't flip from frame to frame. With a =
    // 0.2, t of 0.4 or more makes partial drawing unworthy, t below 0.32 clears that, and anything
    // between keeps the previous verdict.
    if (a > 0.15 && t >= std::min(2.0 * a, 0.9)) {
        partial_unworthy = true;
    } else if (a < 0.1 || t < std::min(1.6 * a, 0.8)) {
        partial_unworthy = false;
    }

    bool partly = true;
    // The order matters: short memory overrides everything and cancels pending whole frames, and
    // those in turn come before the churning test. While churning, the verdict is followed at
    // once; otherwise an unworthy frame is still drawn in parts until a probe is due.
    if (in.memory_short) {
        whole_left = 0;
    } else if (whole_left > 0) {
        --whole_left;
        partly = false;
    } else if (churning) {
        partly = !partial_unworthy;
    } else if (partial_unworthy) {
        if (++probe_count >= probe_period) {
            // A probe: this and the next two such frames are whole, so that the
            // strip cache can show whether it keeps up.
            probe_count = 0;
            // Each probe doubles the wait for the next, up to the limit.
            probe_period = std::min(2 * probe_period, kLongestProbePeriod);
            whole_left = 2;
            partly = false;
        }
    }
    if (!partly) {
        ++stats.cheaper_whole_frames;
        return whole();
    }

    ++stats.partly_frames;
    stats.partly_fraction_sum += a;
    stats.partly_rect_sum += rects.size();
    auto parts = engine::parts_on_threads(
        bounds, std::make_shared<const pennon_render::CommandList>(std::move(commands)), rects, in.threads, in.links);
    // Puts a head marker at the front of every part, in the picks when it has them, otherwise in
    // its own commands.
    for (auto& part : parts) {
        if (part.picks) {
            part.picks->at.insert(part.picks->at.begin(), engine::Picks::PART_HEAD);
        } else {
            auto& list = part.commands.commands();
            list.insert(list.begin(), engine::part_head_marker());
        }
    }
    return engine::Plan{engine::Plan::Parts{std::move(parts)}};
}

// Takes one frame's strip cache counts and updates `churning`. A frame without lookups restarts
// the warm-up but leaves the verdict alone.
void RedrawChoice::absorb_counts(std::uint32_t lookups, std::uint32_t stores) {
    if (lookups == 0) {
        warmup = 0;
        return;
    }
    const std::uint8_t before = warmup;
    warmup = static_cast<std::uint8_t>(std::min(warmup + 1, 2));
    if (before < 2) return;  // the first two in a row only warm up
    // Stores are capped at the lookups, so the ratio stays within 0 to 1: 80 lookups with 60
    // stores give 0.75.
    const float ratio = static_cast<float>(std::min(lookups, stores)) / static_cast<float>(lookups);
    if (churning) {
        // Churning starts on a single ratio of 0.5 but ends only when this smoothed one falls
        // below 0.25. From 1.0, with no more stores, that takes 11 frames.
        churn_ratio += (ratio - churn_ratio) * 0.125f;
        if (churn_ratio < 0.25f) {
            churning = false;
            probe_count = 0;
        } else {
            if (churn_frames < std::numeric_limits<std::uint32_t>::max()) ++churn_frames;
            // From the 120th frame of unbroken churning on, probes start again from the short
            // period.
            if (churn_frames > 119) probe_period = kFirstProbePeriod;
        }
    } else {
        churn_ratio = ratio;
        if (ratio >= 0.5f) {
            churning = true;
            churn_frames = 0;
        }
    }
}

}  // namespace pennon_render_software
