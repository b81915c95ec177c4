/*
 * Turns field markup into text and format spans. The pull reader's events drive it: a start tag
 * copies the current format, changes the copy and pushes it with the tag's name, text takes the
 * format on top, and a matching end tag pops both. Breaks are written as '\r' when a tag starts or
 * ends, and finish() may thin out spaces before it hands text, spans and default format over.
 * Since a format outside the tags is needed throughout, the bottom of the format stack is never
 * popped.
 */
#include "core/text/html_reader.hpp"

#include <algorithm>
#include <cmath>

#include "base/log.hpp"
#include "core/text/html_pull.hpp"
#include "core/text/style_sheet.hpp"
#include "core/text/text_format.hpp"
#include "wstr/ops.hpp"
#include "wstr/parse.hpp"
#include "wstr/utils.hpp"

namespace pennon_text {
namespace {

constexpr const char* kHtmlReaderLog = "pennon_core::html::text_format";

using pennon_wstr::utils::swf_is_whitespace;

bool is_surrogate(std::uint16_t u) noexcept { return u >= 0xD800 && u <= 0xDFFF; }

// A piece of the source as the text it stands for: wide input loses its
// unpaired surrogates, which become U+FFFD.
void push_decoded(WString& out, WStr piece) {
    if (!piece.is_wide()) {
        out.push_str(piece);
        return;
    }
    const std::uint32_t n = piece.len();
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint16_t u = piece.at(i);
        // A proper pair is copied whole and the inner ++i takes its second half: D83D DE00 stays
        // as it is, while D83D before a letter becomes FFFD. The length stays the same either way.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && piece.at(i + 1) >= 0xDC00 && piece.at(i + 1) <= 0xDFFF) {
            out.push(u);
            out.push(piece.at(++i));
        } else if (is_surrogate(u)) {
            out.push(0xFFFD);
        } else {
            out.push(u);
        }
    }
}

WString decoded(WStr piece) {
    WString s = WString::with_capacity(piece.len(), false);
    push_decoded(s, piece);
    return s;
}

// The whole string has to match, case included, so "br" is not "b". Callers lowercase tag names
// first.
bool is_ascii_word(WStr s, const char* word) {
    std::uint32_t i = 0;
    for (; *word; ++word, ++i)
        if (i >= s.len() || s.at(i) != static_cast<unsigned char>(*word)) return false;
    return i == s.len();
}

// The whole string as a decimal number; the words NaN and inf are refused.
std::optional<double> read_number(WStr s) {
    // Empty or malformed input gives no value, and callers store that: an attribute that is there
    // but unreadable clears the inherited field, while an absent one keeps it.
    if (s.is_empty()) return std::nullopt;
    for (auto u : s) {
        const bool ok = (u >= '0' && u <= '9') || u == '.' || u == '+' || u == '-' || u == 'e' || u == 'E';
        if (!ok) return std::nullopt;
    }
    auto r = pennon_wstr::FromWStr<double>::from_wstr(s);
    if (!r) return std::nullopt;
    return *r;
}

// The font part of a format with its gaps filled in. It is kept when a font tag closes, to format
// the paragraph breaks that come later.
struct FontRecord {
    SharedStr font;
    double size = 12.0;
    double letter_spacing = 0.0;
    swf::Color color{0, 0, 0, 0};
    bool kerning = false;
};

FontRecord font_record_of(const TextFormat& f) {
    FontRecord r;
    if (f.font) r.font = *f.font;
    r.size = f.size.value_or(12.0);
    r.letter_spacing = f.letter_spacing.value_or(0.0);
    r.color = f.color.value_or(swf::Color{0, 0, 0, 0});
    r.kerning = f.kerning.value_or(false);
    return r;
}

class Reader {
public:
    Reader(WStr html, TextFormat default_format, const StyleSheet* sheet, bool multiline, bool condense_white,
           std::uint8_t swf_version)
        : html_(html),
          sheet_(sheet),
          multiline_(multiline || swf_version < 7),
          condense_white_(condense_white),
          swf_version_(swf_version) {
        if (swf_version <= 7) default_format.align = TextAlign::Left;
        formats_.push_back(std::move(default_format));
        // The text is never longer than its source: one buffer instead of
        // doubling through a long page.
        text_ = WString::with_capacity(html.len(), false);
    }

    // Reads on as from the place `from` of an earlier read, telling in
    // `resume` the last place this read can be gone on from.
    void resumable(const HtmlResume* from, std::optional<HtmlResume>* resume) {
        // To be called before run(), because the font of the earlier read has to be in place
        // before the first paragraph break.
        if (from && from->last_font) last_font_ = font_record_of(*from->last_font);
        resume_ = resume;
    }

    // An error is only logged and ends the reading like Eof, so what was read before it is kept.
    // Resume places are noted after End events alone, and a later one replaces an earlier one.
    FormatSpans run() {
        HtmlPullReader reader(html_);
        for (;;) {
            HtmlEvent ev = reader.next();
            switch (ev.kind) {
                case HtmlEvent::Kind::Text: text_piece(ev.text); break;
                case HtmlEvent::Kind::Start: start_tag(ev.text, reader.attributes()); break;
                case HtmlEvent::Kind::End:
                    end_tag(ev.text);
                    if (resume_) note_resume(reader);
                    break;
                case HtmlEvent::Kind::Skipped: break;
                case HtmlEvent::Kind::Error:
                    PENNON_WARN(kHtmlReaderLog, "Error while parsing HTML: {}", ev.error);
                    [[fallthrough]];
                case HtmlEvent::Kind::Eof: return finish();
            }
        }
    }

private:
    const TextFormat& current() const { return formats_.back(); }

    // A reader started here with the last font reads on as this one: nothing
    // open, no paragraph, the text at a line's start (an item adds no break).
    void note_resume(const HtmlPullReader& reader) {
        // Any state that a fresh reader would not have rules the place out. The last font is the
        // exception, which is why it travels in the record below.
        if (!open_.empty() || paragraph_open_ || block_end_pending_ || formats_.size() != 1 || !multiline_) return;
        if (!text_.is_empty() && text_.at(text_.len() - 1) != '\r') return;
        const auto at = reader.resume_position();
        if (!at) return;
        HtmlResume r;
        // Both offsets count from the start of the html given to this read. After a resumed read
        // the caller has to add them to its own.
        r.source = *at;
        r.text = text_.len();
        if (last_font_) {
            TextFormat f;
            f.font = last_font_->font;
            f.size = last_font_->size;
            f.letter_spacing = last_font_->letter_spacing;
            f.color = last_font_->color;
            f.kerning = last_font_->kerning;
            r.last_font = std::move(f);
        }
        *resume_ = std::move(r);
    }

    void line_break(const TextFormat& f) {
        text_.push('\r');
        push_span(TextSpan::with_format(1, f));
    }

    // Pieces of one format in a row become one span as they are read: a long
    // page keeps a span per change of format, not one per piece and break.
    // Images stay spans of their own, for the space rule to find them.
    void push_span(TextSpan span) {
        // Empty pieces leave no span, so markup without text reaches from_parts with an empty
        // list.
        if (span.span_length == 0) return;
        if (!spans_.empty() && !span.image && !spans_.back().image && spans_.back().equal_format(span)) {
            spans_.back().span_length += span.span_length;
            return;
        }
        spans_.push_back(std::move(span));
    }

    std::optional<WStr> attr(std::span<const HtmlAttribute> attrs, const char* name) const {
        // Searched from the back, so the last of several equal names wins: size="1" size="2" gives
        // 2. Only the source's name is lowercased, so the name asked for has to be lowercase.
        for (auto it = attrs.rbegin(); it != attrs.rend(); ++it) {
            WStr n = it->name;
            std::uint32_t i = 0;
            const char* p = name;
            bool eq = true;
            for (; *p; ++p, ++i) {
                if (i >= n.len()) {
                    eq = false;
                    break;
                }
                std::uint16_t u = n.at(i);
                if (u >= 'A' && u <= 'Z') u = static_cast<std::uint16_t>(u - 'A' + 'a');
                if (u != static_cast<unsigned char>(*p)) {
                    eq = false;
                    break;
                }
            }
            if (eq && i == n.len()) return it->value;
        }
        return std::nullopt;
    }

    void apply_style(TextFormat& f, WStr selector) const {
        if (!sheet_) return;
        // The tag's format goes in as the argument and the mixed result replaces it. Without a
        // style for the selector it stays unchanged.
        if (auto style = sheet_->get_style(selector)) f = std::move(*style).mix_with(std::move(f));
    }

    void apply_class(TextFormat& f, std::span<const HtmlAttribute> attrs) const {
        if (!sheet_) return;
        auto cls = attr(attrs, "class");
        if (!cls) return;
        // Class selectors are looked up with a dot and in lowercase: class="Big" asks for ".big".
        WString sel = WString::from_wstr(WStr::from_latin1("."));
        push_decoded(sel, *cls);
        pennon_wstr::ops::str_make_ascii_lowercase(sel);
        apply_style(f, sel);
    }

    void text_piece(WStr raw) {
        WString piece = decoded(raw);
        // Entities are resolved before the tests below, so a space written as "&#32;" counts as
        // blank there.
        if (auto replaced = process_html_entity(piece)) piece = std::move(*replaced);
        const TextFormat& f = current();
        if (f.display == TextDisplay::None) return;
        if (swf_version_ < 8) {
            bool blank = true;
            for (auto u : piece.as_wstr())
                if (!swf_is_whitespace(u)) blank = false;
            if (blank) return;
        }
        const std::uint32_t before = text_.len();
        // Starts afresh for each piece, so "a <b> b" still has two spaces after condensing. The
        // pass in finish() takes one of them out from version 8 on.
        bool prev_space = false;
        for (auto u : piece.as_wstr()) {
            if (condense_white_) {
                if (swf_is_whitespace(u)) {
                    if (!prev_space) text_.push(' ');
                    prev_space = true;
                    continue;
                }
                prev_space = false;
                text_.push(u);
            } else {
                text_.push(u == '\n' ? std::uint16_t('\r') : u);
            }
        }
        // The length is measured from the text, not from the piece, because condensing may have
        // dropped characters.
        push_span(TextSpan::with_format(text_.len() - before, f));
    }

    void font_attributes(TextFormat& f, std::span<const HtmlAttribute> attrs) const {
        if (auto face = attr(attrs, "face")) f.font = SharedStr(decoded(*face));
        // A sign makes the size relative to the current one: "+2" on 12 gives 14, and it is
        // ignored when no size is set. Reading stops at the first character that is no digit, so
        // "12px" gives 12.
        if (auto size = attr(attrs, "size")) {
            WString v = decoded(*size);
            WStr s = v.as_wstr();
            std::uint32_t i = 0;
            int sign = 0;
            if (s.len() > 0 && (s.at(0) == '+' || s.at(0) == '-')) {
                sign = s.at(0) == '+' ? 1 : -1;
                i = 1;
            }
            double n = 0.0;
            std::uint32_t digits = 0;
            for (; i < s.len() && s.at(i) >= '0' && s.at(i) <= '9'; ++i, ++digits) n = n * 10.0 + (s.at(i) - '0');
            if (digits > 0 && (sign == 0 || f.size)) {
                double value = sign == 0 ? n : *f.size + sign * n;
                // Below version 13 the size is held between 1 and 127, later only at 1 or more.
                if (swf_version_ < 13) value = std::clamp(value, 1.0, 127.0);
                else value = std::max(value, 1.0);
                // Very long digit strings reach infinity, and infinity minus infinity is not a
                // number. In that case the old size stays.
                if (!std::isnan(value)) f.size = value;
            }
        }
        if (auto color = attr(attrs, "color")) {
            WString v = decoded(*color);
            WStr s = v.as_wstr();
            // Without the '#' the attribute is ignored. Reading stops at the first character that
            // is no hex digit: "#F" gives 0, 0, 15 and "#12345678" gives 0x345678.
            if (s.len() > 0 && s.at(0) == '#') {
                std::uint32_t i = 1;
                while (i < s.len() && swf_is_whitespace(s.at(i))) ++i;
                std::uint32_t value = 0;
                std::uint32_t digits = 0;
                for (; i < s.len(); ++i, ++digits) {
                    const std::uint16_t u = s.at(i);
                    std::uint32_t d;
                    if (u >= '0' && u <= '9') d = u - '0';
                    else if (u >= 'a' && u <= 'f') d = u - 'a' + 10;
                    else if (u >= 'A' && u <= 'F') d = u - 'A' + 10;
                    else break;
                    // Only the last six digits count.
                    value = ((value << 4) | d) & 0xFFFFFF;
                }
                if (digits > 0)
                    f.color = swf::Color{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                                         static_cast<std::uint8_t>(value), 0};
            }
        }
        if (auto ls = attr(attrs, "letterspacing")) {
            f.letter_spacing = read_number(decoded(*ls));
        }
        if (auto k = attr(attrs, "kerning")) {
            // Turning kerning on needs version 8, turning it off works in every version, and other
            // values leave the inherited setting.
            if (is_ascii_word(*k, "1")) {
                if (swf_version_ >= 8) f.kerning = true;
            } else if (is_ascii_word(*k, "0")) {
                f.kerning = false;
            }
        }
    }

    void textformat_attributes(TextFormat& f, std::span<const HtmlAttribute> attrs) const {
        auto number = [&](const char* name, std::optional<double>& field) {
            if (auto v = attr(attrs, name)) field = read_number(decoded(*v));
        };
        number("leftmargin", f.left_margin);
        number("rightmargin", f.right_margin);
        number("indent", f.indent);
        number("blockindent", f.block_indent);
        number("leading", f.leading);
        if (auto v = attr(attrs, "tabstops")) {
            WString s = decoded(*v);
            WStr w = s.as_wstr();
            std::vector<double> stops;
            std::uint32_t start = 0;
            // The test allows start to equal the length, so an empty string and the piece after a
            // last comma get their turn. "10, 20,,x" gives 10 and 20, as unreadable pieces are
            // left out. The list replaces the inherited one even when it is empty.
            while (start <= w.len()) {
                std::uint32_t end = start;
                while (end < w.len() && w.at(end) != ',') ++end;
                std::uint32_t a = start;
                std::uint32_t b = end;
                while (a < b && swf_is_whitespace(w.at(a))) ++a;
                while (b > a && swf_is_whitespace(w.at(b - 1))) --b;
                if (auto n = read_number(w.slice(a, b))) stops.push_back(*n);
                start = end + 1;
            }
            f.tab_stops = TabStops(std::move(stops));
        }
    }

    void image(const TextFormat& format, std::span<const HtmlAttribute> attrs) {
        if (swf_version_ < 7) return;
        // Image attributes have their entities resolved, unlike those of the other tags: a src of
        // "a&amp;b" becomes "a&b".
        auto value = [&](const char* name) -> std::optional<WString> {
            auto v = attr(attrs, name);
            if (!v) return std::nullopt;
            WString s = decoded(*v);
            if (auto r = process_html_entity(s)) return std::move(*r);
            return s;
        };
        auto src = value("src");
        if (!src) return;
        auto img = std::make_shared<TextSpanImage>();
        img->src = std::move(*src);
        img->id = value("id");
        auto number = [&](const char* name) -> std::optional<double> {
            auto v = value(name);
            return v ? read_number(*v) : std::nullopt;
        };
        img->width = number("width");
        img->height = number("height");
        img->hspace = number("hspace");
        img->vspace = number("vspace");
        if (auto a = value("align")) img->align = is_ascii_word(*a, "right") ? ImageSide::Right : ImageSide::Left;
        if (auto c = value("checkpolicyfile")) {
            pennon_wstr::ops::str_make_ascii_lowercase(*c);
            img->check_policy_file = is_ascii_word(*c, "true");
        }
        // A copy takes the changed size, so the text around the image is not touched. The image
        // occupies one space in the text, which gives its span a length of 1 and a position.
        TextFormat f = format;
        f.size = 2.0;
        text_.push(' ');
        TextSpan span = TextSpan::with_format(1, f);
        span.image = std::move(img);
        push_span(std::move(span));
    }

    void start_tag(WStr raw_name, std::span<const HtmlAttribute> attrs) {
        WString name = decoded(raw_name);
        pennon_wstr::ops::str_make_ascii_lowercase(name);
        const WStr n = name.as_wstr();
        // A copy of the enclosing format, pushed at the end. Branches that return early (br, sbr,
        // img) open nothing, so the End event of a "<br/>" finds no match in end_tag and is
        // dropped.
        TextFormat f = current();
        if (is_ascii_word(n, "a")) {
            if (auto href = attr(attrs, "href")) f.url = SharedStr(decoded(*href));
            if (auto target = attr(attrs, "target")) f.target = SharedStr(decoded(*target));
            apply_style(f, n);
            apply_class(f, attrs);
        } else if (is_ascii_word(n, "b")) {
            f.bold = true;
        } else if (is_ascii_word(n, "i")) {
            f.italic = true;
        } else if (is_ascii_word(n, "u")) {
            f.underline = true;
        } else if (is_ascii_word(n, "p")) {
            // Style, class and align attribute are applied in this order, so the attribute
            // overrides an alignment from the sheet.
            apply_style(f, n);
            paragraph_open_ = true;
            apply_class(f, attrs);
            if (auto align = attr(attrs, "align")) {
                WString a = decoded(*align);
                pennon_wstr::ops::str_make_ascii_lowercase(a);
                if (is_ascii_word(a, "left")) f.align = TextAlign::Left;
                else if (is_ascii_word(a, "center")) f.align = TextAlign::Center;
                else if (is_ascii_word(a, "right")) f.align = TextAlign::Right;
                else if (is_ascii_word(a, "justify")) f.align = TextAlign::Justify;
            }
        } else if (is_ascii_word(n, "li")) {
            apply_style(f, n);
            // Starts a new line only if the current one holds something. The break takes the
            // enclosing format, as the item's own is not pushed yet and has no bullet.
            if (multiline_ && !text_.is_empty() && text_.at(text_.len() - 1) != '\r') line_break(current());
            f.bullet = true;
        } else if (is_ascii_word(n, "br")) {
            if (multiline_) line_break(current());
            return;
        } else if (is_ascii_word(n, "sbr")) {
            // Unlike br, this breaks the line in single-line fields too.
            line_break(current());
            return;
        } else if (is_ascii_word(n, "img")) {
            image(f, attrs);
            return;
        } else if (is_ascii_word(n, "span")) {
            apply_class(f, attrs);
        } else if (is_ascii_word(n, "font")) {
            font_attributes(f, attrs);
        } else if (is_ascii_word(n, "textformat")) {
            textformat_attributes(f, attrs);
        } else {
            // Cleared so that only this tag's own style decides. With an inherited Block, each
            // unknown tag inside a block would ask for a break at its end.
            f.display.reset();
            apply_style(f, n);
            if (f.display == TextDisplay::Block || f.display == TextDisplay::None) block_end_pending_ = true;
        }
        // Both stacks grow and shrink together, which keeps formats_ one entry longer than open_.
        open_.push_back(std::move(name));
        formats_.push_back(std::move(f));
    }

    void end_tag(WStr raw_name) {
        WString name = decoded(raw_name);
        pennon_wstr::ops::str_make_ascii_lowercase(name);
        // Only the innermost open tag can be closed. In "<b><i>x</b></i>" the </b> is dropped,
        // </i> closes the i, and b stays open to the end of the text.
        if (open_.empty() || !pennon_wstr::ops::str_eq(open_.back(), name)) return;
        open_.pop_back();
        // The breaks are written before the pop, so they carry the format of the element that
        // closes.
        if (block_end_pending_) line_break(current());
        const WStr n = name.as_wstr();
        if (is_ascii_word(n, "p")) {
            // The flag lets nested paragraphs give one break: in "<p><p>x</p></p>" the inner end
            // writes it and clears the flag, and the outer end adds none.
            if (multiline_ && paragraph_open_) paragraph_break();
            paragraph_open_ = false;
        } else if (is_ascii_word(n, "li")) {
            if (multiline_) line_break(current());
        } else if (is_ascii_word(n, "font")) {
            // Has to run before the pop below, while the font tag's own format is still the
            // current one.
            last_font_ = font_record_of(current());
        }
        if (formats_.size() > 1) formats_.pop_back();
        block_end_pending_ = false;
    }

    // The break takes margins, alignment, tab stops and bullet from the paragraph but its font
    // from the last closed font tag, or from the default format if none has closed. After <p><font
    // size="20">a</font></p> the break has size 20. Bold, italic, underline and link are switched
    // off.
    void paragraph_break() {
        const TextFormat& c = current();
        TextFormat f;
        f.align = c.align;
        f.left_margin = c.left_margin;
        f.right_margin = c.right_margin;
        f.indent = c.indent;
        f.block_indent = c.block_indent;
        f.leading = c.leading;
        f.tab_stops = c.tab_stops;
        f.bullet = c.bullet;
        const FontRecord r = last_font_ ? *last_font_ : font_record_of(formats_.front());
        f.font = r.font;
        f.size = r.size;
        f.letter_spacing = r.letter_spacing;
        f.color = r.color;
        f.kerning = r.kerning;
        f.bold = false;
        f.italic = false;
        f.underline = false;
        f.url = SharedStr();
        f.target = SharedStr();
        line_break(f);
    }

    FormatSpans finish() {
        // Runs before the text is handed over because it shortens both text and spans. The buffer
        // is copied only when it is over 4096 and less than three quarters full.
        if (condense_white_ && swf_version_ >= 8) remove_superfluous_spaces();
        // Markup that was mostly tags leaves much of the buffer unused.
        if (text_.capacity() > 4096 && text_.len() < text_.capacity() / 4 * 3)
            text_ = WString::from_wstr(text_.as_wstr());
        spans_.shrink_to_fit();
        // Text, spans and default format are moved out, so run() can be used once for each reader.
        return FormatSpans::from_parts(std::move(text_), std::move(spans_), std::move(formats_.front()));
    }

    // Spaces at the start of a line and right after an image go; of several
    // in a row one stays. One pass over text and spans instead of one edit per run.
    void remove_superfluous_spaces() {
        const std::uint32_t n = text_.len();
        // An image stands in the text as a plain space, so its places are marked from the spans
        // first. Otherwise the pass would remove images as surplus spaces.
        std::vector<bool> image_at(n, false);
        {
            std::size_t p = 0;
            for (const auto& s : spans_) {
                if (s.image && p < n) image_at[p] = true;
                p += s.span_length;
            }
        }
        std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
        auto mark = [&](std::uint32_t a, std::uint32_t b) {
            if (a < b) runs.emplace_back(a, b);
        };
        // Starts as if after a break, so leading spaces go. For " a  b" the runs are 0 to 1 and 3
        // to 4, which leaves "a b".
        bool skipping = true;
        std::uint32_t run_start = 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint16_t c = text_.at(i);
            if (c == '\r') {
                if (skipping) mark(run_start, i);
                skipping = true;
                run_start = i + 1;
            } else if (c == ' ' && !image_at[i]) {
                // The first space after other text is kept, as the run begins one past it. Further
                // spaces leave run_start alone and so join the run.
                if (!skipping) {
                    skipping = true;
                    run_start = i + 1;
                }
            } else if (image_at[i]) {
                // Ends a run like a letter does, but goes on skipping, so that all spaces right
                // after the image are taken.
                if (skipping) mark(run_start, i);
                skipping = true;
                run_start = i + 1;
            } else {
                if (skipping) mark(run_start, i);
                skipping = false;
            }
        }
        if (skipping) mark(run_start, n);
        if (runs.empty()) return;
        std::vector<bool> removed(n, false);
        for (auto [a, b] : runs)
            for (std::uint32_t i = a; i < b; ++i) removed[i] = true;
        WString kept = WString::with_capacity(n, text_.is_wide());
        for (std::uint32_t i = 0; i < n; ++i)
            if (!removed[i]) kept.push(text_.at(i));
        std::size_t p = 0;
        // Spans are walked by their old lengths: p moves on before the length is reduced, since
        // removed is indexed by positions in the old text. A span made only of surplus spaces ends
        // with length 0 and stays in the list.
        for (auto& s : spans_) {
            std::size_t gone = 0;
            for (std::size_t i = p; i < p + s.span_length && i < n; ++i) gone += removed[i] ? 1 : 0;
            p += s.span_length;
            s.span_length -= gone;
        }
        text_ = std::move(kept);
    }

    WStr html_;
    const StyleSheet* sheet_;
    bool multiline_;
    bool condense_white_;
    std::uint8_t swf_version_;
    WString text_;
    std::vector<TextSpan> spans_;
    std::vector<TextFormat> formats_;
    std::vector<WString> open_;
    // One flag each, not a stack: nested tags share them, and an end tag that matches clears
    // block_end_pending_ whatever its name.
    bool paragraph_open_ = false;
    bool block_end_pending_ = false;
    std::optional<FontRecord> last_font_;
    // Points at the caller's optional, which has to outlive run(). Null means that no resume
    // places are noted.
    std::optional<HtmlResume>* resume_ = nullptr;
};

}  // namespace

// Gives nothing when there is no '&', so callers keep their string without a copy. Otherwise the
// text is rebuilt, and whatever is not recognised as an entity goes through unchanged.
std::optional<WString> process_html_entity(WStr text) {
    bool any = false;
    for (auto u : text)
        if (u == '&') {
            any = true;
            break;
        }
    if (!any) return std::nullopt;
    WString out = WString::with_capacity(text.len(), text.is_wide());
    const std::uint32_t n = text.len();
    std::optional<std::uint32_t> entity;
    auto named = [](WStr name, const char* word) {
        return pennon_wstr::ops::str_eq_ignore_case(name, WStr::from_latin1(word));
    };
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint16_t c = text.at(i);
        if (!entity) {
            if (c == '&') entity = i;
            else out.push(c);
            continue;
        }
        // A second '&' before a ';' shows that the first was plain text, which is copied out as it
        // stood: "a & b &lt;" gives "a & b <".
        if (c == '&') {
            out.push_str(text.slice(*entity, i));
            entity = i;
            continue;
        }
        // Characters of an open entity are not written one by one. They come out later as a slice,
        // or are replaced.
        if (c != ';') continue;
        const WStr name = text.slice(*entity + 1, i);
        const WStr whole = text.slice(*entity, i + 1);
        entity.reset();
        if (named(name, "amp")) out.push('&');
        else if (named(name, "lt")) out.push('<');
        else if (named(name, "gt")) out.push('>');
        else if (named(name, "quot")) out.push('"');
        else if (named(name, "apos")) out.push('\'');
        else if (named(name, "nbsp")) out.push(0xA0);
        else if (name.len() > 0 && name.at(0) == '#') {
            // Only a lowercase x means hex. "&#X41;" is read as decimal, finds no digit and is
            // copied whole.
            const bool hex = name.len() > 1 && name.at(1) == 'x';
            WStr rest = name.slice_from(hex ? 2 : 1);
            // The sign has to come right after the '#' or the x. With a space before it, it is not
            // taken as a sign, and the digit loop stops on it at once.
            const bool signed_ = rest.len() > 0 && (rest.at(0) == '+' || rest.at(0) == '-');
            std::uint32_t a = 0;
            std::uint32_t b = rest.len();
            while (a < b && swf_is_whitespace(rest.at(a))) ++a;
            while (b > a && swf_is_whitespace(rest.at(b - 1))) --b;
            bool negative = false;
            if (signed_ && a < b) {
                negative = rest.at(a) == '-';
                ++a;
            }
            std::uint16_t value = 0;
            std::uint32_t digits = 0;
            for (; a < b; ++a, ++digits) {
                const std::uint16_t u = rest.at(a);
                std::uint32_t d;
                if (u >= '0' && u <= '9') d = u - '0';
                else if (hex && u >= 'a' && u <= 'f') d = u - 'a' + 10;
                else if (hex && u >= 'A' && u <= 'F') d = u - 'A' + 10;
                else break;
                // Wraps at 16 bits: "&#65601;" gives 65601 - 65536 = 65, the letter A. Reading
                // stops at the first character that is no digit, so "&#65x;" gives A as well.
                value = static_cast<std::uint16_t>(value * (hex ? 16u : 10u) + d);
            }
            if (digits == 0) out.push_str(whole);
            else {
                // Negation wraps too, so "&#-1;" becomes 0xFFFF. A value in the surrogate range
                // writes nothing, so entities can't bring in half a pair.
                if (negative) value = static_cast<std::uint16_t>(0u - value);
                if (!is_surrogate(value)) out.push(value);
            }
        } else {
            out.push_str(whole);
        }
    }
    // An entity still open at the end of the text is copied as it stands.
    if (entity) out.push_str(text.slice_from(*entity));
    return out;
}

FormatSpans read_html_resumable(WStr html, TextFormat default_format, std::uint8_t swf_version, const HtmlResume* from,
                                std::optional<HtmlResume>& resume) {
    // Cleared first, so a read that finds no place to go on from leaves none from an earlier call.
    resume.reset();
    // Multiline is fixed on because note_resume needs it, and condensing is off because finish()
    // could then remove characters and shift the noted text offset.
    Reader reader(html, std::move(default_format), nullptr, true, false, swf_version);
    reader.resumable(from, &resume);
    return reader.run();
}

FormatSpans FormatSpans::from_html(WStr html, TextFormat default_format, const StyleSheet* style_sheet,
                                   bool is_multiline, bool condense_white, std::uint8_t swf_version) {
    return Reader(html, std::move(default_format), style_sheet, is_multiline, condense_white, swf_version).run();
}

}  // namespace pennon_text
