/*
 * Keeps a stack of column-major pixel buffers for one row band and paints into the buffer on top.
 * load_or_clear prepares that buffer, paint_fill draws into it and pack stores it; a layer sits
 * between push_buf and pop_buf, and layer_fill must merge it into the buffer below before the pop.
 * Solid colours go straight to the kernel, while indexed paints are rendered into reused scratch
 * memory or, when nothing can show through, directly into the top buffer. The caller sets y before
 * painting, because it positions both paint sampling and mask lookup.
 */
#include "strata/cpu/fine/fine.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>
#include <variant>

#include "base/panic.hpp"
#include "strata/cpu/fine/painters.hpp"

namespace strata_cpu::fine {

namespace {

// Adds in 32 bits and clamps, so 65530 + 10 gives 65535 where a 16-bit sum would wrap to 4.
std::uint16_t sat_add(std::uint16_t a, std::uint16_t b) {
    const std::uint32_t s = std::uint32_t{a} + b;
    return static_cast<std::uint16_t>(s > 0xffffu ? 0xffffu : s);
}

}  // namespace

// The base buffer's length matters beyond this call: push_buf sizes each layer buffer from
// blend_bufs.front().
template <class T>
Fine<T>::Fine(Level lvl, std::uint16_t area_width, std::uint16_t x0_, std::uint16_t width_)
    : level(lvl), x0(x0_), width(width_) {
    blend_bufs.emplace_back(std::size_t{area_width} * 16, T{});
}

// Column x starts at value x * 16, so x = 2 and w = 3 select values 32 to 79 and the buffer must
// hold at least 80.
template <class T>
std::span<T> Fine<T>::top_columns(std::uint16_t x, std::uint16_t w) {
    if (blend_bufs.empty()) pennon::panic("empty layer buffer stack");
    auto& top = blend_bufs.back();
    const std::size_t end = (std::size_t{x} + w) * 16;
    if (top.size() < end) pennon::panic("layer buffer shorter than the painted columns");
    return std::span<T>(top).subspan(std::size_t{x} * 16, std::size_t{w} * 16);
}

template <class T>
void Fine<T>::load_or_clear(const Region& region, std::uint16_t x, std::uint16_t w, bool load) {
    auto cols = top_columns(x, w);
    if (!load) {
        std::fill(cols.begin(), cols.end(), T{});
        return;
    }
    if constexpr (std::is_same_v<T, float>) F32Kernel::unpack(region, w, cols);
    else U8Kernel::unpack(region, w, cols);
}

template <class T>
void Fine<T>::pack(Region& region, std::uint16_t x, std::uint16_t w) const {
    if (blend_bufs.empty()) pennon::panic("empty layer buffer stack");
    const auto& top = blend_bufs.back();
    const std::size_t at = std::size_t{x} * 16;
    if (top.size() < at) pennon::panic("layer buffer shorter than the packed columns");
    // Passes everything from column x to the end of the buffer; the kernel's own length check
    // compares that with w.
    const std::span<const T> cols = std::span<const T>(top).subspan(at);
    if constexpr (std::is_same_v<T, float>) F32Kernel::pack(cols, w, region);
    else U8Kernel::pack(level, cols, w, region);
}

template <class T>
void Fine<T>::paint_fill(std::uint16_t x, std::uint16_t w, const PaintFillAttrs& attrs, const FineInputs& inputs,
                         Alphas alphas) {
    // Stored in the object because indexed_fill reads the member, not attrs.origin. A direct call
    // to indexed_fill therefore samples with the origin of the last paint_fill.
    origin = attrs.origin;
    if (const auto* ip = std::get_if<strata_common::IndexedPaint>(&attrs.paint)) {
        indexed_fill(x, w, ip->index, attrs, inputs, alphas);
        return;
    }
    const auto& color = std::get<strata_common::PremulColor>(attrs.paint);
    auto dst = top_columns(x, w);
    const bool plain = attrs.blend_mode.is_default() && !attrs.mask;
    if constexpr (std::is_same_v<T, float>) {
        const auto c = color.premul_f32;
        if (plain) {
            // Source-over with alpha 1 and full coverage equals the source, so the destination
            // need not be read and a plain copy is enough.
            if (!alphas && c[3] == 1.0f) F32Kernel::copy_solid(level, dst, {c[0], c[1], c[2], 1.0f});
            else F32Kernel::alpha_composite_solid(level, dst, c, alphas);
        } else if (w > 0) {
            // A solid blend source is one repeat unit: here a single column of four equal pixels.
            const float col[16] = {c[0], c[1], c[2], c[3], c[0], c[1], c[2], c[3],
                                   c[0], c[1], c[2], c[3], c[0], c[1], c[2], c[3]};
            F32Kernel::blend(level, dst, x, y, BlendSource<float>::solid(col), attrs.blend_mode, alphas,
                             attrs.mask.get());
        }
    } else {
        const auto c = color.premul_u8;
        if (plain) {
            if (!alphas && c[3] == 255) U8Kernel::copy_solid(level, dst, c);
            else U8Kernel::alpha_composite_solid(level, dst, c, alphas);
        } else if (w > 0) {
            // The byte kernel's repeat unit is 32 bytes, or two columns; i & 3 cycles through R,
            // G, B, A, so byte 5 takes c[1].
            std::uint8_t col[32];
            for (int i = 0; i < 32; ++i) col[i] = c[i & 3];
            U8Kernel::blend(level, dst, x, y, BlendSource<std::uint8_t>::solid(col), attrs.blend_mode, alphas,
                            attrs.mask.get());
        }
    }
}

template <class T>
void Fine<T>::indexed_fill(std::uint16_t x, std::uint16_t w, std::uint32_t index, const PaintFillAttrs& attrs,
                           const FineInputs& inputs, Alphas alphas) {
    constexpr bool f32 = std::is_same_v<T, float>;
    // The float kernel takes coverage per column (4 bytes), the byte kernel per pair of columns (8
    // bytes). Twelve coverage bytes thus pass for floats and panic for bytes.
    if (alphas && alphas->size() % (f32 ? 4 : 8) != 0)
        pennon::panic("coverage length " + std::to_string(alphas->size()) + " is not a whole number of groups");
    const std::size_t n16 = std::size_t{w} * 16;
    // The scratch buffers only grow and are not cleared between fills, so a painter has to write
    // all of the span it is given. paint_buf needs 16 values per column, f32_buf one gradient
    // parameter per pixel, hence 4.
    if (paint_buf.size() < n16) paint_buf.resize(n16, T{});
    if (f32_buf.size() < std::size_t{w} * 4) f32_buf.resize(std::size_t{w} * 4, 0.0f);
    auto dst = top_columns(x, w);
    auto scratch = std::span<T>(paint_buf).first(n16);

    const EncodedPaint* paint = nullptr;
    if (index < inputs.paints.size()) paint = &inputs.paints[index];
    else if (index - inputs.paints.size() < inputs.filter_paints.size())
        paint = &inputs.filter_paints[index - inputs.paints.size()];
    else pennon::panic("paint index " + std::to_string(index) + " out of range");

    const bool default_blend = attrs.blend_mode.is_default();
    // Paints are sampled at pixel centres: x = 10 with origin 20 gives 30.5.
    const double sx = static_cast<double>(sat_add(x, origin[0])) + 0.5;
    const double sy = static_cast<double>(sat_add(y, origin[1])) + 0.5;

    // Merges the finished scratch pixels into dst. A mask forces the general blend even in the
    // default mode, because alpha_composite_buffer has no mask parameter.
    auto composite = [&] {
        if (default_blend && !attrs.mask) {
            if constexpr (f32) F32Kernel::alpha_composite_buffer(level, dst, scratch, alphas);
            else U8Kernel::alpha_composite_buffer(level, dst, scratch, alphas);
        } else {
            if constexpr (f32)
                F32Kernel::blend(level, dst, x, y, BlendSource<float>::buffer(scratch), attrs.blend_mode, alphas,
                                 attrs.mask.get());
            else
                U8Kernel::blend(level, dst, x, y, BlendSource<std::uint8_t>::buffer(scratch), attrs.blend_mode, alphas,
                                attrs.mask.get());
        }
    };

    if (const auto* g = std::get_if<strata_common::EncodedGradient>(paint)) {
        // Writing straight into dst replaces what was there, which is right only when each pixel
        // is opaque, fully covered, unmasked and drawn in the default mode. If one condition
        // fails, the result must pass through scratch and composite.
        const bool direct = !alphas && default_blend && !attrs.mask && !g->may_have_transparency;
        const auto t = std::span<float>(f32_buf).first(std::size_t{w} * 4);
        calculate_t_vals(level, *g, sx, sy, t);
        const auto out = direct ? dst : scratch;
        if constexpr (f32) paint_gradient_f32(level, *g, t, out);
        else paint_gradient_u8(level, *g, t, out);
        if (!direct) composite();
        return;
    }
    if (const auto* im = std::get_if<strata_common::EncodedImage>(paint)) {
        // Borrowed, not copied: see ImageResolver.
        const Pixmap* pm = nullptr;
        if (const auto* p = std::get_if<std::shared_ptr<const Pixmap>>(&im->source)) {
            pm = p->get();
        } else {
            const auto id = std::get<strata_common::OpaqueImage>(im->source).id;
            // A missing resolver and a resolver that answers null both leave pm null and end in
            // the same panic.
            if (inputs.resolver) pm = inputs.resolver->resolve(id);
            if (!pm) pennon::panic("Image ImageId(" + std::to_string(id.id) + ") not found in registry");
        }
        const bool direct = !alphas && default_blend && !attrs.mask && !im->may_have_transparency;
        const auto out = direct ? dst : scratch;
        if constexpr (f32) paint_image_f32(level, choose_image_painter_f32(*im, *pm, sx, sy), *im, *pm, sx, sy, out);
        else paint_image_u8(level, choose_image_painter_u8(*im, *pm, sx, sy), *im, *pm, sx, sy, out);
        // Tinting comes before composite, so coverage, mask and blend mode act on the tinted
        // pixels.
        if (im->tint) {
            if constexpr (f32) F32Kernel::apply_tint(level, out, *im->tint);
            else U8Kernel::apply_tint(level, out, *im->tint);
        }
        if (!direct) composite();
        return;
    }
    if (std::holds_alternative<strata_common::EncodedExternalTexture>(*paint))
        pennon::panic("not implemented: External textures are not supported by `strata_cpu`");
    // The last alternative handled; std::get throws if the variant holds some other type. This
    // paint has no direct path and is always composited from scratch.
    const auto& br = std::get<strata_common::EncodedBlurredRoundedRectangle>(*paint);
    if constexpr (f32) paint_blurred_rounded_rect_f32(level, br, sx, sy, scratch);
    else paint_blurred_rounded_rect_u8(level, br, sx, sy, scratch);
    composite();
}

// Merges the top buffer into the one below it without popping. Opacity and mask are applied to the
// layer's pixels in place, so a second call over the same columns would apply them twice.
template <class T>
void Fine<T>::layer_fill(std::uint16_t x, std::uint16_t w, const LayerFillAttrs& attrs, Alphas alphas) {
    constexpr bool f32 = std::is_same_v<T, float>;
    if (blend_bufs.size() < 2) pennon::panic("layer fill needs two buffers on the stack");
    auto& layer_buf = blend_bufs[blend_bufs.size() - 1];
    auto& dest_buf = blend_bufs[blend_bufs.size() - 2];
    const std::size_t at = std::size_t{x} * 16, n = std::size_t{w} * 16;
    if (layer_buf.size() < at + n || dest_buf.size() < at + n)
        pennon::panic("layer buffer shorter than the layer fill");
    const auto layer = std::span<T>(layer_buf).subspan(at, n);
    const auto dest = std::span<T>(dest_buf).subspan(at, n);
    if (!(attrs.opacity == 1.0f)) {
        if constexpr (f32) F32Kernel::apply_opacity(level, layer, attrs.opacity);
        else U8Kernel::apply_opacity(level, layer, attrs.opacity);
    }
    if (attrs.mask) {
        if constexpr (f32) F32Kernel::apply_layer_mask(level, layer, *attrs.mask, x, y);
        else U8Kernel::apply_layer_mask(level, layer, *attrs.mask, x, y);
    }
    if (attrs.blend_mode.is_default()) {
        if constexpr (f32) F32Kernel::alpha_composite_buffer(level, dest, layer, alphas);
        else U8Kernel::alpha_composite_buffer(level, dest, layer, alphas);
    } else {
        // The mask argument is null because the layer was already multiplied by its mask above;
        // passing it again would apply it a second time.
        if constexpr (f32)
            F32Kernel::blend(level, dest, x, y, BlendSource<float>::buffer(layer), attrs.blend_mode, alphas, nullptr);
        else
            U8Kernel::blend(level, dest, x, y, BlendSource<std::uint8_t>::buffer(layer), attrs.blend_mode, alphas,
                            nullptr);
    }
}

// Reuses a popped buffer when there is one, to save an allocation. A reused buffer of full size
// keeps its old pixels outside the cleared columns, and without a span nothing in it is cleared,
// so callers may rely only on the columns they asked for.
template <class T>
void Fine<T>::push_buf(std::optional<Span> span) {
    if (blend_bufs.empty()) pennon::panic("empty layer buffer stack");
    std::vector<T> buf;
    if (!buf_pool.empty()) {
        buf = std::move(buf_pool.back());
        buf_pool.pop_back();
    }
    buf.resize(blend_bufs.front().size(), T{});
    if (span) {
        // Clips the span to the region in 32 bits, so that x + width can't wrap. With x0 = 100 and
        // width = 50, a span at 90 of width 30 clears columns 100 to 119; one wholly outside
        // clears nothing.
        const std::uint32_t xs = std::max<std::uint32_t>(x0, span->x);
        const std::uint32_t xe =
            std::min<std::uint32_t>(std::uint32_t{span->x} + span->width, std::uint32_t{x0} + width);
        if (xe > xs) {
            if (buf.size() < std::size_t{xe} * 16) pennon::panic("layer buffer shorter than the pushed span");
            std::fill(buf.begin() + std::size_t{xs} * 16, buf.begin() + std::size_t{xe} * 16, T{});
        }
    }
    blend_bufs.push_back(std::move(buf));
}

// The buffer goes to the pool with its contents and allocation intact. Popping the base buffer as
// well empties the stack, after which painting, pack and push_buf panic.
template <class T>
void Fine<T>::pop_buf() {
    if (blend_bufs.empty()) pennon::panic("empty layer buffer stack");
    buf_pool.push_back(std::move(blend_bufs.back()));
    blend_bufs.pop_back();
}

// These match the extern template declarations in the header; the member definitions are visible
// only here, so another value type would need its own line.
template class Fine<float>;
template class Fine<std::uint8_t>;

}  // namespace strata_cpu::fine
