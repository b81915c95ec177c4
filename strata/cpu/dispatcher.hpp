#pragma once
// The recording back end of a render context: paths become strips on the
// calling thread, fills and layers are recorded, and the recording is either
// rasterised into a target or handed over as row bands.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "strata/common/clip.hpp"
#include "strata/common/curve.hpp"
#include "strata/common/simd/level.hpp"
#include "strata/common/strip_generator.hpp"
#include "strata/common/stroke.hpp"
#include "strata/cpu/coarse.hpp"
#include "strata/cpu/keep.hpp"
#include "strata/cpu/path_memo.hpp"
#include "strata/cpu/recording.hpp"
#include "strata/cpu/region.hpp"
#include "strata/cpu/rows.hpp"

namespace strata_cpu {

using strata_common::FillRule;
using strata_common::Strip;
using strata_common::curve::PathEl;
using Level = strata_common::simd::Level;

struct RasterOptions {
    std::uint16_t x_offset = 0, y_offset = 0;
    bool high_precision = false;  // the float kernel instead of the byte kernel
    bool load_target = false;     // start from the target's pixels instead of transparent
};

struct StripMarks {
    std::size_t strips = 0, alphas = 0;
};
struct StripsView {
    std::span<const Strip> strips;
    std::span<const std::uint8_t> alphas;
};

class Dispatcher {
public:
    virtual ~Dispatcher() = default;
    virtual bool has_layers() const = 0;
    virtual void track_drawn() = 0;
    virtual std::optional<RectU16> drawn() const = 0;
    virtual bool strips_keepable() const = 0;
    virtual StripMarks strip_marks() const = 0;
    virtual StripsView strips_since(StripMarks marks) const = 0;
    virtual void replay(std::span<const Strip> strips, std::span<const std::uint8_t> alphas, const Paint& paint,
                        BlendMode blend, Mask mask) = 0;
    virtual void fill_path(std::span<const PathEl> path, FillRule rule, const strata_common::curve::Affine& transform,
                           const Paint& paint, BlendMode blend, std::optional<std::uint8_t> aliasing, Mask mask) = 0;
    virtual void stroke_path(std::span<const PathEl> path, const strata_common::curve::Stroke& stroke,
                             const strata_common::curve::Affine& transform, const Paint& paint, BlendMode blend,
                             std::optional<std::uint8_t> aliasing, Mask mask) = 0;
    virtual void fill_rect_fast(double x0, double y0, double x1, double y1, const Paint& paint, BlendMode blend,
                                Mask mask) = 0;
    virtual void push_clip_path(std::span<const PathEl> path, FillRule rule,
                                const strata_common::curve::Affine& transform,
                                std::optional<std::uint8_t> aliasing) = 0;
    // A clip that covers what any of its parts covers, each part under its own rule.
    virtual void push_clip_parts(std::span<const PathEl> path, std::span<const strata_common::ClipPart> parts,
                                 const strata_common::curve::Affine& transform,
                                 std::optional<std::uint8_t> aliasing) = 0;
    virtual void pop_clip_path() = 0;
    virtual std::uint32_t push_layer(std::optional<std::span<const PathEl>> clip, FillRule rule,
                                     const strata_common::curve::Affine& clip_transform, BlendMode blend, float opacity,
                                     std::optional<std::uint8_t> aliasing, Mask mask, filter::Filter filter) = 0;
    virtual void pop_layer() = 0;
    virtual void reset(std::uint16_t width, std::uint16_t height) = 0;
    // The target's place in a larger picture: paths are flattened where a
    // drawing of the whole picture flattens them (0, 0 until set; a reset
    // puts it back).
    virtual void set_origin(std::int32_t x, std::int32_t y) = 0;
    virtual void flush() = 0;
    virtual void rasterize(region::Target target, std::uint16_t width, std::uint16_t height, RasterOptions options,
                           std::span<const EncodedPaint> paints, const fine::ImageResolver& resolver) = 0;
    virtual bool rasterize_area(region::Target target, std::uint16_t width, std::uint16_t height, RasterOptions options,
                                std::span<const EncodedPaint> paints, const fine::ImageResolver& resolver,
                                RectU16 area) = 0;
    virtual bool whole_only() const = 0;
    // Consumes the recording.
    virtual Rows into_rows(std::uint16_t width, std::uint16_t height, RasterOptions options,
                           std::vector<EncodedPaint> paints, ImageRegistry images) = 0;
    // Empties the recording for another, letting go of everything shared and
    // of the strip buffers (to the kept-strip pool), keeping the other lists;
    // false when it cannot be reused (consumed or busy).
    virtual bool empty_out() = 0;
    // Readies an emptied dispatcher for a recording of this size, with strip
    // buffers from the pool as a new one takes them.
    virtual void ready(std::uint16_t width, std::uint16_t height) = 0;
};

// A waiting list holds at most this many path elements, and all of them
// together, in use or kept, at most WAITING_ROOM_ELS (twice one list).
inline constexpr std::size_t MAX_KEPT_WAITING_ELS = std::size_t{1} << 18;
inline constexpr std::size_t WAITING_ROOM_ELS = 2 * MAX_KEPT_WAITING_ELS;
// Elements the waiting lists hold now, in use or kept.
std::size_t waiting_held() noexcept;
namespace waiting_testing {
// Stands in for the two limits above (the room and one list's most); the
// kept lists are let go of.
void set_limits(std::size_t room, std::size_t list);
}  // namespace waiting_testing

struct ViewportState {
    strata_common::ClipState clip_state;
    strata_common::StripGenerator strip_generator;
    std::vector<strata_common::StripGenerator> strip_generator_stack;
    Level level;
};

class SingleThreadedDispatcher final : public Dispatcher {
public:
    SingleThreadedDispatcher(std::uint16_t width, std::uint16_t height, Level level);
    ~SingleThreadedDispatcher() override;

    std::unique_ptr<coarse::CommandBucketer> bucketer;
    ViewportState viewport;
    CommandRecorder recorder;
    keep::KeptStorage strip_storage;
    Level level;

    bool has_layers() const override { return !recorder.layer_stack.empty(); }
    void track_drawn() override {
        settle();
        recorder.root_bbox = RectU16{0xffff, 0xffff, 0, 0};
    }
    std::optional<RectU16> drawn() const override;
    bool strips_keepable() const override;
    StripMarks strip_marks() const override;
    StripsView strips_since(StripMarks marks) const override;
    void replay(std::span<const Strip> strips, std::span<const std::uint8_t> alphas, const Paint& paint,
                BlendMode blend, Mask mask) override;
    void fill_path(std::span<const PathEl> path, FillRule rule, const strata_common::curve::Affine& transform,
                   const Paint& paint, BlendMode blend, std::optional<std::uint8_t> aliasing, Mask mask) override;
    void stroke_path(std::span<const PathEl> path, const strata_common::curve::Stroke& stroke,
                     const strata_common::curve::Affine& transform, const Paint& paint, BlendMode blend,
                     std::optional<std::uint8_t> aliasing, Mask mask) override;
    void fill_rect_fast(double x0, double y0, double x1, double y1, const Paint& paint, BlendMode blend,
                        Mask mask) override;
    void push_clip_path(std::span<const PathEl> path, FillRule rule, const strata_common::curve::Affine& transform,
                        std::optional<std::uint8_t> aliasing) override;
    void push_clip_parts(std::span<const PathEl> path, std::span<const strata_common::ClipPart> parts,
                         const strata_common::curve::Affine& transform, std::optional<std::uint8_t> aliasing) override;
    void pop_clip_path() override;
    std::uint32_t push_layer(std::optional<std::span<const PathEl>> clip, FillRule rule,
                             const strata_common::curve::Affine& clip_transform, BlendMode blend, float opacity,
                             std::optional<std::uint8_t> aliasing, Mask mask, filter::Filter filter) override;
    void pop_layer() override;
    void reset(std::uint16_t width, std::uint16_t height) override;
    void set_origin(std::int32_t x, std::int32_t y) override;
    void flush() override {}
    void rasterize(region::Target target, std::uint16_t width, std::uint16_t height, RasterOptions options,
                   std::span<const EncodedPaint> paints, const fine::ImageResolver& resolver) override;
    bool rasterize_area(region::Target target, std::uint16_t width, std::uint16_t height, RasterOptions options,
                        std::span<const EncodedPaint> paints, const fine::ImageResolver& resolver,
                        RectU16 area) override;
    bool whole_only() const override { return false; }
    Rows into_rows(std::uint16_t width, std::uint16_t height, RasterOptions options, std::vector<EncodedPaint> paints,
                   ImageRegistry images) override;
    bool empty_out() override;
    void ready(std::uint16_t width, std::uint16_t height) override;

    // Appends a fill of strips [start, end of the storage).
    void record_fill(std::size_t strip_start, const Paint& paint, BlendMode blend, Mask mask);

    // Generates the strips of every fill still waiting (see `Waiting`). Every
    // operation that reads strips, boxes or the clip stack calls it first.
    void settle();
    // Fills skipped by `settle` since creation, whole under later opaque fills.
    std::size_t hidden_fills() const { return hidden_fills_; }
    // Path elements the waiting list has room for.
    std::size_t waiting_capacity() const { return waiting_els_.capacity(); }
    // Lets go of the kept waiting lists and their room; how many there were.
    static std::size_t drop_kept_lists();
    // Paths whose strips the memo gave since creation; the memo emptied.
    std::size_t path_memo_found() const { return memo_.found_count(); }
    void clear_path_memo() { memo_.clear(); }

private:
    // A fill recorded but not yet turned into strips: fills wait until the
    // clip stack or layer stack changes, or strips are asked for, so that one
    // lying wholly under later opaque fills of the same buffer is never
    // flattened, tiled or stripped.
    struct Waiting {
        std::uint32_t draw = 0;                  // index in recorder.draws
        std::uint32_t el_start = 0, el_end = 0;  // path elements in waiting_els_
        strata_common::curve::Affine transform;
        double rect[4]{};  // the box of a rectangle (no elements)
        FillRule rule = FillRule::NonZero;
        std::optional<std::uint8_t> aliasing;
        bool is_rect = false;
        bool occluder = false;  // opaque solid source-over without a mask
    };
    // The waiting lists of dropped dispatchers, reused by new ones.
    struct KeptLists;
    static std::vector<KeptLists>& kept_lists();
    // The waiting lists from the kept ones, and back (with their room).
    void take_lists();
    void give_lists();
    std::vector<Waiting> waiting_;
    std::vector<PathEl> waiting_els_;
    std::size_t waiting_claim_ = 0;  // elements of the waiting room held for waiting_els_
    // Per tile row, the tile columns [first, second) known fully covered by
    // the opaque fills settled so far in this batch.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> covered_;
    mutable bool capturing_ = false;  // strip marks taken: fills are generated at once
    std::size_t hidden_fills_ = 0;

    std::uint32_t reserve_draw(const Paint& paint, BlendMode blend, Mask mask);
    void finish_draw(std::uint32_t draw, std::size_t strip_start);
    void wait(Waiting w, const Paint& paint, BlendMode blend, Mask mask);
    // Room in waiting_els_ for n more elements, within its most and the
    // process's room.
    bool room_for(std::size_t n);
    // The list ready for a path of n elements, settling first where it must;
    // false when the path can't wait.
    bool wait_room(std::size_t n);
    // Strips a fill at once and records it.
    void strip_now(std::span<const PathEl> path, const strata_common::curve::Affine& transform, FillRule rule,
                   std::optional<std::uint8_t> aliasing, const Paint& paint, BlendMode blend, Mask mask);
    bool hidden(const Waiting& w) const;
    void note_covered(std::size_t strip_start);
    void rect_strips(double x0, double y0, double x1, double y1);

    struct Scratch;
    std::shared_ptr<Scratch> scratch_;  // fine buffers kept between rasterize calls

    std::optional<strata_common::ClipRef> clip_view() const;
    RectU16 cull_rect() const;
    void generate(FillRule rule, std::optional<std::uint8_t> aliasing);
    // Flattens and generates one path, or takes its strips from the memo.
    void generate_path(std::span<const PathEl> path, const strata_common::curve::Affine& transform, FillRule rule,
                       std::optional<std::uint8_t> aliasing);
    PathMemo memo_;
    strata_common::StripStorage alone_;  // a path drawn in its own frame
    void rasterize_in(region::Target target, std::uint16_t width, std::uint16_t height, RasterOptions options,
                      std::span<const EncodedPaint> paints, const fine::ImageResolver& resolver,
                      std::optional<RectU16> area);
    std::vector<std::shared_ptr<const Pixmap>> rasterize_filter_layers(bool high_precision,
                                                                       std::span<const EncodedPaint> paints,
                                                                       const fine::ImageResolver& resolver);
    coarse::CommandBucketer& borrow_bucketer();
    bool bucketer_borrowed_ = false;
};

}  // namespace strata_cpu
