#pragma once
// Coarse bucketing: a recorded scene sorted into row bands of 4 pixel rows,
// each with its ordered commands (span fills, layer buffer pushes, composites
// and pops) and its opaque whole-bucket fills for depth ordering.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "strata/common/clip.hpp"
#include "strata/common/strip.hpp"
#include "strata/cpu/fine/fine.hpp"
#include "strata/cpu/recording.hpp"

namespace strata_cpu::coarse {

using fine::LayerFillAttrs;
using fine::PaintFillAttrs;
using fine::Span;
using strata_common::Strip;

namespace depth {
// Pixels per depth bucket: 128 until the software renderer sets it (to 8),
// once, before its first recording. A positive multiple of 4.
std::uint16_t bucket_width();
void set_bucket_width(std::uint16_t w);

struct BucketRange {
    std::uint16_t start = 0, end = 0;
};
}  // namespace depth

struct RenderCmd {
    enum class Kind : std::uint8_t { PaintFill = 0, PushBuf = 1, PopBuf = 2, LayerFill = 3 };
    Kind kind = Kind::PaintFill;
    bool has_span = false;  // PushBuf: whether span is set
    Span span{};
    std::uint32_t alpha_idx = 0;  // fills: 0 for full coverage, else first alpha byte + 1
    std::uint32_t attrs_idx = 0;
};

struct DepthFill {
    depth::BucketRange bucket_range;
    std::uint32_t attrs_idx = 0;
};

struct DepthState {
    std::optional<Span> bounds;
    std::uint32_t max_draw_id = 0;
};

struct RowLayerState {
    std::size_t push_cmd_idx = 0;
    std::optional<Span> span{};
};

struct RowState {
    std::vector<RenderCmd> render_cmds;
    std::vector<DepthFill> depth_cmds;
    DepthState depth;
    std::size_t layer_depth = 0;
    std::vector<RowLayerState> layer_stack;

    // Closes the innermost buffer of the row.
    void pop_buf();
    void clear();
};

struct ActiveLayer {
    Mask mask;
    BlendMode blend_mode;
    float opacity = 1.0f;
    std::optional<LayerClip> clip;
    Span span{};
    std::vector<std::size_t> occupied_rows;
};

// A list whose entries past len keep their allocations for the next reset.
template <class T>
struct RetainVec {
    std::vector<T> inner;
    std::size_t len = 0;
    std::span<T> live() { return std::span<T>(inner).first(len); }
    std::span<const T> live() const { return std::span<const T>(inner).first(len); }
};

// Union of two spans, ends saturating at 65535.
Span span_union(Span a, Span b);

class CommandBucketer {
public:
    RectU16 viewport;
    std::vector<RectU16> clip_bboxes;
    RetainVec<RowState> rows;
    std::vector<PaintFillAttrs> paint_fill_attrs;
    std::vector<LayerFillAttrs> layer_fill_attrs;
    std::vector<EncodedPaint> filter_paints;
    std::vector<ActiveLayer> active_layers;
    strata_common::Pool<std::vector<std::size_t>> occupied_rows_pool{{}, true};
    std::vector<bool> occupied_rows_bool_scratch;
    std::uint32_t next_draw_id = 1;

    CommandBucketer();

    // Prepares for a viewport (edges rounded outward to multiples of 4).
    void reset(RectU16 viewport);

    // The recording the walk reads.
    struct Scene {
        std::span<const RecordedFill> draws;
        std::span<const RecordedLayer> layers;
        std::span<const Strip> strips;
        std::span<const EncodedPaint> paints;
        // Per layer index: the filtered pixmap of a filter layer, if any.
        std::span<const std::shared_ptr<const Pixmap>> filter_outputs;
    };
    void bucket_commands(std::span<const Node> nodes, const Scene& scene);

    void push_fill(std::size_t row, std::uint16_t x, std::uint16_t width, std::uint32_t attrs_idx, bool opaque,
                   std::uint32_t draw_id);
    void push_layer(const LayerProps& props);

private:
    void bring_up(std::size_t row, std::size_t depth);
    void paint_span(RowState& row, Span span, std::uint32_t attrs_idx);
    void end_layer(const Scene& scene);
    // Walks strips [start, end) clipped to the innermost clip box; calls
    // part(row, s, e, alpha_idx) for covered parts and gap(row, s, e) for filled
    // gaps (tile columns relative to the viewport).
    template <class Part, class Gap>
    void walk_strips(std::span<const Strip> strips, Part&& part, Gap&& gap);
};

// Bucketers of dropped dispatchers and row bands, kept (a few, process-wide)
// so that a new render context per frame reuses their rows' lists.
std::unique_ptr<CommandBucketer> take_bucketer();
void give_bucketer(std::unique_ptr<CommandBucketer> b);
// Lets go of the shared attributes (masks, paints, filter pixmaps) a
// bucketing left, keeping the lists.
void let_go_shared(CommandBucketer& b);

}  // namespace strata_cpu::coarse
