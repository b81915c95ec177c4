/*
 * Keeps a string together with the runs of formatting that cover it, and edits both in step. An
 * edit splits spans at the ends of its range, changes or replaces the spans between, and then
 * merges equal neighbours again, mostly through normalize. Between edits the span lengths are
 * meant to add up to the text length, with at least one span even for empty text; position lookups
 * and comparisons build on that. Partial formats are laid over complete spans on the way in, and
 * on the way out a range reports only the attributes its spans share. Changes also take a new
 * revision number, by which a holder can tell that the content may differ.
 */
#include "core/text/text_format.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "wstr/ops.hpp"

namespace pennon_text {
namespace {

// Fills a gap only: a value already set in `self` stays, and `other` is then left untouched.
template <class T>
void take(std::optional<T>& self, std::optional<T>& other) {
    if (!self) self = std::move(other);
}

// An attribute stays only when set in both and equal (NaN never equal).
template <class T>
void keep_common(std::optional<T>& acc, const T& value) {
    if (acc && !(*acc == value)) acc.reset();
}

// Two unset values are equal, and an unset one differs from any set one.
template <class T>
bool opt_eq(const std::optional<T>& a, const std::optional<T>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || *a == *b;
}

}  // namespace

const char* debug_name(TextDisplay d) noexcept {
    switch (d) {
        case TextDisplay::Block: return "Block";
        case TextDisplay::Inline: return "Inline";
        case TextDisplay::None: return "None";
    }
    // Reached only by a value outside the enum.
    return "Block";
}

// Consumes both formats. With size 10 here and size 12 plus bold in `other`, the result has size
// 10 and bold.
TextFormat TextFormat::mix_with(TextFormat other) && {
    TextFormat r = std::move(*this);
    // The font does not go through take, because a font that is set but empty would win there.
    if (!r.font || r.font->is_empty()) r.font = std::move(other.font);
    take(r.size, other.size);
    take(r.color, other.color);
    take(r.align, other.align);
    take(r.bold, other.bold);
    take(r.italic, other.italic);
    take(r.underline, other.underline);
    take(r.left_margin, other.left_margin);
    take(r.right_margin, other.right_margin);
    take(r.indent, other.indent);
    take(r.block_indent, other.block_indent);
    take(r.kerning, other.kerning);
    take(r.leading, other.leading);
    take(r.letter_spacing, other.letter_spacing);
    take(r.tab_stops, other.tab_stops);
    take(r.bullet, other.bullet);
    take(r.url, other.url);
    take(r.target, other.target);
    take(r.display, other.display);
    return r;
}

// Sizes and spacings compare by value, so an image with a NaN in one of them differs even from its
// own copy.
bool operator==(const TextSpanImage& a, const TextSpanImage& b) noexcept {
    return pennon_wstr::ops::str_eq(a.src, b.src) && opt_eq(a.id, b.id) && opt_eq(a.width, b.width) &&
           opt_eq(a.height, b.height) && opt_eq(a.align, b.align) && opt_eq(a.hspace, b.hspace) &&
           opt_eq(a.vspace, b.vspace) && a.check_policy_file == b.check_policy_file;
}

// The display is written after the format is applied; in the other order a display set in `format`
// would override Block. The new span has no image.
TextSpan TextSpan::with_format(std::size_t length, const TextFormat& format) {
    TextSpan s;
    s.span_length = length;
    s.set_text_format(format);
    s.display = TextDisplay::Block;
    return s;
}

// Overwrites only what `f` sets. An empty font leaves the current one, and the length and image
// are not touched.
void TextSpan::set_text_format(const TextFormat& f) {
    if (f.font && !f.font->is_empty()) font = *f.font;
    if (f.size) size = *f.size;
    if (f.color) color = *f.color;
    if (f.align) align = *f.align;
    if (f.bold) bold = *f.bold;
    if (f.italic) italic = *f.italic;
    if (f.underline) underline = *f.underline;
    if (f.left_margin) left_margin = *f.left_margin;
    if (f.right_margin) right_margin = *f.right_margin;
    if (f.indent) indent = *f.indent;
    if (f.block_indent) block_indent = *f.block_indent;
    if (f.kerning) kerning = *f.kerning;
    if (f.leading) leading = *f.leading;
    if (f.letter_spacing) letter_spacing = *f.letter_spacing;
    if (f.tab_stops) tab_stops = *f.tab_stops;
    if (f.bullet) bullet = *f.bullet;
    if (f.url) url = *f.url;
    if (f.target) target = *f.target;
    if (f.display) display = *f.display;
}

// Every attribute comes back set, even those at their defaults. The length and the image have no
// place in a TextFormat, so a span rebuilt from the result loses its image.
TextFormat TextSpan::get_text_format() const {
    TextFormat f;
    f.font = font;
    f.size = size;
    f.color = color;
    f.align = align;
    f.bold = bold;
    f.italic = italic;
    f.underline = underline;
    f.left_margin = left_margin;
    f.right_margin = right_margin;
    f.indent = indent;
    f.block_indent = block_indent;
    f.kerning = kerning;
    f.leading = leading;
    f.letter_spacing = letter_spacing;
    f.tab_stops = tab_stops;
    f.bullet = bullet;
    f.url = url;
    f.target = target;
    f.display = display;
    return f;
}

bool TextSpan::equal_format(const TextSpan& o) const noexcept {
    // The same shared image matches at once; separate objects are compared by content.
    bool images = (!image && !o.image) || (image && o.image && (image == o.image || *image == *o.image));
    return size == o.size && letter_spacing == o.letter_spacing && kerning == o.kerning && font == o.font &&
           color == o.color && bold == o.bold && italic == o.italic && underline == o.underline && align == o.align &&
           left_margin == o.left_margin && right_margin == o.right_margin && indent == o.indent &&
           block_indent == o.block_indent && leading == o.leading && tab_stops == o.tab_stops && bullet == o.bullet &&
           url == o.url && target == o.target && display == o.display && images;
}

// Relaxed order is enough, since only the uniqueness of the number matters and no other data is
// published with it. Counting starts at 1, so 0 is not handed out.
std::uint64_t FormatSpans::next_revision() noexcept {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// The comparison has to come before the move. Setting the same text again keeps the revision.
void FormatSpans::set_displayed_text(WString s) {
    if (!pennon_wstr::ops::str_eq(s.as_wstr(), displayed_text_.as_wstr())) touch();
    displayed_text_ = std::move(s);
}

// Starts with one span of length 0, so that even empty text has a format to report.
FormatSpans::FormatSpans() { spans_.push_back(TextSpan::with_format(0, default_format_)); }

FormatSpans FormatSpans::from_text(WString text, TextFormat format) {
    FormatSpans fs;
    fs.spans_.clear();
    // The length and the format are read here, before both are moved from below. One span covering
    // the whole text needs no normalising.
    fs.spans_.push_back(TextSpan::with_format(text.len(), format));
    fs.text_ = std::move(text);
    fs.default_format_ = std::move(format);
    return fs;
}

FormatSpans FormatSpans::from_parts(WString text, std::vector<TextSpan> spans, TextFormat default_format) {
    FormatSpans fs;
    fs.text_ = std::move(text);
    fs.spans_ = std::move(spans);
    fs.default_format_ = std::move(default_format);
    fs.normalize();
    return fs;
}

// Walks the spans from the start, adding up lengths. With lengths 3 and 4, position 3 gives span 1
// starting at 3, and position 7 gives none, as the end of the text lies in no span. Spans of
// length 0 are passed over.
std::optional<std::pair<std::size_t, std::size_t>> FormatSpans::span_at(std::size_t p) const {
    std::size_t start = 0;
    for (std::size_t i = 0; i < spans_.size(); ++i) {
        std::size_t end = start + spans_[i].span_length;
        if (end > p) return std::pair{i, start};
        start = end;
    }
    return std::nullopt;
}

// Makes `p` a span boundary and does nothing if it already is one or lies at or past the end. A
// span of 5 starting at 10, broken at 12, becomes 2 and 3. Both halves keep the same format, so
// callers must normalise afterwards, and span indexes found earlier may have shifted.
void FormatSpans::break_at(std::size_t p) {
    auto at = span_at(p);
    if (!at || at->second == p) return;
    auto [i, start] = *at;
    TextSpan second = spans_[i];
    second.span_length = spans_[i].span_length - (p - start);
    spans_[i].span_length = p - start;
    spans_.insert(spans_.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(second));
}

void FormatSpans::set_default_format(TextFormat format) {
    touch();
    // What the new format sets wins, and the old defaults fill the rest.
    default_format_ = std::move(format).mix_with(std::move(default_format_));
    // Existing text keeps its formats; only the placeholder span of an empty text is rebuilt to
    // follow the new default.
    if (text_.is_empty()) {
        spans_.clear();
        spans_.push_back(TextSpan::with_format(0, default_format_));
    }
}

// Cuts the range free, formats the spans in it and merges again. In one span of 10, the range 3 to
// 6 gives spans of 3, 3 and 4, of which only the middle one changes. An empty range changes no
// format but still takes a new revision.
void FormatSpans::set_text_format(std::size_t from, std::size_t to, const TextFormat& format) {
    touch();
    to = std::min<std::size_t>(to, text_.len());
    if (from >= to) return;
    break_at(from);
    break_at(to);
    std::size_t first = 0;
    if (auto a = span_at(from)) first = a->first;
    std::size_t last = spans_.size() - 1;
    // `to` is exclusive, so the last span touched is the one holding `to - 1`.
    if (auto b = span_at(to - 1)) last = b->first;
    for (std::size_t i = first; i <= last && i < spans_.size(); ++i) spans_[i].set_text_format(format);
    normalize();
}

// Starts from the first span's complete format and unsets each attribute on which a later span in
// the range disagrees.
TextFormat FormatSpans::get_text_format(std::size_t from, std::size_t to) const {
    if (spans_.empty()) return {};
    std::size_t first = 0;
    if (auto a = span_at(from)) first = a->first;
    std::size_t last = spans_.size() - 1;
    // The test for 0 keeps `to - 1` from wrapping around. For an empty range on a boundary, such
    // as 3 to 3 with lengths 3 and 4, `last` falls before `first`, the loop does not run, and the
    // span starting at 3 gives the result.
    if (auto b = span_at(to == 0 ? 0 : to - 1)) last = b->first;
    TextFormat acc = spans_[first].get_text_format();
    for (std::size_t i = first + 1; i <= last; ++i) {
        const TextSpan& s = spans_[i];
        keep_common(acc.font, s.font);
        keep_common(acc.size, s.size);
        keep_common(acc.color, s.color);
        keep_common(acc.align, s.align);
        keep_common(acc.bold, s.bold);
        keep_common(acc.italic, s.italic);
        keep_common(acc.underline, s.underline);
        keep_common(acc.left_margin, s.left_margin);
        keep_common(acc.right_margin, s.right_margin);
        keep_common(acc.indent, s.indent);
        keep_common(acc.block_indent, s.block_indent);
        keep_common(acc.kerning, s.kerning);
        keep_common(acc.leading, s.leading);
        keep_common(acc.letter_spacing, s.letter_spacing);
        keep_common(acc.tab_stops, s.tab_stops);
        keep_common(acc.bullet, s.bullet);
        keep_common(acc.url, s.url);
        keep_common(acc.target, s.target);
        keep_common(acc.display, s.display);
    }
    return acc;
}

// Replaces the range in the text and puts one new span in place of the spans it covered. A start
// at or past the end appends with the default format, and a reversed range changes nothing but the
// revision.
void FormatSpans::replace_text(std::size_t from, std::size_t to, WStr replacement) {
    touch();
    if (to < from) return;
    // A replacement read from this text itself would move under the append.
    const auto own = reinterpret_cast<std::uintptr_t>(text_.as_wstr().data());
    const auto rep = reinterpret_cast<std::uintptr_t>(replacement.data());
    // Capacity counts units, so wide text doubles it to get bytes. The copy lies outside this
    // buffer, so the nested call does not come back here.
    if (!replacement.is_empty() && rep >= own &&
        rep < own + (std::uintptr_t{text_.capacity()} << (text_.as_wstr().is_wide() ? 1 : 0))) {
        const WString copy = WString::from_wstr(replacement);
        replace_text(from, to, copy.as_wstr());
        return;
    }
    const std::size_t len = text_.len();
    if (from < len) {
        break_at(from);
        break_at(to);
        std::size_t s = 0;
        if (auto a = span_at(from)) s = a->first;
        std::size_t e;
        // `e` is one past the last span to remove. A pure insertion removes none, and a range
        // running past the end removes all from `s` on.
        if (to == from) e = s;
        else if (auto b = span_at(to - 1)) e = b->first + 1;
        else e = spans_.size();
        // The new text takes the format of the span after the range, or the default when nothing
        // follows. With spans of 3 and 4, inserting at 3 uses the second one's format. It must be
        // copied before the erase, which shifts the index `e`.
        TextFormat format = e < spans_.size() ? spans_[e].get_text_format() : default_format_;
        spans_.erase(spans_.begin() + static_cast<std::ptrdiff_t>(s), spans_.begin() + static_cast<std::ptrdiff_t>(e));
        spans_.insert(spans_.begin() + static_cast<std::ptrdiff_t>(s),
                      TextSpan::with_format(replacement.len(), format));
        WString t = WString::from_wstr(text_.as_wstr().slice(0, static_cast<std::uint32_t>(from)));
        t.push_str(replacement);
        if (to < len) t.push_str(text_.as_wstr().slice_from(static_cast<std::uint32_t>(to)));
        text_ = std::move(t);
    } else {
        spans_.push_back(TextSpan::with_format(replacement.len(), default_format_));
        text_.push_str(replacement);
    }
    normalize();
}

// Does its own merging instead of calling normalize, which would walk every span. It relies on the
// span lengths adding up to the text length. The default format and displayed text of `tail` are
// not taken over.
void FormatSpans::replace_from(std::size_t from, FormatSpans tail) {
    touch();
    from = std::min<std::size_t>(from, text_.len());
    // The span holding `from`, looked for from the end, where it lies.
    std::size_t start = text_.len();
    // With lengths 4, 3 and 5 and `from` 6, `start` goes 12, 7, 4 and `i` ends at 1; that span is
    // cut to 2 and the third one is dropped.
    std::size_t i = spans_.size();
    while (i > 0 && start > from) start -= spans_[--i].span_length;
    if (start < from) spans_[i++].span_length = from - start;
    spans_.erase(spans_.begin() + static_cast<std::ptrdiff_t>(i), spans_.end());
    while (!spans_.empty() && spans_.back().span_length == 0) spans_.pop_back();
    text_.set_len(static_cast<std::uint32_t>(from));
    text_.push_str(tail.text_.as_wstr());
    for (TextSpan& s : tail.spans_) {
        if (s.span_length == 0) continue;
        // Joins equal formats where the kept part meets the tail, and also within the tail itself.
        if (!spans_.empty() && spans_.back().equal_format(s)) spans_.back().span_length += s.span_length;
        else spans_.push_back(std::move(s));
    }
    if (spans_.empty()) spans_.push_back(TextSpan::with_format(0, default_format_));
}

namespace {

// Counts the equal units at the start of both strings. Strings of different widths have different
// byte layouts, so they can only be compared unit by unit.
std::size_t common_prefix(WStr a, WStr b) noexcept {
    const std::uint32_t n = std::min(a.len(), b.len());
    if (a.is_wide() == b.is_wide()) {
        const unsigned shift = a.is_wide() ? 1 : 0;
        const auto* pa = static_cast<const unsigned char*>(a.data());
        const auto* pb = static_cast<const unsigned char*>(b.data());
        // Whole blocks by memcmp, then the block that differs unit by unit.
        constexpr std::uint32_t kBlock = 4096;
        std::uint32_t i = 0;
        // memcmp tells that a block differs but not where. For a first difference at unit 5000,
        // one block is skipped and the loop below covers the last 904 units.
        while (i + kBlock <= n && std::memcmp(pa + (std::size_t{i} << shift), pb + (std::size_t{i} << shift),
                                              std::size_t{kBlock} << shift) == 0)
            i += kBlock;
        while (i < n && a.at(i) == b.at(i)) ++i;
        return i;
    }
    std::uint32_t i = 0;
    while (i < n && a.at(i) == b.at(i)) ++i;
    return i;
}

}  // namespace

// Walks both span lists in step while `at` is the common start of the current pair, then limits
// the result to the shared text. Both sides should be normalised, as equal neighbours left
// unmerged would show up as a difference.
std::size_t FormatSpans::first_difference(const FormatSpans& a, const FormatSpans& b) noexcept {
    const std::size_t same_text = common_prefix(a.text_.as_wstr(), b.text_.as_wstr());
    std::size_t at = 0;
    for (std::size_t i = 0; i < a.spans_.size() && i < b.spans_.size() && at < same_text; ++i) {
        const TextSpan& x = a.spans_[i];
        const TextSpan& y = b.spans_[i];
        if (!x.equal_format(y)) return at;
        // With equal formats but lengths 5 and 3, the shorter span ends at 3 and a new format
        // begins there on one side, so that is where they part.
        if (x.span_length != y.span_length) return std::min(same_text, at + std::min(x.span_length, y.span_length));
        at += x.span_length;
    }
    return std::min(same_text, at);
}

// Restores the span rules after an edit: the lengths match the text, no span is empty unless the
// text is, and neighbours differ in format.
void FormatSpans::normalize() {
    touch();
    const std::size_t len = text_.len();
    std::size_t total = 0;
    for (const auto& s : spans_) total += s.span_length;
    if (total < len) {
        spans_.push_back(TextSpan::with_format(len - total, default_format_));
    } else if (total > len) {
        std::size_t excess = total - len;
        // Surplus is taken off the end. With lengths 4, 2, 3 and a text of 5, the excess of 4
        // drops the last span and shortens the second to 1.
        while (!spans_.empty() && excess >= spans_.back().span_length) {
            excess -= spans_.back().span_length;
            spans_.pop_back();
        }
        if (!spans_.empty()) spans_.back().span_length -= excess;
    }
    // Empty spans at the front go first, since the merge below adds followers to the span before
    // them and would spread an empty span's format over real text.
    std::size_t front = 0;
    while (front < spans_.size() && spans_[front].span_length == 0) ++front;
    spans_.erase(spans_.begin(), spans_.begin() + static_cast<std::ptrdiff_t>(front));
    if (!spans_.empty()) {
        // One pass that compacts in place: merged followers are skipped over.
        std::size_t out = 0;
        for (std::size_t i = 1; i < spans_.size(); ++i) {
            // An empty span is absorbed whatever its format, so the spans on either side of it can
            // then merge: A of 3, empty B, A of 2 become A of 5.
            if (spans_[i].span_length == 0 || spans_[out].equal_format(spans_[i])) {
                spans_[out].span_length += spans_[i].span_length;
            } else {
                ++out;
                // `out` does not run ahead of `i`, so no unread span is overwritten; the test
                // avoids moving a span onto itself.
                if (out != i) spans_[out] = std::move(spans_[i]);
            }
        }
        spans_.resize(out + 1);
    }
    // Happens only for empty text, whose single span then goes back to the default format.
    if (spans_.empty()) spans_.push_back(TextSpan::with_format(len, default_format_));
}

}  // namespace pennon_text
