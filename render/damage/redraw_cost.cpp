/*
 * Joins rectangles of a plan further where one larger pass costs less than several small ones, or
 * gives up on rectangles when a whole redraw is no dearer. Costs combine draw calls, indices,
 * pixels and a fixed price per rectangle. Commands are first summed by the set of rectangles they
 * touch, so each trial join is priced from a 256-entry table instead of the command list.
 */
#include "render/damage/drawn_frame.hpp"

#include <array>

namespace pennon_render::damage {

namespace {

struct Group {
    // Bits of the plan's original rectangles joined into this group; they select the commands it
    // pays for.
    Rect rect;
    std::uint8_t covered = 0;
    double cost = 0;
};

}  // namespace

Redraw DrawnFrame::priced(Redraw plan, std::uint32_t width, std::uint32_t height, const CostWeights& weights) const {
    // Fewer than two rectangles leave nothing to join, more than 8 would not fit the table, and
    // cull and work are read in parallel.
    if (plan.kind != Redraw::Kind::Rects || plan.rects.size() < 2 || plan.rects.size() > 8 ||
        cull.size() != work.size())
        return plan;
    const std::span<const Rect> rects = plan.rects;

    // Cost of the commands by the exact set of rectangles they touch.
    std::array<double, 256> table{};
    double total = 0;
    for (std::size_t i = 0; i < cull.size(); ++i) {
        unsigned set = 255;
        if (const auto& reach = cull[i]) {
            set = 0;
            for (std::size_t k = 0; k < rects.size(); ++k)
                if (reach->overlaps(rects[k])) set |= 1u << k;
        }
        // With the default weights, 2 draws and 600 indices cost 100 + 30 = 130.
        const double c =
            static_cast<double>(work[i].draws) * weights.draw + static_cast<double>(work[i].indices) * weights.index;
        table[set] += c;
        total += c;
    }
    auto cost = [&](const Rect& r, unsigned covered) {
        double c = 0;
        // A command touching rectangles 0 and 1 sits in set 3: both groups pay for it apart, but a
        // joined group pays once. Set 0 is skipped, as such commands are only drawn in a whole
        // redraw.
        for (unsigned s = 1; s < 256; ++s)
            if (s & covered) c += table[s];
        return c + static_cast<double>(r.area()) + weights.rect;
    };

    std::array<Group, 8> groups{};
    std::size_t count = rects.size();
    for (std::size_t k = 0; k < count; ++k)
        groups[k] = {rects[k], static_cast<std::uint8_t>(1u << k), cost(rects[k], 1u << k)};

    while (count >= 2) {
        double sum = 0;
        for (std::size_t k = 0; k < count; ++k) sum += groups[k].cost;

        struct Candidate {
            bool pure = false;
            double gain = 0;
            unsigned members = 0;
            Rect rect;
            unsigned covered = 0;
        };
        std::optional<Candidate> best;
        for (std::size_t i = 0; i < count; ++i) {
            for (std::size_t j = i + 1; j < count; ++j) {
                Rect u = rect_union(groups[i].rect, groups[j].rect);
                unsigned members = (1u << i) | (1u << j);
                unsigned covered = groups[i].covered | groups[j].covered;
                // A joined rectangle takes in every group it would overlap.
                for (bool added = true; added;) {
                    added = false;
                    for (std::size_t k = 0; k < count; ++k) {
                        if ((members >> k & 1) || !groups[k].rect.overlaps(u)) continue;
                        u = rect_union(u, groups[k].rect);
                        members |= 1u << k;
                        covered |= groups[k].covered;
                        added = true;
                    }
                }
                double outside = 0;
                for (std::size_t k = 0; k < count; ++k)
                    if (!(members >> k & 1)) outside += groups[k].cost;
                // What the members cost now, less the cost of the joined group. If a join adds 100
                // pixels but saves one shared command of 130 and one rectangle of 50, the gain is
                // 80.
                const double gain = sum - outside - cost(u, covered);
                if (!(gain > 0)) continue;
                const bool pure = members == ((1u << i) | (1u << j));
                // A join of just two groups beats one that pulled in others, even with a smaller
                // gain; within the same sort the larger gain wins.
                if (!best || (pure && !best->pure) || (pure == best->pure && gain > best->gain))
                    best = Candidate{pure, gain, members, u, covered};
            }
        }
        if (!best) break;
        std::size_t out = 0;
        for (std::size_t k = 0; k < count; ++k)
            if (!(best->members >> k & 1)) groups[out++] = groups[k];
        groups[out++] = {best->rect, static_cast<std::uint8_t>(best->covered), cost(best->rect, best->covered)};
        count = out;
    }

    double area = 0, spent = 0;
    for (std::size_t k = 0; k < count; ++k) {
        area += static_cast<double>(groups[k].rect.area());
        spent += groups[k].cost;
    }
    const double whole = static_cast<double>(width) * static_cast<double>(height);
    if (area >= 0.5 * whole) return {Redraw::Kind::WholeLarge, {}};
    // A whole redraw draws every command once and fills the full target, without a charge per
    // rectangle.
    if (spent >= total + whole) return {Redraw::Kind::WholeCheaper, {}};
    std::vector<Rect> out;
    out.reserve(count);
    for (std::size_t k = 0; k < count; ++k) out.push_back(groups[k].rect);
    return {Redraw::Kind::Rects, std::move(out)};
}

}  // namespace pennon_render::damage
