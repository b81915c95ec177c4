#include "strata/cpu/dispatcher.hpp"

#include <algorithm>
#include <cmath>

#include "base/panic.hpp"
#include "strata/common/rect.hpp"
#include "strata/cpu/raster.hpp"

namespace strata_cpu {

using strata_common::RectU16;
namespace sc = strata_common;

namespace {
std::uint16_t round_up4_or_zero(std::uint16_t v) { return static_cast<std::uint16_t>((std::uint32_t{v} + 3u) & ~3u); }
}  // namespace

struct SingleThreadedDispatcher::Scratch {
    raster::FineCache cache;
};

SingleThreadedDispatcher::SingleThreadedDispatcher(std::uint16_t width, std::uint16_t height, Level lvl)
    : bucketer(coarse::take_bucketer()),
      viewport{sc::ClipState{}, sc::StripGenerator(width, height, lvl), {}, lvl},
      level(lvl),
      scratch_(std::make_shared<Scratch>()) {
    const bool empty = width == 0 || height == 0;
    const RectU16 vp{0, 0, empty ? std::uint16_t{0} : width, empty ? std::uint16_t{0} : height};
    bucketer->reset(vp);
    recorder.scene_size = empty ? SizeU16{} : SizeU16{round_up4_or_zero(width), round_up4_or_zero(height)};
}

SingleThreadedDispatcher::~SingleThreadedDispatcher() { coarse::give_bucketer(std::move(bucketer)); }

bool SingleThreadedDispatcher::strips_keepable() const {
    return viewport.clip_state.context.clip_stack.empty() && viewport.strip_generator_stack.empty();
}

StripMarks SingleThreadedDispatcher::strip_marks() const {
    return {strip_storage.storage.strips.size(), strip_storage.storage.alphas.size()};
}

StripsView SingleThreadedDispatcher::strips_since(StripMarks m) const {
    const auto& s = strip_storage.storage;
    if (m.strips > s.strips.size() || m.alphas > s.alphas.size()) pennon::panic("strip marks beyond the strip lists");
    return {std::span<const Strip>(s.strips).subspan(m.strips), std::span<const std::uint8_t>(s.alphas).subspan(m.alphas)};
}

std::optional<sc::ClipRef> SingleThreadedDispatcher::clip_view() const { return viewport.clip_state.context.active(); }

RectU16 SingleThreadedDispatcher::cull_rect() const {
    if (auto c = clip_view()) return c->bbox;
    return RectU16{0, 0, viewport.strip_generator.width, viewport.strip_generator.height};
}

void SingleThreadedDispatcher::generate(FillRule rule, std::optional<std::uint8_t> aliasing) {
    viewport.strip_generator.generate_with_clip(aliasing, strip_storage.storage, rule, clip_view());
}

void SingleThreadedDispatcher::record_fill(std::size_t start, const Paint& paint, BlendMode blend, Mask mask) {
    const auto& strips = strip_storage.storage.strips;
    if (start > strips.size()) pennon::panic("strip start beyond the strip list");
    const auto bbox = [&] { return sc::util::strip_bbox(std::span<const Strip>(strips).subspan(start)); };
    if (!recorder.layer_stack.empty()) {
        if (auto b = bbox()) grow_box(recorder.layer_stack.back().bbox, *b);
    } else if (recorder.root_bbox) {
        if (auto b = bbox()) grow_box(*recorder.root_bbox, *b);
    }
    const auto i = static_cast<std::uint32_t>(recorder.draws.size());
    recorder.draws.push_back(RecordedFill{0, Range32{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(strips.size())},
                                          paint, blend, std::move(mask)});
    auto& parent = recorder.parent_nodes();
    if (!parent.empty() && !parent.back().layer && parent.back().draws.end == i) {
        parent.back().draws.end = i + 1;
        return;
    }
    recorder.push_node(Node{{i, i + 1}, std::nullopt});
}

void SingleThreadedDispatcher::replay(std::span<const Strip> strips, std::span<const std::uint8_t> alphas,
                                      const Paint& paint, BlendMode blend, Mask mask) {
    auto& s = strip_storage.storage;
    const std::size_t start = s.strips.size();
    const std::uint64_t a = s.alphas.size();
    s.alphas.insert(s.alphas.end(), alphas.begin(), alphas.end());
    s.strips.reserve(s.strips.size() + strips.size());
    for (const Strip& st : strips) {
        const std::uint64_t idx = std::uint64_t{st.alpha_idx()} + a;
        if (idx > Strip::MAX_ALPHA_IDX) pennon::panic("`alpha_idx` too large");
        Strip n = st;
        n.packed_alpha_idx_fill_gap = static_cast<std::uint32_t>(idx) | (st.packed_alpha_idx_fill_gap & Strip::FILL_GAP_BIT);
        s.strips.push_back(n);
    }
    record_fill(start, paint, blend, std::move(mask));
}

void SingleThreadedDispatcher::fill_path(std::span<const PathEl> path, FillRule rule, const sc::curve::Affine& transform,
                                         const Paint& paint, BlendMode blend, std::optional<std::uint8_t> aliasing,
                                         Mask mask) {
    const std::size_t start = strip_storage.storage.strips.size();
    viewport.strip_generator.flatten(path, transform, cull_rect());
    generate(rule, aliasing);
    record_fill(start, paint, blend, std::move(mask));
}

void SingleThreadedDispatcher::stroke_path(std::span<const PathEl> path, const sc::curve::Stroke& stroke,
                                           const sc::curve::Affine& transform, const Paint& paint, BlendMode blend,
                                           std::optional<std::uint8_t> aliasing, Mask mask) {
    const std::size_t start = strip_storage.storage.strips.size();
    auto& gen = viewport.strip_generator;
    const double scale = std::max({1.0, std::fabs(transform.c[0]), std::fabs(transform.c[3])});
    sc::curve::stroke_with(path, stroke, 0.25 / scale, gen.stroke_ctx);
    gen.flatten(gen.stroke_ctx.output.elements(), transform, cull_rect());
    generate(FillRule::NonZero, aliasing);
    record_fill(start, paint, blend, std::move(mask));
}

void SingleThreadedDispatcher::fill_rect_fast(double x0, double y0, double x1, double y1, const Paint& paint,
                                              BlendMode blend, Mask mask) {
    auto& s = strip_storage.storage;
    const std::size_t start = s.strips.size();
    const auto clip = clip_view();
    const RectU16 cb = clip ? clip->bbox : RectU16{0, 0, viewport.strip_generator.width, viewport.strip_generator.height};
    auto clamp = [](double v, double lo, double hi) { return std::fmax(std::fmin(v, hi), lo); };
    const double nx0 = clamp(std::fmin(x0, x1), cb.x0, cb.x1), nx1 = clamp(std::fmax(x0, x1), cb.x0, cb.x1);
    const double ny0 = clamp(std::fmin(y0, y1), cb.y0, cb.y1), ny1 = clamp(std::fmax(y0, y1), cb.y0, cb.y1);
    if (!clip) {
        sc::rect::render(level, nx0, ny0, nx1, ny1, s.strips, s.alphas);
    } else {
        auto& tmp = viewport.strip_generator.temp_storage;
        tmp.clear();
        sc::rect::render(level, nx0, ny0, nx1, ny1, tmp.strips, tmp.alphas);
        sc::intersect(level, clip->path, sc::PathDataRef{tmp.strips, tmp.alphas}, s);
    }
    record_fill(start, paint, blend, std::move(mask));
}

void SingleThreadedDispatcher::push_clip_path(std::span<const PathEl> path, FillRule rule,
                                              const sc::curve::Affine& transform, std::optional<std::uint8_t> aliasing) {
    viewport.clip_state.push_clip(path, viewport.strip_generator, rule, transform, aliasing);
}

void SingleThreadedDispatcher::pop_clip_path() { viewport.clip_state.pop_clip(); }

std::uint32_t SingleThreadedDispatcher::push_layer(std::optional<std::span<const PathEl>> clip, FillRule rule,
                                                   const sc::curve::Affine& clip_transform, BlendMode blend,
                                                   float opacity, std::optional<std::uint8_t> aliasing, Mask mask,
                                                   filter::Filter filter) {
    RecordedLayer layer;
    if (clip) {
        const std::size_t start = strip_storage.storage.strips.size();
        viewport.strip_generator.flatten(*clip, clip_transform, cull_rect());
        generate(rule, aliasing);
        const auto& strips = strip_storage.storage.strips;
        const auto box = sc::util::strip_bbox(std::span<const Strip>(strips).subspan(start));
        layer.props.clip_path = LayerClip{{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(strips.size())},
                                          0, box.value_or(RectU16{})};
    }
    layer.props.blend_mode = blend;
    layer.props.opacity = opacity;
    layer.props.mask = std::move(mask);
    if (filter) {
        const auto prepared = filter::PreparedFilter::make(*filter, clip_transform);
        layer.filter = FilterKind{FilterData{std::move(filter), clip_transform, filter::padding(prepared), {}}, {}};
    }
    layer.depth = recorder.layer_stack.size() + 1;
    return recorder.push_recorded_layer(std::move(layer));
}

void SingleThreadedDispatcher::pop_layer() {
    if (recorder.layer_stack.empty()) pennon::panic("pop of a layer when none is open");
    const OpenLayer open = recorder.layer_stack.back();
    recorder.layer_stack.pop_back();
    recorder.active_layer = open.parent_layer;
    RecordedLayer& layer = recorder.layers[open.id];
    RectU16 box = open.bbox;
    if (!(box.x0 < box.x1 && box.y0 < box.y1)) box = RectU16{};
    if (layer.props.clip_path) {
        const RectU16 c = layer.props.clip_path->bbox;
        box.x0 = std::max(box.x0, c.x0);
        box.y0 = std::max(box.y0, c.y0);
        box.x1 = std::max(box.x0, std::min(box.x1, c.x1));
        box.y1 = std::max(box.y0, std::min(box.y1, c.y1));
    }
    auto size_of = [](RectU16 b) {
        return SizeU16{static_cast<std::uint16_t>(b.x1 > b.x0 ? b.x1 - b.x0 : 0),
                       static_cast<std::uint16_t>(b.y1 > b.y0 ? b.y1 - b.y0 : 0)};
    };
    auto grow_size = [](std::optional<SizeU16>& into, SizeU16 s) {
        into = into ? SizeU16{std::max(into->width, s.width), std::max(into->height, s.height)} : s;
    };
    if (layer.filter && box.x0 < box.x1 && box.y0 < box.y1) {
        // The pixmap holds the content and everything the filter spreads it to.
        const auto& pad = layer.filter->filter_data.filter_padding;
        auto sub = [](std::uint16_t v, std::uint16_t p) { return static_cast<std::uint16_t>(v > p ? v - p : 0); };
        auto add = [](std::uint16_t v, std::uint16_t p, std::uint16_t lim) {
            return static_cast<std::uint16_t>(std::min<std::uint32_t>(std::uint32_t{v} + p, lim));
        };
        const SizeU16 sz = recorder.scene_size;
        RectU16 pb{sub(box.x0, pad.left), sub(box.y0, pad.top), add(box.x1, pad.right, sz.width),
                   add(box.y1, pad.bottom, sz.height)};
        pb.x0 &= ~3u;
        pb.y0 &= ~3u;
        pb.x1 = static_cast<std::uint16_t>(std::min<std::uint32_t>((pb.x1 + 3u) & ~3u, sz.width));
        pb.y1 = static_cast<std::uint16_t>(std::min<std::uint32_t>((pb.y1 + 3u) & ~3u, sz.height));
        layer.filter->placement = FilterLayerPlacement{pb, pb, 0, 0};
        grow_size(recorder.largest_filter_layer_size, size_of(pb));
        box = pb;
    }
    layer.bbox = box;
    grow_size(recorder.largest_layer_size, size_of(box));
    if (box.x0 < box.x1 && box.y0 < box.y1) {
        if (!recorder.layer_stack.empty()) grow_box(recorder.layer_stack.back().bbox, box);
        else if (recorder.root_bbox) grow_box(*recorder.root_bbox, box);
    }
}

void SingleThreadedDispatcher::reset(std::uint16_t width, std::uint16_t height) {
    const bool empty = width == 0 || height == 0;
    recorder.clear();
    recorder.scene_size = empty ? SizeU16{} : SizeU16{round_up4_or_zero(width), round_up4_or_zero(height)};
    strip_storage.storage.clear();
    auto& cs = viewport.clip_state;
    cs.context.clear();
    cs.path_elements.clear();
    cs.raw_clips.clear();
    for (auto& f : cs.frames) cs.context_pool.submit(std::move(f.parent_context));
    cs.frames.clear();
    cs.revision = 0;
    auto& gen = viewport.strip_generator;
    gen.width = width;
    gen.height = height;
    gen.line_buf.clear();
    gen.temp_storage.clear();
    gen.tiles.tile_buf.clear();
    gen.tiles.sorted = false;
    gen.tiles.windings.reset(height);
    viewport.strip_generator_stack.clear();
}

coarse::CommandBucketer& SingleThreadedDispatcher::borrow_bucketer() {
    if (bucketer_borrowed_ || !bucketer) pennon::panic("the bucketer is already borrowed");
    bucketer_borrowed_ = true;
    return *bucketer;
}

std::vector<std::shared_ptr<const Pixmap>> SingleThreadedDispatcher::rasterize_filter_layers(
    bool high_precision, std::span<const EncodedPaint> paints, const fine::ImageResolver& resolver) {
    std::vector<std::shared_ptr<const Pixmap>> outputs;
    if (recorder.filter_layers.empty()) return outputs;
    outputs.resize(recorder.layers.size());
    std::optional<Pixmap> scratch;
    for (auto it = recorder.filter_layers.rbegin(); it != recorder.filter_layers.rend(); ++it) {
        const RecordedLayer& layer = recorder.layers[*it];
        if (!layer.filter) pennon::panic("internal error: entered unreachable code: filter_layers only contains filter layers");
        const RectU16 pb = layer.filter->placement.pixmap_bbox;
        if (pb.x1 <= pb.x0 || pb.y1 <= pb.y0) continue;
        auto pm = std::make_shared<Pixmap>();
        pm->width = static_cast<std::uint16_t>(pb.x1 - pb.x0);
        pm->height = static_cast<std::uint16_t>(pb.y1 - pb.y0);
        pm->buf.assign(std::size_t{pm->width} * pm->height, 0u);
        pm->may_have_transparency = true;
        auto& b = borrow_bucketer();
        b.reset(pb);
        b.bucket_commands(layer.nodes, coarse::CommandBucketer::Scene{recorder.draws, recorder.layers,
                                                                      strip_storage.storage.strips, paints, outputs});
        const region::Target target{
            std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(pm->buf.data()), pm->buf.size() * 4), pm->width,
            pm->height};
        const std::span<const std::uint8_t> alphas[1] = {strip_storage.storage.alphas};
        raster::paint(high_precision, level, b, alphas, paints, resolver, target, pm->width, pm->height, 0, 0, false,
                      std::nullopt, scratch_->cache);
        bucketer_borrowed_ = false;
        filter::apply(filter::PreparedFilter::make(*layer.filter->filter_data.filter, layer.filter->filter_data.transform),
                      *pm, scratch);
        outputs[*it] = std::move(pm);
    }
    return outputs;
}

void SingleThreadedDispatcher::rasterize_in(region::Target target, std::uint16_t width, std::uint16_t height,
                                            RasterOptions o, std::span<const EncodedPaint> paints,
                                            const fine::ImageResolver& resolver, std::optional<RectU16> area) {
    const auto outputs = rasterize_filter_layers(o.high_precision, paints, resolver);
    auto& b = borrow_bucketer();
    b.reset(RectU16{0, 0, width, height});
    b.bucket_commands(recorder.nodes, coarse::CommandBucketer::Scene{recorder.draws, recorder.layers,
                                                                     strip_storage.storage.strips, paints, outputs});
    const std::span<const std::uint8_t> alphas[1] = {strip_storage.storage.alphas};
    raster::paint(o.high_precision, level, b, alphas, paints, resolver, target, width, height, o.x_offset, o.y_offset,
                  o.load_target, area, scratch_->cache);
    bucketer_borrowed_ = false;
}

void SingleThreadedDispatcher::rasterize(region::Target target, std::uint16_t width, std::uint16_t height,
                                         RasterOptions options, std::span<const EncodedPaint> paints,
                                         const fine::ImageResolver& resolver) {
    rasterize_in(target, width, height, options, paints, resolver, std::nullopt);
}

bool SingleThreadedDispatcher::rasterize_area(region::Target target, std::uint16_t width, std::uint16_t height,
                                              RasterOptions options, std::span<const EncodedPaint> paints,
                                              const fine::ImageResolver& resolver, RectU16 area) {
    rasterize_in(target, width, height, options, paints, resolver, area);
    return true;
}

Rows SingleThreadedDispatcher::into_rows(std::uint16_t width, std::uint16_t height, RasterOptions options,
                                         std::vector<EncodedPaint> paints, ImageRegistry images) {
    const auto outputs = rasterize_filter_layers(options.high_precision, paints, images);
    auto& b = borrow_bucketer();
    b.reset(RectU16{0, 0, width, height});
    b.bucket_commands(recorder.nodes, coarse::CommandBucketer::Scene{recorder.draws, recorder.layers,
                                                                     strip_storage.storage.strips, paints, outputs});
    bucketer_borrowed_ = false;
    Rows rows;
    rows.bucketer = std::move(bucketer);
    rows.alphas = std::move(strip_storage.storage.alphas);
    rows.paints = std::move(paints);
    rows.images = std::move(images);
    rows.width = width;
    rows.height = height;
    rows.high_precision = options.high_precision;
    rows.load_target = options.load_target;
    rows.level = level;
    keep::pool::give(std::move(strip_storage.storage.strips), {});
    strip_storage.storage.strips = {};
    strip_storage.storage.alphas = {};
    return rows;
}

}  // namespace strata_cpu
