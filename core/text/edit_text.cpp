/*
 * Keeps the state of one text field: formatted spans, flags, bounds, layout and scroll position.
 * Edits change the spans and then go through relayout_from, which weighs the text, resets the
 * scroll and records what to lay out; make_layout turns that record into lines at once, or later
 * when the context can be kept. Autosized bounds come out of the same step and wait in
 * pending_bounds_ until bounds() takes them. Markup can be appended in two ways, after a page the
 * field wrote or after one it read, and both notes lapse as soon as layout_generation moves on.
 * Field geometry is in twips, while script sizes and hscroll_ are in pixels.
 */
#include "core/text/edit_text.hpp"

#include <algorithm>
#include <cmath>

#include "core/scripting/swf_str_decode.hpp"
#include "core/text/html_writer.hpp"
#include "core/text/twips_math.hpp"
#include "memory/alloc_admission.hpp"
#include "swf/value_types.hpp"

namespace pennon_text {
namespace {

// The decoder answers with one of two string types; both end up as a WString here, so callers need
// not tell them apart.
WString decode(std::span<const std::uint8_t> bytes, pennon_common::tag_utils::Encoding enc) {
    auto d = pennon_core::decode_swf_str(bytes, enc);
    if (auto* v = std::get_if<WStr>(&d)) return WString::from_wstr(*v);
    return std::move(std::get<WString>(d));
}

// One star for each code unit, so a position in the masked text is the same position in the real
// text.
WString stars(std::size_t n) {
    std::string s(n, '*');
    return WString::from_utf8(s);
}

bool same_text(WStr a, WStr b) { return pennon_wstr::ops::str_eq(a, b); }

}  // namespace

const char* debug_name(AutoSizeMode m) noexcept {
    switch (m) {
        case AutoSizeMode::None: return "None";
        case AutoSizeMode::Left: return "Left";
        case AutoSizeMode::Center: return "Center";
        case AutoSizeMode::Right: return "Right";
    }
    // Reached only by a value that is none of the enumerators, such as one cast from an integer.
    return "None";
}

// Compares the length of (c, d) with that of (a, b), and turns negative when the determinant is
// negative, that is, when the placement mirrors the field. With b and c zero, a = 2 and d = 3 give
// 1.5, and a = 2 and d = -3 give -1.5.
double FieldPlacement::device_ratio() const noexcept {
    double r = std::hypot(c, d) / std::hypot(a, b);
    return a * d < b * c ? -r : r;
}

// make_layout keeps or extends a layout when the keys are equal, so every parameter that can move
// a glyph or a line has to be compared here. One left out would let a layout made under other
// settings stand.
bool LayoutKey::operator==(const LayoutKey& o) const noexcept {
    const auto& p = params;
    const auto& q = o.params;
    return has_width == o.has_width && width == o.width && p.device_scale_y == q.device_scale_y &&
           p.device_scale_length == q.device_scale_length && p.swf_version == q.swf_version &&
           p.font_type == q.font_type && p.is_input == q.is_input && p.word_wrap == q.word_wrap &&
           p.subpixel_advances == q.subpixel_advances && p.normal_anti_alias == q.normal_anti_alias;
}

// Collects the default format first, since both ways of making the spans need it, then the text,
// then the settings that the layout reads. The layout comes last, when flags, bounds, autosize and
// placement are all in place.
EditTextData EditTextData::from_swf_tag(LayoutContext& ctx, const swf::types::EditText& tag, const EditTextMovie& movie,
                                        const FieldPlacement& placement) {
    using F = swf::types::EditTextFlag;
    const std::uint16_t tf = tag.flags;
    const bool html = (tf & F::HTML) != 0;
    const Font* font = (tf & F::HAS_FONT) ? movie.font : nullptr;

    // The first name found wins: the font class, then the font's own name, then the fixed
    // fallback.
    std::optional<WString> name;
    if ((tf & F::HAS_FONT_CLASS) && tag.font_class) name = decode(tag.font_class->bytes(), movie.encoding);
    if (!name && font) name = WString::from_utf8(font->descriptor.name);
    if (!name) name = WString::from_utf8("Times New Roman");

    TextFormat f;
    f.font = SharedStr(std::move(*name));
    // The tag's height counts only when a font or a font class is flagged; otherwise the size is
    // 12 pixels whatever the tag holds.
    f.size = (tf & (F::HAS_FONT | F::HAS_FONT_CLASS)) ? tag.height.to_pixels() : 12.0;
    // The tag's alpha is not taken over: both cases store 0.
    f.color = (tf & F::HAS_TEXT_COLOR) ? swf::Color{tag.color.r, tag.color.g, tag.color.b, 0} : swf::Color{0, 0, 0, 0};
    // A bold or italic font marks the default format of plain fields only; an HTML field starts
    // from a plain one.
    f.bold = !html && font && font->descriptor.is_bold;
    f.italic = !html && font && font->descriptor.is_italic;
    // A plain field takes its alignment from the tag's layout. An HTML field does so only with
    // initial text and from version 8 on, so a right-aligned HTML field in a version 7 movie
    // starts out left-aligned. Margins, indent and leading are taken in either case.
    const bool use_align = (tag.layout && !html) || (html && (tf & F::HAS_TEXT) && movie.swf_version >= 8);
    f.align = use_align && tag.layout ? static_cast<TextAlign>(tag.layout->align) : TextAlign::Left;
    f.left_margin = tag.layout ? tag.layout->left_margin.to_pixels() : 0.0;
    f.right_margin = tag.layout ? tag.layout->right_margin.to_pixels() : 0.0;
    // Only the indent is rounded to whole pixels; margins and leading keep their fractions.
    f.indent = tag.layout ? std::nearbyint(tag.layout->indent.to_pixels()) : 0.0;
    f.leading = tag.layout ? tag.layout->leading.to_pixels() : 0.0;
    f.block_indent = 0.0;
    f.letter_spacing = 0.0;
    f.tab_stops = TabStops();
    f.underline = false;
    f.kerning = false;
    f.bullet = false;
    f.url = SharedStr();
    f.target = SharedStr();

    EditTextData e;
    e.swf_version_ = movie.swf_version;
    // The field keeps just the tag bits under this mask, at the same positions; the rest of the
    // tag's flags matter only while it is built.
    e.flags_ = static_cast<std::uint16_t>(tf & 0x1F78);
    // A border brings a background with it, though the tag has no separate say in it here.
    if (tf & F::BORDER) e.flags_ |= EditTextFlag::HAS_BACKGROUND;
    WString text;
    if ((tf & F::HAS_TEXT) && tag.initial_text) {
        text = decode(tag.initial_text->bytes(), movie.encoding);
        // Stored before the text is moved into the spans below.
        e.initial_text_ = text;
    }
    if (html) {
        // No style sheet and no white condensing: a field just being made has neither.
        e.spans_ =
            FormatSpans::from_html(text.as_wstr(), f, nullptr, (tf & F::MULTILINE) != 0, false, movie.swf_version);
    } else {
        e.spans_ = FormatSpans::from_text(std::move(text), f);
    }
    if (tf & F::PASSWORD) e.spans_.set_displayed_text(stars(e.spans_.text().len()));
    if (!tag.variable_name.empty()) e.variable_ = decode(tag.variable_name.bytes(), movie.encoding);
    // The caret starts behind the last unit with nothing selected. Fields of other movies start
    // without any selection.
    if (movie.is_avm2) e.selection_ = TextSelection{e.spans_.text().len(), e.spans_.text().len()};
    e.bounds_ = {tag.bounds.x_min.get(), tag.bounds.x_max.get(), tag.bounds.y_min.get(), tag.bounds.y_max.get()};
    if (tf & F::AUTO_SIZE) e.autosize_ = AutoSizeMode::Left;
    if (tf & F::HAS_MAX_LENGTH) e.max_chars_ = tag.max_length;
    e.placement_ = placement;
    // No earlier layout exists whose lines could be kept, so there is no starting place to pass.
    e.relayout_from(ctx, std::nullopt);
    return e;
}

// Describes a field made by script as a tag, so that it can be built the same way as a placed one.
// The height of 240 twips is 12 pixels, and it takes effect because HAS_FONT is set; when the
// movie supplies no font, from_swf_tag falls back to its fixed name.
swf::types::EditText EditTextData::script_tag(double width, double height) {
    using F = swf::types::EditTextFlag;
    swf::types::EditText t;
    t.bounds.x_min = swf::Twips{0};
    t.bounds.x_max = swf::Twips{to_twips(width)};
    t.bounds.y_min = swf::Twips{0};
    t.bounds.y_max = swf::Twips{to_twips(height)};
    t.height = swf::Twips{240};
    t.color = swf::Color{0, 0, 0, 255};
    t.layout = swf::types::TextLayout{};
    t.flags = F::HAS_LAYOUT | F::READ_ONLY | F::HAS_TEXT_COLOR | F::HAS_FONT;
    t.font_id = 0;
    return t;
}

std::pair<std::int32_t, std::int32_t> EditTextData::script_translation(double x, double y) {
    return {to_twips(x), to_twips(y)};
}

// Picks the first answer that fits: the bare text for a plain field without a style sheet, the
// source exactly as it was set when that is kept, an empty string for an empty text, and otherwise
// markup written from the spans.
WString EditTextData::html_text() const {
    if (!has_flag(EditTextFlag::HTML) && !style_sheet_) return text();
    if (source_html_text_) return *source_html_text_;
    if (spans_.text().is_empty()) return WString();
    return write_html(spans_, swf_version_);
}

// `known_prefix` is the caller's word that this many leading units of `text` equal the field's
// text; only its length is checked. The result tells whether the field now holds `text` unit for
// unit. It is false under a style sheet, where the text is parsed as markup, and when a refused
// layout has emptied the field.
bool EditTextData::set_text(LayoutContext& ctx, WStr text, std::size_t known_prefix) {
    const bool changed_format = has_flag(EditTextFlag::DEFAULT_FORMAT_CHANGED);
    flags_ &= ~EditTextFlag::DEFAULT_FORMAT_CHANGED;
    // `text +=` on a field of one default-format run: the same run grown by
    // the new units, laid out from where they start.
    const std::size_t len = spans_.text().len();
    // With "abc" in the field, "abcde" and a known prefix of 3 insert only "de" at 3 and lay out
    // from there. A second span, or one unlike the default format, rules this out, because a text
    // set whole takes the default format throughout.
    if (!changed_format && !style_sheet_ && known_prefix == len && text.len() >= len && spans_.spans().size() == 1 &&
        spans_.spans()[0].equal_format(TextSpan::with_format(0, spans_.default_format()))) {
        if (text.len() == len) return true;
        spans_.replace_text(len, len, text.slice_from(static_cast<std::uint32_t>(len)));
        relayout_from(ctx, len);
        return spans_.text().len() == text.len();
    }
    // The same text again costs nothing, unless the default format has changed since: then the
    // text has to be formatted anew.
    if (same_text(text, spans_.text().as_wstr()) && !changed_format) return !style_sheet_;
    FormatSpans old = std::move(spans_);
    // Both branches below read the default format from spans_, so it must hold a valid, empty text
    // after the move.
    spans_ = FormatSpans::from_text(WString(), old.default_format());
    if (style_sheet_) {
        parse_html(text);
    } else {
        spans_ = FormatSpans::from_text(WString::from_wstr(text), spans_.default_format());
    }
    relayout_changed(ctx, old, changed_format);
    return !style_sheet_ && spans_.text().len() == text.len();
}

// Gives the same string as html_text(), and also notes where its last paragraph begins, so that a
// later set_html_text with this page as its start can read on from there. In the cases that return
// early no such note could be used, so none is left.
WString EditTextData::html_text_for_script() {
    written_html_.reset();
    if (!has_flag(EditTextFlag::HTML) || style_sheet_ || source_html_text_ || spans_.text().is_empty())
        return html_text();
    WrittenHtml w;
    WString html = write_html(spans_, swf_version_, &w.last);
    w.len = html.len();
    // Any relayout moves the generation on, so the note can't outlive a change to the text or its
    // formats.
    w.generation = layout_generation;
    written_html_ = w;
    return html;
}

// Tries the cheapest way first: reading on after a page the field wrote, then after a page it
// read, then finding no change, and last a whole read. `known_prefix` and `known_source` are the
// lengths of those two pages within `text`. Only the first way returns a continuation, which tells
// how the written page goes on.
std::optional<EditTextData::HtmlContinuation> EditTextData::set_html_text(LayoutContext& ctx, WStr text,
                                                                          std::size_t known_prefix,
                                                                          std::size_t known_source) {
    const bool changed_format = has_flag(EditTextFlag::DEFAULT_FORMAT_CHANGED);
    flags_ &= ~EditTextFlag::DEFAULT_FORMAT_CHANGED;
    if (!changed_format && html_appendable(text, known_prefix)) {
        if (text.len() == known_prefix) return std::nullopt;
        // The slice starts at the last written paragraph rather than at the new units, since that
        // paragraph is read again with what follows it.
        return append_html(ctx, text.slice_from(static_cast<std::uint32_t>(written_html_->last.html)), text.len());
    }
    written_html_.reset();
    // read_page_ is still needed here, which is why it is dropped only after this test has failed.
    if (!changed_format && known_source > 0 && read_page_ && read_page_->len == known_source &&
        read_page_->generation == layout_generation && text.len() >= known_source && pages_resumable()) {
        append_source(ctx, text);
        return std::nullopt;
    }
    read_page_.reset();
    if (same_text(text, html_text().as_wstr()) && !changed_format) return std::nullopt;
    // A field that is neither HTML nor styled takes the markup as plain characters.
    if (!has_flag(EditTextFlag::HTML) && !style_sheet_) {
        set_text(ctx, text);
        return std::nullopt;
    }
    FormatSpans old = std::move(spans_);
    spans_ = FormatSpans::from_text(WString(), old.default_format());
    std::optional<HtmlResume> resume;
    if (pages_resumable()) {
        // This reader is given neither a style sheet nor white condensing; pages_resumable() has
        // ruled out both.
        spans_ = read_html_resumable(text, spans_.default_format(), swf_version_, nullptr, resume);
        source_html_text_.reset();
    } else {
        parse_html(text);
    }
    // Taken before the layout, which may be refused and empty the field; note_read_page compares
    // the two lengths to notice that.
    const std::size_t read = spans_.text().len();
    relayout_changed(ctx, old, changed_format);
    note_read_page(text.len(), read, std::move(resume));
    return std::nullopt;
}

// A page can be read on only if nothing outside it changes its reading. Versions below 7 pass
// without the multiline flag: a single-line field of version 6 qualifies, one of version 7
// doesn't.
bool EditTextData::pages_resumable() const {
    return has_flag(EditTextFlag::HTML) && !style_sheet_ && !has_flag(EditTextFlag::CONDENSE_WHITE) &&
           (has_flag(EditTextFlag::MULTILINE) || swf_version_ < 7);
}

// `len` counts units of the HTML source, while `text_len` counts units of the text that the source
// should have left in the field.
void EditTextData::note_read_page(std::size_t len, std::size_t text_len, std::optional<HtmlResume> resume) {
    // A refused layout left no text: nothing read stands.
    if (!resume || spans_.text().len() != text_len) {
        read_page_.reset();
        return;
    }
    read_page_ = ReadPage{len, std::move(*resume), layout_generation};
}

// Reads the source only from the noted place and replaces the field's text from the matching
// position. read_page_ must be set, as set_html_text has checked.
void EditTextData::append_source(LayoutContext& ctx, WStr text) {
    const HtmlResume from = read_page_->resume;
    read_page_.reset();
    std::optional<HtmlResume> resume;
    FormatSpans tail = read_html_resumable(text.slice_from(static_cast<std::uint32_t>(from.source)),
                                           spans_.default_format(), swf_version_, &from, resume);
    // The expected length has to be added up before `tail` is moved into the spans.
    const std::size_t len = from.text + tail.text().len();
    spans_.replace_from(from.text, std::move(tail));
    relayout_from(ctx, from.text);
    // Without a place of its own in the new part, the old one still holds.
    HtmlResume next = from;
    if (resume) {
        // The new place is relative to the slice that was read. If the old one lay at source 100
        // and text 40, a place at 30 and 12 in the slice becomes 130 and 52.
        next = std::move(*resume);
        next.source += from.source;
        next.text += from.text;
    }
    note_read_page(text.len(), len, std::move(next));
}

FormatSpans EditTextData::read_html(WStr html) const {
    return FormatSpans::from_html(html, spans_.default_format(), nullptr, has_flag(EditTextFlag::MULTILINE), false,
                                  swf_version_);
}

namespace {

// Reading written HTML gave `spans` back up to `until`, where the last
// paragraph begins: that one is read again with what follows it.
bool reads_back_until(const FormatSpans& read, const FormatSpans& spans, std::size_t until) {
    return FormatSpans::first_difference(read, spans) >= until;
}

}  // namespace

// Only the length of `text` is compared with the written page; that its first units are that page
// is the caller's word. A page that doesn't read back is forgotten, so further calls fail at once
// until html_text_for_script writes another.
bool EditTextData::html_appendable(WStr text, std::size_t known_prefix) {
    // The written page holds whole paragraphs with every tag closed: after
    // one, a reader has no element open and, in a multiline field, has just
    // ended a line. Without a style sheet, white condensing (which looks
    // across paragraphs) or masked text, what it reads on is what it reads
    // from a fresh start.
    const bool multiline = has_flag(EditTextFlag::MULTILINE) || swf_version_ < 7;
    if (known_prefix == 0 || text.len() < known_prefix || !written_html_ || written_html_->len != known_prefix ||
        written_html_->generation != layout_generation || !has_flag(EditTextFlag::HTML) || style_sheet_ ||
        source_html_text_ || has_flag(EditTextFlag::CONDENSE_WHITE) || has_flag(EditTextFlag::PASSWORD) || !multiline)
        return false;
    if (!written_html_->reads_back) {
        // The text before the last paragraph is kept only when reading the
        // page gives it back: checked once per page written whole.
        if (!reads_back_until(read_html(text.slice(0, static_cast<std::uint32_t>(known_prefix))), spans_,
                              written_html_->last.text)) {
            written_html_.reset();
            return false;
        }
        written_html_->reads_back = true;
    }
    return true;
}

// Asks whether the page could be continued, with nothing added yet. A true answer also means that
// written_html_ is set, which append_html_text needs.
bool EditTextData::html_extends(WStr page) {
    return !has_flag(EditTextFlag::DEFAULT_FORMAT_CHANGED) && html_appendable(page, page.len());
}

// Takes the page and its addition apart, so that a caller need not join a long page with a short
// addition first.
std::optional<EditTextData::HtmlContinuation> EditTextData::append_html_text(LayoutContext& ctx, WStr page,
                                                                             WStr appended) {
    // Only the last paragraph and what follows it are made one text.
    WString rest = WString::from_wstr(page.slice_from(static_cast<std::uint32_t>(written_html_->last.html)));
    rest.push_str(appended);
    return append_html(ctx, rest.as_wstr(), std::size_t{page.len()} + appended.len());
}

// `rest` begins with the last paragraph written, and `text_len` is the length of the whole source.
// The continuation returned says from which unit of the old page on the new markup takes its
// place, so the page can be mended without writing it whole.
std::optional<EditTextData::HtmlContinuation> EditTextData::append_html(LayoutContext& ctx, WStr rest,
                                                                        std::size_t text_len) {
    const LastParagraph from = written_html_->last;
    written_html_.reset();
    std::optional<HtmlResume> resume;
    FormatSpans tail = read_html_resumable(rest, spans_.default_format(), swf_version_, nullptr, resume);
    // The new paragraphs written as a whole page would write them; reading
    // them back must give all but the last again for the next append to
    // keep them.
    LastParagraph last;
    // Writing and reading back both need `tail`, so they come before it is moved into the spans.
    WString written = write_html(tail, swf_version_, &last);
    const bool reads_back = reads_back_until(read_html(written.as_wstr()), tail, last.text);
    const std::size_t len = from.text + tail.text().len();
    spans_.replace_from(from.text, std::move(tail));
    relayout_from(ctx, from.text);
    // Places found in `rest` are made places in the whole page and the whole text.
    if (resume) {
        resume->source += from.html;
        resume->text += from.text;
    }
    note_read_page(text_len, len, std::move(resume));
    // A different length means that the layout was refused and the field emptied, so there is no
    // page left to continue.
    if (spans_.text().len() != len) return std::nullopt;
    WrittenHtml w;
    w.len = from.html + written.len();
    // For a last paragraph that began at HTML unit 500 and text unit 60, one at 80 and 10 in the
    // new part lies at 580 and 70.
    w.last = {from.html + last.html, from.text + last.text};
    w.reads_back = reads_back;
    // Read after relayout_from, which has just moved it on; taken earlier, the note would never
    // match.
    w.generation = layout_generation;
    written_html_ = w;
    return HtmlContinuation{from.html, std::move(written)};
}

// `old` must be the spans held just before the change, since lines in front of the first
// difference may be kept as they stand.
void EditTextData::relayout_changed(LayoutContext& ctx, const FormatSpans& old, bool changed_format) {
    // A text set whole often only extends the old one (`text +=`): the lines
    // before the first change are kept.
    if (changed_format) return relayout_from(ctx, std::nullopt);
    relayout_from(ctx, FormatSpans::first_difference(old, spans_));
}

// Reads with the default format of the present spans, so these must be valid on entry. The source
// is kept only under a style sheet, where a new sheet has to be applied to it again.
void EditTextData::parse_html(WStr text) {
    spans_ =
        FormatSpans::from_html(text, spans_.default_format(), style_sheet_.get(), has_flag(EditTextFlag::MULTILINE),
                               has_flag(EditTextFlag::CONDENSE_WHITE), swf_version_);
    source_html_text_ = style_sheet_ ? std::optional<WString>(WString::from_wstr(text)) : std::nullopt;
}

// Pages noted for appending need no clearing here: the relayout moves the generation on and they
// no longer match.
void EditTextData::replace_text(LayoutContext& ctx, std::size_t from, std::size_t to, WStr text) {
    spans_.replace_text(from, to, text);
    relayout_from(ctx, from);
}

// Kept source is read again through the new sheet. Without any, as for text set before the first
// sheet, the spans stay as they are; taking the sheet away drops the source but leaves the formats
// it gave.
void EditTextData::set_style_sheet(LayoutContext& ctx, std::shared_ptr<const StyleSheet> sheet) {
    style_sheet_ = std::move(sheet);
    if (!style_sheet_) source_html_text_.reset();
    if (source_html_text_) {
        // A copy, because parse_html assigns source_html_text_ while its argument is still in use.
        WString source = *source_html_text_;
        parse_html(source.as_wstr());
    }
    relayout_from(ctx, std::nullopt);
}

// The first two settings reach the layout through layout_params, so advances may change anywhere
// in the text and no line can be kept.
void EditTextData::set_render_settings(LayoutContext& ctx, std::uint8_t anti_alias, std::uint8_t grid_fit,
                                       float thickness, float sharpness) {
    anti_alias_type_ = anti_alias;
    grid_fit_type_ = grid_fit;
    thickness_ = thickness;
    sharpness_ = sharpness;
    relayout_from(ctx, std::nullopt);
}

// The room for a line in the layout's own units, less a gutter of 40 twips on both sides. Bounds
// 2000 twips wide give 1920 with outlines; with a device font placed at a ratio of 2 they give
// 1000 - 80 = 920.
std::int32_t EditTextData::layout_width() const {
    double w = static_cast<double>(bounds_.x_max) - bounds_.x_min;
    std::int32_t t = has_flag(EditTextFlag::USE_OUTLINES)
                         ? sat32(static_cast<std::int64_t>(w))
                         : to_twips(w / swf::Twips::kTwipsPerPixel / placement_.device_ratio());
    return add32(t, -80);
}

// Gives the vertical part of the scale and its full length, which differ once the field is turned
// or skewed: c = 3 and d = 4 on an unscaled stage give 4 and 5. The negated test also sends a NaN
// length to the neutral scale.
std::pair<float, float> EditTextData::device_scales(LayoutContext& ctx) const {
    if (has_flag(EditTextFlag::USE_OUTLINES)) return {1.0f, 1.0f};
    auto [sx, sy] = ctx.stage_scale();
    const double vertical = std::abs(placement_.d * sy);
    const double length = std::hypot(placement_.c * sx, placement_.d * sy);
    if (!(length > 0.0) || !std::isfinite(length)) return {1.0f, 1.0f};
    return {static_cast<float>(vertical), static_cast<float>(length)};
}

LayoutParams EditTextData::layout_params(LayoutContext& ctx) const {
    LayoutParams p;
    std::tie(p.device_scale_y, p.device_scale_length) = device_scales(ctx);
    p.swf_version = swf_version_;
    p.font_type = has_flag(EditTextFlag::USE_OUTLINES) ? embedded_font_type : FontType::Device;
    p.is_input = !has_flag(EditTextFlag::READ_ONLY);
    p.word_wrap = has_flag(EditTextFlag::WORD_WRAP);
    p.subpixel_advances = anti_alias_type_ == 1 && grid_fit_type_ != 1;
    p.normal_anti_alias = anti_alias_type_ != 1;
    return p;
}

// Lays out only from the start of the paragraph that holds `from`, and keeps the lines above. It
// needs an unchanged key and unchanged text before `from`. An empty result means that nothing was
// touched and the caller must lay out everything.
std::optional<Layout> EditTextData::relayout_incremental(LayoutContext& ctx, std::size_t from,
                                                         const LayoutParams& params, std::int32_t width) const {
    const WStr text = spans_.text().as_wstr();
    const auto& lines = layout_.lines;
    std::optional<std::size_t> found;
    for (std::size_t i = lines.size(); i-- > 1;) {
        const std::size_t s = lines[i].start;
        if (s >= 1 && s <= from && s <= text.len()) {
            // Only a line that follows a break will do. A line that merely wrapped could move, as
            // an edit behind it may change where the words above break.
            const auto u = text.at(static_cast<std::uint32_t>(s - 1));
            if (u == '\n' || u == '\r') {
                found = i;
                break;
            }
        }
    }
    if (!found) return std::nullopt;
    const std::size_t s = lines[*found].start;
    // An empty last paragraph leaves no text to resume with, so the full layout handles it.
    if (s >= text.len()) return std::nullopt;
    const LayoutLine& before = lines[*found - 1];
    if (!before.line_span) return std::nullopt;
    // The first span that starts before the paragraph, looked for from the
    // end: a text grown at its end has it among its last.
    std::size_t at = text.len();
    std::size_t span_index = spans_.spans().size();
    while (span_index > 0 && at >= s) {
        const std::size_t n = spans_.spans()[--span_index].span_length;
        // A span longer than the text left over means that the lengths don't add up to the text.
        if (n > at) return std::nullopt;
        at -= n;
    }
    // For spans of 4, 6 and 5 units and a paragraph at 8, the walk goes from 15 to 10 to 4 and
    // stops at the second span. That span must not begin before the one the line above is tied to,
    // or the two would not fit together.
    if (at >= s || at < before.span_start || span_index == spans_.spans().size()) return std::nullopt;

    // The kept lines move into the builder: copying them would make every
    // append cost the whole text.
    const std::size_t next_index = lines[*found].index;
    const std::int32_t next_top = lines[*found].top;
    const std::shared_ptr<const TextSpan> line_span = before.line_span;
    const std::size_t line_span_start = before.span_start;
    // `lines` and `before` refer to this vector, so everything needed from them has been copied
    // out above. From here on layout_ has lost its lines, and giving up is no longer possible.
    std::vector<LayoutLine> kept = std::move(layout_.lines);
    kept.resize(*found);
    LayoutBuilder b(ctx, params, text, width);
    b.resume(std::move(kept), next_index, next_top, line_span, line_span_start, layout_.uses_windows_metrics,
             layout_.uses_device_font);
    std::size_t start = at;
    for (std::size_t i = span_index; i < spans_.spans().size(); ++i) {
        const auto& span = spans_.spans()[i];
        const std::size_t end = start + span.span_length;
        if (end > text.len()) break;
        // The span that ends with the paragraph's break still opens the next
        // line (with an empty box when lines don't wrap), as in a full layout.
        if (end > s || (end == s && start < s)) {
            // A span across the paragraph's start is laid out from that start only: one over 4 to
            // 10 with the paragraph at 8 gives units 8 to 10, and is marked as begun earlier.
            const std::size_t from_here = std::max(start, s);
            b.lay_out_span(from_here,
                           text.slice(static_cast<std::uint32_t>(from_here), static_cast<std::uint32_t>(end)), span,
                           start, start < s);
        }
        start = end;
    }
    return b.end_layout(spans_);
}

namespace {

// Bytes a layout of the text holds, as the layout builds it: a pen position a
// code unit, and a line with its box for every line break and for as many
// characters as a line of the narrowest span's size holds when the text
// wraps at `width` (a character taken as half its size wide), and a box for
// every tab.
constexpr std::uint64_t kPerUnit = 4, kPerLine = 600, kPerBox = 120;

// An estimate, not a measurement. At size 12 a character is taken as 120 twips wide, so a width of
// 2400 holds 20 of them; 1000 units then make 50 lines and weigh 4000 + 30000 bytes, plus the
// tabs.
std::uint64_t layout_weight(WStr text, double size, bool word_wrap, std::int32_t width, std::uint64_t breaks,
                            std::uint64_t tabs) {
    std::uint64_t lines = breaks;
    if (word_wrap && size > 0.0) {
        // At least one character to a line, which also covers a width that is zero or negative.
        const double per_line = std::max(1.0, width / (size * swf::Twips::kTwipsPerPixel * 0.5));
        lines = std::max<std::uint64_t>(lines, static_cast<std::uint64_t>(text.len() / per_line));
    }
    // No more lines than units plus one, however narrow the field or small the font.
    lines = std::min<std::uint64_t>(lines, std::uint64_t{text.len()} + 1);
    return std::uint64_t{text.len()} * kPerUnit + lines * kPerLine + tabs * kPerBox;
}

}  // namespace

// Decides before any layout is built whether the text may have one. Only growth over the weight
// admitted last is asked for; a refusal empties the field instead of failing the call.
void EditTextData::admit_layout(bool word_wrap, std::int32_t width) {
    namespace admission = pennon_memory::alloc_admission;
    constexpr std::uint64_t kAsked = std::uint64_t{1} << 20;
    // A code unit weighs at most a line, a box and its pen: a text whose
    // length changed by fewer units than make the asked size, at the same
    // width, is not weighed again (typing doesn't read the whole text at
    // every key).
    const std::size_t len = spans_.text().len();
    constexpr std::size_t kUnits = kAsked / (kPerUnit + kPerLine + kPerBox);
    // The length is compared with the one last weighed, not with the one before this edit, so many
    // small edits add up until they are weighed. The limit is 1048576 / 724, or 1448 units.
    if (weighed_ && std::get<1>(*weighed_) == word_wrap && std::get<2>(*weighed_) == width &&
        len + kUnits > std::get<0>(*weighed_) && len < std::get<0>(*weighed_) + kUnits)
        return;
    weighed_ = {len, word_wrap, width};
    const WStr text = spans_.text().as_wstr();
    auto& counts = break_counts_;
    // A text now shorter than what was counted makes the counts void.
    if (counts.counted > len) counts = {};
    // What is kept is counted to the start of the last paragraph (a break
    // that ends the text ends it): an append reads its last paragraph again,
    // and the text before it stays counted.
    const std::size_t from = counts.counted;
    std::uint64_t tail_breaks = 0, tail_tabs = 0;
    for (auto i = static_cast<std::uint32_t>(from); i < len; ++i) {
        const auto c = text.at(i);
        if (c == '\r' || c == '\n') {
            ++tail_breaks;
            // In "a\nb\n" the first break moves the count to unit 2, while the last one stays in
            // the tail. With the line every text has, that makes 1 + 1 + 1 = 3 lines.
            if (i + 1 < len) {
                counts.breaks += tail_breaks;
                counts.tabs += tail_tabs;
                tail_breaks = tail_tabs = 0;
                counts.counted = i + 1;
            }
        } else if (c == '\t') {
            ++tail_tabs;
        }
    }
    // The spans over the newly counted text, from the end: the text before
    // it kept its formats.
    double tail_size = counts.min_size;
    std::size_t at = len;
    for (auto i = spans_.spans().size(); i-- > 0 && at > from;) {
        const auto& span = spans_.spans()[i];
        const std::size_t start = at - std::min<std::size_t>(at, span.span_length);
        if (span.size > 0.0) {
            // Zero stands for no size found yet. tail_size covers the last paragraph too, while
            // the kept minimum takes only spans that begin in the counted part.
            if (tail_size == 0.0 || span.size < tail_size) tail_size = span.size;
            if (start < counts.counted && (counts.min_size == 0.0 || span.size < counts.min_size))
                counts.min_size = span.size;
        }
        at = start;
    }
    const std::uint64_t weight =
        layout_weight(text, tail_size, word_wrap, width, 1 + counts.breaks + tail_breaks, counts.tabs + tail_tabs);
    // The first test also guards the subtraction: when the second is reached, the weight is above
    // layout_weight_ and the difference can't wrap around.
    if (weight < layout_weight_ + kAsked ||
        admission::admits_weighed(weight - layout_weight_, admission::Kind::Needed, "a text field's layout")) {
        layout_weight_ = weight;
        return;
    }
    // Refused (and logged): the field holds no text, as a refused load holds no data.
    spans_ = FormatSpans::from_text(WString(), spans_.default_format());
    // The field holds nothing now, so the growth of the next text is measured from zero.
    layout_weight_ = 0;
    weighed_ = {0, word_wrap, width};
}

// Every change to text, format or geometry ends here. `from` is the first unit that changed, and
// none means that no line may be kept.
void EditTextData::relayout_from(LayoutContext& ctx, std::optional<std::size_t> from) {
    // The text before `from` is unchanged: counts past it are counted again.
    if (!from || *from < break_counts_.counted) break_counts_ = {};
    // Comes first because it may empty the spans; the length, the selection and the stars below
    // must follow what is left.
    admit_layout(has_flag(EditTextFlag::WORD_WRAP), layout_width());
    const std::size_t len = spans_.text().len();
    if (selection_) {
        selection_->from = std::min(selection_->from, len);
        selection_->to = std::min(selection_->to, len);
    }
    spans_.set_displayed_text(has_flag(EditTextFlag::PASSWORD) ? stars(len) : WString());

    // Only an autosized field without wrapping has no width of its own. It gets 0 here, and
    // make_layout measures it.
    const bool has_width = has_flag(EditTextFlag::WORD_WRAP) || autosize_ == AutoSizeMode::None;
    const std::int32_t width = has_width ? layout_width() : 0;
    // Holds copies, since the layout may be made after flags, bounds or autosize have been set to
    // something else.
    StaleLayout next{nullptr,
                     from,
                     LayoutKey{has_width, width, layout_params(ctx)},
                     bounds_,
                     autosize_,
                     flags_,
                     placement_.device_ratio()};
    // Changes since the layout was last made join: it is made again from
    // the first place any of them touched.
    if (stale_ && (!stale_->from || !from)) next.from.reset();
    else if (stale_) next.from = std::min(*stale_->from, *from);
    // Makes the notes in written_html_ and read_page_ stale, as they hold the generation they were
    // made in.
    ++layout_generation;
    // Each relayout goes back to the top left; a caller that wants to keep the position must save
    // it, as update_device_scale does.
    hscroll_ = 0.0;
    scroll_ = 1;
    // Without autosize the bounds stand whatever the text; with it, they
    // are found when the layout is made.
    pending_bounds_ = bounds_;
    stale_.reset();
    // A kept context lets the layout wait until it is asked for. The record owns it, so that it is
    // still there then.
    if (auto kept = ctx.keep()) {
        next.ctx = std::move(kept);
        stale_ = std::move(next);
        return;
    }
    make_layout(ctx, next);
}

// Needs a pending record. It is taken out before the work begins, so that nothing called from
// there finds it still pending.
void EditTextData::make_layout() const {
    StaleLayout s = std::move(*stale_);
    stale_.reset();
    make_layout(*s.ctx, s);
}

void EditTextData::make_layout(LayoutContext& ctx, const StaleLayout& s) const {
    const LayoutKey& key = s.key;
    const bool has_width = key.has_width;
    const std::int32_t width = key.width;
    const LayoutParams& params = key.params;
    // Tests the recorded flags rather than flags_, which may have changed meanwhile.
    const auto flag = [&](std::uint16_t f) { return (s.flags & f) != 0; };

    // The same spans under the same key and fonts lay out as they did: a
    // field sized after it was made keeps its layout (height= never moves
    // text).
    const std::optional<std::uint64_t> fonts = ctx.fonts_revision();
    const bool standing = fonts && laid_out_ && laid_out_->first == spans_.revision() && laid_out_->second == *fonts &&
                          layout_key_ && *layout_key_ == key;
    if (!standing) {
        std::optional<Layout> out;
        // A masked field is left out because the kept lines are found by breaks in the real text,
        // while its lines are made of stars.
        if (s.from && has_width && layout_key_ && layout_key_->has_width && *layout_key_ == key &&
            !flag(EditTextFlag::PASSWORD))
            out = relayout_incremental(ctx, *s.from, params, width);
        if (!out) {
            // The first pass, at width 0, finds the widest line and the second uses that as the
            // width: lines of 300 and 500 twips are laid out again at 500.
            if (!has_width) {
                Layout first = lower_from_text_spans_known_width(spans_, ctx, params, 0);
                std::int32_t w = 0;
                for (const auto& l : first.lines) w = std::max(w, sat32(std::int64_t(l.bounds.x_max) - l.bounds.x_min));
                out = lower_from_text_spans_known_width(spans_, ctx, params, w);
            } else {
                out = lower_from_text_spans_known_width(spans_, ctx, params, width);
            }
        }
        // Tells update_device_scale whether another scale could change this layout at all.
        layout_scale_dependent_ = out->uses_windows_metrics;
        layout_key_ = key;
        has_small_text_ = out->has_small_text;
        layout_ = std::move(*out);
    }
    // Without a font revision nothing is noted, so the next call can't take the layout as
    // standing.
    laid_out_.reset();
    if (fonts) laid_out_.emplace(spans_.revision(), *fonts);
    if (s.autosize == AutoSizeMode::None) return;

    LayoutRect r = s.bounds;
    if (!flag(EditTextFlag::WORD_WRAP)) {
        std::int64_t w = layout_.text_width;
        // Undoes the division in layout_width: device font lines are measured before the field's
        // stretching, the bounds after it.
        if (!flag(EditTextFlag::USE_OUTLINES))
            w = to_twips(static_cast<double>(w) / swf::Twips::kTwipsPerPixel * s.device_ratio);
        w += flag(EditTextFlag::READ_ONLY) ? 80 : 130;
        // The edge or middle that the mode names stays in place. Centering a width of 1080 in
        // bounds from 0 to 2000 gives 460 to 1540.
        switch (s.autosize) {
            case AutoSizeMode::Left: r.x_max = add32(r.x_min, w); break;
            case AutoSizeMode::Center:
                r.x_min = sat32((std::int64_t(r.x_min) + r.x_max - w) / 2);
                r.x_max = add32(r.x_min, w);
                break;
            case AutoSizeMode::Right: r.x_min = add32(r.x_max, -w); break;
            case AutoSizeMode::None: break;
        }
    }
    // The height follows the text in wrapped fields too; only their width is left alone.
    r.y_max = add32(add32(r.y_min, layout_.text_height), 80);
    pending_bounds_ = r;
}

// Lays out again only if the layout depends on the scale and the scale is not the one it was made
// for. The call to layout() comes first so that the key and the flag tested here are those of the
// present text.
void EditTextData::update_device_scale(LayoutContext& ctx) {
    layout();
    if (!layout_scale_dependent_ || !layout_key_) return;
    const auto& p = layout_key_->params;
    if (has_flag(EditTextFlag::USE_OUTLINES)) {
        if (p.device_scale_y == 1.0f && p.device_scale_length == 1.0f) return;
    } else {
        auto [y, l] = device_scales(ctx);
        if (y == p.device_scale_y && l == p.device_scale_length) return;
    }
    // Saved because relayout_from resets both, and limited afterwards because the new lines may
    // allow less scrolling.
    const std::size_t scroll = scroll_;
    const double hscroll = hscroll_;
    relayout_from(ctx, std::nullopt);
    scroll_ = std::min(scroll, maxscroll());
    const double h = std::min(hscroll, static_cast<double>(maxhscroll()));
    hscroll_ = std::isnan(h) ? hscroll : h;
}

// Hands over the bounds found by autosizing once, then clears them, so later reads see the same
// rectangle until the next relayout.
const LayoutRect& EditTextData::bounds() {
    settle_bounds();
    if (pending_bounds_) {
        bounds_ = *pending_bounds_;
        pending_bounds_.reset();
    }
    return bounds_;
}

void EditTextData::set_width(LayoutContext& ctx, double width_px) {
    // Settles the left edge first: autosizing may have moved it, and the new right edge is counted
    // from it.
    bounds();
    bounds_.x_max = add32(bounds_.x_min, to_twips(width_px));
    relayout_from(ctx, std::nullopt);
}

// The key doesn't hold the height, so the lines usually stand. With autosize on, the height given
// here is replaced by that of the text.
void EditTextData::set_height(LayoutContext& ctx, double height_px) {
    bounds();
    bounds_.y_max = add32(bounds_.y_min, to_twips(height_px));
    relayout_from(ctx, std::nullopt);
}

void EditTextData::set_bounds(LayoutContext& ctx, const LayoutRect& r) {
    // The new rectangle replaces all four edges, so bounds still waiting must not be taken up
    // later.
    pending_bounds_.reset();
    bounds_ = r;
    relayout_from(ctx, std::nullopt);
}

// Maps layout positions to the field's own space: in by the 40 twip gutter, back by the scrolled
// distance, and stretched sideways for device fonts.
FieldMatrix EditTextData::layout_to_local_matrix() const {
    FieldMatrix m;
    m.tx = bounds_.x_min - static_cast<double>(to_twips(hscroll_)) + 40;
    double line_top = 0;
    // scroll_ counts from 1, so at 3 the top of lines[2] is moved to the gutter; if that top is
    // 480 and y_min is 0, ty is -440. A position past the last line counts as unscrolled.
    if (scroll_ >= 2 && scroll_ - 1 < layout().lines.size()) line_top = layout().lines[scroll_ - 1].bounds.y_min;
    m.ty = bounds_.y_min - line_top + 40;
    if (!has_flag(EditTextFlag::USE_OUTLINES)) m.a = placement_.device_ratio();
    return m;
}

// Brings the scale up to date first, then gives the text's size in the field's space; the matrix
// offsets are left out, as a size doesn't move.
std::pair<std::int32_t, std::int32_t> EditTextData::measure_text(LayoutContext& ctx) {
    update_device_scale(ctx);
    const FieldMatrix m = layout_to_local_matrix();
    auto round = [](double v) { return std::isnan(v) ? 0 : trunc32(std::nearbyint(v)); };
    return {round(m.a * layout().text_width + m.c * layout().text_height),
            round(m.b * layout().text_width + m.d * layout().text_height)};
}

// Inverts the matrix: with a = 2, d = 1 and tx = 40, an x of 240 lands at 100. The negated test
// also turns a NaN determinant into no result.
std::optional<std::pair<std::int32_t, std::int32_t>> EditTextData::local_to_layout(double x, double y) const {
    const FieldMatrix m = layout_to_local_matrix();
    const double det = m.a * m.d - m.b * m.c;
    if (!(std::abs(det) > 1.1920929e-7)) return std::nullopt;
    const double dx = x - m.tx, dy = y - m.ty;
    const double lx = (m.d * dx - m.c * dy) / det;
    const double ly = (-m.b * dx + m.a * dy) / det;
    return std::pair{trunc32(std::nearbyint(lx)), trunc32(std::nearbyint(ly))};
}

std::size_t EditTextData::maxscroll() const {
    const auto& lines = layout().lines;
    if (lines.empty()) return 1;
    const std::int64_t height = std::int64_t(bounds_.y_max) - bounds_.y_min;
    const std::int64_t limit = std::int64_t(layout().text_height) - height + 80;
    const auto first_reaching = [&](std::size_t from) {
        for (std::size_t i = from; i < lines.size(); ++i)
            if (lines[i].bounds.y_min >= limit) return 1 + lines[i].index;
        return 1 + lines.back().index;
    };
    // The first line that reaches the limit is among the last screenful: from
    // the end, a line short of it with none before it reaching down to it
    // bounds the search (a chat log asks after every line it adds).
    for (std::size_t q = lines.size(); q-- > 0;)
        if (lines[q].bounds.y_min < limit && (q == 0 || lines[q - 1].bounds_so_far.y_max < limit))
            return first_reaching(q + 1);
    // Left only for a text whose first line already reaches the limit, so that there is nothing to
    // scroll.
    return first_reaching(0);
}

// The number of the last line that fits. The index of the first line that runs over, counted from
// 0, is the number of the one before it, counted from 1. Lines of 240 in a height of 1280,
// unscrolled, run over at index 5, so the answer is 5.
std::size_t EditTextData::bottom_scroll() const {
    const auto& lines = layout().lines;
    if (lines.empty()) return 1;
    const std::int64_t height = std::int64_t(bounds_.y_max) - bounds_.y_min;
    std::int64_t top = (scroll_ - 1 < lines.size() ? lines[scroll_ - 1].bounds.y_min : 0) - 80;
    for (const auto& l : lines)
        if (l.bounds.y_max > top + height) return std::max<std::size_t>(1, l.index);
    return 1 + lines.back().index;
}

// In pixels. A text 3000 twips wide in bounds of 2000 overhangs the inner 1920 by 1080, which is
// 54 pixels; an input field may go a quarter of its inner width further, to 78.
std::int32_t EditTextData::maxhscroll() const {
    if (has_flag(EditTextFlag::WORD_WRAP)) return 0;
    const std::int64_t inner = std::max<std::int64_t>(0, std::int64_t(bounds_.x_max) - bounds_.x_min - 80);
    std::int64_t m = layout().text_width - inner;
    if (!has_flag(EditTextFlag::READ_ONLY)) m += inner / 4;
    return sat32(std::max<std::int64_t>(0, m / swf::Twips::kTwipsPerPixel));
}

bool EditTextData::set_scroll(double value) {
    std::size_t v;
    // These values go to the first line, not the last, and are caught before the cast, which is
    // undefined for a value that doesn't fit. Other values lose their fraction, so 3.9 becomes 3.
    if (std::isnan(value) || value < 0 || value >= 767100486418433.0) v = 1;
    else v = static_cast<std::size_t>(value);
    // maxscroll() gives at least 1, so the bounds of the clamp are in order.
    v = std::clamp<std::size_t>(v, 1, maxscroll());
    if (v == scroll_) return false;
    scroll_ = v;
    return true;
}

}  // namespace pennon_text
