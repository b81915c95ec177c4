// flash.text.TextField's methods: text replacement, selection, formats of
// ranges, and the line, character and paragraph queries over the layout.
// A text change lays the field out again from its first changed position.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/flash/text/field_access.hpp"
#include "core/avm2/flash/text/text_errors.hpp"
#include "core/avm2/flash/text/text_format_object.hpp"
#include "core/text/field_queries.hpp"
#include "swf/value_types.hpp"

namespace pennon_avm2_flash {
namespace {

using pennon_text::LayoutLine;

// A signed index widened with its sign: a negative one is a huge position.
std::size_t widened(std::int32_t i) {
    // On a 64-bit build -1 becomes 18446744073709551615. Callers that take the smaller of this and
    // the text length thus turn any negative index into the end of the text.
    return static_cast<std::size_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(i)));
}

// Same rule as for the counts of the properties: an int below 2^31, a Number from there on.
Value tfm_count(std::size_t n) {
    return n < 2147483648u ? Value::integer(static_cast<std::int32_t>(n)) : Value::number(static_cast<double>(n));
}

// The one route by which the three replacing methods change text. Equal positions remove nothing
// and insert; the redraw is reported after the new text is in place.
void tfm_replace(Context& cx, const FieldRef& f, std::size_t from, std::size_t to, const pennon_wstr::WString& text) {
    FieldFonts fonts(cx, f.object);
    f.field->replace_text(fonts.get(), from, to, text.as_wstr());
    field_changed(cx, f);
}

Result<Value> append_text(Context& cx, Value self, Args args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    auto s = ParametersExt(args).try_get_string(0);
    if (!s) return avm2::fail(text_null_error("text"));
    // The text length serves as both ends of the range, so nothing is replaced and the string goes
    // in at the end.
    const std::size_t n = f->field->text().len();
    tfm_replace(cx, *f, n, n, wstring(*s));
    return Value::undefined();
}

Result<Value> replace_text(Context& cx, Value self, Args args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    const ParametersExt p(args);
    auto s = p.try_get_string(2);
    if (!s) return avm2::fail(text_null_error("text"));
    // The positions are passed on without being held to the text length or put in order here; a
    // negative one arrives at the field as a huge position.
    tfm_replace(cx, *f, widened(p.get_i32(0)), widened(p.get_i32(1)), wstring(*s));
    return Value::undefined();
}

Result<Value> replace_selected_text(Context& cx, Value self, Args args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    auto s = ParametersExt(args).try_get_string(0);
    if (!s) return avm2::fail(text_null_error("text"));
    // Without a selection both ends stay 0, so the string is inserted at the start of the text.
    // With one, the ends are put in order and copied out before the replacement alters the field.
    std::size_t from = 0, to = 0;
    if (const auto& sel = f->field->selection()) {
        from = std::min(sel->from, sel->to);
        to = std::max(sel->from, sel->to);
    }
    tfm_replace(cx, *f, from, to, wstring(*s));
    return Value::undefined();
}

Result<Value> set_selection(Context& cx, Value self, Args args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    const ParametersExt p(args);
    const std::size_t n = f->field->text().len();
    pennon_text::TextSelection s;
    // Each end is limited to the text length, but the two are not swapped, so the caret can stand
    // before the other end. In a text of 10 characters, (2, -1) selects from 2 to 10.
    s.from = std::min(widened(p.get_i32(0)), n);
    s.to = std::min(widened(p.get_i32(1)), n);
    const auto& old = f->field->selection();
    // Compared before set_selection is called, because `old` can refer to the very selection being
    // replaced. Setting the same range again causes no redraw.
    const bool changed = !old || old->from != s.from || old->to != s.to;
    f->field->set_selection(s);
    if (changed) field_changed(cx, *f);
    return Value::undefined();
}

// format_range turns the two indexes into a range or reports that they are out of bounds, which
// raises #2006.
Result<Value> get_text_format(Context& cx, Value self, Args args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    const ParametersExt p(args);
    auto range = pennon_text::format_range(p.get_i32(0), p.get_i32(1), f->field->text().len());
    if (!range) return avm2::fail(text_range_error());
    pennon_text::TextFormat format;
    // An empty range has no characters to ask, so the format stays as constructed and the script
    // receives an object made from that.
    if (range->first < range->second) format = f->field->spans().get_text_format(range->first, range->second);
    return text_format_object(cx, format);
}

Result<Value> set_text_format(Context& cx, Value self, Args args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    const ParametersExt p(args);
    // The format is the first argument and is checked before the range, so a null format together
    // with bad indexes raises #2007, not #2006.
    auto format = text_format_of(p.get_value(0));
    if (!format) return avm2::fail(text_null_error("format"));
    auto range = pennon_text::format_range(p.get_i32(1), p.get_i32(2), f->field->text().len());
    if (!range) return avm2::fail(text_range_error());
    f->field->spans_mut().set_text_format(range->first, range->second, *format);
    FieldFonts fonts(cx, f->object);
    // Text before the range keeps its format, so the layout only has to be redone from the first
    // formatted character.
    f->field->relayout_from(fonts.get(), range->first);
    field_changed(cx, *f);
    return Value::undefined();
}

// Works in two passes: the spans are copied into plain runs, then each run is turned into a script
// object.
Result<Value> get_text_runs(Context& cx, Value self, Args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    // Copied out first: constructing a TextRun runs script.
    struct Run {
        std::size_t begin, end;
        pennon_text::TextFormat format;
    };
    std::vector<Run> runs;
    {
        const auto& spans = f->field->spans();
        const std::size_t n = spans.text().len();
        std::size_t at = 0;
        for (const auto& span : spans.spans()) {
            // Runs are cut at the text length and empty ones left out. With 5 characters and span
            // lengths 3, 0 and 4 the runs are 0 to 3 and 3 to 5. The position itself goes on
            // uncut, so a span that starts beyond the text comes out empty.
            const std::size_t begin = std::min(at, n), end = std::min(at + span.span_length, n);
            at += span.span_length;
            if (begin < end) runs.push_back({begin, end, span.get_text_format()});
        }
    }
    std::vector<Value> items;
    for (const auto& r : runs) {
        auto format = text_format_object(cx, r.format);
        // An error from building a format or a run ends the method at once and is passed on; no
        // partial array is returned.
        if (!format) return format;
        const Value run_args[] = {tfm_count(r.begin), tfm_count(r.end), *format};
        auto run = construct_system(cx, avm2::SystemClass::flash_text_TextRun, run_args);
        if (!run) return run;
        items.push_back(*run);
    }
    return new_array(cx, items);
}

// The pointer leads into the field's layout, so it holds only until the field is laid out again.
// Null stands for a negative index or one at or beyond the number of lines; the sign is tested
// before the cast.
const LayoutLine* line_at(const FieldRef& f, std::int32_t index) {
    const auto& lines = f.field->layout().lines;
    if (index < 0 || static_cast<std::size_t>(index) >= lines.size()) return nullptr;
    return &lines[static_cast<std::size_t>(index)];
}

Result<Value> get_line_metrics(Context& cx, Value self, Args args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    // Called before the line is looked up, so that the pointer is taken from the layout as it
    // stands after this call.
    f->field->bounds();
    const LayoutLine* l = line_at(*f, ParametersExt(args).get_i32(0));
    if (!l) return avm2::fail(text_range_error());
    const auto box = pennon_text::layout_to_local_box(*f->field, l->bounds);
    const double m = field_device_ratio(cx, *f);
    // Ascent and descent are scaled by the device ratio and rounded to whole twips each on its
    // own.
    const std::int32_t a = static_cast<std::int32_t>(std::round(l->ascent * m)),
                       d = static_cast<std::int32_t>(std::round(l->descent * m));
    // The height is that of the box plus leading, plus whatever the scaling added to ascent and
    // descent. With box 280, leading 40, ascent 220, descent 60 and ratio 1.25, a is 275 and d is
    // 75, so the height is 280 + 40 + 55 + 15 = 390 twips, or 19.5 pixels.
    const double height = (double(box.y_max) - box.y_min) + l->leading + (a - l->ascent) + (d - l->descent);
    // The order is that of the constructor's arguments: x, width, height, ascent, descent,
    // leading.
    const Value metrics[] = {Value::number(swf::Twips{box.x_min}.to_pixels()),
                             Value::number((double(box.x_max) - box.x_min) / swf::Twips::kTwipsPerPixel),
                             Value::number(height / swf::Twips::kTwipsPerPixel),
                             Value::number(swf::Twips{a}.to_pixels()),
                             Value::number(swf::Twips{d}.to_pixels()),
                             Value::number(swf::Twips{l->leading}.to_pixels())};
    return construct_system(cx, avm2::SystemClass::flash_text_TextLineMetrics, metrics);
}

Result<Value> get_line_length(Context&, Value self, Args args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    const LayoutLine* l = line_at(*f, ParametersExt(args).get_i32(0));
    if (!l) return avm2::fail(text_range_error());
    return tfm_count(l->end - l->start);
}

Result<Value> get_line_offset(Context&, Value self, Args args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    const LayoutLine* l = line_at(*f, ParametersExt(args).get_i32(0));
    // The offset comes from the first box of the line, so a line without boxes has none to give
    // and raises #2006 like a bad index.
    if (!l || l->boxes.empty()) return avm2::fail(text_range_error());
    return tfm_count(l->boxes.front().start());
}

Result<Value> get_line_text(Context& cx, Value self, Args args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    const LayoutLine* l = line_at(*f, ParametersExt(args).get_i32(0));
    const pennon_wstr::WString text = f->field->text();
    // The line's ends come from the layout and the characters from the text; checking one against
    // the other keeps the slice inside the string.
    if (!l || l->start > l->end || l->end > text.len()) return avm2::fail(text_range_error());
    return string_value(cx,
                        text.as_wstr().slice(static_cast<std::uint32_t>(l->start), static_cast<std::uint32_t>(l->end)));
}

Result<Value> get_line_index_of_char(Context&, Value self, Args args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    const LayoutLine* l = pennon_text::line_of_char(f->field->layout(), ParametersExt(args).get_i32(0));
    // A character that belongs to no line gives -1, not an error, unlike a bad line index in the
    // methods above.
    return l ? tfm_count(l->index) : Value::integer(-1);
}

std::int32_t sat_twips(double px) { return swf::Twips::from_pixels(px).get(); }

Result<Value> get_line_index_at_point(Context&, Value self, Args args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    const ParametersExt p(args);
    f->field->bounds();
    // One pixel is added to x, but not to y, before the change to twips: a point at (10, 5) is
    // looked up at 220 and 100 twips.
    const auto i = f->field->line_index_at_point(sat_twips(p.get_f64(0) + 1), sat_twips(p.get_f64(1)));
    return i ? tfm_count(*i) : Value::integer(-1);
}

Result<Value> get_char_index_at_point(Context&, Value self, Args args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    const ParametersExt p(args);
    f->field->bounds();
    // Uses the same shift of x as the line lookup, so both methods judge a point at the same
    // place.
    const auto c = pennon_text::char_index_at_point(*f->field, sat_twips(p.get_f64(0) + 1), sat_twips(p.get_f64(1)));
    return c ? tfm_count(*c) : Value::integer(-1);
}

Result<Value> get_char_boundaries(Context& cx, Value self, Args args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    f->field->bounds();
    const auto box = pennon_text::char_boundaries(*f->field, ParametersExt(args).get_i32(0));
    // No box for the character means null, so script has to test the result before using it as a
    // rectangle.
    if (!box) return Value::null();
    // A Rectangle takes x, y, width and height, so the far edges become differences. These are
    // taken in double, where subtracting two 32-bit values cannot overflow.
    const Value rect[] = {Value::number(swf::Twips{box->x_min}.to_pixels()),
                          Value::number(swf::Twips{box->y_min}.to_pixels()),
                          Value::number((double(box->x_max) - box->x_min) / swf::Twips::kTwipsPerPixel),
                          Value::number((double(box->y_max) - box->y_min) / swf::Twips::kTwipsPerPixel)};
    return construct_system(cx, avm2::SystemClass::flash_geom_Rectangle, rect);
}

Result<Value> get_first_char_in_paragraph(Context&, Value self, Args args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    const std::int32_t index = ParametersExt(args).get_i32(0);
    // Tested before the cast, which would turn a negative index into a huge position.
    if (index < 0) return Value::integer(-1);
    const auto start = f->field->paragraph_start_index_at(static_cast<std::size_t>(index));
    return start ? tfm_count(*start) : Value::integer(-1);
}

Result<Value> get_paragraph_length(Context&, Value self, Args args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    // The signed index goes to the query as it is, and an empty answer becomes -1.
    const auto n = pennon_text::paragraph_length(*f->field, ParametersExt(args).get_i32(0));
    return n ? tfm_count(*n) : Value::integer(-1);
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const NativeMethod flash_text_TextField::appendText = &append_text;
const NativeMethod flash_text_TextField::replaceText = &replace_text;
const NativeMethod flash_text_TextField::replaceSelectedText = &replace_selected_text;
const NativeMethod flash_text_TextField::setSelection = &set_selection;
const NativeMethod flash_text_TextField::getTextFormat = &get_text_format;
const NativeMethod flash_text_TextField::setTextFormat = &set_text_format;
const NativeMethod flash_text_TextField::getTextRuns = &get_text_runs;
const NativeMethod flash_text_TextField::getLineMetrics = &get_line_metrics;
const NativeMethod flash_text_TextField::getLineLength = &get_line_length;
const NativeMethod flash_text_TextField::getLineOffset = &get_line_offset;
const NativeMethod flash_text_TextField::getLineText = &get_line_text;
const NativeMethod flash_text_TextField::getLineIndexOfChar = &get_line_index_of_char;
const NativeMethod flash_text_TextField::getLineIndexAtPoint = &get_line_index_at_point;
const NativeMethod flash_text_TextField::getCharIndexAtPoint = &get_char_index_at_point;
const NativeMethod flash_text_TextField::getCharBoundaries = &get_char_boundaries;
const NativeMethod flash_text_TextField::getFirstCharInParagraph = &get_first_char_in_paragraph;
const NativeMethod flash_text_TextField::getParagraphLength = &get_paragraph_length;
}  // namespace pennon_core::avm2::natives
