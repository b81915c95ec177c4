// flash.text.engine.TextBlock: its stored properties, and line creation. The
// block's text is cut into lines at hard breaks only; each line draws its
// piece with a text field of its own, as wide as asked and wrapping inside,
// styled with the format of the block's first run.
#include <cmath>

#include "base/log.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/flash/display/allocation.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/flash/text/engine_records.hpp"
#include "core/avm2/flash/text/field_access.hpp"
#include "core/avm2/flash/text/text_errors.hpp"
#include "core/avm2/flash/text/text_line_record.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/vector_object.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stub.hpp"
#include "core/text/text_baseline.hpp"
#include "swf/value_types.hpp"

namespace pennon_avm2_flash::engine {

namespace {

using TB = TextBlockRecord;

// Stores a TextBlock's script properties and turns its content tree into a chain of TextLine
// objects. The property natives check the receiver through block_of and write through block_mut.
// do_create_text_line flattens the content, finds the next piece from the previous line's
// EndIndex, fills the text field of a new or reused line, and links the line into a chain that
// starts at first_line and goes on through the NextLine slots. tb_set_content, tb_get_last_line
// and tb_release_lines walk that chain, so script has to pass the latest line back as the previous
// one to extend it.
const TB* block_of(Value v) { return record_of<TB>(v, avm2::ObjectKind::TextBlockObject); }
// Does no check of its own: the caller must already have had a non-null block_of for the same
// value.
TB& block_mut(Context& cx, Value v) { return record_mut<TB>(cx, v.as_object()); }

// Reports that script touched a property with partial support. The setters call it after their
// checks, so a refused value is not reported.
void block_stub(Context& cx, const char* property, bool setter) {
    auto& stubs = update_context(cx).stubs;
    stubs.encounter(setter ? pennon_core::Stub::avm2_setter("flash.text.engine.TextBlock", property)
                           : pennon_core::Stub::avm2_getter("flash.text.engine.TextBlock", property));
}

avm2::Result<avm2::Object> text_block_alloc(Context& cx, avm2::ClassObject cls) {
    const auto o = pennon_gc::Gc<avm2::PayloadObjectData<TB>>::make(cx.mc(), avm2::base_parts(cls), TB{});
    return avm2::Object{avm2::ObjectKind::TextBlockObject, o};
}

Value opt_object(const std::optional<avm2::Object>& o) { return o ? Value::object(*o) : Value::null(); }

Result<Value> tb_get_scaling(Context&, Value self, Args) {
    const TB* r = block_of(self);
    // A receiver that is not a TextBlock gives undefined instead of an error; the other getters
    // and setters here do the same.
    return r ? Value::boolean(r->apply_non_linear_font_scaling) : Value::undefined();
}
Result<Value> tb_set_scaling(Context& cx, Value self, Args args) {
    if (!block_of(self)) return Value::undefined();
    block_stub(cx, "applyNonLinearFontScaling", true);
    // The value is kept for the getter; line creation below takes nothing but the content from the
    // stored properties.
    block_mut(cx, self).apply_non_linear_font_scaling = ParametersExt(args).get_bool(0);
    return Value::undefined();
}
Result<Value> tb_get_baseline_font(Context&, Value self, Args) {
    const TB* r = block_of(self);
    return r ? opt_object(r->baseline_font_description) : Value::undefined();
}
Result<Value> tb_set_baseline_font(Context& cx, Value self, Args args) {
    if (!block_of(self)) return Value::undefined();
    block_stub(cx, "baselineFontDescription", true);
    // Null is accepted and clears the description, unlike textJustifier, whose setter refuses it.
    block_mut(cx, self).baseline_font_description = ParametersExt(args).try_get_object(0);
    return Value::undefined();
}
Result<Value> tb_get_baseline_size(Context&, Value self, Args) {
    const TB* r = block_of(self);
    return r ? Value::number(r->baseline_font_size) : Value::undefined();
}
Result<Value> tb_set_baseline_size(Context& cx, Value self, Args args) {
    if (!block_of(self)) return Value::undefined();
    const double v = ParametersExt(args).get_f64(0);
    // Refused before anything is stored, so the old size survives a failed set. Zero is allowed.
    if (v < 0) return avm2::fail(text_param_error());
    block_stub(cx, "baselineFontSize", true);
    block_mut(cx, self).baseline_font_size = v;
    return Value::undefined();
}
Result<Value> tb_get_baseline_zero(Context& cx, Value self, Args) {
    const TB* r = block_of(self);
    // The stored byte is an index into kBaselineNames. The setter writes the enumerator's value
    // there, so the enumeration and the name table must keep the same order.
    return r ? string_value(cx, kBaselineNames[r->baseline_zero]) : Value::undefined();
}
Result<Value> tb_set_baseline_zero(Context& cx, Value self, Args args) {
    if (!block_of(self)) return Value::undefined();
    auto s = ParametersExt(args).try_get_string(0);
    if (!s) return avm2::fail(text_null_error("baselineZero"));
    const auto b = pennon_text::text_baseline_from_avm2_str(s->as_wstr());
    // UseDominantBaseline is a known baseline name but no valid zero line, so it fails in the same
    // way as an unknown name.
    if (!b || *b == pennon_text::TextBaselineValue::UseDominantBaseline)
        return avm2::fail(text_value_error("baselineZero"));
    block_stub(cx, "baselineZero", true);
    block_mut(cx, self).baseline_zero = static_cast<std::uint8_t>(*b);
    return Value::undefined();
}
Result<Value> tb_get_bidi(Context&, Value self, Args) {
    const TB* r = block_of(self);
    return r ? Value::integer(r->bidi_level) : Value::undefined();
}
Result<Value> tb_set_bidi(Context& cx, Value self, Args args) {
    if (!block_of(self)) return Value::undefined();
    const std::int32_t v = ParametersExt(args).get_i32(0);
    if (v < 0) return avm2::fail(text_param_error());
    block_stub(cx, "bidiLevel", true);
    block_mut(cx, self).bidi_level = v;
    return Value::undefined();
}
Result<Value> tb_get_rotation(Context& cx, Value self, Args) {
    const TB* r = block_of(self);
    return r ? string_value(cx, kRotationNames[r->line_rotation]) : Value::undefined();
}
Result<Value> tb_set_rotation(Context& cx, Value self, Args args) {
    if (!block_of(self)) return Value::undefined();
    auto s = ParametersExt(args).try_get_string(0);
    if (!s) return avm2::fail(text_null_error("lineRotation"));
    const auto i = name_position(*s, kRotationNames);
    // Position 0 of the rotation names is refused along with unknown names, so script can't select
    // that entry even though the getter could show it.
    if (!i || *i == 0) return avm2::fail(text_value_error("lineRotation"));
    block_stub(cx, "lineRotation", true);
    block_mut(cx, self).line_rotation = *i;
    return Value::undefined();
}

// A new Vector of the same element type and fixedness with the same elements.
Result<Value> copy_vector(Context& cx, avm2::Object v) {
    // Copies the storage out, so the new vector shares no element list with the source. The
    // elements themselves are copied as values, not cloned.
    avm2::VectorStorage storage = *avm2::vector_data(v).vector.borrow();
    // The new vector's class is Vector applied to the source's element type; if that fails, the
    // error goes back to the caller.
    auto cls = PENNON_TRY(avm2::vector_application(
        *cx.machine, avm2::ClassObject{cx.system_classes.get(avm2::SystemClass::Vector)}, storage.value_type));
    return Value::object(avm2::vector_from_storage(cx, cls, std::move(storage)));
}

Result<Value> tb_get_tab_stops(Context& cx, Value self, Args) {
    const TB* r = block_of(self);
    if (!r) return Value::undefined();
    if (!r->tab_stops) return Value::null();
    // Script gets a copy, so editing the returned vector does not change the block until it is
    // assigned back.
    return copy_vector(cx, *r->tab_stops);
}
Result<Value> tb_set_tab_stops(Context& cx, Value self, Args args) {
    if (!block_of(self)) return Value::undefined();
    block_stub(cx, "tabStops", true);
    const auto o = ParametersExt(args).try_get_object(0);
    std::optional<avm2::Object> kept;
    // Null, or an object that is not a Vector, leaves kept empty and so clears the tab stops.
    if (o && o->kind == avm2::ObjectKind::VectorObject) {
        auto copy = copy_vector(cx, *o);
        // On failure the block still has its earlier tab stops, since the record is written only
        // after the copy succeeds.
        if (!copy) return copy;
        kept = copy->as_object();
    }
    block_mut(cx, self).tab_stops = kept;
    return Value::undefined();
}
Result<Value> tb_get_justifier(Context&, Value self, Args) {
    const TB* r = block_of(self);
    return r ? opt_object(r->text_justifier) : Value::undefined();
}
Result<Value> tb_set_justifier(Context& cx, Value self, Args args) {
    if (!block_of(self)) return Value::undefined();
    const auto o = ParametersExt(args).try_get_object(0);
    if (!o) return avm2::fail(text_null_error("textJustifier"));
    block_stub(cx, "textJustifier", true);
    block_mut(cx, self).text_justifier = o;
    return Value::undefined();
}
Result<Value> tb_get_content(Context&, Value self, Args) {
    const TB* r = block_of(self);
    return r ? opt_object(r->content) : Value::undefined();
}
Result<Value> tb_set_content(Context& cx, Value self, Args args) {
    const TB* r = block_of(self);
    if (!r) return Value::undefined();
    const auto o = ParametersExt(args).try_get_object(0);
    // Null content is allowed. Any other object must be a content element whose kind has been set,
    // and the test comes before the lines are marked, so refused content leaves them valid.
    if (o) {
        const auto* e = content_of(Value::object(*o));
        if (!e || e->kind == ContentKind::Uninitialised) return avm2::fail(text_param_error());
    }
    const Value invalid = string_value(cx, "invalid");
    // Every line reached from first_line is marked invalid, but the chain and first_line stay as
    // they are; the old lines can still be walked and released.
    for (Value at = opt_object(r->first_line); at.is_object();) {
        const avm2::Object line = at.as_object();
        set_line_slot(cx, line, LineSlot::Validity, invalid);
        at = line_slot(cx, line, LineSlot::NextLine);
        // Ends the walk if the links lead back to the first line, which would otherwise loop
        // forever.
        if (at.is_object() && r->first_line && at.as_object() == *r->first_line) break;
    }
    block_mut(cx, self).content = o;
    return Value::undefined();
}
Result<Value> tb_get_result(Context& cx, Value self, Args) {
    const TB* r = block_of(self);
    if (!r) return Value::undefined();
    // Empty until a creation call has reached an outcome, and script then sees null.
    // do_create_text_line stores 0, shown as "complete", or 3, shown as "success".
    if (!r->creation_result) return Value::null();
    return string_value(cx, *r->creation_result == 0 ? "complete" : "success");
}
Result<Value> tb_get_first_invalid(Context& cx, Value self, Args) {
    if (!block_of(self)) return Value::undefined();
    block_stub(cx, "firstInvalidLine", false);
    // The chain is not searched for invalid lines; the answer is null whatever their state.
    return Value::null();
}
Result<Value> tb_get_first_line(Context&, Value self, Args) {
    const TB* r = block_of(self);
    return r ? opt_object(r->first_line) : Value::undefined();
}
Result<Value> tb_get_last_line(Context& cx, Value self, Args) {
    const TB* r = block_of(self);
    if (!r) return Value::undefined();
    block_stub(cx, "lastLine", false);
    Value last = opt_object(r->first_line);
    // The step limit ends the walk even if script-visible links form a ring. A block with one line
    // returns its first line, and a block with none returns null.
    for (std::size_t guard = 0; last.is_object() && guard < 1000000; ++guard) {
        const Value next = line_slot(cx, last.as_object(), LineSlot::NextLine);
        if (!next.is_object()) break;
        last = next;
    }
    return last;
}

Result<Value> tb_release_lines(Context& cx, Value self, Args args) {
    const TB* r = block_of(self);
    if (!r) return Value::undefined();
    const ParametersExt p(args);
    const auto first = p.try_get_object(0), last = p.try_get_object(1);
    if (!first) return avm2::fail(text_null_error("firstLine"));
    if (!last) return avm2::fail(text_null_error("lastLine"));
    Value at = opt_object(r->first_line);
    // Stops at whichever of the two lines comes first in the chain, so the arguments may be given
    // in either order. With lines A, B, C and the arguments C and A, it stops at A and the range
    // runs on to C.
    while (at.is_object() && !(at.as_object() == *first) && !(at.as_object() == *last))
        at = line_slot(cx, at.as_object(), LineSlot::NextLine);
    // Neither line belongs to this block's chain.
    if (!at.is_object()) return avm2::fail(text_param_error());
    const avm2::Object from = at.as_object();
    // The walk below looks for the other end after this line, so a range of one line has to be
    // handled here.
    if (*first == *last) {
        release_line(cx, from);
        return Value::undefined();
    }
    const avm2::Object other = from == *first ? *last : *first;
    // The whole range is gathered before anything is released. The walk therefore does not depend
    // on what releasing does to the links, and a missing end fails with no line released.
    std::vector<avm2::Object> lines{from};
    at = line_slot(cx, from, LineSlot::NextLine);
    while (at.is_object() && !(at.as_object() == other)) {
        lines.push_back(at.as_object());
        at = line_slot(cx, at.as_object(), LineSlot::NextLine);
    }
    if (!at.is_object()) return avm2::fail(text_param_error());
    lines.push_back(other);
    for (const auto& l : lines) release_line(cx, l);
    return Value::undefined();
}

// The content walk: the texts of the text elements in document order and one
// run per text element with text. True when a text element with text has no
// element format.
bool handle_content_element(avm2::Object element, pennon_wstr::WString& text,
                            std::vector<pennon_text::TextSpan>& spans) {
    const auto& r = avm2::payload_of<ContentElementRecord>(element);
    switch (r.kind) {
        case ContentKind::Group:
            // Children are visited depth first, and the first element without a format stops the
            // whole walk.
            for (const auto& c : r.children)
                if (handle_content_element(c, text, spans)) return true;
            return false;
        case ContentKind::Text: {
            // An element without a string is skipped before its format is looked at, so a missing
            // format matters only where there is text.
            if (!r.text || !r.text->is_string()) return false;
            const pennon_wstr::WStr s = r.text->as_string().as_wstr();
            // The text is added before the format check, so on a true result text and spans no
            // longer match and the caller must discard both.
            text.push_str(s);
            const auto* ef = r.element_format ? element_format_of(Value::object(*r.element_format)) : nullptr;
            if (!ef) return true;
            // Font name, bold and italic are filled in only when a font description exists; size
            // and colour come from the element format itself.
            pennon_text::TextFormat f;
            if (ef->font_description)
                if (const auto* fd = font_description_of(Value::object(*ef->font_description))) {
                    if (fd->font_name && fd->font_name->is_string())
                        f.font = pennon_text::SharedStr(fd->font_name->as_string().as_wstr());
                    f.bold = fd->bold;
                    f.italic = fd->italic;
                }
            f.size = ef->font_size;
            // The colour is packed with its top byte passed last: 0xFF336699 is split into 0x33,
            // 0x66, 0x99 and then 0xFF.
            f.color = swf::Color{static_cast<std::uint8_t>(ef->color >> 16), static_cast<std::uint8_t>(ef->color >> 8),
                                 static_cast<std::uint8_t>(ef->color), static_cast<std::uint8_t>(ef->color >> 24)};
            pennon_text::TextSpan span;
            // Span lengths have to add up to the length of the collected text; both are counted in
            // string units, not in code points.
            span.span_length = s.len();
            span.set_text_format(f);
            spans.push_back(std::move(span));
            return false;
        }
        // Graphic elements add neither text nor a span, so they take up no index in the lines.
        case ContentKind::Graphic:
        case ContentKind::Uninitialised: return false;
    }
    return false;
}

// A twip is a twentieth of a pixel, so a width of 100 becomes 2000.
std::int32_t width_twips(double width) { return swf::Twips::from_pixels(width).get(); }

std::optional<avm2::Object> line_arg(Context& cx, Value v) { return text_line_of(cx, v); }

Result<Value> do_create_text_line(Context& cx, Value self, Args args) {
    const TB* r = block_of(self);
    if (!r) return Value::undefined();
    // Without content the stored creation result is not touched.
    if (!r->content) return Value::null();
    const ParametersExt p(args);
    const auto reuse = line_arg(cx, p.get_value(0));
    const auto previous = line_arg(cx, p.get_value(1));
    const double width = p.get_f64(2);

    // The text is rebuilt from the content tree on each call, so begin and end indices refer to
    // the content as it is now.
    pennon_wstr::WString text;
    std::vector<pennon_text::TextSpan> spans;
    if (handle_content_element(*r->content, text, spans)) {
        // Reported, not thrown to the caller.
        PENNON_ERROR("avm2",
                     "Error creating TextLine: Error: Error #2175: One or more elements of the content of "
                     "the TextBlock has a null ElementFormat.");
        // Also leaves the creation result as it was, so script still reads the outcome of an
        // earlier call.
        return Value::null();
    }
    pennon_text::FormatSpans rich = pennon_text::FormatSpans::from_parts(text, std::move(spans), {});
    const std::size_t n = text.len();
    std::size_t start = 0;
    if (previous) {
        const Value end = line_slot(cx, *previous, LineSlot::EndIndex);
        // The next line starts where the previous one ended. A previous line whose EndIndex is not
        // a number restarts at 0.
        start = end.is_numeric() ? static_cast<std::size_t>(end.numeric()) : 0;
    }
    // The text is used up or empty. For "ab\ncd" the calls cover 0 to 3 and 3 to 5; a third starts
    // at 5, stores 0 and returns null, which ends a script's loop.
    if (n == 0 || start >= n) {
        block_mut(cx, self).creation_result = 0;
        return Value::null();
    }
    const pennon_wstr::WStr w = text.as_wstr();
    std::size_t end = n;
    for (std::size_t i = start; i < n; ++i) {
        const std::uint16_t c = w.at(static_cast<std::uint32_t>(i));
        // The Unicode line and paragraph separators don't fit in one byte, so they are looked for
        // only in wide strings.
        const bool wide_break = w.is_wide() && (c == 0x2028 || c == 0x2029);
        if (c == '\r' || c == '\n' || wide_break) {
            // The break belongs to the line it ends, and a carriage return with a line feed counts
            // as one break. In "ab\r\ncd" the break is found at 2 and end becomes 4; with "\n"
            // alone it would be 3.
            end = c == '\r' && i + 1 < n && w.at(static_cast<std::uint32_t>(i + 1)) == '\n' ? i + 2 : i + 1;
            break;
        }
    }
    std::int32_t number = 0;
    if (previous) {
        const Value prev_number = line_slot(cx, *previous, LineSlot::LineNumber);
        // Numbers count up from the previous line, with the first line at 0; the number also sets
        // the vertical position below.
        number = (prev_number.is_numeric() ? static_cast<std::int32_t>(prev_number.numeric()) : 0) + 1;
    }

    auto& ctx = update_context(cx);
    pennon_display::DisplayObject line_object;
    avm2::Object line;
    // The height of 300 twips is just a starting value; the measured height replaces it once the
    // text is laid out.
    const pennon_text::LayoutRect field_rect{0, width_twips(width), 0, 300};
    if (reuse) {
        line = *reuse;
        line_object = *display_object_of(Value::object(line));
        // A reused line may have been moved by script, so it goes back to the origin before its
        // bounds are worked out again.
        pennon_display::set_x(line_object, swf::Twips{0});
        pennon_display::set_y(line_object, swf::Twips{0});
        set_line_slot(cx, line, LineSlot::Validity, string_value(cx, "valid"));
        set_line_slot(cx, line, LineSlot::Released, Value::boolean(false));
        // Old links are dropped so that the line does not stay tied to the chain it came from.
        // PreviousLine is set again further down if there is a previous line.
        for (auto s : {LineSlot::TextBlock, LineSlot::PreviousLine, LineSlot::NextLine})
            set_line_slot(cx, line, s, Value::null());
        for (auto s : {LineSlot::SpecifiedWidth, LineSlot::RawTextLength, LineSlot::BeginIndex, LineSlot::EndIndex,
                       LineSlot::LineNumber})
            set_line_slot(cx, line, s, Value::integer(0));
        auto field = line_object.as<pennon_display::LeafRecord>()->edit_text;
        FieldFonts fonts(cx, line_object);
        pennon_text::LayoutRect b = field->bounds();
        // Only the right edge moves. The sum is made in 64 bits and clamped, since a huge width
        // added to x_min could overflow 32 bits.
        b.x_max = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(std::int64_t(b.x_min) + width_twips(width), INT32_MIN, INT32_MAX));
        field->set_bounds(fonts.get(), b);
    } else {
        line_object = new_script_field(ctx, cx, 0, 15, pennon_display::Kind::TextLine);
        auto field = line_object.as<pennon_display::LeafRecord>()->edit_text;
        // The flag is added to those already present, so the field's other flags are kept.
        field->set_flags(field->flags() | pennon_text::EditTextFlag::NO_SELECT);
        field->embedded_font_type = pennon_font::FontType::EmbeddedCFF;
        FieldFonts fonts(cx, line_object);
        field->set_bounds(fonts.get(), field_rect);
        const avm2::ClassObject cls{cx.system_classes.get(avm2::SystemClass::flash_text_engine_TextLine)};
        // The script object is made for a display object that already exists, so the field must be
        // set up first.
        line = initialize_for_allocator(ctx, cx, line_object, cls);
    }

    auto field = line_object.as<pennon_display::LeafRecord>()->edit_text;
    {
        // The enclosing braces end the life of these fonts before field_changed is called.
        FieldFonts fonts(cx, line_object);
        auto& lc = fonts.get();
        // The slice includes the hard break characters, because end lies past them.
        field->set_text(lc, w.slice(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end)));
        // The format comes from the first run of the whole block even if this line starts in a
        // later run. Spans can't be empty once there is text to cut, so the plain format is only a
        // fallback.
        const pennon_text::TextFormat format =
            rich.spans().empty() ? pennon_text::TextFormat{} : rich.spans().front().get_text_format();
        using F = pennon_text::EditTextFlag;
        field->set_flags(field->flags() | F::USE_OUTLINES);
        field->relayout_from(lc, std::nullopt);
        // The format is applied to the full length of the text just set, so this has to come after
        // set_text.
        field->spans_mut().set_text_format(0, field->text().len(), format);
        field->relayout_from(lc, std::nullopt);
        field->spans_mut().set_default_format(format);
        field->set_flags(field->flags() | F::WORD_WRAP);
        // Laid out again now that wrapping is on; measuring before this would miss the extra rows
        // and give too small a height.
        field->relayout_from(lc, std::nullopt);
        const std::int32_t height = field->measure_text(lc).second;
        pennon_text::LayoutRect b = field->bounds();
        // The line is placed by its number times its own height: number 2 with a height of 400
        // twips gets y_min 800 and y_max 1200. The 64-bit product avoids overflow before the
        // clamp.
        const std::int64_t top = std::int64_t(height) * number;
        b.y_min = static_cast<std::int32_t>(std::clamp<std::int64_t>(top, INT32_MIN, INT32_MAX));
        b.y_max = static_cast<std::int32_t>(std::clamp<std::int64_t>(top + height, INT32_MIN, INT32_MAX));
        field->set_bounds(lc, b);
    }
    // Called once text, format and bounds are final, so what it passes on is the finished field.
    field_changed(cx, FieldRef{line_object, field});

    set_line_slot(cx, line, LineSlot::TextBlock, self);
    set_line_slot(cx, line, LineSlot::SpecifiedWidth, Value::number(width));
    // Counts the break characters too, so the first line of "ab\r\ncd" has a raw length of 4.
    set_line_slot(cx, line, LineSlot::RawTextLength, Value::number(static_cast<double>(end - start)));
    set_line_slot(cx, line, LineSlot::BeginIndex, Value::number(static_cast<double>(start)));
    // This slot is what a later call reads to find its start, so it must stay the index just past
    // this line's break.
    set_line_slot(cx, line, LineSlot::EndIndex, Value::number(static_cast<double>(end)));
    set_line_slot(cx, line, LineSlot::LineNumber, Value::integer(number));
    // Both directions are linked here. Creating a second line after the same previous one replaces
    // that line's NextLine with the newer line.
    if (previous) {
        set_line_slot(cx, line, LineSlot::PreviousLine, Value::object(*previous));
        set_line_slot(cx, *previous, LineSlot::NextLine, Value::object(line));
    } else {
        // A line made without a previous one becomes the head of the chain, and a former head can
        // no longer be reached from the block.
        block_mut(cx, self).first_line = line;
    }
    block_mut(cx, self).creation_result = 3;
    return Value::object(line);
}

}  // namespace

}  // namespace pennon_avm2_flash::engine

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
using namespace pennon_avm2_flash::engine;
// The allocator makes the record that block_of looks for, so the natives below depend on objects
// created through it.
const InstanceAllocator flash_text_engine_TextBlock::allocator = &pennon_avm2_flash::engine::text_block_alloc;
const NativeMethod flash_text_engine_TextBlock::get_applyNonLinearFontScaling = &tb_get_scaling;
const NativeMethod flash_text_engine_TextBlock::set_applyNonLinearFontScaling = &tb_set_scaling;
const NativeMethod flash_text_engine_TextBlock::get_baselineFontDescription = &tb_get_baseline_font;
const NativeMethod flash_text_engine_TextBlock::set_baselineFontDescription = &tb_set_baseline_font;
const NativeMethod flash_text_engine_TextBlock::get_baselineFontSize = &tb_get_baseline_size;
const NativeMethod flash_text_engine_TextBlock::set_baselineFontSize = &tb_set_baseline_size;
const NativeMethod flash_text_engine_TextBlock::get_baselineZero = &tb_get_baseline_zero;
const NativeMethod flash_text_engine_TextBlock::set_baselineZero = &tb_set_baseline_zero;
const NativeMethod flash_text_engine_TextBlock::get_bidiLevel = &tb_get_bidi;
const NativeMethod flash_text_engine_TextBlock::set_bidiLevel = &tb_set_bidi;
const NativeMethod flash_text_engine_TextBlock::get_lineRotation = &tb_get_rotation;
const NativeMethod flash_text_engine_TextBlock::set_lineRotation = &tb_set_rotation;
const NativeMethod flash_text_engine_TextBlock::get_tabStops = &tb_get_tab_stops;
const NativeMethod flash_text_engine_TextBlock::set_tabStops = &tb_set_tab_stops;
const NativeMethod flash_text_engine_TextBlock::getTextJustifier = &tb_get_justifier;
const NativeMethod flash_text_engine_TextBlock::setTextJustifier = &tb_set_justifier;
const NativeMethod flash_text_engine_TextBlock::get_content = &tb_get_content;
const NativeMethod flash_text_engine_TextBlock::set_content = &tb_set_content;
const NativeMethod flash_text_engine_TextBlock::get_textLineCreationResult = &tb_get_result;
const NativeMethod flash_text_engine_TextBlock::get_firstInvalidLine = &tb_get_first_invalid;
const NativeMethod flash_text_engine_TextBlock::get_firstLine = &tb_get_first_line;
const NativeMethod flash_text_engine_TextBlock::get_lastLine = &tb_get_last_line;
const NativeMethod flash_text_engine_TextBlock::releaseLines = &tb_release_lines;
const NativeMethod flash_text_engine_TextBlock::DoCreateTextLine = &do_create_text_line;
}  // namespace pennon_core::avm2::natives
