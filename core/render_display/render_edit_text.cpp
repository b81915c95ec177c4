// A text field drawn: background and border, the text area's mask when the
// text does not fit inside it, the selection highlight, every visible box's
// glyphs (selected glyphs in their own white), underlines and bullets.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "core/display/kinds.hpp"
#include "core/font/font.hpp"
#include "core/font/glyph_shape.hpp"
#include "core/library/layout_fonts.hpp"
#include "core/library/library.hpp"
#include "core/render_display/bounds_memo.hpp"
#include "core/render_display/glyph_draw.hpp"
#include "core/render_display/layout_debug_boxes.hpp"
#include "core/render_display/mask_scroll.hpp"
#include "core/render_display/render_context.hpp"
#include "core/render_display/render_text.hpp"
#include "core/text/edit_text.hpp"
#include "platform/clock.hpp"
#include "render/shape_distill.hpp"
#include "swf/value_types.hpp"

namespace pennon_render_display {
namespace {

using pennon_render::Matrix;
using pennon_text::EditTextData;
using pennon_text::EditTextFlag;
using pennon_text::LayoutBox;
using pennon_text::LayoutLine;
using Tw = swf::Twips;

// Rounds half to even in the default rounding mode, so 2.5 gives 2 and 3.5 gives 4. The limits are
// tested before the cast, because casting a double outside the 32-bit range is undefined; NaN
// becomes 0.
std::int32_t sat_round(double v) {
    if (std::isnan(v)) return 0;
    v = std::nearbyint(v);
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// The sum is made in 64 bits and then clamped. Callers also pass 0 as `b` just to bring a 64-bit
// product back into range.
std::int32_t add_sat(std::int64_t a, std::int64_t b) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(a + b, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// (x, y) through the top matrix: the linear part in f32 rounded, then the translation.
std::pair<std::int32_t, std::int32_t> through(const Matrix& m, double x, double y) {
    const float fx = m.a * static_cast<float>(x) + m.c * static_cast<float>(y);
    const float fy = m.b * static_cast<float>(x) + m.d * static_cast<float>(y);
    // The translation is added as an integer after rounding, since a 32-bit float holds each whole
    // number exactly only up to 2^24 and a far translation would lose single twips.
    return {add_sat(sat_round(fx), m.tx.get()), add_sat(sat_round(fy), m.ty.get())};
}

// A w x h pixel rectangle at (x, y) under the top matrix.
Matrix rect_under(const Matrix& m, double x, double y, double w, double h) {
    // Position and size have different units: x and y are twips, w and h pixels. The first column
    // is scaled by the width and the second by the height, so the rectangle keeps the turn and
    // skew of `m`.
    Matrix r;
    r.a = m.a * static_cast<float>(w);
    r.b = m.b * static_cast<float>(w);
    r.c = m.c * static_cast<float>(h);
    r.d = m.d * static_cast<float>(h);
    auto [tx, ty] = through(m, x, y);
    r.tx = Tw{tx};
    r.ty = Tw{ty};
    return r;
}

// True when the vector (x, y) lies along either axis, within 0.001: (5, 0) and (0, 3) pass, (0.6,
// 0.6) does not. The zero vector passes as well.
bool axis_aligned(float x, float y) { return std::abs(x) < 0.001f || std::abs(y) < 0.001f; }
float round_edge(float c) { return std::nearbyint(c - 0.35f); }

// Lines, carets and field rectangles land on whole pixels.
Matrix snap_decoration(Matrix m, pennon_render::StageQuality quality) {
    // At low quality only the position is rounded, to the nearest pixel: 29 twips are 1.45 pixels
    // and land on 20. The linear part stays as it is.
    if (quality == pennon_render::StageQuality::Low) {
        m.tx = Tw{add_sat(std::int64_t{sat_round(m.tx.to_pixels())} * swf::Twips::kTwipsPerPixel, 0)};
        m.ty = Tw{add_sat(std::int64_t{sat_round(m.ty.to_pixels())} * swf::Twips::kTwipsPerPixel, 0)};
        return m;
    }
    // Above low quality a positive position moves on to the next pixel only from 18 twips of 20:
    // 37 + 2 = 39 gives 20, while 38 + 2 = 40 gives 40. The addition is 64-bit so that it cannot
    // overflow near the limit.
    m.tx = Tw{static_cast<std::int32_t>((std::int64_t{m.tx.get()} + 2) / swf::Twips::kTwipsPerPixel *
                                        swf::Twips::kTwipsPerPixel)};
    m.ty = Tw{static_cast<std::int32_t>((std::int64_t{m.ty.get()} + 2) / swf::Twips::kTwipsPerPixel *
                                        swf::Twips::kTwipsPerPixel)};
    // Both flags are taken before anything is rounded. Tested after its rounding, a slanted column
    // such as (0.6, 0.6) would have become (0, 0) and pass as aligned.
    const bool u_axis = axis_aligned(m.a, m.b), v_axis = axis_aligned(m.c, m.d);
    if (v_axis) {
        m.a = round_edge(m.a);
        m.b = round_edge(m.b);
    }
    if (u_axis) {
        m.c = round_edge(m.c);
        m.d = round_edge(m.d);
    }
    return m;
}

// Maps a colour byte to 8.8 fixed point, where 256 is 1.0: 255 gives 65407 / 255 = 256, exactly
// full, and 128 gives 32895 / 255 = 129. Adding 127 rounds to nearest.
swf::Fixed8 glyph_multiplier(std::uint8_t v) {
    return swf::Fixed8::from_bits(static_cast<std::int16_t>((256 * v + 127) / 255));
}

// The glyph's shape registered with this renderer: SWF outlines and font-file paths.
pennon_render::ShapeHandle field_glyph_handle(const pennon_font::Glyph& glyph, RenderContext& ctx) {
    if (glyph.swf_shape()) return static_glyph_handle(glyph, ctx);
    const auto* path = glyph.path();
    // A null handle means there is nothing to draw; render_layout_box checks for it.
    if (!path || path->commands.empty()) return nullptr;
    // The glyph keeps one handle together with the renderer it was made for. Drawing with another
    // renderer registers the path again and replaces the entry, so handle and owner must be set
    // together.
    if (glyph.render_handle && glyph.render_owner == &ctx.renderer && !glyph.render_handle->needs_remaking())
        return glyph.render_handle;
    pennon_render::NullBitmapSource no_bitmaps;
    auto handle =
        ctx.renderer.register_shape(pennon_render::DistilledShape::from(pennon_font::shape_of_path(*path)), no_bitmaps);
    glyph.render_handle = handle;
    glyph.render_owner = &ctx.renderer;
    return handle;
}

// A half-open range [lo, hi) of indices into the whole field's text, with lo not above hi.
struct Selection {
    std::size_t lo = 0, hi = 0;
};

// What box_run finds out about one box. `pen` points either into the layout box or at this
// object's own `bullet_pen`, so a filled bullet run must not be copied or moved: the copy would
// still point at the old object. The layout must also outlive it.
struct BoxRun {
    pennon_wstr::WStr text;
    std::size_t start = 0;
    const pennon_text::TextRunParams* params = nullptr;
    const pennon_text::FontSet* fonts = nullptr;
    std::vector<std::int32_t> bullet_pen;
    const std::vector<std::int32_t>* pen = nullptr;
};

// The text, run and pens of a box; false when its range is not in the text.
bool box_run(const EditTextData& e, const LayoutBox& box, BoxRun& run) {
    // Static storage outlives the call, so the run's text may go on referring to it.
    static const std::uint16_t bullet[1] = {0x2022};
    if (const auto* t = box.text()) {
        const auto& spans = e.spans();
        // Displayed text, when there is some, stands in for the field's real text, and the boxes'
        // ranges are checked and cut against whichever was chosen.
        const auto whole =
            spans.displayed_text().is_empty() ? spans.text().as_wstr() : spans.displayed_text().as_wstr();
        if (t->start > t->end || t->end > whole.len()) return false;
        run.text = whole.slice(static_cast<std::uint32_t>(t->start), static_cast<std::uint32_t>(t->end));
        run.start = t->start;
        run.params = &t->params;
        run.fonts = t->font_set.get();
        run.pen = &t->pen;
    } else {
        // A box without text is taken to be a bullet, with no further test. Its pens are worked
        // out here, where a text box brings its own.
        const auto* b = box.bullet();
        run.text = pennon_wstr::WStr::from_wide(bullet);
        run.params = &b->params;
        run.fonts = b->font_set.get();
        run.fonts->evaluate(run.text, *run.params, run.bullet_pen);
        run.pen = &run.bullet_pen;
    }
    // Callers rely on this: render_layout_box reads the main font without testing it for null.
    return run.fonts->main() != nullptr;
}

// Each glyph of a box with its glyph matrix (relative to the box) and text index.
template <class F>
void for_each_glyph(const LayoutBox& box, const BoxRun& run, F&& f) {
    // The size is in twips, like the ascent and the pens.
    const std::int32_t h = run.params->size;
    const std::int32_t ascent = run.fonts->ascent_descent(h).first;
    for (std::uint32_t i = 0; i < run.text.len();) {
        // `len` is the character's length in code units, so a character of two units yields one
        // glyph and the index steps over both. A character without a glyph still advances the
        // index, keeping the later pens in step.
        auto [c, len] = pennon_text::char_at(run.text, i);
        auto [glyph, font] = run.fonts->glyph_for(c);
        if (glyph) {
            // Dividing the text size by the font's scale turns glyph units into twips: size 240
            // with a scale of 1024 gives a factor of about 0.234. The scale is also handed to the
            // callback for draw_fitted_glyph.
            const float scale = font->glyph_source() == pennon_font::GlyphSource::Empty ? 1.0f : font->scale();
            Matrix m;
            m.a = m.d = static_cast<float>(h) / scale;
            // A pen entry is the position after its code unit, so a glyph starts at the entry
            // before its own: with pens 120 and 250, the first glyph sits at 0 and the second at
            // 120.
            m.tx = Tw{i == 0 ? 0 : (*run.pen)[i - 1]};
            // A raster's offset is from the baseline-free glyph origin.
            m.ty = Tw{glyph->swf_shape() || glyph->path() ? ascent : 0};
            f(*glyph, m, box.text() ? run.start + i : std::size_t{i}, scale);
        }
        i += len;
    }
}

// The glyph's outline bounds in its own units; none when it has no outline.
std::optional<swf::Rectangle<Tw>> glyph_bounds(const pennon_font::Glyph& glyph) {
    // The result is in the glyph's own units and needs the matrix from for_each_glyph to become
    // twips.
    if (auto* outline = glyph.swf_shape()) return outline->shape_and_hull(glyph.bounds).hull;
    if (const auto* path = glyph.path(); path && !path->commands.empty()) return path->bounds;
    return std::nullopt;
}

// A caret found while boxes are drawn, kept until the mask is gone. Its matrix already includes
// the whole transform stack, so it can be drawn after the stack is popped.
struct CaretLine {
    swf::Color color;
    Matrix matrix;
};

// `caret`: the caret's text index when the selection is a visible caret; the
// box holding it replaces `held`, which the field draws last.
void render_layout_box(const EditTextData& e, const LayoutBox& box, const LayoutLine& line,
                       std::optional<Selection> selection, std::optional<std::size_t> caret,
                       std::optional<CaretLine>& held, RenderContext& ctx) {
    BoxRun run;
    if (!box_run(e, box, run)) return;
    const auto* params = run.params;
    const std::int32_t ascent = run.fonts->ascent_descent(params->size).first;
    // The glyphs are white, so multiplying by the run's colour yields the text colour; a red of
    // 128 becomes 129 / 256, about half.
    swf::ColorTransform run_color;
    run_color.r_multiply = glyph_multiplier(params->r);
    run_color.g_multiply = glyph_multiplier(params->g);
    run_color.b_multiply = glyph_multiplier(params->b);
    run_color.a_multiply = glyph_multiplier(params->a);
    // Small embedded text and advanced anti-aliasing may draw fitted rasters.
    GlyphFit fit;
    // Advanced fitting wins when both conditions hold. For small text the second value follows the
    // stage quality: 1 at low, 2 at medium, 4 at anything else.
    if (e.anti_alias_type() == 1 && e.has_flag(EditTextFlag::USE_OUTLINES)) {
        fit = {GlyphFit::Mode::Advanced, e.grid_fit_type()};
    } else if (params->normal_anti_alias && run.fonts->main()->small_text) {
        const auto q = ctx.quality;
        fit = {GlyphFit::Mode::SmallText, std::uint8_t(q == pennon_render::StageQuality::Low      ? 1
                                                       : q == pennon_render::StageQuality::Medium ? 2
                                                                                                  : 4)};
    }
    for_each_glyph(box, run, [&](const pennon_font::Glyph& glyph, const Matrix& m, std::size_t index, float scale) {
        // A matrix scale that is not positive falls back to the default fit.
        const GlyphFit g = m.a > 0 ? fit : GlyphFit{};
        const auto* raster = glyph.atlas_glyph();
        pennon_render::ShapeHandle handle;
        // With no raster and no fitting the outline is the only way to draw, so a glyph without
        // one is skipped here, before the push that would need a matching pop. Otherwise
        // registering the outline waits until fitting has failed, which saves shapes that are
        // never drawn.
        if (!raster && g.mode == GlyphFit::Mode::None && !(handle = field_glyph_handle(glyph, ctx))) return;
        pennon_render::Transform t;
        t.matrix = m;
        // A selected glyph keeps its own white.
        if (!(selection && selection->lo <= index && index < selection->hi)) t.color_transform = run_color;
        ctx.transform_stack.push(t);
        if (raster) {
            draw_atlas_glyph(*raster, ctx);
        } else if (!draw_fitted_glyph(glyph, scale, g, ctx)) {
            if (!handle) handle = field_glyph_handle(glyph, ctx);
            if (handle) ctx.commands.render_shape(std::move(handle), ctx.transform_stack.transform());
        }
        ctx.transform_stack.pop();
    });

    // The caret at the end of a line's last box belongs to that box.
    if (const auto* t = box.text(); t && caret && t->start <= *caret && *caret < t->end + (box.is_last ? 1 : 0)) {
        // The caret's offset within the box, limited to the text: a box starting at 5 with the
        // caret at 7 gives k = 2, and the caret stands at the second pen, just after the second
        // code unit. At k = 0, or without pens, it stands at the box's left edge.
        const std::size_t k = std::min<std::size_t>(*caret - t->start, run.text.len());
        const double x = k == 0 || run.pen->empty() ? 0 : (*run.pen)[std::min(k, run.pen->size()) - 1];
        const auto [asc, desc] = run.fonts->ascent_descent(params->size);
        // Ascent and descent are twips, the line's length is pixels: 180 + 60 gives 12.
        const float h = static_cast<float>((double(asc) + desc) / swf::Twips::kTwipsPerPixel);
        const Matrix& top = ctx.transform_stack.transform().matrix;
        // The unit line turned to run down the box for h pixels.
        const float la = -4.37114e-8f, lb = h, lc = -1.0f, ld = -4.37114e-8f * h;
        Matrix m;
        // The top matrix times the turned line. Under an unscaled top with h = 12 this comes to a
        // near 0, b = 12, c = -1 and d near 0.
        m.a = top.a * la + top.c * lb;
        m.b = top.b * la + top.d * lb;
        m.c = top.a * lc + top.c * ld;
        m.d = top.b * lc + top.d * ld;
        const auto [ox, oy] = through(top, x, 0);
        m.tx = Tw{ox};
        m.ty = Tw{oy};
        m = snap_decoration(m, ctx.quality);
        // The half pixel upwards comes after snapping, which would otherwise round it away: a
        // snapped 40 becomes 30.
        m.ty = Tw{add_sat(m.ty.get(), -10)};
        held = CaretLine{swf::Color{params->r, params->g, params->b, params->a}, m};
    }

    if (const auto* t = box.text(); t && t->underline) {
        const Matrix& top = ctx.transform_stack.transform().matrix;
        const double w = (static_cast<double>(box.bounds.x_max) - box.bounds.x_min) / swf::Twips::kTwipsPerPixel;
        // The underline sits half the line's descent below the baseline: ascent 180 and descent 60
        // put it at 210 twips from the box's top.
        Matrix m = rect_under(top, 0, double(ascent) + line.descent / 2, w, 1);
        ctx.commands.draw_line(swf::Color{params->r, params->g, params->b, params->a}, snap_decoration(m, ctx.quality));
    }
}

// Lines [first, end) that drawing visits.
std::pair<std::size_t, std::size_t> drawn_lines(const EditTextData& e, const pennon_text::LayoutRect& b) {
    const auto& lines = e.layout().lines;
    // The scroll position counts lines from 1, so 1 gives index 0; a 0 is treated like 1.
    const std::size_t first = std::max<std::size_t>(e.scroll(), 1) - 1;
    std::size_t end = lines.size();
    // The range is cut short only for embedded fonts. For other fields it runs to the last line,
    // and box_visible in draw_field leaves out the boxes below the field.
    if (e.has_flag(EditTextFlag::USE_OUTLINES) && e.embedded_font_type == pennon_font::FontType::Embedded &&
        !e.layout().uses_device_font) {
        // The lowest bottom edge a line may have: with the first line at 0 and a field 2000 twips
        // high, the limit is 1920, and the first line reaching below that ends the range without
        // being included.
        const std::int64_t limit =
            (first < lines.size() ? lines[first].bounds.y_min : 0) - 80 + (std::int64_t{b.y_max} - b.y_min);
        end = lines.empty() ? 1 : lines.back().index + 1;
        for (const auto& l : lines)
            if (l.bounds.y_max > limit) {
                end = std::max<std::size_t>(l.index, 1);
                break;
            }
    }
    // The first line is kept even when it alone is taller than the field. The end may therefore
    // lie past the last line; draw_field clamps it before indexing.
    return {first, std::max(end, first + 1)};
}

void draw_field(EditTextData& e, RenderContext& ctx);

}  // namespace

// Draws a field through its display object. The order matters: a new layout for the device scale
// comes first, then the object's bounds are brought up to date, then culling decides, and only
// then is the field drawn. Culling earlier would judge the field by its old bounds.
void render_edit_text(const pennon_display::DisplayObject& o, RenderContext& ctx) {
    const auto& leaf = *o.as<pennon_display::LeafRecord>();
    if (!leaf.edit_text) return;
    EditTextData& e = *leaf.edit_text;
    // Remembered so that a change shows whether update_device_scale laid the field out again.
    const auto generation = e.layout_generation;
    // Fonts given by the caller come first. Otherwise a context is built from the library, but
    // only for a layout that depends on the scale; with neither, the field keeps its layout.
    if (ctx.fonts) {
        e.update_device_scale(*ctx.fonts);
    } else if (ctx.library && ctx.ui && e.layout_scale_dependent()) {
        // The fonts of the field's movie, as the update context finds them.
        const auto movie = ctx.library->library_for_movie(o.base().movie);
        pennon_library::LibraryLayoutContext fonts(*ctx.library, movie ? movie->get() : nullptr, ctx.ui,
                                                   pennon_library::text_stage_scale(*ctx.library, ctx.renderer));
        e.update_device_scale(fonts);
    }
    const auto& b = e.bounds();
    // An autosized field laid out again may have new bounds; culling and hit
    // tests read the object's.
    if (e.layout_generation != generation && ctx.mc) {
        const pennon_display::Rect r{Tw{b.x_min}, Tw{b.x_max}, Tw{b.y_min}, Tw{b.y_max}};
        // Unchanged bounds are not written, which also spares the memo: clearing it makes later
        // bounds queries walk their subtrees again.
        if (!(leaf.bounds == r)) {
            o.as<pennon_display::LeafRecord>().write(*ctx.mc).bounds = r;
            // Subtrees walked before hold the old bounds.
            if (ctx.bounds_memo) ctx.bounds_memo->clear();
        }
    }
    if (leaf_is_off_screen(o, ctx)) return;
    draw_field(e, ctx);
}

// The way in for a field without a display object: there is no culling and no record whose bounds
// would need updating.
void render_edit_text_data(EditTextData& e, RenderContext& ctx) {
    if (ctx.fonts) e.update_device_scale(*ctx.fonts);
    draw_field(e, ctx);
}

namespace {

// Draws in a fixed order: background and border, then under the optional mask the selection
// highlights, the boxes and the debug boxes, and last the caret. The mask's area and the alignment
// shift are worked out from the matrix as it stands before the layout matrix is pushed.
void draw_field(EditTextData& e, RenderContext& ctx) {
    const pennon_text::LayoutRect b = e.bounds();
    const Matrix top = ctx.transform_stack.transform().matrix;
    const swf::ColorTransform& color = ctx.transform_stack.transform().color_transform;
    const bool outlines = e.has_flag(EditTextFlag::USE_OUTLINES);
    // Device text is drawn only upright.
    if (!outlines && !(std::abs(top.b) < 0.006f && std::abs(top.c) < 0.006f && top.a > 0 && top.d > 0)) return;

    if (e.has_flag(EditTextFlag::HAS_BACKGROUND) || e.has_flag(EditTextFlag::BORDER)) {
        // The rectangle and line commands take a plain colour, so the colour transform is applied
        // here.
        const swf::Color bg = color * e.background_color, bc = color * e.border_color;
        if (!outlines) {
            // Without outlines the box is made upright from the extremes of its four mapped
            // corners. Position and size are rounded separately, so moving the field does not
            // change the box's size in pixels: a left edge at 33 twips goes to 40, and a width of
            // 1985 twips becomes 99 pixels whatever the position.
            std::int32_t xs[4], ys[4];
            const double cx[4] = {double(b.x_min), double(b.x_max), double(b.x_min), double(b.x_max)};
            const double cy[4] = {double(b.y_min), double(b.y_min), double(b.y_max), double(b.y_max)};
            for (int k = 0; k < 4; ++k) std::tie(xs[k], ys[k]) = through(top, cx[k], cy[k]);
            const double X0 = *std::min_element(xs, xs + 4), X1 = *std::max_element(xs, xs + 4);
            const double Y0 = *std::min_element(ys, ys + 4), Y1 = *std::max_element(ys, ys + 4);
            const std::int32_t x =
                add_sat(std::int64_t{sat_round(X0 / swf::Twips::kTwipsPerPixel)} * swf::Twips::kTwipsPerPixel, 0);
            const std::int32_t y =
                add_sat(std::int64_t{sat_round(Y0 / swf::Twips::kTwipsPerPixel)} * swf::Twips::kTwipsPerPixel, 0);
            const float w = static_cast<float>(sat_round((X1 - X0) / swf::Twips::kTwipsPerPixel));
            const float h = static_cast<float>(sat_round((Y1 - Y0) / swf::Twips::kTwipsPerPixel));
            if (e.has_flag(EditTextFlag::HAS_BACKGROUND)) {
                Matrix m;
                m.a = w;
                m.d = h;
                m.tx = Tw{x};
                m.ty = Tw{y};
                ctx.commands.draw_rect(bg, m);
            }
            if (e.has_flag(EditTextFlag::BORDER)) {
                // The top and bottom border lines, starting half a pixel to the left of the box.
                Matrix hz;
                hz.a = w;
                hz.tx = Tw{add_sat(x, -10)};
                hz.ty = Tw{y};
                ctx.commands.draw_line(bc, hz);
                // `h` was rounded to a whole number above, so the cast drops nothing.
                hz.ty = Tw{add_sat(y, std::int64_t(h) * swf::Twips::kTwipsPerPixel)};
                ctx.commands.draw_line(bc, hz);
                Matrix vt;
                // The unit line turned a quarter and stretched to `h` pixels for the left and
                // right sides, starting half a pixel above the box.
                vt.a = -4.37114e-8f;
                vt.b = h;
                vt.c = -1;
                vt.d = -4.37114e-8f * h;
                vt.tx = Tw{x};
                vt.ty = Tw{add_sat(y, -10)};
                ctx.commands.draw_line(bc, vt);
                vt.tx = Tw{add_sat(x, std::int64_t(w) * swf::Twips::kTwipsPerPixel)};
                ctx.commands.draw_line(bc, vt);
            }
        } else {
            // With outlines the whole matrix is kept, so the box turns with the field and is only
            // snapped.
            const Matrix m = snap_decoration(
                rect_under(top, b.x_min, b.y_min, (double(b.x_max) - b.x_min) / swf::Twips::kTwipsPerPixel,
                           (double(b.y_max) - b.y_min) / swf::Twips::kTwipsPerPixel),
                ctx.quality);
            if (e.has_flag(EditTextFlag::HAS_BACKGROUND)) ctx.commands.draw_rect(bg, m);
            if (e.has_flag(EditTextFlag::BORDER)) ctx.commands.draw_line_rect(bc, m);
        }
    }

    // Pixel alignment of upright embedded text.
    double dx = 0, dy = 0;
    // The shift is in the field's own units, hence the division by the scale. With tx = 47 the
    // nearest whole pixel is 40, so dx is -7 at scale 1 and -4 at scale 2, where -3.5 rounds away
    // from zero. A turned, skewed or mirrored field is not shifted.
    if (top.b == 0 && top.c == 0 && top.a > 0 && top.d > 0 && outlines) {
        const double tx = top.tx.get(), ty = top.ty.get();
        if (e.anti_alias_type() == 1) {
            dx = std::round((std::round(tx / swf::Twips::kTwipsPerPixel) * swf::Twips::kTwipsPerPixel - tx) / top.a);
            dy = std::round((std::round(ty / swf::Twips::kTwipsPerPixel) * swf::Twips::kTwipsPerPixel - ty) / top.d);
        } else if (e.has_small_text()) {
            // Small text goes up to the next pixel from 8 twips of 20 rather than from 10: 49 + 12
            // = 61 gives 60, while 47 + 12 = 59 gives 40.
            dx = std::round((std::floor((tx + 12) / swf::Twips::kTwipsPerPixel) * swf::Twips::kTwipsPerPixel - tx) /
                            top.a);
            dy = std::round((std::floor((ty + 12) / swf::Twips::kTwipsPerPixel) * swf::Twips::kTwipsPerPixel - ty) /
                            top.d);
        }
    }

    const pennon_text::FieldMatrix L = e.layout_to_local_matrix();
    Matrix lm;
    lm.a = static_cast<float>(L.a);
    lm.b = static_cast<float>(L.b);
    lm.c = static_cast<float>(L.c);
    lm.d = static_cast<float>(L.d);
    // Only this matrix carries the alignment shift; the mask test below uses the unshifted one.
    lm.tx = Tw{sat_round(L.tx + dx)};
    lm.ty = Tw{sat_round(L.ty + dy)};

    auto [first, end] = drawn_lines(e, b);
    const auto& lines = e.layout().lines;
    const bool focus = e.has_text_focus();
    const bool editable_focus = focus && !e.has_flag(EditTextFlag::READ_ONLY);
    // The line holding a focused input field's caret is drawn too.
    if (const auto& sel = e.selection(); editable_focus && sel) {
        // Searches from the back for the last line starting at or before the caret: with starts 0,
        // 10 and 25 and a caret at 12 it finds the second line. The range only grows, never
        // shrinks.
        for (std::size_t i = lines.size(); i-- > 0;)
            if (lines[i].start <= sel->to) {
                end = std::max(end, i + 1);
                break;
            }
    }
    // `end` can exceed the number of lines, so indexing uses `last`; the cached answer is still
    // keyed by `end`.
    const std::size_t last = std::min(end, lines.size());
    // A selection shows with text focus or when always shown; a caret only in
    // a focused input field, in the first half of each second of its blink.
    std::optional<Selection> selection;
    std::optional<std::size_t> caret;
    // A selection may run backwards, with `from` after `to`, so its ends are sorted before use.
    // Equal ends mean a caret, and selection and caret are never both set.
    if (const auto& sel = e.selection(); sel && sel->from != sel->to) {
        if (focus || e.has_flag(EditTextFlag::ALWAYS_SHOW_SELECTION))
            selection = Selection{std::min(sel->from, sel->to), std::max(sel->from, sel->to)};
    } else if (sel && editable_focus) {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(pennon_platform::now() - sel->blink_epoch).count();
        // 1300 ms after the epoch leaves 300 and shows the caret, 1700 ms leaves 700 and hides it.
        // An epoch still in the future shows it.
        if (elapsed < 0 || elapsed % 1000 < 500) caret = sel->to;
    }
    std::optional<CaretLine> caret_line;
    // The top of the line scrolled to, or 0 when the field is not scrolled or the position lies
    // past the last line.
    const std::int64_t scroll_top =
        e.scroll() >= 2 && e.scroll() - 1 < lines.size() ? lines[e.scroll() - 1].bounds.y_min : 0;
    // A box shows while its top, plus 40 twips, is not below the field's visible height: in a
    // field 400 twips high scrolled by 100, a box at 460 is drawn and one at 461 is not. The mask
    // test and the drawing loop must both use this same rule.
    auto box_visible = [&](const LayoutBox& box) {
        return std::int64_t{box.bounds.y_min} + 40 - scroll_top <= std::int64_t{b.y_max} - b.y_min;
    };

    // The mask, unless all drawn content through the layout matrix stays
    // inside the text area shrunk by a margin (the answer cached per inputs).
    bool masked = true;
    // The area scale divided by the longer axis, which is the smaller scale for an upright matrix:
    // 2 by 0.5 gives 1 / 2 = 0.5. A zero matrix gives NaN, which fails the next test and leaves
    // the text masked.
    const double s = std::abs(double(top.a) * top.d - double(top.b) * top.c) /
                     std::max(std::hypot(top.a, top.b), std::hypot(top.c, top.d));
    if (std::isfinite(s) && s >= 0.01) {
        // The margin is chosen in device pixels and converted to the field's twips: 1.25 pixels at
        // a scale of 0.5 give 50 twips. Advanced anti-aliasing and small text take wider ones.
        double px = 1.25;
        if (e.anti_alias_type() == 1 && outlines) px = 3.0;
        else if (e.anti_alias_type() != 1 && outlines && e.has_small_text()) px = 2.25;
        const std::int32_t margin =
            static_cast<std::int32_t>(std::clamp(std::trunc(px / s * swf::Twips::kTwipsPerPixel), -2.0e9, 2.0e9));
        auto& cache = e.inside_cache;
        // The same 40 twips at the left and right are left out of the mask rectangle further down;
        // the two must agree.
        const std::int32_t area_now[4] = {add_sat(b.x_min, 40), add_sat(b.x_max, -40), b.y_min, b.y_max};
        const double matrix_now[6] = {L.a, L.b, L.c, L.d, L.tx, L.ty};
        std::optional<std::pair<std::size_t, std::size_t>> sel_now;
        if (selection) sel_now = std::pair{selection->lo, selection->hi};
        // A result of 2 never matches, 1 means everything is inside and 0 means the mask is
        // needed. Whatever the test below depends on has to be compared here, or a stale answer
        // would leave text unclipped.
        const bool same = cache.result != 2 && cache.generation == e.layout_generation && cache.selection == sel_now &&
                          std::equal(area_now, area_now + 4, cache.area) && cache.first == first && cache.end == end &&
                          std::equal(matrix_now, matrix_now + 6, cache.matrix) && cache.margin == margin;
        if (same) {
            masked = cache.result == 0;
        } else {
            // In a field narrower than twice the margin the limits cross, every rectangle fails
            // and the mask stays.
            const double ax0 = double(area_now[0]) + margin, ax1 = double(area_now[1]) - margin;
            const double ay0 = double(area_now[2]) + margin, ay1 = double(area_now[3]) - margin;
            bool inside = true;
            auto test = [&](const Matrix& m, double x0, double y0, double x1, double y1) {
                // The rectangle through m and then the layout matrix.
                const double xs[2] = {x0, x1}, ys[2] = {y0, y1};
                for (double x : xs)
                    for (double y : ys) {
                        const double gx = m.a * x + m.c * y + m.tx.get(), gy = m.b * x + m.d * y + m.ty.get();
                        const double lx = L.a * gx + L.c * gy + L.tx, ly = L.b * gx + L.d * gy + L.ty;
                        // Written as a negated conjunction so that a NaN coordinate counts as
                        // outside.
                        if (!(lx >= ax0 && lx <= ax1 && ly >= ay0 && ly <= ay1)) inside = false;
                    }
            };
            for (std::size_t i = first; i < last && inside; ++i) {
                const auto& line = lines[i];
                if (selection) {
                    const std::size_t s0 = std::clamp(selection->lo, line.start, line.end);
                    const std::size_t e0 = std::clamp(selection->hi, line.start, line.end);
                    // The same rectangle as the highlight drawn later, leading included; a change
                    // to one must be made to the other.
                    if (s0 < e0) {
                        auto l0 = line.char_x_bounds(s0);
                        auto r0 = line.char_x_bounds(e0 - 1);
                        test(Matrix{}, l0 ? l0->first : line.bounds.x_min, line.bounds.y_min,
                             r0 ? r0->second : line.bounds.x_max,
                             double(line.bounds.y_max) + (e0 == selection->hi ? 0 : line.leading));
                    }
                }
                for (const auto& box : line.boxes) {
                    if (!inside) break;
                    if (!box_visible(box)) continue;
                    BoxRun run;
                    if (!box_run(e, box, run)) continue;
                    for_each_glyph(box, run, [&](const pennon_font::Glyph& glyph, Matrix m, std::size_t, float) {
                        if (!inside) return;
                        // A raster's extent is not known here: it is masked.
                        if (glyph.atlas_glyph()) {
                            inside = false;
                            return;
                        }
                        auto gb = glyph_bounds(glyph);
                        // A glyph without an outline cannot reach outside the area.
                        if (!gb) return;
                        // Glyph matrices are relative to their box, so the box's position is added
                        // by hand here; the drawing loop does it by pushing a transform.
                        m.tx = Tw{add_sat(m.tx.get(), box.bounds.x_min)};
                        m.ty = Tw{add_sat(m.ty.get(), box.bounds.y_min)};
                        test(m, gb->x_min.get(), gb->y_min.get(), gb->x_max.get(), gb->y_max.get());
                    });
                }
            }
            // The inputs are stored together with the result, as the comparison above needs all of
            // them from the same test.
            cache.generation = e.layout_generation;
            cache.selection = sel_now;
            std::copy(area_now, area_now + 4, cache.area);
            cache.first = first;
            cache.end = end;
            std::copy(matrix_now, matrix_now + 6, cache.matrix);
            cache.margin = margin;
            cache.result = inside ? 1 : 0;
            masked = !inside;
        }
    }
    // The mask follows the alignment shift of small text, but stays in place under advanced
    // anti-aliasing, where only the text moves.
    const double area_x = double(b.x_min) + 40 + ((e.anti_alias_type() == 1 && outlines) ? 0 : dx);
    const double area_y = double(b.y_min) + ((e.anti_alias_type() == 1 && outlines) ? 0 : dy);
    const Matrix area = rect_under(top, area_x, area_y, (double(b.x_max) - b.x_min - 80) / swf::Twips::kTwipsPerPixel,
                                   (double(b.y_max) - b.y_min) / swf::Twips::kTwipsPerPixel);
    if (masked) {
        // What is drawn between push_mask and activate_mask forms the mask, and everything up to
        // deactivate_mask is clipped by it.
        ctx.commands.push_mask();
        ctx.commands.draw_rect(swf::Color{255, 255, 255, 255}, area);
        ctx.commands.activate_mask();
    }

    // From here to the matching pop, drawing is in layout coordinates.
    ctx.transform_stack.push(pennon_render::Transform{lm, swf::ColorTransform::identity(), {}, 0.0});
    if (selection) {
        // Highlights for all lines come before any glyph, so that no line's highlight covers text.
        for (std::size_t i = first; i < last; ++i) {
            const auto& line = lines[i];
            // The part of the selection on this line: a selection of 5 to 30 on a line from 10 to
            // 20 gives 10 to 20. An empty part is skipped before e0 - 1 is formed, which would
            // wrap at 0.
            const std::size_t s0 = std::clamp(selection->lo, line.start, line.end);
            const std::size_t e0 = std::clamp(selection->hi, line.start, line.end);
            if (s0 >= e0) continue;
            auto left = line.char_x_bounds(s0);
            auto right = line.char_x_bounds(e0 - 1);
            // Where a character has no horizontal bounds, the line's own edge is used.
            const double x0 = left ? left->first : line.bounds.x_min;
            const double x1 = right ? right->second : line.bounds.x_max;
            const double y0 = line.bounds.y_min;
            // The highlight also covers the leading below the line, closing the gap to the next
            // highlighted one, except on the line where the selection ends.
            const double y1 = double(line.bounds.y_max) + (e0 == selection->hi ? 0 : line.leading);
            const swf::Color highlight = focus ? swf::Color{0, 0, 0, 255} : swf::Color{85, 85, 85, 255};
            ctx.commands.draw_rect(
                highlight, rect_under(ctx.transform_stack.transform().matrix, x0, y0,
                                      (x1 - x0) / swf::Twips::kTwipsPerPixel, (y1 - y0) / swf::Twips::kTwipsPerPixel));
        }
    }
    for (std::size_t i = first; i < last; ++i) {
        for (const auto& box : lines[i].boxes) {
            if (!box_visible(box)) continue;
            pennon_render::Transform at;
            // The box's origin becomes the top transform, which is why glyph, caret and underline
            // positions in render_layout_box are relative to the box.
            at.matrix.tx = Tw{box.bounds.x_min};
            at.matrix.ty = Tw{box.bounds.y_min};
            ctx.transform_stack.push(at);
            render_layout_box(e, box, lines[i], selection, caret, caret_line, ctx);
            ctx.transform_stack.pop();
        }
    }
    if (e.layout_debug_boxes != 0) draw_layout_debug_boxes(e, ctx);
    ctx.transform_stack.pop();
    if (masked) {
        // Closes the mask in the order it was opened, drawing the same rectangle once more between
        // deactivate_mask and pop_mask. `area` was computed before the layout matrix was pushed,
        // so it still fits after the pop.
        ctx.commands.deactivate_mask();
        ctx.commands.draw_rect(swf::Color{255, 255, 255, 255}, area);
        ctx.commands.pop_mask();
    }
    // Never clipped.
    if (caret_line) ctx.commands.draw_line(caret_line->color, caret_line->matrix);
}

}  // namespace

}  // namespace pennon_render_display
