#pragma once
// Small paths drawn under a clip (text: a few glyphs hundreds of times a
// frame) are stripped alone, in a frame of their own whose place within its
// 4 x 4 tile is the path's translation rounded to 1/4096 pixel, and moved to
// the target by whole tiles. The strips are a function of the path, its
// linear map, that place, fill rule and aliasing alone, so they are the same
// bytes wherever the path lands, on whichever target (a band, a part, the
// whole picture), and a memo of them gives back exactly what a fresh drawing
// would. Rows that land outside the target are left out; the strips are
// those before any clip, the caller intersects.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "strata/common/curve.hpp"
#include "strata/common/geometry.hpp"
#include "strata/common/strip.hpp"
#include "strata/common/strip_generator.hpp"

namespace strata_cpu {

class PathMemo {
public:
    // Paths of more elements, or wider or taller than this many pixels, are
    // not kept: they are not the small repeated shapes this is for.
    static constexpr std::size_t kMaxElements = 512;
    static constexpr double kMaxExtent = 128;
    static constexpr std::size_t kMaxEntries = 1024;
    static constexpr std::size_t kMaxBytes = std::size_t{1} << 20;
    static constexpr double kPhaseSteps = 4096;
    static constexpr std::size_t kTrialKeeps = 64;

    // One draw's question: set by `ask`, then given to `find`, `keep` and `place`.
    struct Query {
        std::uint64_t hash = 0;
        double fx = 0, fy = 0;                // the translation within its tile, in picture pixels
        std::int32_t tile_x = 0, tile_y = 0;  // the tile of the translation, on the target
        // The path's own frame: its translation, size in pixels (whole tiles)
        // and the target's tile its first tile lands on.
        double local_x = 0, local_y = 0;
        std::uint16_t width = 0, height = 0;
        std::int32_t col0 = 0, row0 = 0;
        bool usable = false;
        bool outside = false;  // no row lands on the target: nothing to draw
        bool keyed = false;    // the hash was worked out: find and keep may use it
    };

    // Whether the path is drawn alone (see the file comment): small, finite,
    // and its columns inside the target's `width`. `origin` is the target's
    // place in its picture. Its rows need not be inside: the target's rows
    // must not decide how a path is drawn, since a band holds only some.
    // The memo's key is worked out only when `keyed` (when the memo is asked).
    Query ask(std::span<const strata_common::curve::PathEl> path, const strata_common::curve::Affine& transform,
              strata_common::FillRule rule, std::optional<std::uint8_t> aliasing, std::uint16_t width,
              std::uint16_t height, std::array<std::int32_t, 2> origin, bool keyed = true) const;
    // The transform that draws the path in its own frame.
    static strata_common::curve::Affine local_transform(const Query& q, const strata_common::curve::Affine& transform);

    // The kept strips of a path like this one in its own frame, sentinel included.
    std::optional<strata_common::PathDataRef> find(const Query& q, std::span<const strata_common::curve::PathEl> path,
                                                   const strata_common::curve::Affine& transform,
                                                   strata_common::FillRule rule,
                                                   std::optional<std::uint8_t> aliasing) const;

    // Keeps the strips drawn in the path's own frame (alpha indices from 0),
    // unless the memo is full.
    void keep(const Query& q, std::span<const strata_common::curve::PathEl> path,
              const strata_common::curve::Affine& transform, strata_common::FillRule rule,
              std::optional<std::uint8_t> aliasing, strata_common::PathDataRef local);

    // Appends the strips of the path's own frame moved to the query's tiles,
    // the rows outside the target's `rows` tile rows left out, their alpha
    // indices counted from the end of `alphas`, with a sentinel.
    static void place(const Query& q, strata_common::PathDataRef local, std::uint32_t rows,
                      std::vector<strata_common::Strip>& strips, std::vector<std::uint8_t>& alphas);

    void clear();
    // Since the last `start_target`: whether finding still pays. Drawings of
    // many different small paths (particles) give up after a few keeps.
    bool worth_asking() const { return kept_now_ < kTrialKeeps || found_now_ * 4 >= kept_now_; }
    void start_target() { kept_now_ = found_now_ = 0; }
    // No more entries or bytes fit.
    bool full() const { return entries_.size() >= kMaxEntries || bytes_ + 4096 > kMaxBytes; }
    std::size_t size() const { return entries_.size(); }
    std::size_t found_count() const { return found_; }

private:
    struct Entry {
        std::uint64_t hash = 0;
        double linear[4]{};
        double fx = 0, fy = 0;
        strata_common::FillRule rule{};
        std::optional<std::uint8_t> aliasing;
        std::vector<strata_common::curve::PathEl> path;
        std::vector<strata_common::Strip> strips;
        std::vector<std::uint8_t> alphas;
    };
    const Entry* match(const Query& q, std::span<const strata_common::curve::PathEl> path,
                       const strata_common::curve::Affine& transform, strata_common::FillRule rule,
                       std::optional<std::uint8_t> aliasing) const;

    std::vector<Entry> entries_;
    std::unordered_map<std::uint64_t, std::uint32_t> index_;  // hash to entry
    std::size_t bytes_ = 0;
    mutable std::size_t found_ = 0, found_now_ = 0;
    std::size_t kept_now_ = 0;
};

// The switch `PENNON_PATH_MEMO`, read once: on unless exactly "0".
bool path_memo_enabled();

namespace path_memo_testing {
// Stands in for the environment switch; none goes back to it.
void override_enabled(std::optional<bool> on);
}  // namespace path_memo_testing

}  // namespace strata_cpu
