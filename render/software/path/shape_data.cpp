/*
 * Turns a distilled shape into the ShapeData that drawing reads. Registration walks the paths
 * once, makes an item of each path that has a style, a paint source and a buildable outline, files
 * seam codes under the item's position, then takes an id and folds the items into a summary.
 * Stroke reach is gathered per scale mode at that time and becomes a margin in device pixels only
 * when a matrix is given. The rest gives access to the items, leads from a handle back to the
 * shape and prints both shape and summary.
 */
#include "render/software/path/shape_data.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <typeinfo>

#include <fmt/format.h>

#include "render/backend.hpp"

#include "render/software/strip/strata_front.hpp"
#include "swf/value_types.hpp"

namespace pennon_render_software {

namespace {

using pennon_render::DistilledPath;
using swf::types::LineStyleFlag;

// Shared by every CPU renderer of the process.
std::atomic<std::uint64_t> next_id{1};

// Takes the two-bit cap field already shifted down to bit 0, as the stroke branch of
// register_shape does for either end.
raster::Cap cap_of(unsigned code) {
    switch (code) {
        case 1: return raster::Cap::Butt;
        case 2: return raster::Cap::Square;
        default: return raster::Cap::Round;  // 0; 3 never passes the reader
    }
}

raster::Join join_of(const swf::types::LineStyle& style) {
    switch (style.flags.join_style()) {
        case LineStyleFlag::BEVEL: return raster::Join::bevel();
        case LineStyleFlag::MITER: return raster::Join::miter(style.miter_limit.to_f32());
        default: return raster::Join::round();
    }
}

// The flags name the axis that does not scale, the mode the one that still does, so the names
// cross over: NO_V_SCALE alone gives Horizontal.
pennon_render::LineScaleMode scale_mode_of(LineStyleFlag flags) {
    using pennon_render::LineScaleMode;
    const bool no_v = flags.contains(LineStyleFlag::NO_V_SCALE);
    const bool no_h = flags.contains(LineStyleFlag::NO_H_SCALE);
    if (no_v && no_h) return LineScaleMode::None;
    if (no_v) return LineScaleMode::Horizontal;
    if (no_h) return LineScaleMode::Vertical;
    return LineScaleMode::Both;
}

std::int32_t to_twips(float pixels) { return swf::Twips::from_pixels(pixels).get(); }

ShapeSummary summary_of(const std::vector<Item>& items) {
    constexpr std::int32_t kInvalid = 0x7FFFFFF;
    if (items.empty()) {
        // Returned before the fold below, which would leave all four sides NaN if there were no
        // items.
        return {{swf::Twips{kInvalid}, swf::Twips{kInvalid}, swf::Twips{kInvalid}, swf::Twips{kInvalid}}, false, {}};
    }
    // fmin/fmax pass over NaN; a side that is NaN throughout stays NaN.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    raster::Rect b{nan, nan, nan, nan};
    bool bitmaps = false;
    StrokeExtent strokes;
    for (const Item& item : items) {
        if (const Item::Stroke* s = item.stroke()) strokes.note(s->scale_mode, s->width, s->reach);
        const raster::Rect& r = item.bounds();
        b.left = std::fmin(b.left, r.left);
        b.top = std::fmin(b.top, r.top);
        b.right = std::fmax(b.right, r.right);
        b.bottom = std::fmax(b.bottom, r.bottom);
        bitmaps = bitmaps || item.source().kind() == PaintSource::Kind::Bitmap;
    }
    // The rectangle takes both x sides and then both y sides, unlike raster::Rect with its left,
    // top, right, bottom.
    return {{swf::Twips{to_twips(b.left)}, swf::Twips{to_twips(b.right)}, swf::Twips{to_twips(b.top)},
             swf::Twips{to_twips(b.bottom)}},
            bitmaps,
            strokes};
}

}  // namespace

// The two maxima are kept apart and may come from different strokes: width 10 with reach 1 and
// width 2 with reach 4 leave widest 10 and reach 4. The margin worked out from them can thus be
// too large for either stroke, but not too small.
void StrokeExtent::note(pennon_render::LineScaleMode mode, float width, float r) {
    const auto m = static_cast<std::size_t>(mode);
    widest[m] = std::fmax(widest[m], width * r);
    reach[m] = std::fmax(reach[m], r);
}

double stroke_reach_pixels(float w, float reach) {
    // Half the width out at each join or cap, a pixel more where a snapped
    // line moved and one of anti-aliasing.
    return w / 2.0 * reach + 2.0;
}

// Takes the largest margin over the modes in use. A uniform scale of 2 gives ac = bd = 2 and a
// last factor of sqrt((4 + 4) / 2) = 2; a stroke of width 10 and reach 1 then has w = 20 + 1 = 21
// and a margin of 21 / 2 + 2 = 12.5 pixels.
double StrokeExtent::pixels(float a, float b, float c, float d) const {
    // The scale modes' factors as the drawing takes them.
    const float ac = a + c, bd = b + d;
    // Indexed by the same enum value that note() stores under, so the order here must follow
    // LineScaleMode.
    const float factors[4] = {1.0f, std::fabs(ac), std::fabs(bd), std::sqrt((ac * ac + bd * bd) / 2.0f)};
    double out = 0;
    for (std::size_t m = 0; m < 4; ++m) {
        if (reach[m] < 0) continue;
        // A NaN factor would otherwise vanish in the fmax below and leave a small finite margin.
        if (!std::isfinite(factors[m])) return std::numeric_limits<double>::infinity();
        // A drawn width is the scaled one, at least 1 px, rounded up by at
        // most a pixel by its quality tier.
        const double w = std::fmax(double{widest[m]} * factors[m], double{reach[m]}) + reach[m];
        // Reach is already multiplied into w, its one-pixel floor and rounding pixel included, so
        // passing it again would count it twice.
        out = std::max(out, stroke_reach_pixels(static_cast<float>(w), 1.0f));
    }
    return out;
}

// Both alternatives name this member alike, so one generic visitor serves them. The reference
// points into the item and lasts no longer than its value; the same goes for the two accessors
// below.
const raster::Path& Item::path() const {
    return std::visit([](const auto& v) -> const raster::Path& { return v.path; }, value);
}
const raster::Rect& Item::bounds() const {
    return std::visit([](const auto& v) -> const raster::Rect& { return v.bounds; }, value);
}
const PaintSource& Item::source() const {
    return std::visit([](const auto& v) -> const PaintSource& { return v.source; }, value);
}

// An index past the end is ordinary here, as is a null entry: both mean an item without codes. The
// span borrows from the shape's vector.
std::span<const std::uint8_t> ShapeData::seams_of(std::size_t index) const {
    if (index >= seams.size() || !seams[index]) return {};
    return *seams[index];
}

std::shared_ptr<ShapeData> register_shape(const pennon_render::DistilledShape& shape,
                                          pennon_render::BitmapSource& bitmaps, pennon_render::RenderBackend& backend) {
    auto data = std::make_shared<ShapeData>();
    const std::vector<SeamCodes> codes = seam_push::find(shape.paths);
    data->items.reserve(shape.paths.size());
    for (std::size_t p = 0; p < shape.paths.size(); ++p) {
        const DistilledPath& path = shape.paths[p];
        const bool fill = path.kind == DistilledPath::Kind::Fill;
        const swf::types::FillStyle* style =
            fill ? path.fill_style : (path.line_style ? &path.line_style->fill_style : nullptr);
        // The stroke branch dereferences line_style on the strength of this check, since a
        // stroke's style pointer is null without one.
        if (!style) continue;
        std::optional<PaintSource> source = paint_source(*style, bitmaps, backend);
        if (!source) continue;
        std::optional<raster::Path> built = raster::build_path(path.commands, !fill && path.is_closed);
        if (!built) continue;
        // Must be read before the path is moved into its item.
        const raster::Rect bounds = built->bounds();
        if (fill) {
            // Skipped paths leave no item, so positions can fall behind path indices: if path 0 is
            // skipped, path 1 becomes item 0 and codes[1] goes to seams[0].
            const std::size_t position = data->items.size();
            // A builder that merged moves or added one no longer lines up with the codes.
            if (codes[p] && codes[p]->size() == built->len()) {
                // Growing fills the gap with null entries: when only item 2 has codes, seams
                // becomes null, null, codes.
                data->seams.resize(position + 1);
                data->seams[position] = codes[p];
            }
            auto kept = shape.transient ? nullptr : std::make_shared<strata::KeptPath>();
            data->items.push_back(
                Item{Item::Fill{std::move(*built), bounds, std::move(kept), path.winding_rule, std::move(*source)}});
        } else {
            const swf::types::LineStyle& line = *path.line_style;
            const float width = static_cast<float>(line.width.get()) / swf::Twips::kTwipsPerPixel;
            // Miters reach up to their limit in half widths from the corner, square caps to the corner of
            // their square. Drawn widths are the same every way on the screen whatever the matrix: the
            // summary's stroke extent grows these bounds there.
            const raster::Join join = join_of(line);
            const unsigned caps = line.flags.bits & (LineStyleFlag::START_CAP_STYLE | LineStyleFlag::END_CAP_STYLE);
            // The mask leaves both fields in place, start cap in bits 6 and 7, end cap in bits 8
            // and 9. One square end is enough to widen the bounds on all sides.
            const bool square = (caps >> 6 & 3) == 2 || (caps >> 8 & 3) == 2;
            // Stays at 1 or more, as the line's own half width goes out in any case; 1.4143 is the
            // square root of 2 rounded up. Width 4 with a miter limit of 3 gives half = 4 / 2 * 3
            // = 6 pixels.
            const float reach =
                std::max(join.kind == raster::Join::Kind::Miter ? std::max(join.miter_limit, 1.0f) : 1.0f,
                         square ? 1.4143f : 1.0f);
            const float half = width / 2.0f * reach;
            const raster::Rect grown{bounds.left - half, bounds.top - half, bounds.right + half, bounds.bottom + half};
            data->items.push_back(Item{Item::Stroke{
                std::move(*built),
                grown,
                std::move(*source),
                width,
                scale_mode_of(line.flags),
                cap_of((line.flags.bits & LineStyleFlag::START_CAP_STYLE) >> 6),
                cap_of((line.flags.bits & LineStyleFlag::END_CAP_STYLE) >> 8),
                join,
                line.flags.contains(LineStyleFlag::PIXEL_HINTING),
                reach,
            }});
        }
    }
    // Only uniqueness matters and no other data is published through the counter, so relaxed order
    // is enough. Counting starts at 1, which keeps ids apart from the default 0.
    data->id = next_id.fetch_add(1, std::memory_order_relaxed);
    data->transient = shape.transient;
    data->summary = summary_of(data->items);
    return data;
}

// ShapeData is final, so comparing exact types is enough to make the cast valid. The null test has
// to come before the dereference in typeid. The result is borrowed from the handle.
const ShapeData* shape_data_of(const pennon_render::ShapeHandle& handle) {
    if (!handle || typeid(*handle) != typeid(ShapeData)) return nullptr;
    return static_cast<const ShapeData*>(handle.get());
}

namespace {

const char* kind_name(PaintSource::Kind k) {
    switch (k) {
        case PaintSource::Kind::Color: return "Color";
        case PaintSource::Kind::Gradient: return "Gradient";
        case PaintSource::Kind::Bitmap: return "Bitmap";
    }
    return "?";
}

std::string item_string(const Item& item) {
    const raster::Rect& b = item.bounds();
    if (const auto* f = item.fill()) {
        return fmt::format("Fill(verbs: {}, bounds: [{}, {}, {}, {}], rule: {}, source: {})", f->path.len(), b.left,
                           b.top, b.right, b.bottom, pennon_render::fill_rule_name(f->rule),
                           kind_name(f->source.kind()));
    }
    const auto& s = *item.stroke();
    return fmt::format("Stroke(verbs: {}, bounds: [{}, {}, {}, {}], width: {}, source: {})", s.path.len(), b.left,
                       b.top, b.right, b.bottom, s.width, kind_name(s.source.kind()));
}

}  // namespace

std::string debug_string(const ShapeSummary& summary) {
    const auto& r = summary.bounds;
    return fmt::format("ShapeSummary(bounds: Rectangle(x={}..{}, y={}..{}), bitmap_fills: {})", r.x_min.get(),
                       r.x_max.get(), r.y_min.get(), r.y_max.get(), summary.bitmap_fills);
}

std::string debug_string(const ShapeData& shape) {
    std::string items;
    for (const Item& item : shape.items) {
        if (!items.empty()) items += ", ";
        items += item_string(item);
    }
    std::string seams;
    for (const SeamCodes& s : shape.seams) {
        if (!seams.empty()) seams += ", ";
        seams += s ? fmt::format("{} codes", s->size()) : std::string("none");
    }
    bool twin;
    {
        // The twin has its own mutex, mutable so that a const shape can be locked; the inner scope
        // releases it before the formatting.
        std::lock_guard lock(shape.twin.lock);
        twin = shape.twin.value != nullptr;
    }
    return fmt::format("ShapeData(items: [{}], twin: {}, id: {}, summary: {}, seams: [{}])", items,
                       twin ? "Some" : "None", shape.id, debug_string(shape.summary), seams);
}

}  // namespace pennon_render_software
