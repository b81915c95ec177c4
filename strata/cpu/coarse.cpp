/*
 * Turns a recorded tree of nodes into command lists, one list per band of 4 pixel rows in the
 * viewport. reset sizes the bands and the root clip box; bucket_commands then walks the nodes in
 * paint order, cuts strips to the innermost clip box and appends fills to the bands they touch. A
 * layer's buffer is opened in a band only when something needs it there, and the layer lists those
 * bands so that end_layer closes exactly them. Opaque fills outside layers go, bucket by bucket,
 * to a separate depth list. Commands refer to attributes by index, so those lists may only grow
 * until the commands have been used.
 */
#include "strata/cpu/coarse.hpp"

#include <algorithm>
#include <mutex>

#include "base/panic.hpp"

namespace strata_cpu::coarse {

namespace {
// A DepthFill holds bucket indices, not pixels, so commands made under one width mean other pixels
// under another. Relaxed access is enough because no other data is published through this value.
std::atomic<std::uint16_t> BUCKET_WIDTH{128};

std::uint16_t round_down4(std::uint16_t v) { return static_cast<std::uint16_t>(v & ~3u); }
// Adds in 32 bits so that an overflow is seen: 65532 stays 65532, while 65533 would round to 65536
// and panics instead of wrapping to 0.
std::uint16_t round_up4(std::uint16_t v) {
    const std::uint32_t r = (std::uint32_t{v} + 3u) & ~3u;
    if (r > 0xffffu) pennon::panic("viewport edge does not fit in 16 bits after rounding up to a tile");
    return static_cast<std::uint16_t>(r);
}

// True for the modes whose result is empty where the source is empty. Such a layer wipes its
// backdrop even where nothing was painted, so it has to be composited over its whole box.
bool is_unbounded(strata_common::Compose c) {
    using strata_common::Compose;
    return c == Compose::Clear || c == Compose::Copy || c == Compose::SrcIn || c == Compose::DestIn ||
           c == Compose::SrcOut || c == Compose::DestAtop;
}

// Errs towards false: a paint index past the list, or an encoded paint that is neither gradient
// nor image, counts as not opaque. That only costs the fill its place in the depth list.
bool paint_opaque(const Paint& paint, std::span<const EncodedPaint> paints) {
    if (const auto* c = std::get_if<strata_common::PremulColor>(&paint)) return c->premul_f32[3] == 1.0f;
    const auto idx = std::get<strata_common::IndexedPaint>(paint).index;
    if (idx >= paints.size()) return false;
    const auto& p = paints[idx];
    if (const auto* g = std::get_if<strata_common::EncodedGradient>(&p)) return !g->may_have_transparency;
    if (const auto* i = std::get_if<strata_common::EncodedImage>(&p)) return !i->may_have_transparency;
    return false;
}

// Clamps where a plain cast would wrap: 65536 becomes 65535, not 0.
std::uint16_t sat16(std::uint32_t v) { return static_cast<std::uint16_t>(std::min<std::uint32_t>(v, 0xffffu)); }
}  // namespace

std::uint16_t depth::bucket_width() { return BUCKET_WIDTH.load(std::memory_order_relaxed); }
// push_fill divides by the number of 4-pixel tiles per bucket, so zero would divide by zero and a
// width off the tile grid would put bucket edges inside tiles.
void depth::set_bucket_width(std::uint16_t w) {
    if (w == 0 || w % 4 != 0) pennon::panic("depth bucket width must be a positive multiple of 4");
    BUCKET_WIDTH.store(w, std::memory_order_relaxed);
}

// The result also covers any gap between the two: {8, 4} and {20, 8} give {8, 20}. Ends are summed
// in 32 bits before they are clamped, so a span near 65535 can't wrap round to the left.
Span span_union(Span a, Span b) {
    const std::uint32_t x = std::min(a.x, b.x);
    const std::uint32_t e = std::max(std::min<std::uint32_t>(std::uint32_t{a.x} + a.width, 0xffff),
                                     std::min<std::uint32_t>(std::uint32_t{b.x} + b.width, 0xffff));
    return Span{static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(e > x ? e - x : 0)};
}

// The PushBuf was emitted before its extent was known, so its span is filled in here, at the end.
// The command compositing the buffer has to be in the list already, since PopBuf goes right behind
// it.
void RowState::pop_buf() {
    if (layer_stack.empty()) pennon::panic("pop of a row buffer with no buffer pushed");
    const RowLayerState top = layer_stack.back();
    layer_stack.pop_back();
    // The layer remembers an index and not a pointer because render_cmds may reallocate while the
    // layer is open.
    if (top.push_cmd_idx >= render_cmds.size() || render_cmds[top.push_cmd_idx].kind != RenderCmd::Kind::PushBuf)
        pennon::panic("internal error: a row layer does not point at its PushBuf");
    auto& push = render_cmds[top.push_cmd_idx];
    push.has_span = top.span.has_value();
    if (top.span) push.span = *top.span;
    render_cmds.push_back(RenderCmd{RenderCmd::Kind::PopBuf});
    layer_depth -= 1;
    // The buffer is composited into the one below, which therefore has to cover the same pixels. A
    // buffer that never got a span leaves its parent alone.
    if (top.span && !layer_stack.empty()) {
        auto& parent = layer_stack.back();
        parent.span = parent.span ? span_union(*parent.span, *top.span) : *top.span;
    }
}

void RowState::clear() {
    render_cmds.clear();
    depth_cmds.clear();
    depth = {};
    layer_depth = 0;
    layer_stack.clear();
}

// reset panics on an empty stack and end_layer keeps the last entry, so the root box has to exist
// from the start.
CommandBucketer::CommandBucketer() { clip_bboxes.push_back(RectU16{}); }

void CommandBucketer::reset(RectU16 vp) {
    if (vp.x0 >= vp.x1 || vp.y0 >= vp.y1) {
        // An empty or inverted viewport collapses to a point and gives zero rows. With inverted
        // edges the height below would be negative and turn into a huge row count.
        vp = RectU16{round_down4(vp.x0), round_down4(vp.y0), round_down4(vp.x0), round_down4(vp.y0)};
    } else {
        // Rounded outward: rows 5 to 18 become 4 to 20, which makes four bands.
        vp = RectU16{round_down4(vp.x0), round_down4(vp.y0), round_up4(vp.x1), round_up4(vp.y1)};
    }
    const std::size_t n = (vp.y1 - vp.y0) / 4u;
    // The list never shrinks. Rows past len still hold commands of an earlier, taller viewport and
    // are cleared only when they become live again, so bounds checks go by len and not by
    // inner.size().
    if (rows.inner.size() < n) rows.inner.resize(n);
    rows.len = n;
    for (auto& r : rows.live()) r.clear();
    paint_fill_attrs.clear();
    layer_fill_attrs.clear();
    filter_paints.clear();
    // Normally empty by now; layers left open by an interrupted walk give their row lists back to
    // the pool.
    for (auto& a : active_layers) occupied_rows_pool.submit(std::move(a.occupied_rows));
    active_layers.clear();
    occupied_rows_bool_scratch.assign(n, false);
    next_draw_id = 1;
    viewport = vp;
    if (clip_bboxes.empty()) pennon::panic("the bucketer's clip box stack is empty");
    clip_bboxes.resize(1);
    // Clip boxes are relative to the viewport's corner, so the root box starts at 0,0 whatever the
    // viewport's origin.
    clip_bboxes[0] =
        RectU16{0, 0, static_cast<std::uint16_t>(vp.x1 - vp.x0), static_cast<std::uint16_t>(vp.y1 - vp.y0)};
}

// Opens the layers this row hasn't seen yet, outermost first: a row at depth 1 under three active
// layers gets two PushBufs. depth must not exceed active_layers.size(), and calling again at the
// same depth does nothing.
void CommandBucketer::bring_up(std::size_t r, std::size_t depth) {
    RowState& row = rows.inner[r];
    while (row.layer_depth < depth) {
        const std::size_t k = row.layer_depth;
        row.render_cmds.push_back(RenderCmd{RenderCmd::Kind::PushBuf});
        row.layer_stack.push_back(RowLayerState{row.render_cmds.size() - 1, std::nullopt});
        row.layer_depth += 1;
        // end_layer finds the rows to close through this list. The depth test above lets a row
        // enter it once per layer.
        active_layers[k].occupied_rows.push_back(r);
    }
}

// Only the innermost buffer's span grows here; pop_buf hands it on outwards when that buffer
// closes.
void CommandBucketer::paint_span(RowState& row, Span span, std::uint32_t attrs_idx) {
    if (!row.layer_stack.empty()) {
        auto& top = row.layer_stack.back();
        top.span = top.span ? span_union(*top.span, span) : span;
    }
    row.render_cmds.push_back(RenderCmd{RenderCmd::Kind::PaintFill, false, span, 0, attrs_idx});
}

// Splits an opaque span into whole depth buckets and painted rests. With 128-pixel buckets, x 100
// and width 300: l is 25, t_end 100, w 32 and a 96, so tiles 25 to 32 are painted as {100, 28},
// buckets 1 to 3 go to the depth list, and {384, 16} is painted last.
void CommandBucketer::push_fill(std::size_t r, std::uint16_t x, std::uint16_t width, std::uint32_t attrs_idx,
                                bool opaque, std::uint32_t draw_id) {
    // rows.inner may be longer than the live part, so indexing alone would not catch a stale row.
    if (r >= rows.len) pennon::panic("bucketed row out of range");
    bring_up(r, active_layers.size());
    RowState& row = rows.inner[r];
    // Inside a layer the pixels land in a buffer that is composited later, so an opaque fill there
    // doesn't yet hide anything on the target.
    if (!opaque || row.layer_depth != 0) {
        paint_span(row, Span{x, width}, attrs_idx);
        return;
    }
    const std::uint32_t bw = depth::bucket_width();
    const std::uint32_t m = bw / 4;
    // From here on the count is in tiles, left edge rounded down and right edge up. Spans taking
    // this way should lie on tile edges, as those of the strip walk do, or they would grow.
    const std::uint32_t l = x / 4u;
    const std::uint32_t e = std::min<std::uint32_t>(std::uint32_t{x} + width, 0xffff);
    const std::uint32_t t_end = (e + 3) / 4;
    const std::uint32_t u = t_end / m;
    // Tiles up to the next bucket edge, 0 when the span starts on one.
    const std::uint32_t v = (l % m == 0) ? 0 : m - (l % m);
    const std::uint32_t w = l + v;
    const std::uint32_t a = m * u;
    // Without one whole bucket inside, the span is painted as it is: x 100 with width 40 gives w
    // and a both 32.
    if (w < a) {
        if (l < w) paint_span(row, Span{sat16(4 * l), sat16(4 * v)}, attrs_idx);
        const std::uint32_t s = w / m;
        const Span px{static_cast<std::uint16_t>(bw * s), static_cast<std::uint16_t>(bw * (u - s))};
        row.depth.bounds = row.depth.bounds ? span_union(*row.depth.bounds, px) : px;
        row.depth.max_draw_id = std::max(row.depth.max_draw_id, draw_id);
        row.depth_cmds.push_back(DepthFill{{static_cast<std::uint16_t>(s), static_cast<std::uint16_t>(u)}, attrs_idx});
        if (a < t_end) paint_span(row, Span{sat16(4 * a), sat16(4 * (t_end % m))}, attrs_idx);
    } else {
        paint_span(row, Span{x, width}, attrs_idx);
    }
}

// Opens a layer without touching rows, unless its mode is unbounded. A clip box is pushed only for
// a layer with a clip path, and end_layer pops under the same condition, so the two stacks stay in
// step.
void CommandBucketer::push_layer(const LayerProps& props) {
    if (clip_bboxes.empty()) pennon::panic("the bucketer's clip box stack is empty");
    const RectU16 p = clip_bboxes.back();
    RectU16 b = p;
    if (props.clip_path) {
        const RectU16 c0 = props.clip_path->bbox;
        auto rel = [](std::uint16_t v, std::uint16_t o) { return static_cast<std::uint16_t>(v > o ? v - o : 0); };
        const RectU16 c{rel(c0.x0, viewport.x0), rel(c0.y0, viewport.y0), rel(c0.x1, viewport.x0),
                        rel(c0.y1, viewport.y0)};
        b.x0 = std::max(p.x0, c.x0);
        b.y0 = std::max(p.y0, c.y0);
        // The far edge never falls below the near one: a clip at 120 to 140 in a parent of 0 to
        // 100 gives 120 to 120, an empty box rather than an inverted one.
        b.x1 = std::max(b.x0, std::min(c.x1, p.x1));
        b.y1 = std::max(b.y0, std::min(c.y1, p.y1));
        clip_bboxes.push_back(b);
    }
    const bool nonempty = b.x0 < b.x1 && b.y0 < b.y1;
    ActiveLayer layer{props.mask,
                      props.blend_mode,
                      props.opacity,
                      props.clip_path,
                      Span{b.x0, static_cast<std::uint16_t>(nonempty ? b.x1 - b.x0 : 0)},
                      occupied_rows_pool.take()};
    active_layers.push_back(std::move(layer));
    // Rows in which nothing gets painted still have to be composited for these modes, so their
    // buffers are opened now. Other layers leave untouched rows without commands.
    if (is_unbounded(props.blend_mode.compose) && nonempty) {
        const std::size_t end = std::min<std::size_t>((b.y1 + 3u) / 4u, rows.len);
        for (std::size_t r = b.y0 / 4u; r < end; ++r) bring_up(r, active_layers.size());
    }
}

template <class Part, class Gap>
void CommandBucketer::walk_strips(std::span<const Strip> strips, Part&& part, Gap&& gap) {
    const RectU16 cb = clip_bboxes.back();
    auto tile = [](std::uint32_t px) { return std::min<std::uint32_t>(px / 4u, 16383u); };
    const std::uint32_t cx0 = tile(std::uint32_t{cb.x0} + viewport.x0);
    const std::uint32_t cx1 = tile(std::uint32_t{cb.x1} + viewport.x0);
    const std::uint32_t cy0 = tile(std::uint32_t{cb.y0} + viewport.y0);
    const std::uint32_t cy1 = tile(std::uint32_t{cb.y1} + viewport.y0);
    if (cx0 >= cx1 || cy0 >= cy1 || strips.size() < 2) return;
    const std::uint32_t vx = viewport.x0 / 4u, vy = viewport.y0 / 4u;
    for (std::size_t i = 0; i + 1 < strips.size(); ++i) {
        const Strip& s = strips[i];
        const std::uint32_t row = s.y / 4u;
        if (row < cy0) continue;
        if (row >= cy1) break;
        const Strip& n = strips[i + 1];
        // A pixel column has 4 coverage bytes and a tile 16: alpha indices 32 and 96 mean 16
        // pixels, or 4 tiles.
        const std::uint32_t w_px = ((n.alpha_idx() - s.alpha_idx()) / 4u) & 0xffffu;
        const std::uint32_t sx = s.x / 4u;
        const std::uint32_t ex = sx + w_px / 4u;
        const std::uint32_t ps = std::max(sx, cx0), pe = std::min(ex, cx1);
        const std::size_t r = row - vy;
        // Tiles cut off on the left have their coverage skipped too: a strip from tile 2 clipped
        // at tile 4 starts 32 bytes further on.
        if (ps < pe) part(r, ps - vx, pe - vx, s.alpha_idx() + 16u * (ps - sx));
        // The flag sits on the strip after the gap, and a gap never runs on into another row.
        if (n.y / 4u == row && n.fill_gap()) {
            const std::uint32_t gs = std::max(ex, cx0), ge = std::min<std::uint32_t>(n.x / 4u, cx1);
            if (gs < ge) gap(r, gs - vx, ge - vx);
        }
    }
}

// Within a node the draws come before its layer. Ordinary layers recurse; a filter layer is drawn
// as an image from its finished pixmap, and its nodes aren't walked here.
void CommandBucketer::bucket_commands(std::span<const Node> nodes, const Scene& scene) {
    for (const Node& node : nodes) {
        if (node.draws.end > scene.draws.size() || node.draws.start > node.draws.end)
            pennon::panic("draw range out of the recording");
        for (std::uint32_t di = node.draws.start; di < node.draws.end; ++di) {
            const RecordedFill& fill = scene.draws[di];
            // Taken before the empty test, so a fill dropped as hidden still uses up its id and
            // the later ones keep theirs.
            const std::uint32_t draw_id = next_draw_id++;
            if (fill.strip_range.empty()) continue;
            if (fill.strip_range.end > scene.strips.size()) pennon::panic("strip range out of the recording");
            const auto attrs_idx = static_cast<std::uint32_t>(paint_fill_attrs.size());
            paint_fill_attrs.push_back(PaintFillAttrs{
                fill.paint, fill.blend_mode, fill.mask, draw_id, fill.thread_idx, {viewport.x0, viewport.y0}});
            const bool opaque = !fill.mask && fill.blend_mode.is_default() && active_layers.empty() &&
                                paint_opaque(fill.paint, scene.paints);
            const auto strips =
                scene.strips.subspan(fill.strip_range.start, fill.strip_range.end - fill.strip_range.start);
            walk_strips(
                strips,
                [&](std::size_t r, std::uint32_t s, std::uint32_t e, std::uint32_t alpha) {
                    bring_up(r, active_layers.size());
                    RowState& row = rows.inner[r];
                    const Span span{sat16(s * 4), sat16((e - s) * 4)};
                    if (!row.layer_stack.empty()) {
                        auto& top = row.layer_stack.back();
                        top.span = top.span ? span_union(*top.span, span) : span;
                    }
                    // The alpha index is stored plus one because 0 stands for full coverage.
                    row.render_cmds.push_back(RenderCmd{RenderCmd::Kind::PaintFill, false, span, alpha + 1, attrs_idx});
                },
                [&](std::size_t r, std::uint32_t s, std::uint32_t e) {
                    push_fill(r, sat16(s * 4), sat16((e - s) * 4), attrs_idx, opaque, opaque ? draw_id : 0);
                });
        }
        if (!node.layer) continue;
        if (*node.layer >= scene.layers.size()) pennon::panic("layer index out of the recording");
        const std::uint32_t li = *node.layer;
        const RecordedLayer& layer = scene.layers[li];
        if (layer.filter) {
            const auto& pr = layer.props;
            // Such a layer would change nothing, so its image is drawn straight into what
            // surrounds it. The same flag skips end_layer below, since nothing was pushed.
            const bool defaults = !pr.clip_path && !pr.mask && pr.opacity == 1.0f && pr.blend_mode.is_default();
            if (!defaults) push_layer(pr);
            const std::shared_ptr<const Pixmap> out =
                li < scene.filter_outputs.size() ? scene.filter_outputs[li] : nullptr;
            if (out) {
                const RectU16 d = layer.filter->placement.dest_bbox;
                auto rel = [](std::uint16_t v, std::uint16_t o) {
                    return static_cast<std::uint16_t>(v > o ? v - o : 0);
                };
                const RectU16 cb = clip_bboxes.back();
                const RectU16 box{std::max(cb.x0, rel(d.x0, viewport.x0)), std::max(cb.y0, rel(d.y0, viewport.y0)),
                                  std::min(cb.x1, rel(d.x1, viewport.x0)), std::min(cb.y1, rel(d.y1, viewport.y0))};
                if (box.x0 < box.x1 && box.y0 < box.y1) {
                    const std::uint32_t draw_id = next_draw_id++;
                    // Filter paints are numbered on from the scene's: with 10 scene paints the
                    // third filter paint gets index 12.
                    const std::uint64_t index = std::uint64_t{scene.paints.size()} + filter_paints.size();
                    if (index > 0xffffffffu) pennon::panic("exceeded the maximum number of paints");
                    strata_common::EncodedImage img;
                    img.source = out;
                    img.sampler = {strata_common::Extend::Pad, strata_common::Extend::Pad,
                                   strata_common::ImageQuality::Low, 1.0f};
                    img.may_have_transparency = true;
                    const auto& pl = layer.filter->placement;
                    // Takes the pixel at the destination box's corner to the source corner inside
                    // the pixmap.
                    img.transform =
                        strata_common::Affine{1, 0, 0, 1, -double(d.x0) + pl.src_x, -double(d.y0) + pl.src_y};
                    filter_paints.push_back(std::move(img));
                    const auto attrs_idx = static_cast<std::uint32_t>(paint_fill_attrs.size());
                    paint_fill_attrs.push_back(
                        PaintFillAttrs{strata_common::IndexedPaint{static_cast<std::uint32_t>(index)},
                                       BlendMode{},
                                       nullptr,
                                       draw_id,
                                       0,
                                       {viewport.x0, viewport.y0}});
                    const std::size_t r_end = std::min<std::size_t>((box.y1 + 3u) / 4u, rows.len);
                    for (std::size_t r = box.y0 / 4u; r < r_end; ++r)
                        push_fill(r, box.x0, static_cast<std::uint16_t>(box.x1 - box.x0), attrs_idx, false, 0);
                }
            }
            if (defaults) continue;
        } else {
            push_layer(layer.props);
            bucket_commands(layer.nodes, scene);
        }
        end_layer(scene);
    }
}

// Each occupied row gets its LayerFill while the buffer is still on its stack, and only then the
// PopBuf.
void CommandBucketer::end_layer(const Scene& scene) {
    if (active_layers.empty()) pennon::panic("no active layer to end");
    ActiveLayer layer = std::move(active_layers.back());
    active_layers.pop_back();
    const std::uint32_t draw_id = next_draw_id++;
    const auto attrs_idx = static_cast<std::uint32_t>(layer_fill_attrs.size());
    layer_fill_attrs.push_back(
        LayerFillAttrs{layer.blend_mode, layer.opacity, layer.mask, draw_id, layer.clip ? layer.clip->thread_idx : 0u});
    if (layer.clip) {
        // Popped before the walk, so the clip's strips are cut to the parent's box; the strips
        // themselves give the clip's shape.
        if (clip_bboxes.size() > 1) clip_bboxes.pop_back();
        // Clip strips may cross rows in which the layer has no buffer. The marks let the walk skip
        // those, and are taken back row by row below so that the next layer finds none set.
        for (std::size_t r : layer.occupied_rows) occupied_rows_bool_scratch[r] = true;
        const auto& cr = layer.clip->strip_range;
        if (cr.end > scene.strips.size()) pennon::panic("clip strip range out of the recording");
        auto widen = [&](RowState& row, Span span) {
            if (!row.layer_stack.empty()) {
                auto& top = row.layer_stack.back();
                top.span = top.span ? span_union(*top.span, span) : span;
            }
        };
        walk_strips(
            scene.strips.subspan(cr.start, cr.end - cr.start),
            [&](std::size_t r, std::uint32_t s, std::uint32_t e, std::uint32_t alpha) {
                if (r >= rows.len || !occupied_rows_bool_scratch[r]) return;
                RowState& row = rows.inner[r];
                const Span span{sat16(s * 4), sat16((e - s) * 4)};
                widen(row, span);
                row.render_cmds.push_back(RenderCmd{RenderCmd::Kind::LayerFill, false, span, alpha + 1, attrs_idx});
            },
            [&](std::size_t r, std::uint32_t s, std::uint32_t e) {
                if (r >= rows.len || !occupied_rows_bool_scratch[r]) return;
                RowState& row = rows.inner[r];
                const Span span{sat16(s * 4), sat16((e - s) * 4)};
                widen(row, span);
                row.render_cmds.push_back(RenderCmd{RenderCmd::Kind::LayerFill, false, span, 0, attrs_idx});
            });
        for (std::size_t r : layer.occupied_rows) {
            rows.inner[r].pop_buf();
            occupied_rows_bool_scratch[r] = false;
        }
    } else {
        const bool unbounded = is_unbounded(layer.blend_mode.compose);
        for (std::size_t r : layer.occupied_rows) {
            RowState& row = rows.inner[r];
            if (row.layer_stack.empty()) pennon::panic("occupied row without a pushed buffer");
            auto& top = row.layer_stack.back();
            if (unbounded) {
                top.span = top.span ? span_union(*top.span, layer.span) : layer.span;
                row.render_cmds.push_back(RenderCmd{RenderCmd::Kind::LayerFill, false, layer.span, 0, attrs_idx});
            } else if (top.span) {
                // Only what was painted is composited, cut to the layer's box: painted 8 to 40 in
                // a layer from 16 to 100 gives {16, 24}.
                const std::uint32_t xs = std::max(top.span->x, layer.span.x);
                const std::uint32_t xe = std::min(std::uint32_t{top.span->x} + top.span->width,
                                                  std::uint32_t{layer.span.x} + layer.span.width);
                if (xe > xs)
                    row.render_cmds.push_back(RenderCmd{
                        RenderCmd::Kind::LayerFill, false,
                        Span{static_cast<std::uint16_t>(xs), static_cast<std::uint16_t>(xe - xs)}, 0, attrs_idx});
            }
            // Also reached when no LayerFill was emitted, since the row's PushBuf needs its match
            // either way.
            row.pop_buf();
        }
    }
    occupied_rows_pool.submit(std::move(layer.occupied_rows));
}

namespace {
std::mutex KEPT_BUCKETERS_LOCK;
std::vector<std::unique_ptr<CommandBucketer>>& kept_bucketers() {
    // Never destroyed: a thread ending after main may still give one back.
    static auto* const v = new std::vector<std::unique_ptr<CommandBucketer>>;
    return *v;
}
// Further bucketers are destroyed instead of kept.
constexpr std::size_t MAX_KEPT_BUCKETERS = 8;
}  // namespace

// The last one given back comes out first. It still has its old viewport and rows, so reset has to
// run before it is used.
std::unique_ptr<CommandBucketer> take_bucketer() {
    {
        std::lock_guard lock(KEPT_BUCKETERS_LOCK);
        auto& v = kept_bucketers();
        if (!v.empty()) {
            auto b = std::move(v.back());
            v.pop_back();
            return b;
        }
    }
    return std::make_unique<CommandBucketer>();
}

// The rows keep commands whose attrs_idx now points past these emptied lists, so they must not be
// painted before the next reset and walk.
void let_go_shared(CommandBucketer& b) {
    b.paint_fill_attrs.clear();
    b.layer_fill_attrs.clear();
    b.filter_paints.clear();
    for (auto& a : b.active_layers) b.occupied_rows_pool.submit(std::move(a.occupied_rows));
    b.active_layers.clear();
}

void give_bucketer(std::unique_ptr<CommandBucketer> b) {
    // Null is accepted, as from a dispatcher whose bucketer was moved out.
    if (!b) return;
    // Shared attributes (masks, paints, filter pixmaps) are let go now.
    let_go_shared(*b);
    std::lock_guard lock(KEPT_BUCKETERS_LOCK);
    auto& v = kept_bucketers();
    if (v.size() < MAX_KEPT_BUCKETERS) v.push_back(std::move(b));
}

}  // namespace strata_cpu::coarse
