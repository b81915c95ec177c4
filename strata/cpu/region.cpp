/*
 * Paints the target one region of up to four rows at a time. `make_regions_into` cuts the pixels
 * into such regions, and `fill_region` composes one of them in the fine state's buffers in three
 * passes: depth fills from the last to the first, then the cleared or loaded background where none
 * landed, then the remaining commands in order. The passes share `ids`, which holds for each
 * bucket the draw id of the depth fill that owns it, or 0.
 */
#include "strata/cpu/region.hpp"

#include <algorithm>

#include "base/panic.hpp"

namespace strata_cpu::region {

void make_regions_into(std::vector<Region>& out, Target t, std::uint16_t aw, std::uint16_t ah, std::uint16_t ox,
                       std::uint16_t oy, std::size_t m) {
    out.clear();
    // The visible width is what the target has left after the offset: 100 wide with ox = 90 and aw
    // = 20 leaves 10 columns. If no column or row is left, the list stays empty and the checks
    // below do not run.
    const std::uint32_t l = ox >= t.width ? 0u : std::min<std::uint32_t>(t.width - ox, aw);
    if (l == 0) return;
    const std::uint32_t n = oy >= t.height ? 0u : std::min<std::uint32_t>(t.height - oy, ah);
    if (n == 0) return;
    // A stride of 0 means tightly packed rows of 4 bytes per pixel.
    const std::size_t r = t.stride != 0 ? t.stride : std::size_t{4} * t.width;
    if (r < std::size_t{4} * t.width) pennon::panic("raster target rows overlap");
    std::size_t start = std::size_t{oy} * r;
    // The last row only has to reach its visible right edge, not a full stride.
    if (t.pixels.size() < start + std::size_t{n - 1} * r + std::size_t{4} * (ox + l))
        pennon::panic("raster target shorter than its visible rows");
    const std::size_t count = std::min<std::size_t>((n + 3) / 4, m);
    if (out.capacity() < 4) out.reserve(4);
    for (std::size_t i = 0; i < count; ++i) {
        // Ten visible rows give regions of 4, 4 and 2; only that many row spans are set.
        const std::uint32_t k = std::min<std::uint32_t>(n - 4 * static_cast<std::uint32_t>(i), 4);
        Region reg;
        for (std::uint32_t j = 0; j < k; ++j) reg.rows[j] = t.pixels.subspan(start + j * r + 4u * ox, 4u * l);
        reg.y = static_cast<std::uint16_t>(i);
        reg.width = static_cast<std::uint16_t>(l);
        reg.height = static_cast<std::uint16_t>(k);
        out.push_back(reg);
        start += k * r;
    }
}

std::vector<Region> make_regions(Target t, std::uint16_t aw, std::uint16_t ah, std::uint16_t ox, std::uint16_t oy,
                                 std::size_t m) {
    std::vector<Region> out;
    make_regions_into(out, t, aw, ah, ox, oy, m);
    return out;
}

namespace {

using coarse::RenderCmd;

// Visits the maximal runs of buckets [b0, b1) whose id passes `ok`, as pixel
// ranges clamped to [lo, hi); stops at the first empty clamped range.
template <class Ok, class F>
void bucket_runs(std::span<const std::uint32_t> ids, std::uint32_t bw, std::uint32_t b0, std::uint32_t b1,
                 std::uint32_t lo, std::uint32_t hi, Ok&& ok, F&& f) {
    // With bw = 16, a passing run of buckets 1 and 2 covers [16, 48) and is cut to [20, 40) for lo
    // = 20 and hi = 40. Runs come in ascending order, so once one starts at or past `hi`, the
    // later ones do too.
    std::uint32_t b = b0;
    while (b < b1) {
        while (b < b1 && !ok(ids[b])) ++b;
        if (b >= b1) return;
        const std::uint32_t r0 = b;
        while (b < b1 && ok(ids[b])) ++b;
        const std::uint32_t a = std::max(r0 * bw, lo), e = std::min(b * bw, hi);
        if (e <= a) return;
        f(a, e);
    }
}

}  // namespace

// `x` and `width` limit only the background pass; depth fills cover whole buckets, and commands
// are clamped to the window given by `fine.x0` and `fine.width`.
template <class T>
void fill_region(fine::Fine<T>& fine, std::span<std::uint32_t> ids, const Region& region,
                 const coarse::CommandBucketer& bucketer, const fine::FineInputs& inputs, bool load_target,
                 std::uint16_t x, std::uint16_t width) {
    const std::size_t row_idx = region.y;
    if (row_idx >= bucketer.rows.len) pennon::panic("region beyond the bucketed rows");
    const coarse::RowState& row = bucketer.rows.inner[row_idx];
    fine.y = static_cast<std::uint16_t>(row_idx * 4);
    const std::uint32_t bw = coarse::depth::bucket_width();
    const auto nb = static_cast<std::uint32_t>(ids.size());
    // 0 stands for no owner, so a depth fill needs a nonzero draw id, or the background pass would
    // overwrite it.
    std::fill(ids.begin(), ids.end(), 0u);

    // Depth pass: the latest opaque fill claims its buckets first. `next`
    // skips claimed buckets (each points at a later bucket, path-compressed),
    // so a row of many stacked opaque fills costs what its unclaimed buckets do.
    thread_local std::vector<std::uint32_t> next;
    // The extra entry at `nb` keeps pointing at itself, which gives `find` a place to stop when
    // all later buckets are claimed.
    next.resize(std::size_t{nb} + 1);
    for (std::uint32_t i = 0; i <= nb; ++i) next[i] = i;
    auto find = [&](std::uint32_t i) {
        while (next[i] != i) {
            next[i] = next[next[i]];
            i = next[i];
        }
        return i;
    };
    std::uint32_t unclaimed = nb;
    for (auto it = row.depth_cmds.rbegin(); it != row.depth_cmds.rend() && unclaimed > 0; ++it) {
        if (it->attrs_idx >= bucketer.paint_fill_attrs.size()) pennon::panic("depth fill attributes out of range");
        if (it->bucket_range.end > nb) pennon::panic("depth fill beyond the bucket ids");
        const auto& attrs = bucketer.paint_fill_attrs[it->attrs_idx];
        const std::uint32_t s = it->bucket_range.start, e = it->bucket_range.end;
        std::uint32_t b = find(s);
        while (b < e) {
            // Suppose a later fill on buckets 2 to 4 has set their `next` to 5. An earlier fill on
            // 0 to 6 then paints 0 and 1, jumps from 2 to 5, and paints 5 and 6.
            const std::uint32_t r0 = b;
            while (b < e && next[b] == b) ++b;
            fine.paint_fill(static_cast<std::uint16_t>(r0 * bw), static_cast<std::uint16_t>((b - r0) * bw), attrs,
                            inputs, std::nullopt);
            for (std::uint32_t k = r0; k < b; ++k) {
                ids[k] = attrs.draw_id;
                next[k] = b;
            }
            unclaimed -= b - r0;
            b = find(b);
        }
    }

    // Initialisation of the packed columns not covered by depth fills.
    const std::uint32_t x_end = std::uint32_t{x} + width;
    bucket_runs(
        ids, bw, x / bw, std::min(nb, (x_end + bw - 1) / bw), x, x_end, [](std::uint32_t id) { return id == 0; },
        [&](std::uint32_t a, std::uint32_t e) {
            if (!load_target) {
                auto& base = fine.blend_bufs.front();
                std::fill(base.begin() + std::size_t{a} * 16, base.begin() + std::size_t{e} * 16, T{});
            } else {
                // The copy's rows start at column `a`, 4 bytes per pixel, to match the position
                // written in the buffer.
                Region sub = region;
                for (auto& r : sub.rows)
                    if (!r.empty()) r = r.subspan(std::size_t{a} * 4);
                sub.width = static_cast<std::uint16_t>(e - a);
                fine.load_or_clear(sub, static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(e - a), true);
            }
        });

    // Commands, culled against the depth fills drawn above them.
    const auto& bounds = row.depth.bounds;
    const std::uint32_t max_id = row.depth.max_draw_id;
    // A command is drawn only in buckets whose owner is not above it: with ids 0, 7, 7, 0 and d =
    // 5, buckets 0 and 3 get a piece each. When d is at or past the highest depth id, or the span
    // lies outside the tile-rounded bounds, no depth fill can hide it and it is drawn in one
    // piece.
    auto draw = [&](std::uint32_t xs, std::uint32_t xe, std::uint32_t d, auto&& piece) {
        if (d >= max_id || !bounds || xs / 4 >= (std::uint32_t{bounds->x} + bounds->width + 3) / 4 ||
            (xe + 3) / 4 <= bounds->x / 4u) {
            piece(xs, xe);
            return;
        }
        bucket_runs(
            ids, bw, xs / bw, std::min(nb, (xe + bw - 1) / bw), xs, xe, [d](std::uint32_t id) { return id <= d; },
            piece);
    };
    const std::uint32_t fx0 = fine.x0, fx1 = std::uint32_t{fine.x0} + fine.width;
    for (const RenderCmd& cmd : row.render_cmds) {
        switch (cmd.kind) {
            case RenderCmd::Kind::PaintFill:
            case RenderCmd::Kind::LayerFill: {
                const bool paint = cmd.kind == RenderCmd::Kind::PaintFill;
                const std::uint32_t xs = std::max<std::uint32_t>(fx0, cmd.span.x);
                const std::uint32_t xe = std::min<std::uint32_t>(std::uint32_t{cmd.span.x} + cmd.span.width, fx1);
                if (xe <= xs) break;
                std::uint32_t d = 0, thread = 0;
                if (paint) {
                    if (cmd.attrs_idx >= bucketer.paint_fill_attrs.size())
                        pennon::panic("paint attributes out of range");
                    d = bucketer.paint_fill_attrs[cmd.attrs_idx].draw_id;
                    thread = bucketer.paint_fill_attrs[cmd.attrs_idx].thread_idx;
                } else {
                    if (cmd.attrs_idx >= bucketer.layer_fill_attrs.size())
                        pennon::panic("layer attributes out of range");
                    d = bucketer.layer_fill_attrs[cmd.attrs_idx].draw_id;
                    thread = bucketer.layer_fill_attrs[cmd.attrs_idx].thread_idx;
                }
                if (thread >= inputs.alphas.size()) pennon::panic("coverage thread index out of range");
                const auto all = inputs.alphas[thread];
                // Runs once per visible piece, so the coverage offset has to be worked out from
                // `px` each time.
                draw(xs, xe, d, [&](std::uint32_t px, std::uint32_t pe) {
                    typename fine::Fine<T>::Alphas alphas;
                    if (cmd.alpha_idx != 0) {
                        // `alpha_idx` is one-based, with 0 for no coverage, and each column takes
                        // 4 bytes. With alpha_idx 33, a span at x 8 and a piece at 12, the offset
                        // is 32 + 16 = 48.
                        const std::size_t off = std::size_t{cmd.alpha_idx - 1} + std::size_t{px - cmd.span.x} * 4;
                        if (off > all.size()) pennon::panic("coverage offset beyond the coverage bytes");
                        alphas = all.subspan(off);
                    }
                    const auto p16 = static_cast<std::uint16_t>(px), w16 = static_cast<std::uint16_t>(pe - px);
                    if (paint) fine.paint_fill(p16, w16, bucketer.paint_fill_attrs[cmd.attrs_idx], inputs, alphas);
                    else fine.layer_fill(p16, w16, bucketer.layer_fill_attrs[cmd.attrs_idx], alphas);
                });
                break;
            }
            case RenderCmd::Kind::PushBuf:
                // Pushes and pops run whatever `ids` says, since skipping one of a pair would
                // unbalance the buffer stack.
                fine.push_buf(cmd.has_span ? std::optional<fine::Span>(cmd.span) : std::nullopt);
                break;
            case RenderCmd::Kind::PopBuf: fine.pop_buf(); break;
        }
    }
}

// The template's body is in this source file, so both sample types are instantiated here for
// callers elsewhere to link against.
template void fill_region<float>(fine::Fine<float>&, std::span<std::uint32_t>, const Region&,
                                 const coarse::CommandBucketer&, const fine::FineInputs&, bool, std::uint16_t,
                                 std::uint16_t);
template void fill_region<std::uint8_t>(fine::Fine<std::uint8_t>&, std::span<std::uint32_t>, const Region&,
                                        const coarse::CommandBucketer&, const fine::FineInputs&, bool, std::uint16_t,
                                        std::uint16_t);

}  // namespace strata_cpu::region
