/*
 * Prepares distilled shapes and turns them into the draws of a GPU mesh. `new_` settles the paint,
 * stroke options and miter run of each path; `tessellate` then walks the prepared paths in order
 * and appends to shared buffers, which `flush_draw` copies into a draw and empties. Inside a draw
 * fills come before strokes, so the stroke data matches the last vertices and the mask is a prefix
 * of the indices, unless an overlapping even-odd fill gave it a list of its own. For a stroke,
 * `stroke_prepass` must run before `vertex_flags`, which reads and changes the flags it left.
 */
#include "render/tessellate_mesh.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "base/log.hpp"
#include "swf/value_types.hpp"

namespace pennon_render::tessellate {

namespace sw = swf::types;

namespace {

constexpr const char* kTessellateMeshLog = "pennon_render::tessellator";
// Below 2^32, so that a draw's base plus a local index still fits the 32-bit indices.
constexpr std::size_t MAX_DRAW_VERTICES = 0xFFFFFFF0u;

LineCap cap_of(std::uint8_t code) {
    switch (code) {
        case 0: return LineCap::Round;
        case 2: return LineCap::Square;
        default: return LineCap::Butt;  // 1 none; 3 has no meaning
    }
}

// The gradient key and texture transform of a gradient fill, or nothing.
std::optional<std::pair<Gradient, TextureTransform>> gradient_of(const sw::FillStyle& fill) {
    // `focal` is zero for linear and radial gradients, so two of them with the same records
    // compare equal and share one entry in the shape's list.
    auto make = [](const sw::Gradient& g, std::uint8_t type, sw::Fixed8 focal) {
        Gradient key{g.records, type, g.spread, g.interpolation, focal};
        return std::pair{std::move(key), gradient_transform(g.matrix)};
    };
    if (const auto* l = fill.get_if<sw::LinearGradient>()) return make(l->gradient, 0, {});
    if (const auto* r = fill.get_if<sw::RadialGradient>()) return make(r->gradient, 1, {});
    if (const auto* f = fill.get_if<sw::FocalGradient>()) return make(f->gradient, 2, f->focal_point);
    return std::nullopt;
}

}  // namespace

// Works on the bits: the top 10 mantissa bits are kept, the 13 below are rounded off, and a carry
// out of the mantissa moves into the exponent by itself. NaN stays NaN, as one quiet pattern.
std::uint16_t to_half(float v) {
    std::uint32_t f = std::bit_cast<std::uint32_t>(v);
    std::uint32_t sign = (f >> 16) & 0x8000u;
    std::uint32_t mag = f & 0x7FFFFFFFu;
    if (mag >= 0x7F800000u) return static_cast<std::uint16_t>(sign | (mag > 0x7F800000u ? 0x7E00u : 0x7C00u));
    if (mag >= 0x477FF000u) return static_cast<std::uint16_t>(sign | 0x7C00u);  // 65520 and up round to infinity
    if (mag < 0x38800000u) {
        // Below the smallest normal half: a multiple of 2^-24, exact in float arithmetic.
        float scaled = std::bit_cast<float>(mag) * 16777216.0f;
        // Rounds to even under the default rounding mode. A value that rounds up to 1024 gives the
        // bits 0x400, which is the smallest normal half, so the two ranges join without a gap.
        return static_cast<std::uint16_t>(sign | static_cast<std::uint32_t>(std::nearbyint(scaled)));
    }
    std::uint32_t odd = (mag >> 13) & 1u;
    // 0xC8000000 is minus 112 << 23 modulo 2^32. Adding 0xFFF, plus one when the kept part is odd,
    // carries on a tie only for an odd mantissa. 1.0f is 0x3F800000: the sum wraps to 0x07800FFF,
    // and shifted by 13 it is 0x3C00.
    mag += 0xC8000FFFu + odd;  // exponent bias 127 -> 15, rounding to nearest even
    return static_cast<std::uint16_t>(sign | (mag >> 13));
}

float from_half_flushed(std::uint16_t h) {
    std::uint32_t sign = static_cast<std::uint32_t>(h & 0x8000u) << 16;
    std::uint32_t exponent = (h >> 10) & 0x1Fu, mantissa = h & 0x3FFu;
    // Zero and subnormals both become a zero that keeps its sign; a normal half only needs its
    // exponent moved by 127 - 15 = 112.
    if (exponent == 0) return std::bit_cast<float>(sign);
    if (exponent == 31) return std::bit_cast<float>(sign | 0x7F800000u | (mantissa << 13));
    return std::bit_cast<float>(sign | ((exponent + 112) << 23) | (mantissa << 13));
}

// Moves the commands out of `paths` and keeps the order of drawing. A path with no style, an
// unsupported fill or a bitmap of unknown size is dropped before it can touch the miter limits, so
// it starts no run.
PreparedShape PreparedShape::new_(std::vector<DistilledPath> paths, const BitmapSizeLookup& bitmap_size, float s) {
    PreparedShape shape;
    shape.paths.reserve(paths.size());
    // Tolerances are in shape pixels: a tenth of an output pixel at scale `s`, so 0.05 when `s` is
    // 2.
    const float tolerance = 0.1f / s;
    for (DistilledPath& path : paths) {
        const bool stroke = path.kind == DistilledPath::Kind::Stroke;
        const sw::FillStyle* fill =
            stroke ? (path.line_style ? &path.line_style->fill_style : nullptr) : path.fill_style;
        if (!fill) continue;
        PreparedPath p;
        p.is_stroke = stroke;
        p.winding_rule = path.winding_rule;
        p.is_closed = path.is_closed;
        // Opaque white stays in the vertices of gradients and bitmaps; only a solid colour
        // replaces it.
        p.color = swf::Color{255, 255, 255, 255};
        if (const auto* color = fill->get_if<sw::Color>()) {
            p.draw_type.value = DrawType::Color{};
            p.color = *color;
        } else if (auto g = gradient_of(*fill)) {
            auto found = std::find(shape.gradients.begin(), shape.gradients.end(), g->first);
            // Taken before the push: for a new gradient `found` is the end, so the index equals
            // the old size, which is where the push puts it.
            auto index = static_cast<std::uint32_t>(found - shape.gradients.begin());
            if (found == shape.gradients.end()) shape.gradients.push_back(std::move(g->first));
            p.draw_type.value = DrawType::Gradient{index, g->second};
            p.own_draw = true;
        } else if (const auto* bitmap = fill->get_if<sw::BitmapFill>()) {
            auto size = bitmap_size ? bitmap_size(bitmap->id) : std::nullopt;
            if (!size) continue;
            p.draw_type.value = DrawType::Bitmap{bitmap->id, bitmap->is_smoothed, bitmap->is_repeating,
                                                 bitmap_transform(bitmap->matrix, size->width, size->height)};
            p.own_draw = true;
        } else {
            continue;
        }
        if (!stroke) {
            p.fill_options = FillOptions{tolerance, path.winding_rule};
        } else {
            // Cannot be null here: a stroke without a line style had no fill and was skipped
            // above.
            const sw::LineStyle& style = *path.line_style;
            const float w = static_cast<float>(style.width.get()) / swf::Twips::kTwipsPerPixel;
            p.start_cap = static_cast<std::uint8_t>((style.flags.bits & sw::LineStyleFlag::START_CAP_STYLE) >> 6);
            p.end_cap = static_cast<std::uint8_t>((style.flags.bits & sw::LineStyleFlag::END_CAP_STYLE) >> 8);
            StrokeOptions& o = p.stroke_options;
            o.start_cap = cap_of(p.start_cap);
            o.end_cap = cap_of(p.end_cap);
            o.miter_limit = 4.0f;
            switch (style.flags.join_style()) {
                case sw::LineStyleFlag::ROUND: o.line_join = LineJoin::Round; break;
                case sw::LineStyleFlag::MITER: {
                    float factor = style.miter_limit.to_f32();
                    // A limit below 1 could never admit a miter, as a miter is at least as long as
                    // the stroke is wide; such a join is cut as a bevel and adds no limit to the
                    // list.
                    if (factor >= 1.0f) {
                        o.line_join = LineJoin::Miter;
                        o.miter_limit = factor;
                        // A stroke whose limit differs from the one before starts a run drawn under its own.
                        if (shape.miter_limits.empty() || shape.miter_limits.back() != factor)
                            shape.miter_limits.push_back(factor);
                        o.miters_on_screen = true;
                    } else {
                        o.line_join = LineJoin::Bevel;
                    }
                    break;
                }
                default: o.line_join = LineJoin::Bevel; break;  // bevel, and 3 which has no meaning
            }
            const bool fixed = line_scale_mode(style) == LineScaleMode::None;
            const float half_s = s / 2.0f;
            // With `s` = 4, `half_s` is 2: a width of 3 becomes 1.5 when fixed and stays 3 when it
            // scales, while a scaling hairline of 0.05 is raised to 0.5. The 1e-7 test keeps a
            // vanishing scale out of the divisor.
            if (fixed && std::fabs(half_s) > 1e-7f) o.line_width = std::max(w, 1.0f) / half_s;
            else o.line_width = std::max(w, std::fabs(half_s) > 1e-7f ? 1.0f / half_s : 1.0f);
            if (p.own_draw) {
                // Half the width with a floor of one output pixel: with `s` = 4 and a width of 3,
                // 0.375 when fixed and 1.5 when it scales.
                if (fixed && std::fabs(s) > 1e-7f) p.half_width = std::max(w, 1.0f) / std::fabs(s) / 2.0f;
                else p.half_width = std::max(w, std::fabs(s) > 1e-7f ? 1.0f / s : 1.0f) / 2.0f;
            }
            o.tolerance = tolerance;
            o.end_tolerance = 0.25f / s;
            o.share_margin = 4;
            // Made with no vertex flags; `tessellate` adds those of each vertex on top.
            p.stroke_key = stroke_code(style, 0);
        }
        // Counted after this path's own limit went in. Strokes with limits 3, 3, 5, 3 leave the
        // list 3, 5, 3 and get runs 0, 0, 1, 2. Paths before the first miter also get run 0, so
        // that miter does not split them off.
        p.miter_run = shape.miter_limits.empty() ? 0 : static_cast<std::uint32_t>(shape.miter_limits.size() - 1);
        p.commands = std::move(path.commands);
        shape.paths.push_back(std::move(p));
    }
    return shape;
}

// The fill just added (its indices from `first_index`) as a mask covers it. An even-odd fill that
// overlaps itself covers its overlaps there as non-zero would: from the first such fill on, the
// draw's mask has triangles of its own, the non-zero rule's made beside the fill's (before any
// stroke's vertices, which stay the draw's last).
void ShapeTessellator::add_mask_triangles(const PreparedPath& path, std::uint32_t first_index) {
    // The flag speaks of the last even-odd fill, which may be an earlier path's when this one is
    // non-zero; hence the rule is tested first. It is read before the second fill below uses the
    // same tessellator.
    const bool differs = path.fill_options.fill_rule == FillRule::EvenOdd && fill_.rules_differed();
    if (!own_mask_) {
        if (!differs) return;
        // The fills before this one had no overlap to add, so their triangles are copied once as
        // they stand; later fills are appended to the list.
        mask_indices_.assign(indices_.begin(), indices_.begin() + first_index);
        own_mask_ = true;
    }
    if (differs) {
        mask_out_.clear();
        // `path_` still holds this fill's path. If the second tessellation fails or is too large,
        // the fill's own triangles serve as its mask.
        if (fill_.fill(path_, FillRule::NonZero, path.fill_options.tolerance, mask_out_) &&
            vertices_.size() + mask_out_.vertices.size() < MAX_DRAW_VERTICES) {
            const auto base = static_cast<std::uint32_t>(vertices_.size());
            for (const FillVertex& v : mask_out_.vertices) vertices_.push_back({v.x, v.y, path.color});
            for (std::uint32_t i : mask_out_.indices) mask_indices_.push_back(base + i);
            return;
        }
    }
    mask_indices_.insert(mask_indices_.end(), indices_.begin() + first_index, indices_.end());
}

// Closes the draw being built. With fewer than three indices no draw is made, but the buffers are
// emptied all the same. They are copied, not moved, so they keep their capacity for the next draw.
void ShapeTessellator::flush_draw(const DrawType& draw_type, float half_width) {
    if (!vertices_.empty() && indices_.size() > 2) {
        for (const StrokeData& sd : stroke_data_) {
            // Takes apart the sum made by `stroke_code`. A hinted width of 40 twips in mode 3 is
            // 40 + 65536 + 393216 = 458792: divided by 131072 it gives 3, the rest is 65576, and
            // less the hinting 40, that is 2 pixels. The flags are multiples of 524288 and fall
            // away first.
            auto key = static_cast<std::uint32_t>(sd.key);
            std::uint32_t style = key % 524288u;
            auto mode = static_cast<LineScaleMode>(style / 131072u);
            std::uint32_t width = style % 131072u;
            if (width >= 65536u) width -= 65536u;
            float x = from_half_flushed(sd.direction_x), y = from_half_flushed(sd.direction_y);
            float n = std::sqrt(x * x + y * y);
            reach_.note(mode, static_cast<float>(width) / swf::Twips::kTwipsPerPixel, n);
        }
        Draw d;
        d.draw_type = draw_type;
        d.vertices.assign(vertices_.begin(), vertices_.end());
        d.stroke_data.assign(stroke_data_.begin(), stroke_data_.end());
        d.indices.assign(indices_.begin(), indices_.end());
        d.half_width = half_width;
        // Without a stroke the count was never set, and all the indices belong to the mask.
        d.mask_index_count = mask_index_count_.value_or(static_cast<std::uint32_t>(indices_.size()));
        if (own_mask_) {
            d.mask_indices.assign(mask_indices_.begin(), mask_indices_.end());
            d.mask_index_count = static_cast<std::uint32_t>(mask_indices_.size());
        }
        d.stroke_ranges.assign(stroke_ranges_.begin(), stroke_ranges_.end());
        d.miter_run = miter_run_;
        draws_.push_back(std::move(d));
    }
    vertices_.clear();
    indices_.clear();
    stroke_data_.clear();
    stroke_ranges_.clear();
    mask_index_count_.reset();
    mask_indices_.clear();
    own_mask_ = false;
    first_stroke_vertex_.reset();
}

// Gives each on-curve point a byte, numbered in path order with control points left out: 1 end of
// an open subpath, 2 on a vertical line, 4 on a horizontal one, 8 the far end. The upper four bits
// start at zero and are a counter for `vertex_flags`. The numbering must agree with
// `StrokeVertex::point`.
void ShapeTessellator::stroke_prepass(float tolerance, float line_width) {
    const float m = stroke_merge_threshold(tolerance, line_width);
    point_flags_.clear();
    merged_.clear();
    std::size_t at = 0;
    std::uint32_t start = 0, prev = 0;
    bool real = false;
    auto segment_value = [](Vec2 a, Vec2 b) -> std::uint8_t {
        if (a.y == b.y && a.x != b.x) return 4;
        if (a.x == b.x && a.y != b.y) return 2;
        return 0;
    };
    std::vector<Vec2> const& pts = path_.points;
    Vec2 start_pos{}, prev_pos{};
    for (Verb verb : path_.verbs) {
        switch (verb) {
            case Verb::Begin:
                start = prev = static_cast<std::uint32_t>(point_flags_.size());
                point_flags_.push_back(0);
                start_pos = prev_pos = pts[at++];
                real = false;
                break;
            case Verb::Line: {
                Vec2 p = pts[at++];
                std::uint8_t value = segment_value(prev_pos, p);
                point_flags_[prev] |= value;
                auto here = static_cast<std::uint32_t>(point_flags_.size());
                point_flags_.push_back(value);
                float dx = p.x - prev_pos.x, dy = p.y - prev_pos.y;
                // `m` is compared with the squared length. The points of a segment this short are
                // paired, to share their flags below.
                if (p == prev_pos || dx * dx + dy * dy < m) merged_.push_back({prev, here});
                else real = true;
                prev = here;
                prev_pos = p;
                break;
            }
            case Verb::Quadratic:
            case Verb::Cubic: {
                at += verb == Verb::Quadratic ? 1 : 2;
                Vec2 p = pts[at++];
                auto here = static_cast<std::uint32_t>(point_flags_.size());
                point_flags_.push_back(0);
                // Curves pair their ends only when these coincide, however short the curve is, and
                // give no horizontal or vertical flag.
                if (p == prev_pos) merged_.push_back({prev, here});
                else real = true;
                prev = here;
                prev_pos = p;
                break;
            }
            case Verb::Close: {
                std::uint8_t value = segment_value(prev_pos, start_pos);
                // The closing line touches the last point and the first, so both take its
                // direction; a closed subpath gets no end bits.
                point_flags_[prev] |= value;
                point_flags_[start] |= value;
                if (prev_pos == start_pos) merged_.push_back({prev, start});
                break;
            }
            case Verb::End:
                point_flags_[start] |= 1;
                // A subpath whose segments were all merged away has no far end: its points count
                // as the start and take the start cap.
                point_flags_[prev] |= static_cast<std::uint8_t>(1 | (real ? 8 : 0));
                break;
        }
    }
    // Goes in path order, so a flag on the first point of a merged run travels from pair to pair
    // to its last.
    for (auto [a, b] : merged_) {
        auto low = static_cast<std::uint8_t>((point_flags_[a] | point_flags_[b]) & 0x0F);
        point_flags_[a] |= low;
        point_flags_[b] |= low;
    }
}

std::uint32_t ShapeTessellator::vertex_flags(const PreparedPath& path, const StrokeVertex& v) {
    std::uint32_t point = NO_POINT;
    // A vertex inside a curve belongs to no point. The range check that follows also keeps a
    // number the prepass did not give from reading past the array.
    if (v.at_anchor || v.t > 0.9999f) point = v.point;
    if (point >= point_flags_.size()) return 0;
    // A reference, because round caps count in it: each vertex must be passed once, in the order
    // the stroke made them.
    std::uint8_t& byte = point_flags_[point];
    std::uint32_t flags = 0;
    if (byte & 2) flags |= STROKE_VERTICAL;
    if (byte & 4) flags |= STROKE_HORIZONTAL;
    if (byte & 1) {
        const bool far_end = (byte & 8) != 0;
        switch (far_end ? path.end_cap : path.start_cap) {
            case 0:  // round: the two side vertices come first, then the cap's own
                // The counter goes from 0 to 2 and stops: the first two vertices at the point pass
                // unmarked, and the third and later ones are marked.
                if ((byte >> 4) < 2) byte = static_cast<std::uint8_t>(byte + 16);
                else flags |= STROKE_CAP;
                break;
            case 2:
                flags |= STROKE_SQUARE;
                // Marks one side at each end: side 1 at the far end, the other side at the start.
                if ((v.side == 1) == far_end) flags |= STROKE_CAP;
                break;
            default: break;
        }
    }
    return flags;
}

Mesh ShapeTessellator::tessellate(const PreparedShape& shape) {
    draws_.clear();
    vertices_.clear();
    indices_.clear();
    stroke_data_.clear();
    stroke_ranges_.clear();
    mask_index_count_.reset();
    mask_indices_.clear();
    own_mask_ = false;
    first_stroke_vertex_.reset();
    last_was_stroke_ = false;
    miter_run_ = 0;
    reach_ = StrokeReach{};

    for (const PreparedPath& path : shape.paths) {
        // A new run of miter limits starts a draw: the draws of each run go under their own limit.
        const bool new_run = path.miter_run != miter_run_;
        // A fill after a stroke must start a new draw, or stroke vertices would no longer be last
        // and the mask no longer a prefix. On empty buffers the flush makes no draw.
        if (path.own_draw || (!path.is_stroke && last_was_stroke_) || new_run) flush_draw(DrawType{}, 0.0f);
        miter_run_ = path.miter_run;
        // Strokes add nothing to a mask: a solid one ends its draw's mask triangles, one drawn on
        // its own (a gradient or bitmap stroke) has none.
        if (path.is_stroke && !mask_index_count_)
            mask_index_count_ = path.own_draw ? 0u : static_cast<std::uint32_t>(indices_.size());
        last_was_stroke_ = path.is_stroke;
        pennon_path_to_tess_path(path.commands, path.is_stroke ? path.is_closed : true, path_);

        std::expected<void, TessError> done;
        const auto base = static_cast<std::uint32_t>(vertices_.size());
        if (!path.is_stroke) {
            fill_out_.clear();
            done = fill_.fill(path_, path.fill_options.fill_rule, path.fill_options.tolerance, fill_out_);
            // Checked before anything is appended, so a path that fails leaves no partial geometry
            // in the draw.
            if (done && vertices_.size() + fill_out_.vertices.size() >= MAX_DRAW_VERTICES)
                done = std::unexpected(TessError{TessError::Kind::TooManyVertices, "too many vertices in one draw"});
            if (done) {
                const auto first_index = static_cast<std::uint32_t>(indices_.size());
                for (const FillVertex& v : fill_out_.vertices) vertices_.push_back({v.x, v.y, path.color});
                for (std::uint32_t i : fill_out_.indices) indices_.push_back(base + i);
                add_mask_triangles(path, first_index);
            }
        } else {
            const StrokeOptions& o = path.stroke_options;
            stroke_prepass(o.tolerance, o.line_width);
            stroke_out_.clear();
            done = stroke_.stroke(path_, o, stroke_out_);
            if (done && vertices_.size() + stroke_out_.vertices.size() >= MAX_DRAW_VERTICES)
                done = std::unexpected(TessError{TessError::Kind::TooManyVertices, "too many vertices in one draw"});
            if (done) {
                // Stroke data entry i belongs to vertex `first_stroke_vertex_` + i; fills have no
                // entries.
                if (!first_stroke_vertex_ && !stroke_out_.vertices.empty()) first_stroke_vertex_ = vertices_.size();
                for (const StrokeVertex& v : stroke_out_.vertices) {
                    vertices_.push_back({v.position.x, v.position.y, path.color});
                    std::uint32_t flags = vertex_flags(path, v);
                    // A miter corner's marks: a cap mark never comes with a long direction otherwise.
                    if (v.miter_corner == 1) flags |= STROKE_ROUND | STROKE_CAP;
                    else if (v.miter_corner == 2) flags |= STROKE_CAP;
                    // A sum, which equals joining the bits only while no flag is already in the
                    // style part.
                    float key = path.stroke_key + 524288.0f * static_cast<float>(flags);
                    stroke_data_.push_back({to_half(v.direction.x), to_half(v.direction.y), key});
                }
                const auto first_index = static_cast<std::uint32_t>(indices_.size());
                for (std::uint32_t i : stroke_out_.indices) indices_.push_back(base + i);
                if (indices_.size() > first_index)
                    stroke_ranges_.push_back({first_index, static_cast<std::uint32_t>(indices_.size())});
                std::size_t covered = first_stroke_vertex_ ? vertices_.size() - *first_stroke_vertex_ : 0;
                if (stroke_data_.size() > covered) stroke_data_.resize(covered);
            }
        }
        if (!done) {
            PENNON_ERROR(kTessellateMeshLog, "Tessellation failure: {}", done.error().text);
            continue;
        }
        if (path.own_draw) flush_draw(path.draw_type, path.half_width);
    }
    // Paths of solid colour wait for something to end their run; the last run ends here.
    flush_draw(DrawType{}, 0.0f);

    Mesh mesh;
    mesh.draws = std::move(draws_);
    draws_.clear();
    // Copied in the same order, since the draws refer to gradients by index.
    mesh.gradients = shape.gradients;
    mesh.stroke_reach = reach_;
    return mesh;
}

}  // namespace pennon_render::tessellate
