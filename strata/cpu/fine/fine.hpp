#pragma once
// The fine rasterizer's per-region state and its paint, layer and buffer
// steps, for either kernel (float: T = float, byte: T = std::uint8_t). The
// command walk of a region (depth pass, culling, the row's command list) sits
// on top of these steps.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "strata/common/paint.hpp"
#include "strata/cpu/fine/kernel.hpp"

namespace strata_cpu::fine {

using strata_common::EncodedPaint;
using strata_common::ImageId;
using strata_common::Mask;
using strata_common::Paint;
using strata_common::Pixmap;

// A horizontal pixel range of one row band.
struct Span {
    std::uint16_t x = 0, width = 0;
};

struct PaintFillAttrs {
    Paint paint;
    BlendMode blend_mode;
    Mask mask;
    std::uint32_t draw_id = 0;
    std::uint32_t thread_idx = 0;
    std::array<std::uint16_t, 2> origin{};
};

struct LayerFillAttrs {
    BlendMode blend_mode;
    float opacity = 1.0f;
    Mask mask;
    std::uint32_t draw_id = 0;
    std::uint32_t thread_idx = 0;
};

// Answers a pixmap the resolver keeps alive for the whole raster pass: the
// band threads read it without touching its reference count, which all of
// them would otherwise fight over for a bitmap drawn many times.
class ImageResolver {
public:
    virtual ~ImageResolver() = default;
    virtual const Pixmap* resolve(ImageId id) const = 0;
};

struct FineInputs {
    std::span<const std::span<const std::uint8_t>> alphas;  // one per recording thread
    std::span<const EncodedPaint> paints;
    std::span<const EncodedPaint> filter_paints;  // paint index n + k names entry k
    const ImageResolver* resolver = nullptr;
};

template <class T>
class Fine {
public:
    using Alphas = std::optional<std::span<const std::uint8_t>>;

    // One base buffer of width * 16 zeros; x0 and width are the clip extent.
    Fine(Level level, std::uint16_t area_width, std::uint16_t x0, std::uint16_t width);

    Level level;
    std::vector<std::vector<T>> blend_bufs;
    std::vector<std::vector<T>> buf_pool;
    std::vector<T> paint_buf;
    std::vector<float> f32_buf;
    std::uint16_t x0 = 0, width = 0;
    std::array<std::uint16_t, 2> origin{};
    std::uint16_t y = 0;

    // Initialises columns [x, x + w) of the top buffer: from the target's
    // rows (load) or to transparent.
    void load_or_clear(const Region& region, std::uint16_t x, std::uint16_t w, bool load);
    // Stores columns [x, x + w) of the top buffer into the region's rows
    // (which start at column x).
    void pack(Region& region, std::uint16_t x, std::uint16_t w) const;

    void paint_fill(std::uint16_t x, std::uint16_t w, const PaintFillAttrs& attrs, const FineInputs& inputs,
                    Alphas alphas);
    void indexed_fill(std::uint16_t x, std::uint16_t w, std::uint32_t index, const PaintFillAttrs& attrs,
                      const FineInputs& inputs, Alphas alphas);
    void layer_fill(std::uint16_t x, std::uint16_t w, const LayerFillAttrs& attrs, Alphas alphas);
    // A pooled (or new) buffer sized like the base one; the span's columns cleared.
    void push_buf(std::optional<Span> span);
    void pop_buf();

private:
    std::span<T> top_columns(std::uint16_t x, std::uint16_t w);
};

extern template class Fine<float>;
extern template class Fine<std::uint8_t>;

}  // namespace strata_cpu::fine
