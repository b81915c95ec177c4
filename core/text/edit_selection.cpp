// The mouse side of a text field: points to characters, clicks to
// selections, links, the wheel, and keeping the caret in view.
#include <algorithm>
#include <cmath>

#include "core/text/edit_text.hpp"
#include "core/text/twips_math.hpp"
#include "swf/value_types.hpp"

namespace pennon_text {

namespace {

// In twips, so 2 pixels on each side; scroll_to_caret subtracts 80 for both sides together.
constexpr std::int32_t kGutter = 40;

// The line whose [top, bottom + leading) holds y; above the first line the
// first, below the last the last.
const LayoutLine* line_at_y(const Layout& layout, std::int32_t y) {
    if (layout.lines.empty()) return nullptr;
    // Bisection relies on the lines being ordered from top to bottom. The empty case is handled
    // above, so there is always a line to step back to.
    auto it = std::partition_point(layout.lines.begin(), layout.lines.end(),
                                   [y](const LayoutLine& l) { return std::int64_t{l.bounds.y_max} + l.leading <= y; });
    if (it == layout.lines.end()) --it;
    return &*it;
}

bool inside(const LayoutRect& r, std::int64_t x, std::int64_t y) {
    return x >= r.x_min && x <= r.x_max && y >= r.y_min && y <= r.y_max;
}

}  // namespace

// A line's end is exclusive, so the index just past the last line gives null, as does one in a gap
// between lines.
const LayoutLine* EditTextData::line_holding(std::size_t index) const {
    const auto& lines = layout().lines;
    auto it = std::partition_point(lines.begin(), lines.end(), [index](const LayoutLine& l) { return l.end <= index; });
    if (it == lines.end() || index < it->start) return nullptr;
    return &*it;
}

// Gives the left edge of the character at index, or failing that the right edge of the one before.
// In a single line of 5 units, caret 5 has no character of its own and uses the right edge of unit
// 4.
std::optional<std::pair<std::int32_t, const LayoutLine*>> EditTextData::caret_position(std::size_t index) const {
    if (const LayoutLine* line = line_holding(index))
        if (auto b = line->char_x_bounds(index)) return std::pair{b->first, line};
    if (index > 0)
        if (const LayoutLine* line = line_holding(index - 1))
            if (auto b = line->char_x_bounds(index - 1)) return std::pair{b->second, line};
    return std::nullopt;
}

// Starts from offset h in pixels and moves only as far as the caret needs. Wrapped fields go back
// to 0; read-only fields and those without a selection just have h clamped. Returns whether
// hscroll_ changed.
bool EditTextData::scroll_to_caret(double h) {
    if (has_flag(EditTextFlag::WORD_WRAP)) {
        h = 0;
    } else if (!has_flag(EditTextFlag::READ_ONLY) && selection_) {
        const auto caret = caret_position(selection_->to);
        const double c = swf::Twips{caret ? caret->first : 0}.to_pixels();
        // A field 2080 twips wide shows (2080 - 80) / 20 = 100 pixels. From h = 0 a caret at 130
        // scrolls to 30, and from h = 30 a caret at 12.5 scrolls back to 12. Rounding goes up in
        // one direction and down in the other so that the caret ends up inside the view.
        const double w = std::max<std::int64_t>(std::int64_t{bounds_.x_max} - bounds_.x_min - 80, 0) /
                         static_cast<double>(swf::Twips::kTwipsPerPixel);
        if (c > h + w) h = std::ceil(c - w);
        else if (h > c) h = std::floor(c);
    }
    h = std::clamp(h, 0.0, static_cast<double>(maxhscroll()));
    if (h == hscroll_) return false;
    hscroll_ = h;
    return true;
}

// Narrows the point down to a line, a text box and then a gap between characters, so the result is
// a caret index. Bullets are passed over.
std::optional<std::size_t> EditTextData::local_position_to_index(double x, double y) const {
    const auto p = local_to_layout(x, y);
    if (!p) return std::nullopt;
    const LayoutLine* line = line_at_y(layout(), p->second);
    if (!line) return std::nullopt;
    const LayoutBox* box = nullptr;
    // Takes the last text box starting at or left of the point, or the first text box if all lie
    // to the right. The early break expects boxes in left-to-right order.
    for (const LayoutBox& b : line->boxes) {
        if (!b.text()) continue;
        if (!box || b.bounds.x_min <= p->first) box = &b;
        if (b.bounds.x_min > p->first) break;
    }
    if (!box) return std::nullopt;
    const TextBox& t = *box->text();
    const WString& text = spans_.text();
    const std::int64_t rx = std::int64_t{p->first} - box->bounds.x_min;
    std::size_t result = 0;
    std::int64_t x0 = 0;
    for (std::size_t k = 0; k < t.end - t.start;) {
        std::size_t units = 1;
        const std::uint16_t u = text.at(static_cast<std::uint32_t>(t.start + k));
        if (u >= 0xD800 && u <= 0xDBFF && t.start + k + 1 < t.end) {
            const std::uint16_t lo = text.at(static_cast<std::uint32_t>(t.start + k + 1));
            if (lo >= 0xDC00 && lo <= 0xDFFF) units = 2;
        }
        const std::int64_t before = k == 0 ? 0 : t.pen[k - 1];
        // pen holds running totals, so an advance is the difference of two entries. A surrogate
        // pair is measured at its second unit and stepped over whole, which keeps the caret from
        // landing inside it.
        const std::int64_t advance = t.pen[k + units - 1] - before;
        // The caret goes after a character once the point is beyond its middle: with x0 = 20 and
        // an advance of 10, 25 stays before it and 26 goes after. A point left of the box keeps
        // result at 0.
        if (x0 <= rx) result = rx > x0 + static_cast<std::int64_t>(std::floor(advance / 2.0)) ? k + units : k;
        x0 += advance;
        k += units;
    }
    return t.start + result;
}

// Kind 0 gives a caret, 1 the word around the index, and anything higher the whole line between
// breaks.
TextSelection EditTextData::calculate_selection_at(std::size_t index, std::uint8_t click_kind) const {
    const WString& text = spans_.text();
    index = std::min<std::size_t>(index, text.len());
    switch (click_kind) {
        case 0: return TextSelection{index, index};
        case 1:
            return TextSelection{find_prev_word_boundary(text, index, true),
                                 find_next_word_boundary(text, index, true)};
        default: {
            std::size_t from = index;
            while (from > 0 && text.at(static_cast<std::uint32_t>(from - 1)) != '\n') --from;
            return TextSelection{from, find_next_line_boundary(text, index)};
        }
    }
}

std::optional<std::size_t> EditTextData::line_index_at_point(double x, double y) const {
    const LayoutRect& b = current_bounds();
    // Written as a negated conjunction so that NaN coordinates, which fail every comparison, are
    // also turned away.
    if (!(x >= b.x_min + kGutter && x <= std::int64_t{b.x_max} - kGutter && y >= b.y_min + kGutter &&
          y <= std::int64_t{b.y_max} - kGutter))
        return std::nullopt;
    const auto p = local_to_layout(x, y);
    if (!p) return std::nullopt;
    // Points above the text count as the first line; those below it get the last one from
    // line_at_y.
    if (layout().lines.empty() || p->second < 0) return 0;
    return line_at_y(layout(), p->second)->index;
}

bool EditTextData::is_link_at(double x, double y) const {
    const double sx = x + hscroll_ * swf::Twips::kTwipsPerPixel + kGutter;
    double sy = y + kGutter;
    // scroll_ counts lines from 1: a value of 3 shifts the point by the top of lines[2].
    if (scroll_ >= 2 && scroll_ - 1 < layout().lines.size()) sy += layout().lines[scroll_ - 1].bounds.y_min;
    if (std::isnan(sx) || std::isnan(sy)) return false;
    // Converting a double outside the integer's range is undefined, hence the clamp. NaN would
    // pass through it and is rejected beforehand.
    const auto px = static_cast<std::int64_t>(std::clamp(sx, -9e18, 9e18));
    const auto py = static_cast<std::int64_t>(std::clamp(sy, -9e18, 9e18));
    for (const LayoutLine& line : layout().lines)
        for (const LayoutBox& box : line.boxes) {
            const TextFormat* format = nullptr;
            if (const TextBox* t = box.text()) format = t->format.get();
            else if (const BulletBox* bullet = box.bullet()) format = bullet->format.get();
            if (format && format->url && !format->url->is_empty() && inside(box.bounds, px, py)) return true;
        }
    return false;
}

// Sets the selection for a press and returns the link under it, if any. A press off the text puts
// the caret at the end. With NO_SELECT neither selection nor drag anchor is touched, but links
// still answer.
std::optional<PressedLink> EditTextData::press_at(std::optional<std::size_t> index, std::uint32_t click_index) {
    if (!index) {
        set_selection(TextSelection{spans_.text().len(), spans_.text().len()});
        return std::nullopt;
    }
    if (!has_flag(EditTextFlag::NO_SELECT)) {
        drag_anchor = std::pair{*index, click_index};
        set_selection(
            calculate_selection_at(*index, static_cast<std::uint8_t>(std::min<std::uint32_t>(click_index, 2))));
        scroll_to_caret(hscroll_);
    }
    const auto at = spans_.span_at(*index);
    if (!at) return std::nullopt;
    const TextSpan& span = spans_.spans()[at->first];
    if (span.url.is_empty()) return std::nullopt;
    return PressedLink{span.url.to_owned(), span.target.to_owned()};
}

// Selects from the pressed unit to the one now under the mouse, both measured with the click kind
// of the press, so a double-click drag grows by words.
bool EditTextData::drag_to(std::size_t index) {
    if (!drag_anchor) return false;
    const auto kind = static_cast<std::uint8_t>(std::min<std::uint32_t>(drag_anchor->second, 2));
    const TextSelection a = calculate_selection_at(drag_anchor->first, kind);
    const TextSelection b = calculate_selection_at(index, kind);
    const std::size_t a_min = std::min(a.from, a.to), a_max = std::max(a.from, a.to);
    const std::size_t b_min = std::min(b.from, b.to), b_max = std::max(b.from, b.to);
    TextSelection s;
    // With an anchor word 4 to 8, dragging to 10 to 15 gives {4, 15}, and to 0 to 3 gives {8, 0}.
    // The reversed ends keep the caret on the mouse's side while the anchor word stays selected.
    if (a_min < b_min && a_max < b_max) s = {a_min, b_max};
    else if (b_min < a_min && b_max < a_max) s = {a_max, b_min};
    else s = {std::min(a_min, b_min), std::max(a_max, b_max)};
    bool changed = set_selection(s);
    changed |= scroll_to_caret(hscroll_);
    return changed;
}

bool EditTextData::wheel_scroll(double delta_lines) {
    if (!mouse_wheel_enabled) return false;
    return set_scroll(static_cast<double>(scroll_) - delta_lines);
}

}  // namespace pennon_text
