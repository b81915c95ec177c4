#pragma once
// Strips of small paths drawn again at another place on the same target. A
// path whose elements, linear transform, fill rule, aliasing and place within
// its 4 x 4 tile (to 1/4096 pixel) match one drawn before is given that
// drawing's strips, moved by whole tiles, instead of being flattened, tiled
// and stripped again: text draws a few glyphs hundreds of times a frame. The
// moved coordinates round a little differently in float: a moved copy may
// differ from a fresh drawing by a level or two of coverage at a few pixels. Only paths lying wholly inside
// the cull rectangle, both when kept and when found, so that nothing of them
// was culled. The strips are those before any clip; the caller intersects.
// The dispatcher asks only under a clip (a text field's mask), where the
// strip cache, which keeps unclipped draws from one frame to the next, keeps
// nothing.
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "strata/common/curve.hpp"
#include "strata/common/geometry.hpp"
#include "strata/common/strip.hpp"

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

    // One draw's question: set by `ask`, then given to `find` and `keep`.
    struct Query {
        std::uint64_t hash = 0;
        double fx = 0, fy = 0;                // the translation within its tile, in picture pixels
        std::int32_t tile_x = 0, tile_y = 0;  // the tile of the translation, on the target
        std::int32_t x_end = 0;               // past the path's last pixel column, on the target
        bool usable = false;
    };

    // Whether the path may be found or kept here (see the file comment);
    // `origin` is the target's place in its picture.
    Query ask(std::span<const strata_common::curve::PathEl> path, const strata_common::curve::Affine& transform,
              strata_common::FillRule rule, std::optional<std::uint8_t> aliasing, strata_common::RectU16 cull,
              std::array<std::int32_t, 2> origin) const;

    // Appends the kept strips moved to the query's tile, their alpha indices
    // counted from the end of `alphas`, sentinel included; false when none are kept.
    bool find(const Query& q, std::span<const strata_common::curve::PathEl> path,
              const strata_common::curve::Affine& transform, strata_common::FillRule rule,
              std::optional<std::uint8_t> aliasing, std::vector<strata_common::Strip>& strips,
              std::vector<std::uint8_t>& alphas) const;

    // Keeps the strips a draw of the query made (alpha indices from
    // `alpha_base`), unless the memo is full or they reach past the path.
    void keep(const Query& q, std::span<const strata_common::curve::PathEl> path,
              const strata_common::curve::Affine& transform, strata_common::FillRule rule,
              std::optional<std::uint8_t> aliasing, std::span<const strata_common::Strip> strips,
              std::span<const std::uint8_t> alphas, std::size_t alpha_base);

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
        std::int32_t tile_x = 0, tile_y = 0;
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
