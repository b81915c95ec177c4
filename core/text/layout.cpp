/*
 * Breaks spans of rich text into lines of positioned boxes, measured in twips.
 * lower_from_text_spans_known_width feeds the spans in text order to a LayoutBuilder: lay_out_span
 * cuts each one at tabs and breaks, asks fit how much goes on the line when word wrap is on, and
 * adds boxes through append_text. wrap_line and end_layout then call fixup_line, which places the
 * open line and stores it. Until then boxes are measured from pen 0 and from the baseline, because
 * margins, alignment and the line's ascent are applied there. The builder carries the state
 * between calls: font_set_ is the current span's, line_span_ the one that governs the line.
 */
#include "core/text/layout.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "core/font/windows_metrics.hpp"
#include "core/text/twips_math.hpp"
#include "swf/value_types.hpp"

namespace pennon_text {
namespace {

constexpr const char* kLayoutLog = "text";

// Punctuation that belongs with what follows it: the last rule of break_allowed permits no break
// right after one of these.
bool is_opening(char32_t c) {
    switch (c) {
        case '(':
        case '[':
        case '{':
        case 0x2045:
        case 0x3008:
        case 0x300A:
        case 0x300C:
        case 0x300E:
        case 0x3010:
        case 0x3016:
        case 0x301A:
        case 0x301D:
        case 0xFD3E:
        case 0xFE35:
        case 0xFE3B:
        case 0xFE41:
        case 0xFE43:
        case 0xFE59:
        case 0xFF08:
        case 0xFF3B:
        case 0xFF5B: return true;
        default: return false;
    }
}

// Punctuation that belongs with what precedes it: the last rule of break_allowed permits no break
// right before one of these.
bool is_closing(char32_t c) {
    switch (c) {
        case '!':
        case ')':
        case ',':
        case '.':
        case ':':
        case ';':
        case '?':
        case ']':
        case '}':
        case 0x2046:
        case 0x3001:
        case 0x3002:
        case 0x3009:
        case 0x300B:
        case 0x300D:
        case 0x300F:
        case 0x3011:
        case 0x3015:
        case 0x3019:
        case 0x301C:
        case 0x301F:
        case 0xFD3F:
        case 0xFE36:
        case 0xFE3A:
        case 0xFE40:
        case 0xFE42:
        case 0xFE44:
        case 0xFE5A:
        case 0xFE5E:
        case 0xFF01:
        case 0xFF09:
        case 0xFF0C:
        case 0xFF0E:
        case 0xFF1A:
        case 0xFF1B:
        case 0xFF1F:
        case 0xFF3D:
        case 0xFF5D: return true;
        default: return false;
    }
}

// Tells whether a line may break between two neighbouring characters. For "a-b", version 8 rules
// break after the hyphen, older ones on either side of it. Version 8 rules also refuse a break
// before a space, so a run of spaces stays with the word in front.
bool break_allowed(char32_t prev, char32_t cur, bool swf8) {
    if (swf8) {
        if (cur == ' ') return false;
        if (prev == '-' || prev == ' ') return true;
    } else if (prev == ' ' || prev == '-' || cur == '-') {
        return true;
    }
    // Two characters below 0x2300 break at spaces and hyphens alone. If either is at or above it,
    // a break is allowed unless the punctuation tables forbid it: two ideographs may be parted,
    // but not an ideograph and the full stop 0x3002 after it.
    if (prev < 0x2300 && cur < 0x2300) return false;
    return !is_opening(prev) && !is_closing(cur);
}

bool is_trailing_white(std::uint16_t u) { return u == '\t' || u == '\n' || u == '\r' || u == ' '; }

WStr trim_trailing_white(WStr s) {
    std::uint32_t e = s.len();
    while (e > 0 && is_trailing_white(s.at(e - 1))) --e;
    return s.slice(0, e);
}

std::int32_t points_to_twips(double v) { return to_twips(v); }

// The part of the line's metrics that counts: larger of the two.
void take_max(std::int32_t& a, std::int32_t b) { a = std::max(a, b); }

}  // namespace

bool break_allowed_between(char32_t prev, char32_t cur, std::uint8_t swf_version) {
    return break_allowed(prev, cur, swf_version >= 8);
}

// A zero rectangle is not neutral here, as it would pull the point 0,0 into the result. Callers
// therefore start from a first real rectangle or hold the running bounds in an optional.
LayoutRect LayoutRect::united(const LayoutRect& o) const noexcept {
    return {std::min(x_min, o.x_min), std::max(x_max, o.x_max), std::min(y_min, o.y_min), std::max(y_max, o.y_max)};
}

const char* LayoutBox::kind_name() const noexcept { return text() ? "Text box" : "Bullet box"; }

// A bullet covers no text, so its start and end are the same position. fixup_line sets that to the
// end of the last text box, which keeps the boxes ordered by start.
std::size_t LayoutBox::start() const noexcept {
    if (auto* t = text()) return t->start;
    return bullet()->position;
}

std::size_t LayoutBox::end() const noexcept {
    if (auto* t = text()) return t->end;
    return bullet()->position;
}

// The pen array holds the right edge of each code unit relative to the box. With x_min 40 and pen
// 100, 220, 300, the second unit runs from 140 to 260. An index outside the box found, such as
// that of a tab or a line break, has no bounds.
std::optional<std::pair<std::int32_t, std::int32_t>> LayoutLine::char_x_bounds(std::size_t index) const {
    // Boxes are ordered by start; the last one starting at or before index.
    auto it = std::upper_bound(boxes.begin(), boxes.end(), index,
                               [](std::size_t i, const LayoutBox& b) { return i < b.start(); });
    while (it != boxes.begin()) {
        --it;
        const TextBox* t = it->text();
        if (!t) continue;
        if (index < t->start || index >= t->end) return std::nullopt;
        const std::size_t k = index - t->start;
        std::int32_t left = add32(it->bounds.x_min, k == 0 ? 0 : t->pen[k - 1]);
        std::int32_t right = add32(it->bounds.x_min, t->pen[k]);
        // The last unit of a box reaches to the next text box where the two adjoin in the text.
        // That gives it the gap that justifying put between them.
        if (index + 1 == t->end) {
            auto next = it + 1;
            if (next != boxes.end() && next->text() && next->text()->start == t->end) right = next->bounds.x_min;
        }
        return std::pair{left, right};
    }
    return std::nullopt;
}

LayoutBuilder::LayoutBuilder(LayoutContext& ctx, const LayoutParams& params, WStr text, std::int32_t width)
    : ctx_(ctx), params_(params), text_(text), width_(width) {}

// Empty text tries empty_text_font first and goes on to the ordinary lookup when that yields
// nothing.
FontSet LayoutBuilder::resolve_font(const TextSpan& span) {
    if (text_.is_empty())
        if (auto set =
                empty_text_font(span, params_.font_type, params_.device_scale_y, params_.device_scale_length, flags_))
            return *std::move(set);
    return pennon_text::resolve_font(ctx_, span, params_.font_type, params_.device_scale_y, params_.device_scale_length,
                                     flags_);
}

TextRunParams LayoutBuilder::run_params(const TextSpan& span) const {
    TextRunParams p;
    p.size = points_to_twips(span.size);
    p.letter_spacing = points_to_twips(span.letter_spacing);
    p.r = span.color.r;
    p.g = span.color.g;
    p.b = span.color.b;
    p.a = 255;
    p.kerning = span.kerning;
    p.subpixel_advances = params_.subpixel_advances;
    p.normal_anti_alias = params_.normal_anti_alias;
    return p;
}

// Distance from the field's edge to where the line's text starts, used to work out the width left
// over. The pen does not include it. Without a bullet it stops at zero: left margin 10 and indent
// -20 give 0 on the first line of a paragraph and 200 twips on later ones. A bullet adds 36 points
// and is not clamped.
std::int32_t LayoutBuilder::start_offset(const TextSpan& span) const {
    double points = span.left_margin + span.block_indent + (first_of_paragraph_ ? span.indent : 0.0);
    if (span.bullet) return points_to_twips(points + 36.0);
    return std::max(0, points_to_twips(points));
}

// Starts the metrics of a new line from the size of line_span_, but with the font and leading of
// the current span. font_set_ must be set.
void LayoutBuilder::after_newline(double leading) {
    line_.size = points_to_twips(line_span_.size);
    auto [a, d] = font_set_->ascent_descent(line_.size);
    line_.ascent = a;
    line_.descent = d;
    line_.leading = points_to_twips(leading);
}

// Ends the open line at end and starts the next. fixup_line has to run first: it reads top_ and
// first_of_paragraph_ as they were for the old line, and may change line_.descent, which goes into
// the new top_. line_span_ stays as it is; lay_out_span replaces it when a span begins on a line
// without boxes.
void LayoutBuilder::wrap_line(std::size_t end, const TextSpan& span, bool first_of_paragraph, bool ends_paragraph) {
    fixup_line(false, ends_paragraph, end, span);
    top_ = add32(add32(top_, std::int64_t(line_.ascent) + line_.descent), points_to_twips(line_span_.leading));
    pen_x_ = 0;
    first_of_paragraph_ = first_of_paragraph;
    after_newline(span.leading);
}

void LayoutBuilder::lay_out_span(std::size_t start, WStr text, const TextSpan& span, std::size_t span_start,
                                 bool continuing) {
    // Has to come first, because the metrics, fit and append_text below all read font_set_.
    font_set_ = share_font_set(ctx_.with_char_fallbacks(resolve_font(span), text, span.bold, span.italic));

    // A continued span starts on the line that resume prepared, so line_span_ is kept and just the
    // metrics are built anew.
    if (continuing) {
        after_newline(span.leading);
    } else {
        Metrics m;
        m.size = points_to_twips(span.size);
        std::tie(m.ascent, m.descent) = font_set_->ascent_descent(m.size);
        m.leading = points_to_twips(span.leading);
        // A span that joins a line with boxes can raise its metrics but does not take it over:
        // margins, alignment and tab stops remain those of line_span_. On a line without boxes the
        // span becomes line_span_, and the shared copy of the old one is dropped so that
        // fixup_line makes a new one.
        if (!boxes_.empty()) {
            take_max(line_.size, m.size);
            take_max(line_.ascent, m.ascent);
            take_max(line_.descent, m.descent);
            take_max(line_.leading, m.leading);
        } else {
            line_span_ = span;
            line_span_start_ = span_start;
            line_span_kept_.reset();
            line_ = m;
        }
    }

    const TextRunParams run = run_params(span);
    std::int32_t offset = start_offset(span);
    std::int64_t available = std::int64_t(width_) - points_to_twips(line_span_.right_margin);
    // Needed after each wrap_line, since the indent counts on a paragraph's first line and not on
    // those after it.
    auto recompute = [&] {
        offset = start_offset(span);
        available = std::int64_t(width_) - points_to_twips(line_span_.right_margin);
    };

    const std::uint32_t n = text.len();
    std::uint32_t piece_start = 0;
    // The bound is inclusive so that a separator at the very end still gets its turn. "a\tb\n"
    // gives pieces starting at 0, 2 and 4; the last is empty, but the break before it is carried
    // out.
    while (piece_start <= n) {
        std::uint32_t piece_end = piece_start;
        while (piece_end < n) {
            auto u = text.at(piece_end);
            if (u == '\t' || u == '\n' || u == '\r') break;
            ++piece_end;
        }
        if (piece_start > 0) {
            const std::uint16_t sep = text.at(piece_start - 1);
            // A tab makes no box, it moves the pen. With tab stops set, the pen goes to the first
            // one beyond it and stays put when it is past them all.
            if (sep == '\t') {
                auto stops = line_span_.tab_stops.get();
                if (!stops.empty()) {
                    for (double stop : stops) {
                        std::int32_t x = points_to_twips(stop);
                        if (x > pen_x_) {
                            pen_x_ = x;
                            break;
                        }
                    }
                } else {
                    // A size of 0 gives no tab width: the pen stays.
                    std::int64_t w = trunc32(line_span_.size * 2.7 * 20.0);
                    // Moves to the next multiple of the tab width, even from exactly on one. Size
                    // 10 gives 540 twips, so a pen at 600 goes to 1080 and one at 540 as well.
                    if (w > 0) pen_x_ = sat32((pen_x_ / w + 1) * w);
                }
            } else {
                // The line ends before the break character itself; the next fixup_line extends it
                // to where the following line starts.
                wrap_line(start + piece_start - 1, span, true, true);
                recompute();
            }
        }

        if (!params_.word_wrap) {
            // An empty piece gets a box here too. After a closing line break the new line
            // therefore already holds one, and the next span joins that line instead of taking it
            // over.
            append_text(text.slice(piece_start, piece_end), start + piece_start, start + piece_end, span);
        } else {
            std::uint32_t p = piece_start;
            while (p < piece_end) {
                WStr rest = text.slice(p, piece_end);
                // The pen leaves out the margin and indent, so offset is added to it here. A
                // negative result means that they or the pen already go past the usable width.
                std::int64_t remaining = available - (std::int64_t(offset) + pen_x_);
                if (remaining < 0) {
                    // With no room left, version 8 rules first let a line that has boxes wrap by
                    // way of a zero width. On an empty line they place one character per line,
                    // which keeps the loop moving. Older rules put the rest of the piece on this
                    // line unbroken.
                    if (!boxes_.empty() && swf8()) {
                        remaining = 0;
                    } else if (!swf8()) {
                        append_text(rest, start + p, start + piece_end, span);
                        break;
                    } else {
                        std::uint32_t one = char_at(rest, 0).second;
                        append_text(rest.slice(0, one), start + p, start + p + one, span);
                        p += one;
                        if (p < piece_end) {
                            wrap_line(start + p, span, false, false);
                            recompute();
                        }
                        continue;
                    }
                }
                bool unbroken = false;
                // Zero comes back just for a line that has boxes, and the wrap below then retries
                // on an empty one. There fit takes at least one character or sets unbroken, so the
                // loop ends.
                std::uint32_t k = fit(rest, remaining, boxes_.empty(), run, unbroken);
                if (unbroken) {
                    append_text(rest, start + p, start + piece_end, span);
                    break;
                }
                if (k > 0) {
                    append_text(rest.slice(0, k), start + p, start + p + k, span);
                    p += k;
                    // Leaves without wrapping, so text that exactly uses up the piece does not
                    // open another line.
                    if (p >= piece_end) break;
                }
                wrap_line(start + p, span, false, false);
                recompute();
            }
        }
        if (piece_end >= n) break;
        piece_start = piece_end + 1;
    }
}

// Returns how many code units of rest go on the line, taking one segment after another between
// allowed breaks. Spaces after a word may hang over the edge. With letters 100 wide, a space of 50
// and 420 remaining, "ab cd" first takes "ab" and leaves 220; " cd" needs 250, so the result is 3,
// the space included.
std::uint32_t LayoutBuilder::fit(WStr rest, std::int64_t remaining, bool line_empty, const TextRunParams& params,
                                 bool& unbroken) const {
    const FontSet& fs = *font_set_;
    const bool kern = fs.kerns(params);
    const std::uint32_t n = rest.len();
    const bool v8 = swf8();

    // The segment being measured runs from ms to i; widths leave out kerning
    // after their last character.
    std::uint32_t ms = 0, fitted = 0;
    PenWalker walker(fs, params);
    std::int32_t w_end = 0, w_end_prev = 0, w_trim = 0;
    std::uint32_t trim_end = 0;
    char32_t prev = 0;
    bool prev_is_space = false;

    // Adds a character to the segment. Kerning toward the next character would distort the width
    // if the line broke here, so a copy of the walker gives the width without it, while the real
    // walker steps with it for what follows.
    auto advance = [&](std::uint32_t i, char32_t cur, std::uint32_t len) {
        char32_t next = i + len < n ? char_at(rest, i + len).first : 0;
        std::int32_t width;
        if (kern && next != 0) {
            PenWalker peek = walker;
            width = peek.step(cur, 0);
            walker.step(cur, next);
        } else {
            width = walker.step(cur, 0);
        }
        w_end_prev = w_end;
        w_end = width;
        if (cur != ' ') {
            trim_end = i + len;
            w_trim = width;
        }
    };
    // Begins a new segment at the end of the trimmed one and measures the skipped spaces again.
    // They count as soon as another word follows them on the line.
    auto restart = [&](std::uint32_t from, std::uint32_t to) {
        ms = from;
        walker = PenWalker(fs, params);
        w_end = w_end_prev = w_trim = 0;
        trim_end = from;
        for (std::uint32_t j = from; j < to;) {
            auto [c, len] = char_at(rest, j);
            advance(j, c, len);
            j += len;
        }
    };

    std::uint32_t i = 0;
    bool have_prev = false;
    while (true) {
        const bool at_end = i >= n;
        char32_t cur = 0;
        std::uint32_t len = 0;
        if (!at_end) std::tie(cur, len) = char_at(rest, i);
        if (at_end || (have_prev && break_allowed(prev, cur, v8))) {
            // Happens for an empty rest; lay_out_span calls with p below piece_end, so there is at
            // least one unit to measure.
            if (i == ms) {
                PENNON_ERROR(kLayoutLog, "Tried to fit an empty span during line breaking");
            } else {
                std::uint32_t tend;
                std::int32_t tw;
                // Version 8 rules leave out all the spaces at the segment's end, older ones a
                // single space. w_end_prev is the width before that last character.
                if (v8) {
                    tend = trim_end;
                    tw = w_trim;
                } else if (prev_is_space) {
                    tend = i - 1;
                    tw = w_end_prev;
                } else {
                    tend = i;
                    tw = w_end;
                }
                if (remaining < tw) break;
                remaining -= tw;
                fitted = i;
                restart(tend, i);
            }
        }
        if (at_end) break;
        advance(i, cur, len);
        // Later candidates of this segment are at least this wide.
        if (cur != ' ' && remaining < w_trim) break;
        prev = cur;
        prev_is_space = cur == ' ';
        have_prev = true;
        i += len;
    }
    // When nothing fits, a line that has boxes gets 0 back, so the word moves to the next line
    // whole. Only a word too wide for an empty line is cut below.
    if (fitted > 0 || !line_empty) return fitted;

    // One long word: the longest prefix that fits, advances added one by one.
    PenWalker w(fs, params);
    std::uint32_t k = 0;
    for (std::uint32_t j = 0; j < n;) {
        auto [c, len] = char_at(rest, j);
        char32_t next = j + len < n ? char_at(rest, j + len).first : 0;
        PenWalker peek = w;
        if (peek.step(c, 0) > remaining) break;
        w.step(c, next);
        j += len;
        k = j;
    }
    // Version 8 rules take at least one character, even if it is too wide. Older ones need two
    // code units to fit: with letters 100 wide, 250 remaining cuts after two, while 150 sets
    // unbroken and the caller leaves the rest uncut.
    if (v8) return k > 0 ? k : char_at(rest, 0).second;
    if (k < 2) unbroken = true;
    return k;
}

// On a justified line without a bullet the text is cut after each space, so that fixup_line can
// move the words apart: "a bc d" becomes the boxes "a ", "bc " and "d". A space that ends the text
// starts no further box.
void LayoutBuilder::append_text(WStr text, std::size_t start, std::size_t end, const TextSpan& span) {
    if (line_span_.align == TextAlign::Justify && !line_span_.bullet && !text.is_empty()) {
        std::uint32_t from = 0;
        for (std::uint32_t i = 0; i < text.len(); ++i) {
            if (text.at(i) == ' ' && i + 1 < text.len()) {
                append_text_fragment(text.slice(from, i + 1), start + from, start + i + 1, span);
                from = i + 1;
            }
        }
        append_text_fragment(text.slice(from, text.len()), start + from, end, span);
        return;
    }
    append_text_fragment(text, start, end, span);
}

// Lets boxes of equal format share one object, found among the last few made. Once the list is
// full, its slots are replaced in turn, whether or not they were used lately. The result refers to
// format_, which the next call overwrites, so take a copy at once.
const std::shared_ptr<const TextFormat>& LayoutBuilder::format_of(const TextSpan& span) {
    for (const auto& [key, format] : recent_formats_)
        if (key.equal_format(span)) return format_ = format;
    format_ = std::make_shared<const TextFormat>(span.get_text_format());
    if (recent_formats_.size() < kRecent) {
        recent_formats_.emplace_back(span, format_);
    } else {
        recent_formats_[next_format_] = {span, format_};
        next_format_ = (next_format_ + 1) % kRecent;
    }
    return format_;
}

// Returns an equal set made recently, or keeps this one. The Windows metrics are compared too,
// because fixup_line reads them from the shared set to round line heights.
std::shared_ptr<const FontSet> LayoutBuilder::share_font_set(FontSet set) {
    auto same_windows = [](const std::optional<WindowsMetrics>& a, const std::optional<WindowsMetrics>& b) {
        if (!a || !b) return !a && !b;
        return a->face == b->face && a->device_scale_y == b->device_scale_y &&
               a->device_scale_length == b->device_scale_length;
    };
    for (const auto& p : recent_font_sets_)
        if (*p == set && same_windows(p->windows(), set.windows())) return p;
    auto shared = std::make_shared<const FontSet>(std::move(set));
    if (recent_font_sets_.size() < kRecent) {
        recent_font_sets_.push_back(shared);
    } else {
        recent_font_sets_[next_font_set_] = shared;
        next_font_set_ = (next_font_set_ + 1) % kRecent;
    }
    return shared;
}

// Measures the text with the current font and puts it at the pen. Vertical bounds are taken from
// the baseline at top_, without the line's ascent, which can still grow as further spans join the
// line.
void LayoutBuilder::append_text_fragment(WStr text, std::size_t start, std::size_t end, const TextSpan& span) {
    const FontSet& fs = *font_set_;
    TextBox box;
    box.params = run_params(span);
    auto [ascent, descent] = fs.ascent_descent(box.params.size);
    fs.evaluate(text, box.params, box.pen);
    box.format = format_of(span);
    box.font_set = font_set_;
    box.start = start;
    box.end = end;
    box.underline = span.underline;
    const std::int32_t last = box.pen.empty() ? 0 : box.pen.back();
    LayoutBox lb;
    lb.bounds = {pen_x_, add32(pen_x_, last), add32(top_, -std::int64_t(ascent)), add32(top_, descent)};
    lb.content = std::move(box);
    boxes_.push_back(std::move(lb));
    pen_x_ = add32(pen_x_, last);
}

// Places the boxes of the open line, records the line and leaves boxes_ empty. It works in order:
// height rounding, extents, alignment, bullet, shift, bounds. Apart from the bullet, all of it
// follows line_span_; span just supplies the box for a line that has none.
void LayoutBuilder::fixup_line(bool is_final, bool ends_paragraph, std::size_t end, const TextSpan& span) {
    // An empty line gets an empty box, so front() and back() below are valid and the line has a
    // height.
    if (boxes_.empty()) append_text(WStr(), end, end, span);

    // Device-rounded height, carried from line to line.
    std::optional<std::int32_t> rounded_height;
    const FontSet& fs = *font_set_;
    if (fs.windows() && fs.windows()->face &&
        !(fs.windows()->device_scale_y == 1.0f && fs.windows()->device_scale_length == 1.0f)) {
        const auto& w = *fs.windows();
        auto device_size = to_twips(static_cast<double>(line_.size) / swf::Twips::kTwipsPerPixel * w.device_scale_y);
        auto [da, dd] = w.face->ascent_descent(device_size);
        // Rounding applies when the line's ascent and descent are those of this font at the line's
        // size; a line made taller by another font keeps its height.
        if (round_half_away(da / double(w.device_scale_length)) == line_.ascent &&
            round_half_away(dd / double(w.device_scale_length)) == line_.descent) {
            double h = (double(da) + dd) / w.device_scale_length + carry_;
            // The rounding error moves on to the next line, so errors do not add up. Two lines of
            // 281.4 become 281 with 0.4 carried, then 281.8 becomes 282. The difference goes into
            // the descent, so the baseline stays in place.
            double H = std::round(h);
            carry_ = h - H;
            line_.descent = sat32(std::int64_t(H) - line_.ascent);
            rounded_height = trunc32(H);
        }
    }

    // Extents of the boxes.
    const bool v8 = swf8();
    LayoutRect ext{};
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        LayoutRect b = boxes_[i].bounds;
        // Under version 8 rules, trailing white space does not count toward the extent of a line
        // that is not left-aligned, so it does not push centered or right-aligned text to the
        // left.
        if (const TextBox* t = boxes_[i].text(); t && v8 && physical_align(line_span_.align) != TextAlign::Left &&
                                                 t->end <= text_.len() && t->start <= t->end) {
            WStr trimmed = trim_trailing_white(text_.slice(t->start, t->end));
            b.x_max = add32(b.x_min, t->font_set->measure(trimmed, t->params));
        }
        ext = i == 0 ? b : ext.united(b);
    }

    const bool bullet = line_span_.bullet;
    const double margin_points =
        line_span_.left_margin + line_span_.block_indent + (first_of_paragraph_ ? line_span_.indent : 0.0);
    const std::int32_t m = bullet ? points_to_twips(margin_points + 36.0) : std::max(0, points_to_twips(margin_points));

    std::int64_t offset = 0, gap = 0;
    if (!bullet) {
        // Room left beside the text. With a width of 2000, text 1200 wide and a margin of 100 it
        // is 700: right alignment moves the text by 700, centering by 350. Text wider than the
        // room is not moved and starts at the margin.
        std::int64_t space =
            std::int64_t(width_) + ext.x_min - ext.x_max - points_to_twips(line_span_.right_margin) - m;
        switch (physical_align(line_span_.align)) {
            case TextAlign::Left:
            case TextAlign::Start: break;
            case TextAlign::Right:
            case TextAlign::End: offset = space > 0 ? space : 0; break;
            case TextAlign::Center: offset = space > 0 ? space / 2 : 0; break;
            case TextAlign::Justify:
                // The last line of a paragraph is not stretched. Otherwise the space is divided
                // among the gaps between boxes, with the remainder dropped: 700 over four boxes
                // gives 233 for each gap.
                if (!ends_paragraph)
                    gap = std::max<std::int64_t>(0, space / std::max<std::int64_t>(1, std::int64_t(boxes_.size()) - 1));
                break;
        }
    }

    // Added after extents and gaps are worked out, so the bullet affects neither. It sits 360
    // twips past the margin and the text 720. Just the first line of a paragraph gets one.
    if (bullet && first_of_paragraph_) {
        ResolveFlags ignored;
        FontSet bfs = pennon_text::resolve_font(ctx_, line_span_, params_.font_type, params_.device_scale_y,
                                                params_.device_scale_length, ignored);
        flags_.uses_device_font |= ignored.uses_device_font;
        flags_.uses_windows_metrics |= ignored.uses_windows_metrics;
        BulletBox bb;
        bb.params = run_params(line_span_);
        auto [ba, bd] = bfs.ascent_descent(bb.params.size);
        static const std::uint16_t dot[1] = {0x2022};
        const std::int32_t bw = bfs.measure(WStr::from_wide(dot), bb.params);
        bb.format = format_of(line_span_);
        bb.font_set = share_font_set(std::move(bfs));
        bb.position = boxes_.back().end();
        LayoutBox lb;
        lb.bounds.x_min = add32(std::max(0, points_to_twips(margin_points)), 360);
        lb.bounds.x_max = add32(lb.bounds.x_min, bw);
        lb.bounds.y_min = add32(top_, -std::int64_t(ba));
        lb.bounds.y_max = add32(top_, bd);
        lb.content = std::move(bb);
        boxes_.push_back(std::move(lb));
    }

    // Turns baseline positions into final ones. Adding the line's ascent puts all boxes on one
    // baseline: with a line ascent of 300, a box whose own ascent is 200 starts 100 below the top.
    // The bullet already has its final x and is moved down only.
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        auto& b = boxes_[i].bounds;
        if (boxes_[i].text()) {
            std::int64_t dx = offset + m + std::int64_t(i) * gap;
            b.x_min = add32(b.x_min, dx);
            b.x_max = add32(b.x_max, dx);
        }
        b.y_min = add32(b.y_min, line_.ascent);
        b.y_max = add32(b.y_max, line_.ascent);
    }

    const std::size_t line_start = boxes_.front().start();
    LayoutLine line;
    // An empty last line, as after a closing line break, adds nothing to the text's width and
    // height unless the field is an input. It is still stored as a line and counts in bounds_.
    if (!(is_final && end == line_start && !params_.is_input)) {
        const std::int32_t bottom = rounded_height ? add32(ext.y_min, *rounded_height) : ext.y_max;
        // The leading is added to the text bounds for the first stored line alone.
        LayoutRect tb{add32(ext.x_min, offset + m), add32(ext.x_max, offset + m), add32(ext.y_min, line_.ascent),
                      add32(add32(bottom, line_.ascent), lines_.empty() ? line_.leading : 0)};
        text_bounds_ = text_bounds_ ? text_bounds_->united(tb) : tb;
        line.text_bounds = tb;
    }

    // Covers the text boxes and leaves the bullet out; the first box is a text box in every case,
    // as the bullet is appended last.
    line.bounds = boxes_.front().bounds;
    for (const auto& b : boxes_)
        if (b.text()) line.bounds = line.bounds.united(b.bounds);
    boxes_.back().is_last = true;
    line.boxes = std::move(boxes_);
    boxes_.clear();
    line.index = next_index_++;
    line.start = line_start;
    line.end = end;
    line.span_start = line_span_start_;
    // Lines governed by the same span share one copy of it. lay_out_span resets the pointer when
    // it changes line_span_.
    if (!line_span_kept_) line_span_kept_ = std::make_shared<const TextSpan>(line_span_);
    line.line_span = line_span_kept_;
    line.ascent = line_.ascent;
    line.descent = line_.descent;
    line.leading = line_.leading;
    line.top = top_;
    // The previous line is extended to this one's start, which takes in the line break between
    // them.
    if (!lines_.empty()) lines_.back().end = line_start;
    bounds_ = bounds_ ? bounds_->united(line.bounds) : line.bounds;
    for (const auto& b : line.boxes) {
        const TextRunParams& p = b.text() ? b.text()->params : b.bullet()->params;
        const FontSet& fs = b.text() ? *b.text()->font_set : *b.bullet()->font_set;
        if (p.normal_anti_alias && fs.main() && fs.main()->small_text) small_text_ = true;
    }
    // Running totals up to this line, from which resume restores its state without going over the
    // kept lines again.
    line.bounds_so_far = *bounds_;
    line.text_bounds_so_far = text_bounds_;
    line.small_text_so_far = small_text_;
    lines_.push_back(std::move(line));
}

// Puts the builder in the state it has at the first line of a paragraph, after the kept lines. The
// span must not be null. line_ stays zero and font_set_ is not set here, so the next call should
// be lay_out_span with continuing true, which fills in both. Boxes of an open line are not
// dropped.
void LayoutBuilder::resume(std::vector<LayoutLine> kept, std::size_t next_index, std::int32_t top,
                           std::shared_ptr<const TextSpan> span, std::size_t span_start, bool uses_windows_metrics,
                           bool uses_device_font) {
    lines_ = std::move(kept);
    bounds_.reset();
    text_bounds_.reset();
    small_text_ = false;
    if (!lines_.empty()) {
        bounds_ = lines_.back().bounds_so_far;
        text_bounds_ = lines_.back().text_bounds_so_far;
        small_text_ = lines_.back().small_text_so_far;
    }
    next_index_ = next_index;
    top_ = top;
    pen_x_ = 0;
    line_ = Metrics{};
    carry_ = 0.0;
    first_of_paragraph_ = true;
    flags_.uses_windows_metrics = uses_windows_metrics;
    flags_.uses_device_font = uses_device_font;
    // The copy is taken before the pointer is moved away below.
    line_span_ = *span;
    line_span_start_ = span_start;
    line_span_kept_ = std::move(span);
}

// Stores the last line and hands over the result. The lines are moved out, so call it once, after
// the last lay_out_span. There must be at least one span, since the last one is read.
Layout LayoutBuilder::end_layout(const FormatSpans& spans) {
    // No span was laid out, so fixup_line would have no font for its empty box.
    if (!font_set_) font_set_ = std::make_shared<const FontSet>(resolve_font(spans.spans().back()));
    fixup_line(true, true, text_.len(), spans.spans().back());
    Layout out;
    out.lines = std::move(lines_);
    out.bounds = bounds_.value_or(LayoutRect{});
    // Without text bounds, as for empty text in a field that is not an input, width and height
    // keep their defaults.
    if (text_bounds_) {
        out.text_width = sat32(std::int64_t(text_bounds_->x_max) - text_bounds_->x_min);
        out.text_height = sat32(std::int64_t(text_bounds_->y_max) - text_bounds_->y_min);
    }
    out.uses_windows_metrics = flags_.uses_windows_metrics;
    out.uses_device_font = flags_.uses_device_font;
    out.has_small_text = small_text_;
    return out;
}

// Lays the spans end to end over the displayed text, or the stored text when there is none.
// Lengths are cut to the text: spans of 3 and 5 over six units cover 0 to 3 and 3 to 6.
Layout lower_from_text_spans_known_width(const FormatSpans& spans, LayoutContext& ctx, const LayoutParams& params,
                                         std::int32_t width) {
    WStr text = spans.displayed_text().is_empty() ? spans.text().as_wstr() : spans.displayed_text().as_wstr();
    LayoutBuilder b(ctx, params, text, width);
    std::size_t s = 0;
    for (const auto& span : spans.spans()) {
        std::size_t end = std::min<std::size_t>(s + span.span_length, text.len());
        if (s > text.len()) break;
        b.lay_out_span(s, text.slice(static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(end)), span, s, false);
        s = end;
    }
    return b.end_layout(spans);
}

}  // namespace pennon_text
