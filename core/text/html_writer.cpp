/*
 * Walks the spans of rich text once, front to back, and appends their HTML to one output string.
 * write_html cuts each span at its paragraph breaks and drives a FormatState, whose set_span
 * compares the new span with the one before and closes or opens the tags that differ. Open tags
 * form a stack in the order of the HtmlTag values; nested FONTs share one entry there, and
 * open_fonts_ holds their states. set_span has to run before write_text, since it opens the tags
 * the text sits in. close_tags_till(HtmlTag::TextFormat) ends a paragraph by emptying both stacks,
 * so the next one writes its tags in full.
 */
#include "core/text/html_writer.hpp"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace pennon_text {
namespace {

// NaN compares unequal to zero and so counts as set, while -0.0 counts as unset.
bool is_set_nonzero(double v) { return !(v == 0.0); }

// The reader knows only the four physical names: Start and End go out as
// the edges they lay out on.
const char* align_name(TextAlign a) {
    switch (physical_align(a)) {
        case TextAlign::Left: return "LEFT";
        case TextAlign::Right: return "RIGHT";
        case TextAlign::Center: return "CENTER";
        case TextAlign::Justify: return "JUSTIFY";
        case TextAlign::Start:
        case TextAlign::End: break;
    }
    return "LEFT";
}

// Drops the fraction toward zero: 12.9 gives "12" and -0.5 gives "0". The limits sit just inside
// the 64-bit range, because casting a double outside it to long long is undefined.
std::string truncated(double v) {
    // Finite by the caller; saturate beyond the 64-bit range.
    const double t = std::trunc(v);
    if (t >= 9.2e18) return "9223372036854775807";
    if (t <= -9.2e18) return "-9223372036854775808";
    return fmt::format("{}", static_cast<long long>(t));
}

}  // namespace

// NaN and the infinities are named first, as to_chars would spell NaN its own way. The buffer
// holds the longest fixed forms: the largest double has 309 digits before the point, and the
// tiniest ones need a little over 320 characters with their leading zeros.
std::string html_number(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

FontState FontState::of(const TextSpan& s) { return FontState{s.font, s.size, s.letter_spacing, s.color, s.kerning}; }

bool FormatState::in_paragraph() const noexcept {
    for (auto t : open_tags_)
        if (t == HtmlTag::P || t == HtmlTag::Li) return true;
    return false;
}

void FormatState::write(const char* ascii) { output_.push_str(WStr::from_latin1(ascii)); }

void FormatState::write_number(double v) { write(html_number(v).c_str()); }

// Picks the quotes by what the value holds. With double quotes but no single ones it goes out
// unchanged between single quotes; otherwise double quotes wrap it and inner ones become &quot;.
// So say "hi" is wrapped in single quotes, while it's "x" becomes "it's &quot;x&quot;".
void FormatState::write_value(WStr v) {
    bool dq = false;
    bool sq = false;
    for (auto u : v) {
        dq |= u == '"';
        sq |= u == '\'';
    }
    if (dq && !sq) {
        write("'");
        write(v);
        write("'");
        return;
    }
    write("\"");
    if (!dq) {
        write(v);
    } else {
        for (auto u : v) {
            if (u == '"') write("&quot;");
            else output_.push(u);
        }
    }
    write("\"");
}

void FormatState::write_text(WStr piece) {
    const std::uint32_t n = piece.len();
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint16_t u = piece.at(i);
        switch (u) {
            case '<': write("&lt;"); continue;
            case '>': write("&gt;"); continue;
            case '&': write("&amp;"); continue;
            case '"': write("&quot;"); continue;
            case '\'': write("&apos;"); continue;
            default: break;
        }
        // A complete surrogate pair is copied as two units, and ++i skips the second half. This
        // test must come before the next one, which turns any surrogate left over, including a
        // high one at the end of the piece, into U+FFFD.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && piece.at(i + 1) >= 0xDC00 && piece.at(i + 1) <= 0xDFFF) {
            output_.push(u);
            output_.push(piece.at(++i));
            continue;
        }
        if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
        output_.push(u);
    }
}

// Closes from the innermost tag outward, kind itself included. With P, Font, A and B open, closing
// till A writes the end tags of B and A and leaves P and Font. It relies on open_tags_ being in
// ascending order, as it stops at the first lower kind.
void FormatState::close_tags_till(HtmlTag kind) {
    while (!open_tags_.empty() && open_tags_.back() >= kind) {
        const HtmlTag t = open_tags_.back();
        open_tags_.pop_back();
        switch (t) {
            case HtmlTag::TextFormat: write("</TEXTFORMAT>"); break;
            case HtmlTag::P: write("</P>"); break;
            case HtmlTag::Li: write("</LI>"); break;
            case HtmlTag::Font:
                // One Font entry stands for the whole nest of FONTs, so each needs its own end tag
                // here. Clearing open_fonts_ along with the entry makes set_span write the next
                // FONT with its full set of attributes.
                for (std::size_t i = 0; i < open_fonts_.size(); ++i) write("</FONT>");
                open_fonts_.clear();
                break;
            case HtmlTag::A: write("</A>"); break;
            case HtmlTag::B: write("</B>"); break;
            case HtmlTag::I: write("</I>"); break;
            case HtmlTag::U: write("</U>"); break;
        }
    }
}

// Does nothing when kind is open already or when an inner tag is open, since adding it then would
// break the ascending order. A TEXTFORMAT asked for inside an open P is thus dropped: margins,
// indents and tab stops are taken from the span that starts the paragraph.
void FormatState::open_tag(HtmlTag kind) {
    for (auto t : open_tags_)
        if (t == kind) return;
    if (!open_tags_.empty() && open_tags_.back() > kind) return;
    open_tags_.push_back(kind);
    const TextSpan& s = *current_span_;
    switch (kind) {
        case HtmlTag::TextFormat: {
            write("<TEXTFORMAT");
            // Zero values are left out. The name passed in carries the equals sign and opening
            // quote, so the lambda adds just the number and the closing quote.
            auto attr = [&](const char* name, double v) {
                if (!is_set_nonzero(v)) return;
                write(name);
                write_number(v);
                write("\"");
            };
            attr(" LEFTMARGIN=\"", s.left_margin);
            attr(" RIGHTMARGIN=\"", s.right_margin);
            attr(" INDENT=\"", s.indent);
            attr(" LEADING=\"", s.leading);
            attr(" BLOCKINDENT=\"", s.block_indent);
            if (!s.tab_stops.is_empty()) {
                write(" TABSTOPS=\"");
                bool first = true;
                for (double t : s.tab_stops.get()) {
                    if (!first) write(",");
                    first = false;
                    write_number(t);
                }
                write("\"");
            }
            write(">");
            break;
        }
        case HtmlTag::P:
            write("<P ALIGN=\"");
            write(align_name(s.align));
            write("\">");
            break;
        case HtmlTag::Li: write("<LI>"); break;
        // set_span writes the FONT tag itself, because its attributes depend on the FONT around
        // it.
        case HtmlTag::Font: break;
        case HtmlTag::A:
            write("<A HREF=");
            write_value(s.url.get());
            write(" TARGET=");
            write_value(s.target.get());
            write(">");
            break;
        case HtmlTag::B: write("<B>"); break;
        case HtmlTag::I: write("<I>"); break;
        case HtmlTag::U: write("<U>"); break;
    }
}

void FormatState::write_image(const TextSpanImage& img) {
    write("<IMG SRC=");
    write_value(img.src);
    // An absent or non-finite value drops the attribute altogether; truncated must not be given
    // NaN or an infinity.
    auto whole = [&](const char* name, const std::optional<double>& v) {
        if (!v || !std::isfinite(*v)) return;
        write(name);
        write(truncated(*v).c_str());
        write("\"");
    };
    whole(" WIDTH=\"", img.width);
    whole(" HEIGHT=\"", img.height);
    if (img.id) {
        write(" ID=");
        write_value(*img.id);
    }
    if (img.align) write(*img.align == ImageSide::Right ? " ALIGN=\"right\"" : " ALIGN=\"left\"");
    whole(" VSPACE=\"", img.vspace);
    whole(" HSPACE=\"", img.hspace);
    if (img.check_policy_file) write(" CHECKPOLICYFILE=\"true\"");
    write(">");
}

void FormatState::set_span(const TextSpan& span) {
    const TextSpan& prev = *current_span_;
    // A change in one of the three styles closes all of them that are open. The calls at the end
    // of set_span then reopen those the new span has, which keeps them in nesting order.
    if (span.bold != prev.bold || span.italic != prev.italic || span.underline != prev.underline)
        close_tags_till(HtmlTag::B);
    if (!(span.url == prev.url)) close_tags_till(HtmlTag::A);
    const FontState state = FontState::of(span);
    if (!open_fonts_.empty()) {
        for (std::size_t i = 0; i < open_fonts_.size(); ++i) {
            if (!(open_fonts_[i] == state)) continue;
            if (i + 1 < open_fonts_.size()) {
                close_tags_till(HtmlTag::A);
                for (std::size_t k = i + 1; k < open_fonts_.size(); ++k) write("</FONT>");
                open_fonts_.resize(i + 1);
            }
            break;
        }
    }
    // This comes after the comparisons with prev and before the first open_tag, which reads its
    // attributes from current_span_. A pointer is kept, not a copy, so the span must stay alive
    // until the next set_span has compared against it.
    current_span_ = &span;
    if (is_set_nonzero(span.left_margin) || is_set_nonzero(span.right_margin) || is_set_nonzero(span.indent) ||
        is_set_nonzero(span.leading) || is_set_nonzero(span.block_indent) || !span.tab_stops.is_empty())
        open_tag(HtmlTag::TextFormat);
    bool paragraph = false;
    // open_tag alone would not do here: with P open it would accept an Li, the higher kind, and
    // nest it. The check makes the first span of a paragraph decide between P and LI for all of
    // it.
    for (auto t : open_tags_) paragraph |= t == HtmlTag::P || t == HtmlTag::Li;
    if (!paragraph) open_tag(span.bullet ? HtmlTag::Li : HtmlTag::P);
    // With no FONT around it, the tag has to state every attribute. Color goes out as six hex
    // digits, so red 255, green 0, blue 10 gives #FF000A; alpha is not written.
    if (open_fonts_.empty()) {
        close_tags_till(HtmlTag::A);
        write("<FONT FACE=");
        write_value(state.font.get());
        write(" SIZE=\"");
        write_number(state.size);
        write("\" COLOR=\"");
        write(fmt::format("#{:02X}{:02X}{:02X}", state.color.r, state.color.g, state.color.b).c_str());
        write("\" LETTERSPACING=\"");
        write_number(state.letter_spacing);
        write("\" KERNING=\"");
        write(state.kerning ? "1" : "0");
        write("\">");
        open_fonts_.push_back(state);
        bool listed = false;
        for (auto t : open_tags_) listed |= t == HtmlTag::Font;
        if (!listed) {
            // FONT nests inside P/LI; keep the list in kind order.
            auto it = open_tags_.begin();
            while (it != open_tags_.end() && *it < HtmlTag::Font) ++it;
            open_tags_.insert(it, HtmlTag::Font);
        }
    } else if (!(open_fonts_.back() == state)) {
        // No open FONT has this state, so a new one is nested in the innermost and names just the
        // attributes that differ from it. Its whole state is pushed, which lets later spans be
        // compared without walking outward.
        close_tags_till(HtmlTag::A);
        const FontState& in = open_fonts_.back();
        write("<FONT");
        if (!(in.font == state.font)) {
            write(" FACE=");
            write_value(state.font.get());
        }
        if (!(in.size == state.size)) {
            write(" SIZE=\"");
            write_number(state.size);
            write("\"");
        }
        if (!(in.color == state.color)) {
            write(" COLOR=\"");
            write(fmt::format("#{:02X}{:02X}{:02X}", state.color.r, state.color.g, state.color.b).c_str());
            write("\"");
        }
        if (!(in.letter_spacing == state.letter_spacing)) {
            write(" LETTERSPACING=\"");
            write_number(state.letter_spacing);
            write("\"");
        }
        if (in.kerning != state.kerning) write(state.kerning ? " KERNING=\"1\"" : " KERNING=\"0\"");
        write(">");
        open_fonts_.push_back(state);
    }
    // Before version 8 the image goes ahead of a link this span opens; from version 8 on it goes
    // inside it. Exactly one of the two calls can apply.
    if (span.image && swf_version_ < 8) write_image(*span.image);
    if (!span.url.is_empty()) open_tag(HtmlTag::A);
    if (span.image && swf_version_ >= 8) write_image(*span.image);
    // The order B, I, U matters: open_tag ignores a kind lower than the innermost open one.
    if (span.bold) open_tag(HtmlTag::B);
    if (span.italic) open_tag(HtmlTag::I);
    if (span.underline) open_tag(HtmlTag::U);
}

WString write_html(const FormatSpans& fs, std::uint8_t swf_version, LastParagraph* last) {
    const WStr text = fs.text().as_wstr();
    if (last) *last = {};
    if (text.is_empty()) return WString();
    // Displayed text, where there is some, is written in place of the stored text, using the same
    // span offsets. A span that reaches past its end stops the loop, so the slice stays in range.
    const WStr chars = fs.displayed_text().is_empty() ? text : fs.displayed_text().as_wstr();
    FormatState state(swf_version);
    LastParagraph mark;
    std::size_t s = 0;
    for (const TextSpan& span : fs.spans()) {
        const std::size_t e = std::min<std::size_t>(s + span.span_length, text.len());
        if (e > chars.len()) break;
        WStr piece = chars.slice(static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(e));
        // A span that only ends a paragraph already open shows nothing: its
        // format is the reader's (the last closed FONT's), and writing it
        // would nest a FONT that reads back as another.
        const bool only_paragraph_end = piece.len() == 1 && (piece.at(0) == '\r' || piece.at(0) == '\n');
        if (!(only_paragraph_end && state.in_paragraph())) {
            // Nothing open means this span starts a paragraph. The mark has to be taken before
            // set_span adds to the output.
            if (!state.any_open()) mark = {state.output_len(), s};
            state.set_span(span);
        }
        // The IMG tag stands for the image's placeholder: the reader makes the
        // placeholder again, so writing it too would add a space per read.
        std::size_t piece_start = s;
        if (span.image && !piece.is_empty()) {
            piece = piece.slice_from(1);
            ++piece_start;
        }
        // A break at the end of the piece closes the paragraph below without opening another,
        // since the next span opens its own with its own format. Breaks further in are handled by
        // the loop.
        bool ends_paragraph = false;
        if (!piece.is_empty() && (piece.at(piece.len() - 1) == '\r' || piece.at(piece.len() - 1) == '\n')) {
            piece = piece.slice(0, piece.len() - 1);
            ends_paragraph = true;
        }
        std::uint32_t start = 0;
        bool first = true;
        // Running i up to piece.len() inclusive flushes the last part too. For "ab\rcd\r" the
        // final break is already cut off: at i = 2 "ab" is written, and at i = 5 the tags are
        // closed and reopened and "cd" is written. Two breaks in a row yield a paragraph without
        // text.
        for (std::uint32_t i = 0; i <= piece.len(); ++i) {
            if (i < piece.len() && piece.at(i) != '\r' && piece.at(i) != '\n') continue;
            if (!first) {
                state.close_tags_till(HtmlTag::TextFormat);
                mark = {state.output_len(), piece_start + start};
                state.set_span(span);
            }
            first = false;
            if (i > start) state.write_text(piece.slice(start, i));
            start = i + 1;
        }
        if (ends_paragraph) state.close_tags_till(HtmlTag::TextFormat);
        s = e;
    }
    // Ends a last paragraph that had no break after it; if the text ended in one, nothing is open
    // and this writes nothing.
    state.close_tags_till(HtmlTag::TextFormat);
    if (last) *last = mark;
    return std::move(state).take_output();
}

}  // namespace pennon_text
