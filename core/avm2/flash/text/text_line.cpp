// flash.text.engine.TextLine: its getters over the line's slots and text
// field, the validity rules, and StaticText's text.
#include <cmath>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/flash/text/engine_records.hpp"
#include "core/avm2/flash/text/field_access.hpp"
#include "core/avm2/flash/text/text_errors.hpp"
#include "core/avm2/flash/text/text_line_record.hpp"
#include "core/avm2/translation_unit.hpp"
#include "core/display/kinds.hpp"
#include "core/display/static_text.hpp"
#include "core/player/update_context.hpp"
#include "swf/value_types.hpp"

namespace pennon_avm2_flash::engine {

namespace {

// TextLine's first own slot after its superclass's: userData; ours follow.
std::size_t line_slot_base(Context& cx) {
    auto cls = avm2::load_class(cx, cx.machine->builtin_unit, avm2::builtin::class_index::flash_text_engine_TextLine);
    // With no class to measure, the base falls back to 0.
    if (!cls || !*cls) return 0;
    const avm2::Class super = (*cls)->super_class;
    // The added 1 steps over userData. If the superclass has 10 slots, userData is at 10 and the
    // base is 11, so a LineSlot with value 2 lands at index 13.
    return (super && super->vtable ? super->vtable->slot_count() : 0) + 1;
}

}  // namespace

// Tests the kind of the display object behind the value, not its script class.
std::optional<avm2::Object> text_line_of(Context&, Value v) {
    if (!v.is_object()) return std::nullopt;
    auto d = display_object_of(v);
    if (!d || d->kind() != pennon_display::Kind::TextLine) return std::nullopt;
    return v.as_object();
}

// An index past the object's slots reads as undefined, so callers check the type of what they get
// before using it.
Value line_slot(Context& cx, avm2::Object line, LineSlot s) {
    const std::size_t i = line_slot_base(cx) + static_cast<std::size_t>(s);
    const auto& slots = line.ptr->slots;
    return i < slots.size() ? slots[i] : Value::undefined();
}

// A write past the end is dropped silently, matching the undefined that line_slot returns for the
// same index.
void set_line_slot(Context& cx, avm2::Object line, LineSlot s, Value v) {
    const std::size_t i = line_slot_base(cx) + static_cast<std::size_t>(s);
    if (i < line.ptr->slots.size()) line.ptr.write(cx.mc()).slots[i] = v;
}

// False when the slot does not hold a string, so an unset validity matches no name.
bool line_validity_is(Context& cx, avm2::Object line, const char* name) {
    const Value v = line_slot(cx, line, LineSlot::Validity);
    return v.is_string() && pennon_wstr::ops::str_eq(v.as_string().as_wstr(), pennon_wstr::WStr::from_latin1(name));
}

// Marks this line and all that follow it invalid, then takes only this line out of the chain. The
// following lines stay linked to each other and keep their text block.
void release_line(Context& cx, avm2::Object line) {
    const Value invalid = string_value(cx, "invalid");
    for (Value at = Value::object(line); at.is_object();) {
        const avm2::Object o = at.as_object();
        set_line_slot(cx, o, LineSlot::Validity, invalid);
        at = line_slot(cx, o, LineSlot::NextLine);
        // Ends the walk if the links lead back to the starting line, which would otherwise loop
        // for ever.
        if (at.is_object() && at.as_object() == line) break;
    }
    // Both neighbours are read before the line's own links are cleared below. Releasing B from A,
    // B, C makes A's next C and C's previous A.
    const Value prev = line_slot(cx, line, LineSlot::PreviousLine);
    const Value next = line_slot(cx, line, LineSlot::NextLine);
    if (prev.is_object()) set_line_slot(cx, prev.as_object(), LineSlot::NextLine, next);
    if (next.is_object()) set_line_slot(cx, next.as_object(), LineSlot::PreviousLine, prev);
    const Value block = line_slot(cx, line, LineSlot::TextBlock);
    if (block.is_object() && block.as_object().kind == avm2::ObjectKind::TextBlockObject) {
        const auto& r = avm2::payload_of<TextBlockRecord>(block.as_object());
        // The block's first line moves on only when it was the released one. If nothing follows,
        // the block is left with no first line.
        if (r.first_line && *r.first_line == line)
            record_mut<TextBlockRecord>(cx, block.as_object()).first_line =
                next.is_object() ? std::optional(next.as_object()) : std::nullopt;
    }
    // Cleared last, because the steps above still read these slots. The validity stays "invalid".
    set_line_slot(cx, line, LineSlot::TextBlock, Value::null());
    set_line_slot(cx, line, LineSlot::PreviousLine, Value::null());
    set_line_slot(cx, line, LineSlot::NextLine, Value::null());
}

namespace {

template <LineSlot S>
Result<Value> line_get_slot(Context& cx, Value self, Args) {
    auto line = text_line_of(cx, self);
    if (!line) return Value::undefined();
    const Value v = line_slot(cx, *line, S);
    // Counts are handed to script as integers when they are below 2 to the 31st. From 2147483648
    // up the cast would overflow, so the number is returned as stored.
    if ((S == LineSlot::RawTextLength || S == LineSlot::BeginIndex) && v.is_numeric() && v.numeric() < 2147483648.0)
        return Value::integer(static_cast<std::int32_t>(v.numeric()));
    // A link slot holding anything but an object, undefined included, reads as null at either end
    // of the chain.
    if (S == LineSlot::PreviousLine || S == LineSlot::NextLine) return v.is_object() ? v : Value::null();
    return v;
}

Result<Value> line_get_text_block(Context& cx, Value self, Args) {
    auto line = text_line_of(cx, self);
    if (!line) return Value::undefined();
    // A line whose validity was set to "static" has this flag on and reports no block, even while
    // its TextBlock slot still holds one.
    const Value released = line_slot(cx, *line, LineSlot::Released);
    if (released.kind() == Value::Kind::Bool && released.as_bool()) return Value::null();
    const Value v = line_slot(cx, *line, LineSlot::TextBlock);
    return v.is_object() ? v : Value::null();
}

// Returns null for anything but a TextLine, which the getters below turn into undefined. The
// shared pointer keeps the text data alive for the length of the call.
std::shared_ptr<pennon_text::EditTextData> line_field(Value self) {
    auto d = display_object_of(self);
    if (!d || d->kind() != pennon_display::Kind::TextLine) return nullptr;
    return d->as<pennon_display::LeafRecord>()->edit_text;
}

template <bool Ascent>
Result<Value> line_get_metric(Context& cx, Value self, Args) {
    auto field = line_field(self);
    if (!field) return Value::undefined();
    const auto& lines = field->layout().lines;
    // front() on an empty list is undefined behaviour, so a field without laid-out lines reports
    // 0.
    if (lines.empty()) return Value::number(0);
    // Layout values are in twips, twenty to the pixel: an ascent of 240 reads as 12. Only the
    // first laid-out line counts.
    return Value::number(swf::Twips{Ascent ? lines.front().ascent : lines.front().descent}.to_pixels());
}

template <bool Width>
Result<Value> line_get_text_size(Context& cx, Value self, Args) {
    auto field = line_field(self);
    if (!field) return Value::undefined();
    // Needs no null check: line_field returned a field, so this same lookup has already succeeded
    // for self.
    auto d = display_object_of(self);
    FieldFonts fonts(cx, *d);
    // The measurement is a pair, width first and height second, in twips.
    const auto m = field->measure_text(fonts.get());
    return Value::number(swf::Twips{Width ? m.first : m.second}.to_pixels());
}

Result<Value> line_get_has_tabs(Context&, Value self, Args) {
    auto field = line_field(self);
    if (!field) return Value::undefined();
    const pennon_wstr::WString text = field->text();
    for (std::uint32_t i = 0; i < text.len(); ++i)
        if (text.as_wstr().at(i) == '\t') return Value::boolean(true);
    return Value::boolean(false);
}

Result<Value> line_get_validity(Context& cx, Value self, Args) {
    auto line = text_line_of(cx, self);
    if (!line) return Value::undefined();
    return line_slot(cx, *line, LineSlot::Validity);
}

// Setting the current value again is accepted, and "static" is accepted from any state. Otherwise
// "possiblyInvalid" is refused, and so is leaving "invalid" or "static": "valid" to "invalid"
// works, but going back to "valid" fails.
Result<Value> line_set_validity(Context& cx, Value self, Args args) {
    auto line = text_line_of(cx, self);
    if (!line) return Value::undefined();
    auto s = ParametersExt(args).try_get_string(0);
    if (!s) return avm2::fail(text_null_error("validity"));
    const Value current = line_slot(cx, *line, LineSlot::Validity);
    auto is = [&](const char* name) {
        return pennon_wstr::ops::str_eq(s->as_wstr(), pennon_wstr::WStr::from_latin1(name));
    };
    const bool same = current.is_string() && pennon_wstr::ops::str_eq(current.as_string().as_wstr(), s->as_wstr());
    if (same || is("static")) {
        // The flag makes the textBlock getter answer null while the slot itself is left alone. It
        // is also set when the line was already "static".
        if (is("static")) set_line_slot(cx, *line, LineSlot::Released, Value::boolean(true));
    } else if (is("possiblyInvalid") || line_validity_is(cx, *line, "invalid") ||
               line_validity_is(cx, *line, "static")) {
        // Returns before the slot is written, so a refused value leaves the validity as it was.
        return avm2::fail(text_value_error("validity"));
    }
    set_line_slot(cx, *line, LineSlot::Validity, Value::string(*s));
    return Value::undefined();
}

Result<Value> static_text_text(Context& cx, Value self, Args) {
    auto d = display_object_of(self);
    if (!d || d->kind() != pennon_display::Kind::Text) return Value::undefined();
    const auto text = pennon_display::static_text_chars(update_context(cx), *d);
    // Null means a static text whose characters could not be obtained; undefined above means the
    // receiver is not a static text at all.
    if (!text) return Value::null();
    return string_value(cx, text->as_wstr());
}

avm2::Result<avm2::Object> text_line_allocator(Context& cx, avm2::ClassObject cls) {
    // Creation succeeds only while the player has a display object pending for the new script
    // object. Without one, as when script calls the constructor itself, it fails with
    // ArgumentError 2012.
    if (player_machine(cx).pending_display_object) return display_object_allocator(cx, cls);
    return avm2::fail(
        avm2::Error::make(avm2::ErrorClass::ArgumentError, 2012, {pennon_wstr::WStr::from_latin1("TextLine")}));
}

}  // namespace

}  // namespace pennon_avm2_flash::engine

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
using namespace pennon_avm2_flash::engine;
const InstanceAllocator flash_text_engine_TextLine::allocator = &pennon_avm2_flash::engine::text_line_allocator;
const NativeMethod flash_text_StaticText::get_text = &static_text_text;
// The five plain slot getters share one template, and the slot argument also picks the integer or
// null handling of the result.
const NativeMethod flash_text_engine_TextLine::get_rawTextLength = &line_get_slot<LineSlot::RawTextLength>;
const NativeMethod flash_text_engine_TextLine::get_textBlockBeginIndex = &line_get_slot<LineSlot::BeginIndex>;
const NativeMethod flash_text_engine_TextLine::get_specifiedWidth = &line_get_slot<LineSlot::SpecifiedWidth>;
const NativeMethod flash_text_engine_TextLine::get_previousLine = &line_get_slot<LineSlot::PreviousLine>;
const NativeMethod flash_text_engine_TextLine::get_nextLine = &line_get_slot<LineSlot::NextLine>;
const NativeMethod flash_text_engine_TextLine::get_textBlock = &line_get_text_block;
// True selects the ascent here and the width in the text size pair below; false selects the
// descent and the height.
const NativeMethod flash_text_engine_TextLine::get_ascent = &line_get_metric<true>;
const NativeMethod flash_text_engine_TextLine::get_descent = &line_get_metric<false>;
const NativeMethod flash_text_engine_TextLine::get_textWidth = &line_get_text_size<true>;
const NativeMethod flash_text_engine_TextLine::get_textHeight = &line_get_text_size<false>;
const NativeMethod flash_text_engine_TextLine::get_hasTabs = &line_get_has_tabs;
const NativeMethod flash_text_engine_TextLine::get_validity = &line_get_validity;
const NativeMethod flash_text_engine_TextLine::set_validity = &line_set_validity;
}  // namespace pennon_core::avm2::natives
