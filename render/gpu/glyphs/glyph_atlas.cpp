/*
 * Turns glyph outlines into textures that can be drawn as bitmaps: small ones share tiles on atlas
 * pages, and large turned ones get a picture of their own. place() finds or reserves a tile and
 * queues its painting, and paint_pending() later paints the queue in groups and writes it to the
 * pages, so it has to run before the pages are drawn from. place_picture() goes through
 * paint_picture(), which paints at once and keeps the result under a key. begin_frame() opens each
 * frame: it renews the pixel allowances, drops stale pictures and makes room when the pages were
 * full.
 */
#include "render/gpu/glyphs/glyph_atlas.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <tuple>

namespace pennon_render_gpu {

namespace {

constexpr std::int64_t kTwips = swf::Twips::kTwipsPerPixel;
// In pixels. At 20 twips to the pixel, 16,777,216 pixels are 335,544,320 twips, which still fits a
// signed 32-bit value.
constexpr std::int64_t kFarthest = 1 << 24;

// Rounds down for negative values too, where plain division rounds towards zero; `by` must be
// positive. For -5 by 20 the quotient 0 is too high and becomes -1, leaving a remainder of 15. The
// twips past a whole pixel thus stay within 0 to 19.
std::int64_t floor_div(std::int64_t v, std::int64_t by) {
    const std::int64_t q = v / by;
    return q * by > v ? q - 1 : q;
}

// Shelves are as tall as their first tile rounded up to 4, so that tiles of about one height share them.
std::uint32_t shelf_height(std::uint32_t h) { return (h + 3) & ~3u; }

// The pixels an outline under `m` (whose translation is `fx`, `fy` twips past its whole pixel) may
// touch, from that whole pixel, with a transparent pixel around; none when not finite.
struct TileBox {
    // In whole pixels counted from the glyph's whole pixel; `ox` and `oy` are usually negative, as
    // the box includes a border.
    double ox, oy, w, h;
};
std::optional<TileBox> tile_box(const GlyphOutline& outline, const pennon_render::Matrix& m, std::uint8_t fx,
                                std::uint8_t fy) {
    // A stroke is at least a pixel wide, and as wide unscaled where its scale mode says so.
    double pad = 0;
    if (!outline.lines.empty()) {
        const double w = outline.stroke_width;
        // The longer of the two mapped axes, so a stroke stretched in one direction is still
        // covered.
        const double stretch = std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
        // A 40 twip stroke at a scale of 0.25 would be 10 twips wide and is raised to 20. With a
        // reach of 1.5 the padding is then 20 / 2 * 1.5 / 20 + 1 = 1.75 pixels.
        const double widest = std::max({w * stretch, outline.stroke_unscaled ? w : 0.0, double(kTwips)});
        pad = widest / 2 * outline.stroke_reach / kTwips + 1;
    }
    // The box's corners under the matrix (turned, skewed or mirrored ones too).
    double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    // All four corners are needed, because under a turn or a mirroring any of them can become an
    // extreme.
    for (const std::int32_t x : {outline.x_min, outline.x_max})
        for (const std::int32_t y : {outline.y_min, outline.y_max}) {
            const double px = (double{m.a} * x + double{m.c} * y + fx) / kTwips;
            const double py = (double{m.b} * x + double{m.d} * y + fy) / kTwips;
            x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
        }
    x0 -= pad, x1 += pad, y0 -= pad, y1 += pad;
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) return std::nullopt;
    // An outline from 0.3 to 5.2 gets ox = -1 and a width of 6 + 1 + 1 = 8, which is its pixels 0
    // to 5 and one transparent pixel on each side.
    const double ox = std::floor(x0) - 1, oy = std::floor(y0) - 1;
    return TileBox{ox, oy, std::ceil(x1) + 1 - ox, std::ceil(y1) + 1 - oy};
}

}  // namespace

// Copies a shape into an outline that owns its styles and so can outlive the source. Gives null
// for a shape that tiles do not handle: no paths, a path without commands or paint, a bitmap fill,
// or too many commands in all. These checks run before anything is copied, so the second loop can
// follow the style pointers freely.
std::shared_ptr<GlyphOutline> glyph_outline_of(const pennon_render::DistilledShape& shape) {
    using pennon_render::DistilledPath;
    namespace st = swf::types;
    if (shape.paths.empty()) return nullptr;
    std::size_t commands = 0;
    for (const auto& path : shape.paths) {
        const st::FillStyle* paint = path.kind == DistilledPath::Kind::Fill ? path.fill_style
                                     : path.line_style                      ? &path.line_style->fill_style
                                                                            : nullptr;
        if (!paint || paint->is<st::BitmapFill>() || path.commands.empty()) return nullptr;
        commands += path.commands.size();
    }
    if (commands > kMostGlyphCommands) return nullptr;
    auto out = std::make_shared<GlyphOutline>();
    out->shape.shape_bounds = shape.shape_bounds;
    out->shape.edge_bounds = shape.edge_bounds;
    out->shape.id = shape.id;
    // A flat outline is a single path filled with one plain colour; takes() allows such an outline
    // far more colour transforms.
    out->flat = shape.paths.size() == 1 && shape.paths[0].kind == DistilledPath::Kind::Fill &&
                shape.paths[0].fill_style->is<st::Color>();
    bool first = true;
    for (const auto& path : shape.paths) {
        // The copied path still points at the source's styles. Each pointer is turned to the
        // outline's own copy below, which requires `fills` and `lines` to leave their elements in
        // place as they grow.
        auto& kept = out->shape.paths.emplace_back(path);
        if (path.kind == DistilledPath::Kind::Fill) {
            kept.fill_style = &out->fills.emplace_back(*path.fill_style);
            kept.line_style = nullptr;
        } else {
            const st::LineStyle& line = out->lines.emplace_back(*path.line_style);
            kept.line_style = &line;
            kept.fill_style = nullptr;
            // The widest stroke and the longest reach are kept across all lines, even from
            // different ones, so that a single padding in tile_box() covers every stroke.
            out->stroke_width = std::max(out->stroke_width, line.width.get());
            const std::uint16_t bits = line.flags.bits;
            out->stroke_unscaled =
                out->stroke_unscaled || (bits & (st::LineStyleFlag::NO_H_SCALE | st::LineStyleFlag::NO_V_SCALE));
            // Join style 2 is a miter. For the others 1.5 half widths are enough, as the corner of
            // a square cap lies about 1.414 half widths from the line's end.
            const bool miter = ((bits & st::LineStyleFlag::JOIN_STYLE) >> 4) == 2;
            // Square caps reach a corner, miters up to their limit.
            const float reach = miter ? std::max(line.miter_limit.to_f32(), 1.5f) : 1.5f;
            out->stroke_reach = std::max(out->stroke_reach, reach);
        }
        for (const auto& c : path.commands) {
            // Control points count as well. A curve stays within the hull of its points, so the
            // box may be larger than the curve but does not cut it.
            const int points = c.tag == pennon_render::DrawCommand::Tag::QuadraticCurveTo ? 2
                               : c.tag == pennon_render::DrawCommand::Tag::CubicCurveTo   ? 3
                                                                                          : 1;
            for (int i = 0; i < points; ++i) {
                const auto& p = c.p[i];
                // The first point sets all four sides; starting from zero would pull the origin
                // into every box.
                if (first) {
                    out->x_min = out->x_max = p.x;
                    out->y_min = out->y_max = p.y;
                    first = false;
                }
                out->x_min = std::min(out->x_min, p.x);
                out->x_max = std::max(out->x_max, p.x);
                out->y_min = std::min(out->y_min, p.y);
                out->y_max = std::max(out->y_max, p.y);
            }
        }
    }
    return out;
}

// Tells whether a tile painted in the outline's own colours can stand in for the outline under
// this transform. An added alpha is refused because it does not scale with the coverage held in
// the tile.
bool GlyphOutline::takes(const swf::ColorTransform& ct) const {
    if (ct.a_add != 0) return false;
    // Multipliers of 0, 128, 0 are taken and 0, 0, 0 are not, whatever the added colours are.
    if (flat) return ct.r_multiply.get() != 0 || ct.g_multiply.get() != 0 || ct.b_multiply.get() != 0;
    const bool same_colour = ct.r_multiply.get() == 256 && ct.g_multiply.get() == 256 && ct.b_multiply.get() == 256 &&
                             ct.r_add == 0 && ct.g_add == 0 && ct.b_add == 0;
    // Paths may overlap, and fading a finished tile differs from fading each path. Two opaque
    // paths at alpha 128 of 256 cover 0.75 where they overlap when drawn singly, but 0.5 as a
    // tile.
    return same_colour && (shape.paths.size() == 1 || ct.a_multiply.get() == 256);
}

// The shifts between the steps make the order of the fields matter, so swapping values between
// them changes the hash. Equal hashes do no harm, as the map still compares the keys.
std::size_t GlyphAtlas::KeyHash::operator()(const Key& k) const {
    std::uint64_t h = k.id * 0x9e3779b97f4a7c15ull;
    h ^= (std::uint64_t{k.a} << 32 | k.d) + 0x7f4a7c159e3779b9ull + (h << 6) + (h >> 2);
    h ^= (std::uint64_t{k.b} << 32 | k.c) + 0x7f4a7c159e3779b9ull + (h << 6) + (h >> 2);
    h ^= (std::uint64_t{k.fx} << 16 | std::uint64_t{k.fy} << 8 | k.quality) + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
}

GlyphAtlas::GlyphAtlas(Hooks hooks, std::unique_ptr<GlyphPainter> painter)
    : hooks_(std::move(hooks)), painter_(std::move(painter)) {}

GlyphAtlas::~GlyphAtlas() = default;

// Gives nothing when the glyph has to be drawn another way this time. `id` must stand for one
// outline, since a tile found under the key is used without looking at `outline`. A tile that
// exists already is subject neither to the frame's allowance nor to the target check.
std::optional<GlyphAtlas::Placed> GlyphAtlas::place(std::uint64_t id, const std::shared_ptr<GlyphOutline>& outline,
                                                    const pennon_render::Matrix& m, pennon_render::StageQuality quality,
                                                    pennon_render::PixelRegion target) {
    if (!painter_ || !outline) return std::nullopt;
    if (!std::isfinite(m.a) || !std::isfinite(m.b) || !std::isfinite(m.c) || !std::isfinite(m.d)) return std::nullopt;
    const std::int64_t tx = m.tx.get(), ty = m.ty.get();
    // Splits the position into whole pixels and a rest: 45 twips give pixel 2 and rest 5, and -5
    // give pixel -1 and rest 15. The key holds just the rest, so a glyph moved by whole pixels
    // finds its tile again.
    const std::int64_t ix = floor_div(tx, kTwips), iy = floor_div(ty, kTwips);
    // Far out, whole pixels in twips would not fit the bitmap's transform.
    if (std::abs(ix) > kFarthest || std::abs(iy) > kFarthest) return std::nullopt;
    const auto fx = static_cast<std::uint8_t>(tx - ix * kTwips), fy = static_cast<std::uint8_t>(ty - iy * kTwips);
    // The scale is compared by its bits, so 0.0 and -0.0 make two tiles; that costs space but does
    // not change the picture.
    const Key key{id,
                  std::bit_cast<std::uint32_t>(m.a),
                  std::bit_cast<std::uint32_t>(m.b),
                  std::bit_cast<std::uint32_t>(m.c),
                  std::bit_cast<std::uint32_t>(m.d),
                  fx,
                  fy,
                  static_cast<std::uint8_t>(quality)};
    auto found = tiles_.find(key);
    if (found == tiles_.end()) {
        // Full pages take no new tile until the next frame; the tiles they hold are drawn still.
        if (full_) return std::nullopt;
        const auto box = tile_box(*outline, m, fx, fy);
        if (!box) return std::nullopt;
        const double ox = box->ox, oy = box->oy, w = box->w, h = box->h;
        // Compared as doubles, before the size is converted to 32 bits, so an enormous box cannot
        // wrap round to a small one.
        if (w > kLargestTile || h > kLargestTile) return std::nullopt;
        const std::int64_t left = ix + static_cast<std::int64_t>(ox), top = iy + static_cast<std::int64_t>(oy);
        // A glyph wholly outside the target takes no page space. The maxima are exclusive, so a
        // box that merely touches the edge is outside.
        if (left >= std::int64_t{target.x_max} || top >= std::int64_t{target.y_max} ||
            left + static_cast<std::int64_t>(w) <= std::int64_t{target.x_min} ||
            top + static_cast<std::int64_t>(h) <= std::int64_t{target.y_min})
            return std::nullopt;
        const auto pixels = static_cast<std::uint64_t>(w * h);
        // Tested before allocating, so a refused glyph leaves no hole on a page and can try again
        // once begin_frame() has cleared the count.
        if (new_pixels_ + pixels > kNewPixelsPerFrame) return std::nullopt;
        auto tile = allocate(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
        if (!tile) {
            // Stops further new tiles in this frame and tells begin_frame() to replace a page.
            full_ = true;
            return std::nullopt;
        }
        new_pixels_ += pixels;
        tile->ox = static_cast<std::int32_t>(ox);
        tile->oy = static_cast<std::int32_t>(oy);
        // Entered before it is painted, so the same glyph later in the frame finds this tile and
        // is not queued twice.
        found = tiles_.emplace(key, *tile).first;
        // The matrix keeps just the rest within a pixel; paint_pending() adds the tile's place on
        // the page. The queue holds the shared outline, which keeps it alive until then.
        pennon_render::Matrix scale = m;
        scale.tx = swf::Twips{fx};
        scale.ty = swf::Twips{fy};
        pending_.push_back(Pending{*tile, outline, scale, quality});
    }
    const Tile& t = found->second;
    // Also marked when an old tile is found, because begin_frame() gives up the page used longest
    // ago.
    pages_[t.page].used = frame_;
    // With the glyph at pixel 100 and a tile offset of -1, the tile is drawn from pixel 99.
    return Placed{pages_[t.page].texture, t.region, static_cast<std::int32_t>(ix + t.ox),
                  static_cast<std::int32_t>(iy + t.oy)};
}

// The counterpart of place() for boxes beyond the tile limit on at least one side. Upright
// outlines with positive scales are turned away, so this serves turned, skewed and mirrored ones.
std::optional<GlyphAtlas::Placed> GlyphAtlas::place_picture(std::uint64_t id,
                                                            const std::shared_ptr<GlyphOutline>& outline,
                                                            const pennon_render::Matrix& m,
                                                            pennon_render::StageQuality quality,
                                                            pennon_render::PixelRegion target) {
    if (!outline || (m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0)) return std::nullopt;
    if (!std::isfinite(m.a) || !std::isfinite(m.b) || !std::isfinite(m.c) || !std::isfinite(m.d)) return std::nullopt;
    const std::int64_t tx = m.tx.get(), ty = m.ty.get();
    const std::int64_t ix = floor_div(tx, kTwips), iy = floor_div(ty, kTwips);
    if (std::abs(ix) > kFarthest || std::abs(iy) > kFarthest) return std::nullopt;
    const auto box =
        tile_box(*outline, m, static_cast<std::uint8_t>(tx - ix * kTwips), static_cast<std::uint8_t>(ty - iy * kTwips));
    // Tiles serve what fits them; far larger boxes keep their triangles.
    if (!box || (box->w <= kLargestTile && box->h <= kLargestTile) || box->w > kFarthest || box->h > kFarthest)
        return std::nullopt;
    // Only the target's part of the box is painted.
    const std::int64_t left = std::max<std::int64_t>(ix + static_cast<std::int64_t>(box->ox), target.x_min);
    // The picture holds the overlap of box and target, so its content depends on the target as
    // well as on the glyph.
    const std::int64_t top = std::max<std::int64_t>(iy + static_cast<std::int64_t>(box->oy), target.y_min);
    const std::int64_t right = std::min<std::int64_t>(ix + static_cast<std::int64_t>(box->ox + box->w), target.x_max);
    const std::int64_t bottom = std::min<std::int64_t>(iy + static_cast<std::int64_t>(box->oy + box->h), target.y_max);
    if (right <= left || bottom <= top) return std::nullopt;
    pennon_render::Matrix into = m;
    // Moves the origin to the picture's corner: a glyph at 2000 twips with the picture starting at
    // pixel 90 lands at 2000 - 1800 = 200 twips, which is pixel 10.
    into.tx = swf::Twips{static_cast<std::int32_t>(tx - left * kTwips)};
    into.ty = swf::Twips{static_cast<std::int32_t>(ty - top * kTwips)};
    // The id goes along so that paint_picture() can find the same picture again in the next frame.
    const GlyphPainter::Item item{outline.get(), into, id};
    const auto w = static_cast<std::uint32_t>(right - left), h = static_cast<std::uint32_t>(bottom - top);
    auto picture = paint_picture(std::span(&item, 1), w, h, quality, GlyphPainter::PaintAs::Outlines);
    if (!picture) return std::nullopt;
    return Placed{std::move(*picture), {0, 0, w, h}, static_cast<std::int32_t>(left), static_cast<std::int32_t>(top)};
}

// Reserves space on the first page that can take the tile, and adds a page when none can. Space is
// not given back tile by tile; it returns when a whole page is replaced or the atlas is reset.
std::optional<GlyphAtlas::Tile> GlyphAtlas::allocate(std::uint32_t w, std::uint32_t h) {
    const std::uint32_t sh = shelf_height(h);
    auto on = [&](std::uint32_t index) -> std::optional<Tile> {
        Page& page = pages_[index];
        // The lowest shelf the tile fits, at most a quarter taller.
        Shelf* best = nullptr;
        // A tile 13 pixels high asks for a shelf of 16 and accepts heights from 16 to 16 + 4 + 4 =
        // 24. Without the upper limit, low tiles would use up the width of tall shelves.
        for (Shelf& s : page.shelves)
            if (s.height >= sh && s.height <= sh + sh / 4 + 4 && s.x + w <= kPageSide &&
                (!best || s.height < best->height))
                best = &s;
        if (best) {
            Tile t{index, {best->x, best->y, best->x + w, best->y + h}};
            best->x += w;
            return t;
        }
        if (page.bottom + sh > kPageSide || w > kPageSide) return std::nullopt;
        // The new shelf starts with its first tile already counted, so the next one begins at x =
        // w.
        page.shelves.push_back(Shelf{page.bottom, sh, w});
        Tile t{index, {0, page.bottom, w, page.bottom + h}};
        page.bottom += sh;
        return t;
    };
    for (std::uint32_t i = 0; i < pages_.size(); ++i)
        if (auto t = on(i)) return t;
    // Giving nothing here makes place() mark the atlas as full.
    if (pages_.size() >= kMostPages || !hooks_.make_page) return std::nullopt;
    auto texture = hooks_.make_page(kPageSide, kPageSide);
    if (!texture || !*texture) return std::nullopt;
    pages_.push_back(Page{std::move(*texture), {}, 0});
    return on(static_cast<std::uint32_t>(pages_.size() - 1));
}

// Paints all tiles queued by place(), one picture for each pair of page and quality. The pages
// must not have changed their numbers since the tiles were queued.
void GlyphAtlas::paint_pending() {
    if (pending_.empty()) return;
    std::vector<Pending> work = std::exchange(pending_, {});
    // Brings each group together, which the loop below relies on: it ends a group at the first
    // tile with another page or quality.
    std::stable_sort(work.begin(), work.end(), [](const Pending& a, const Pending& b) {
        return std::tuple(a.tile.page, a.quality) < std::tuple(b.tile.page, b.quality);
    });
    std::vector<GlyphPainter::Item> items;
    std::vector<pennon_render::PixelRegion> regions;
    for (std::size_t start = 0; start < work.size();) {
        std::size_t end = start;
        // Grows to the rectangle around all tiles of the group. It can also span older tiles of
        // the page, where the painted picture is transparent, so the hook is given the group's own
        // regions next to the area.
        pennon_render::PixelRegion area = work[start].tile.region;
        while (end < work.size() && work[end].tile.page == work[start].tile.page &&
               work[end].quality == work[start].quality)
            area.union_with(work[end++].tile.region);
        // One picture of the group's tiles at their places on the page.
        items.clear();
        for (std::size_t i = start; i < end; ++i) {
            const Pending& p = work[i];
            pennon_render::Matrix m = p.matrix;
            // Puts the glyph's whole pixel at the tile's place less its offset. A tile at 120 in
            // an area from 100, with offset -1 and rest 5, gets (120 - 100 + 1) * 20 + 5 = 425
            // twips, so its box begins at pixel 20 of the picture.
            m.tx = swf::Twips{static_cast<std::int32_t>(
                (std::int64_t{p.tile.region.x_min} - area.x_min - p.tile.ox) * kTwips + p.matrix.tx.get())};
            m.ty = swf::Twips{static_cast<std::int32_t>(
                (std::int64_t{p.tile.region.y_min} - area.y_min - p.tile.oy) * kTwips + p.matrix.ty.get())};
            items.push_back({p.outline.get(), m});
        }
        const std::uint32_t w = area.width(), h = area.height();
        const auto rows = painter_->paint(items, w, h, work[start].quality, GlyphPainter::PaintAs::Outlines);
        const auto& page = pages_[work[start].tile.page].texture;
        if (rows && rows->size() >= std::size_t{w} * h * 4 && hooks_.write) {
            regions.clear();
            for (std::size_t i = start; i < end; ++i) regions.push_back(work[i].tile.region);
            hooks_.write(page, regions, area, *rows, w * 4);
        }
        start = end;
    }
}

// Paints the items into a texture of their own straight away, or returns a kept one with an equal
// key. A picture found this way uses none of the frame's allowance.
std::optional<pennon_render::BitmapHandle> GlyphAtlas::paint_picture(std::span<const GlyphPainter::Item> items,
                                                                     std::uint32_t width, std::uint32_t height,
                                                                     pennon_render::StageQuality quality,
                                                                     GlyphPainter::PaintAs as) {
    if (!painter_ || !hooks_.make_page || !hooks_.write || width == 0 || height == 0) return std::nullopt;
    KeptPicture kept;
    kept.key.reserve(1 + items.size() * 4);
    kept.key.push_back(std::uint64_t{width} << 32 | std::uint64_t{height} << 16 |
                       std::uint64_t{static_cast<std::uint8_t>(quality)} << 8 | static_cast<std::uint8_t>(as));
    bool keepable = true;
    for (const GlyphPainter::Item& item : items) {
        const pennon_render::Matrix& m = item.matrix;
        // An id of 0 identifies no outline, so different items could share a key; a single such
        // item keeps the whole picture out of the store.
        keepable = keepable && item.id != 0;
        kept.key.push_back(item.id);
        kept.key.push_back(std::uint64_t{std::bit_cast<std::uint32_t>(m.a)} << 32 | std::bit_cast<std::uint32_t>(m.b));
        kept.key.push_back(std::uint64_t{std::bit_cast<std::uint32_t>(m.c)} << 32 | std::bit_cast<std::uint32_t>(m.d));
        kept.key.push_back(std::uint64_t{static_cast<std::uint32_t>(m.tx.get())} << 32 |
                           static_cast<std::uint32_t>(m.ty.get()));
    }
    // The hash is a quick way to rule pictures out; the full keys decide.
    for (const std::uint64_t k : kept.key) kept.hash = (kept.hash ^ k) * 0x100000001b3ull + (kept.hash >> 29);
    if (keepable)
        for (KeptPicture& p : pictures_)
            if (p.hash == kept.hash && p.key == kept.key) {
                // Marks the picture as drawn in this frame, without which begin_frame() would drop
                // it.
                p.used = frame_;
                return p.picture;
            }
    // Out of the frame's share of new pictures' pixels.
    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (picture_pixels_ + pixels > kPicturePixelsPerFrame) return std::nullopt;
    // Charged before painting, so an attempt that fails further down has used its share as well.
    picture_pixels_ += pixels;
    const auto rows = painter_->paint(items, width, height, quality, as);
    // Checked before a texture is made, so a failed or short painting leaves no unwritten texture
    // behind.
    if (!rows || rows->size() < std::size_t{width} * height * 4) return std::nullopt;
    auto picture = hooks_.make_page(width, height);
    if (!picture || !*picture) return std::nullopt;
    const pennon_render::PixelRegion whole{0, 0, width, height};
    hooks_.write(*picture, std::span(&whole, 1), whole, *rows, width * 4);
    if (keepable) {
        kept.pixels = pixels;
        // The store and the caller each hold the handle, so dropping the kept picture later does
        // not take it from the caller.
        kept.picture = *picture;
        kept.used = frame_;
        keep_picture(std::move(kept));
    }
    return picture;
}

void GlyphAtlas::keep_picture(KeptPicture kept) {
    // A picture larger than the whole bound would empty the store and still not fit. It is not
    // kept, but the caller still gets to draw it.
    if (kept.pixels > kMostKeptPicturePixels) return;
    // Past the bound, the pictures drawn from longest ago go first.
    while (kept_pixels_ + kept.pixels > kMostKeptPicturePixels && !pictures_.empty()) {
        const auto oldest =
            std::min_element(pictures_.begin(), pictures_.end(),
                             [](const KeptPicture& a, const KeptPicture& b) { return a.used < b.used; });
        // The total follows every removal and addition, since the loop condition rests on it.
        kept_pixels_ -= oldest->pixels;
        pictures_.erase(oldest);
    }
    kept_pixels_ += kept.pixels;
    pictures_.push_back(std::move(kept));
}

// Has to come before the frame's first placement. All tests below compare with the new frame
// number, so the order of the first lines matters.
void GlyphAtlas::begin_frame() {
    new_pixels_ = 0;
    picture_pixels_ = 0;
    ++frame_;
    // A picture not drawn last frame is let go of, as is one of a lost device.
    std::erase_if(pictures_, [&](const KeptPicture& p) {
        // When the frame number has just become 10, a picture used in frame 9 stays and one last
        // used in frame 8 goes.
        const bool gone = p.used + 1 < frame_ || !p.picture || p.picture->needs_remaking();
        if (gone) kept_pixels_ -= p.pixels;
        return gone;
    });
    const bool lost = std::any_of(pages_.begin(), pages_.end(),
                                  [](const Page& p) { return !p.texture || p.texture->needs_remaking(); });
    // Tiles refer to pages by index, so one lost page is answered by starting over instead of by
    // patching single entries.
    if (lost) return reset();
    // Pages with room left are kept as they are, and their tiles go on serving later frames.
    if (!full_ || pages_.empty()) return;
    full_ = false;
    // A fresh texture: draws already made may still read the old one.
    const auto oldest = static_cast<std::uint32_t>(
        std::min_element(pages_.begin(), pages_.end(), [](const Page& a, const Page& b) { return a.used < b.used; }) -
        pages_.begin());
    auto texture = hooks_.make_page ? hooks_.make_page(kPageSide, kPageSide) : std::nullopt;
    // Without a new texture there is nowhere to put further tiles, so everything is dropped and
    // page space is asked for again at the next placement.
    if (!texture || !*texture) return reset();
    // These tiles point to places on the old texture. Their glyphs are queued afresh when next
    // placed, while the tiles of the other pages stay valid because no index shifts.
    std::erase_if(tiles_, [&](const auto& entry) { return entry.second.page == oldest; });
    // Tiles still waiting for the old page would otherwise be painted over places that the empty
    // page may hand out again.
    std::erase_if(pending_, [&](const Pending& p) { return p.tile.page == oldest; });
    // Marked as used now, so the fresh page is not at once the oldest.
    pages_[oldest] = Page{std::move(*texture), {}, 0, frame_};
}

// Tiles and queued work hold page indexes, so they are cleared together with the pages. The frame
// number and the amounts already spent in the frame stay as they are.
void GlyphAtlas::reset() {
    tiles_.clear();
    pictures_.clear();
    kept_pixels_ = 0;
    pages_.clear();
    pending_.clear();
    full_ = false;
}

}  // namespace pennon_render_gpu
