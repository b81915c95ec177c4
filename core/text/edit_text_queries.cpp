// Point and paragraph lookups of a text field for scripts' line and
// character queries.
#include "core/text/edit_text.hpp"

namespace pennon_text {

// Works in three steps: reject points in the gutter, map the rest into layout space, then match y
// against the lines.
std::optional<std::size_t> EditTextData::line_index_at_point(std::int32_t x, std::int32_t y) const {
    // Read through current_bounds because this method is const: pending bounds are seen but not
    // applied, and a stale autosize field is laid out first.
    const LayoutRect& b = current_bounds();
    // Widened to 64 bits so that adding or taking 40 cannot overflow near the int32 limits. With x
    // from 0 to 2000, x is accepted from 40 to 1960 inclusive; a field narrower than 80 twips
    // accepts nothing.
    if (std::int64_t(x) < std::int64_t(b.x_min) + 40 || std::int64_t(x) > std::int64_t(b.x_max) - 40 ||
        std::int64_t(y) < std::int64_t(b.y_min) + 40 || std::int64_t(y) > std::int64_t(b.y_max) - 40)
        return std::nullopt;
    const auto& lines = layout().lines;
    if (lines.empty()) return std::nullopt;
    const auto at = local_to_layout(x, y);
    if (!at) return std::nullopt;
    const std::int64_t ly = at->second;
    if (ly < lines.front().bounds.y_min) return lines.front().index;
    // A line's band is half-open and takes in its leading, so a point in the space under a line
    // still belongs to that line.
    for (const auto& l : lines)
        if (ly >= l.bounds.y_min && ly < std::int64_t(l.bounds.y_max) + l.leading) return l.index;
    return lines.back().index;
}

std::optional<std::size_t> EditTextData::paragraph_start_index_at(std::size_t index) const {
    const WStr text = spans_.text().as_wstr();
    if (index > text.len()) return std::nullopt;
    // The scan starts one before `index`, so a break belongs to the paragraph it ends: in
    // "ab\ncd", index 2 gives 0 and index 3 gives 3.
    for (std::size_t i = index; i-- > 0;) {
        const std::uint16_t c = text.at(static_cast<std::uint32_t>(i));
        if (c == '\n' || c == '\r') return i + 1;
    }
    return 0;
}

}  // namespace pennon_text

#include <algorithm>
#include <cmath>

#include "core/text/field_queries.hpp"
#include "swf/value_types.hpp"

namespace pennon_text {

std::optional<std::pair<std::size_t, std::size_t>> format_range(std::int32_t begin_index, std::int32_t end_index,
                                                                std::size_t text_length) {
    const auto n = static_cast<std::int64_t>(text_length);
    if (begin_index == -1 && end_index == -1) return std::pair<std::size_t, std::size_t>{0, text_length};
    const std::int64_t begin = begin_index == -1 ? 0 : begin_index;
    // Empty text has no valid begin, so there only the (-1, -1) pair handled above gives a range,
    // {0, 0}.
    if (begin_index < -1 || begin >= n) return std::nullopt;
    // With 5 units, (4, -1) gives {4, 5} and (-1, 3) gives {0, 3}.
    const std::int64_t end = end_index == -1 ? begin + 1 : end_index;
    if (end <= 0 || end > n) return std::nullopt;
    return std::pair{static_cast<std::size_t>(begin), static_cast<std::size_t>(end)};
}

const LayoutLine* line_of_char(const Layout& layout, std::int32_t index) {
    if (index < 0) return nullptr;
    const auto& lines = layout.lines;
    const auto i = static_cast<std::size_t>(index);
    // Needs the lines sorted by start. It finds the first line starting after `i`, and the step
    // back gives the only candidate; its end is still checked, as `i` may lie past it. The pointer
    // returned points into `layout`.
    auto it =
        std::upper_bound(lines.begin(), lines.end(), i, [](std::size_t p, const LayoutLine& l) { return p < l.start; });
    if (it == lines.begin()) return nullptr;
    --it;
    return i >= it->start && i < it->end ? &*it : nullptr;
}

namespace {

std::int32_t query_round_twips(double v) {
    // NaN would pass through the clamp, and converting it to an integer is undefined.
    if (std::isnan(v)) return 0;
    return static_cast<std::int32_t>(std::clamp(std::round(v), -2147483648.0, 2147483647.0));
}

std::int32_t query_add32(std::int64_t a, std::int64_t b) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(a + b, INT32_MIN, INT32_MAX));
}

}  // namespace

LayoutRect layout_to_local_box(const EditTextData& field, const LayoutRect& r) {
    const FieldMatrix m = field.layout_to_local_matrix();
    std::int32_t xs[4], ys[4];
    const double px[4] = {double(r.x_min), double(r.x_max), double(r.x_min), double(r.x_max)};
    const double py[4] = {double(r.y_min), double(r.y_min), double(r.y_max), double(r.y_max)};
    // All four corners are mapped because a rotating or mirroring matrix can make any of them the
    // extreme one.
    for (int i = 0; i < 4; ++i) {
        xs[i] = query_round_twips(m.a * px[i] + m.c * py[i] + m.tx);
        ys[i] = query_round_twips(m.b * px[i] + m.d * py[i] + m.ty);
    }
    return {*std::min_element(xs, xs + 4), *std::max_element(xs, xs + 4), *std::min_element(ys, ys + 4),
            *std::max_element(ys, ys + 4)};
}

std::optional<std::size_t> char_index_at_point(const EditTextData& field, std::int32_t x, std::int32_t y) {
    const auto i = field.line_index_at_point(x, y);
    const auto& lines = field.layout().lines;
    if (!i || *i >= lines.size()) return std::nullopt;
    const LayoutLine& l = lines[*i];
    const std::int64_t px = std::int64_t(x) - 40;
    // The intervals below exclude their left edge, so a point exactly at layout x 0 would match no
    // character starting there.
    if (px == 0) return l.start;
    for (std::size_t c = l.start; c < l.end; ++c) {
        // A shared edge goes to the character on its left: with boxes 0 to 100 and 100 to 220, px
        // 100 is the first and 101 the second.
        const auto b = l.char_x_bounds(c);
        if (b && b->first < px && px <= b->second) return c;
    }
    return std::nullopt;
}

std::optional<LayoutRect> char_boundaries(const EditTextData& field, std::int32_t index) {
    const LayoutLine* l = line_of_char(field.layout(), index);
    if (!l || l->index + 1 < field.scroll()) return std::nullopt;
    const auto x = l->char_x_bounds(static_cast<std::size_t>(index));
    if (!x) return std::nullopt;
    if (l->bounds.x_min >= l->bounds.x_max || l->bounds.y_min >= l->bounds.y_max) return std::nullopt;
    LayoutRect box = layout_to_local_box(field, {x->first, x->second, l->bounds.y_min, l->bounds.y_max});
    const double scroll = field.hscroll() * swf::Twips::kTwipsPerPixel;
    const std::int64_t shift =
        std::isnan(scroll) ? 0 : static_cast<std::int64_t>(std::clamp(scroll, -2147483648.0, 2147483647.0));
    box.x_min = query_add32(box.x_min, shift);
    box.x_max = query_add32(box.x_max, shift);
    // Checked again after the move, since rounding or saturation can collapse a box that had width
    // in layout space.
    if (box.x_max == box.x_min) return std::nullopt;
    return box;
}

std::optional<std::size_t> paragraph_length(const EditTextData& field, std::int32_t index) {
    if (index < 0) return std::nullopt;
    const auto i = static_cast<std::size_t>(index);
    const auto start = field.paragraph_start_index_at(i);
    if (!start) return std::nullopt;
    const WStr text = field.spans().text().as_wstr();
    const std::size_t n = text.len();
    // In "ab\ncd" index 5 gives 6 - 3 = 3, while index 4 gives 2.
    if (i == n) return n + 1 - *start;
    // Starts at `i` itself, so a position on a break ends its own paragraph, in agreement with
    // paragraph_start_index_at: index 2 of "ab\ncd" gives 3.
    for (std::size_t c = i; c < n; ++c) {
        const std::uint16_t u = text.at(static_cast<std::uint32_t>(c));
        if (u == '\n' || u == '\r') return c + 1 - *start;
    }
    return n - *start;
}

}  // namespace pennon_text
