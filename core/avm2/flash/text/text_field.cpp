// flash.text.TextField: its allocator and properties over the field's state.
// A receiver that is not a text field reads undefined and ignores writes.
#include <algorithm>
#include <cmath>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/flash/display/allocation.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/flash/text/field_access.hpp"
#include "core/avm2/flash/text/style_sheet_object.hpp"
#include "core/avm2/flash/text/text_errors.hpp"
#include "core/avm2/flash/text/text_format_object.hpp"
#include "core/avm2/run/event_objects.hpp"
#include "core/avm2/run/events.hpp"
#include "core/avm2/translation_unit.hpp"
#include "core/display/field_strings.hpp"
#include "core/player/update_context.hpp"
#include "core/rules/text_numbers.hpp"
#include "core/scripting/stub.hpp"
#include "swf/value_types.hpp"

namespace pennon_avm2_flash {
namespace {

using pennon_text::AutoSizeMode;
using F = pennon_text::EditTextFlag;

// Hands a count to script as an int while it fits and as a Number from 2^31 on: 2147483647 stays
// an int, 2147483648 becomes 2147483648.0, since the cast to a signed 32-bit value could not hold
// it.
Value field_count(std::size_t n) {
    return n < 2147483648u ? Value::integer(static_cast<std::int32_t>(n)) : Value::number(static_cast<double>(n));
}

// A pending display object means that the instance is being made for an object that already exists
// or is under way, so the shared display allocator takes over. Otherwise script is constructing
// the field itself, and a new 100 by 100 field is made and bound to the class.
avm2::Result<avm2::Object> text_field_allocator(Context& cx, avm2::ClassObject cls) {
    PlayerMachine& pm = player_machine(cx);
    if (pm.pending_display_object) return display_object_allocator(cx, cls);
    auto& ctx = pm.update_context();
    return initialize_for_allocator(ctx, cx, new_script_field(ctx, cx, 100, 100), cls);
}

// The flag properties: the flag read or written, with a relayout or only a
// fresh drawing after a write.
enum class After : std::uint8_t { Nothing, Redraw, Relayout };
// Inverse turns the flag round for properties that state the opposite of the bit. For `selectable`
// the bit is NO_SELECT: when it is set, true != true gives false.
template <std::uint16_t Flag, bool Inverse, After Then>
Result<Value> get_flag(Context&, Value self, Args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    return Value::boolean(f->field->has_flag(Flag) != Inverse);
}
// Applies the same inversion as get_flag, so a value written reads back unchanged: `selectable =
// false` gives false != true, which is true, and sets NO_SELECT. The other bits of the flag word
// are carried over as they were.
template <std::uint16_t Flag, bool Inverse, After Then>
Result<Value> set_flag(Context& cx, Value self, Args args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    const bool on = ParametersExt(args).get_bool(0) != Inverse;
    const std::uint16_t flags = f->field->flags();
    f->field->set_flags(on ? flags | Flag : flags & ~Flag);
    // The new flags are stored before this point, so that the layout is made under them. No start
    // position is given, because the flag concerns the whole field and not a range of its text.
    if (Then == After::Relayout) {
        FieldFonts fonts(cx, f->object);
        f->field->relayout_from(fonts.get(), std::nullopt);
    }
    // A relayout needs a fresh drawing too, so both Redraw and Relayout end here; only Nothing
    // skips it.
    if (Then != After::Nothing) field_changed(cx, *f);
    return Value::undefined();
}

// Packs the channels as 0xRRGGBB and drops alpha: r 0x12, g 0x34, b 0x56 give 0x123456.
std::uint32_t rgb_of(swf::Color c) { return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b; }
// The reverse of rgb_of. The top eight bits of the number are ignored and alpha is always 255, so
// 0x80FF0000 becomes opaque red and script cannot make a colour transparent this way.
swf::Color color_of(std::uint32_t v) {
    return swf::Color{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                      static_cast<std::uint8_t>(v), 255};
}

// The member pointer picks which colour of the field is meant, so one body serves both background
// and border. The cast to a signed int cannot turn negative, as rgb_of yields at most 0xFFFFFF.
template <swf::Color pennon_text::EditTextData::*Field>
Result<Value> get_color(Context&, Value self, Args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    return Value::integer(static_cast<std::int32_t>(rgb_of((*f->field).*Field)));
}
// A colour does not move any glyph, so the field is only reported as changed and not laid out
// again.
template <swf::Color pennon_text::EditTextData::*Field>
Result<Value> set_color(Context& cx, Value self, Args args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    (*f->field).*Field = color_of(ParametersExt(args).get_u32(0));
    field_changed(cx, *f);
    return Value::undefined();
}

// The order must match the numeric values of AutoSizeMode: the getter indexes this table with the
// mode, and the setter casts the index found here back to a mode.
constexpr const char* kAutoSizeNames[] = {"none", "left", "center", "right"};

Result<Value> get_auto_size(Context& cx, Value self, Args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    return string_value(cx, kAutoSizeNames[static_cast<int>(f->field->autosize())]);
}

// Returns the position of the matching name, which callers use as the stored value, so the order
// of each list matters. What a missing name means is up to the caller: autoSize and type raise
// #2008, antiAliasType ignores the write and gridFitType falls back to 0.
std::optional<std::size_t> name_index(avm2::AvmString s, std::span<const char* const> names) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (pennon_wstr::ops::str_eq(s.as_wstr(), pennon_wstr::WStr::from_latin1(names[i]))) return i;
    return std::nullopt;
}

// Both checks come before the first write, so a null or an unknown name raises its error and
// leaves the mode and the layout as they were.
Result<Value> set_auto_size(Context& cx, Value self, Args args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    auto s = ParametersExt(args).try_get_string(0);
    if (!s) return avm2::fail(text_null_error("autoSize"));
    auto i = name_index(*s, kAutoSizeNames);
    if (!i) return avm2::fail(text_value_error("autoSize"));
    // The mode has to be in place before the relayout below, which works from it. "center" is
    // found at index 2 and stored as the mode with value 2.
    f->field->set_autosize(static_cast<AutoSizeMode>(*i));
    FieldFonts fonts(cx, f->object);
    f->field->relayout_from(fonts.get(), std::nullopt);
    field_changed(cx, *f);
    return Value::undefined();
}

Result<Value> get_bottom_scroll_v(Context&, Value self, Args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    // The result of bounds() is dropped; the call is made for its effect on the field, ahead of
    // reading the scroll number. The getters of the two scroll maxima do the same.
    f->field->bounds();
    return field_count(f->field->bottom_scroll());
}

Result<Value> get_default_text_format(Context& cx, Value self, Args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    // The format is copied out of the field first, so the script object is built from a copy.
    // Changing that object does not alter the field until script assigns it back.
    const pennon_text::TextFormat format = f->field->spans().default_format();
    return text_format_object(cx, format);
}

// Changes the default format and marks it as changed. No relayout and no redraw follow, unlike in
// set_text_color, which also formats the text already in the field.
Result<Value> set_default_text_format(Context&, Value self, Args args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    // An empty result covers a value from which no format can be taken; it is reported as a null
    // parameter before the field is touched.
    auto format = text_format_of(ParametersExt(args).get_value(0));
    if (!format) return avm2::fail(text_null_error("format"));
    f->field->spans_mut().set_default_format(std::move(*format));
    f->field->set_flags(f->field->flags() | F::DEFAULT_FORMAT_CHANGED);
    return Value::undefined();
}

using pennon_display::FieldString;
using pennon_display::known_prefix;

// The string last handed out or assigned is looked up together with the field's current
// layout_generation, so one stored under another generation can be told apart from one that still
// holds. The HTML and source strings below are kept in the same way, each under its own
// FieldString key.
std::optional<avm2::AvmString> remembered_text(const FieldRef& f) {
    return pennon_display::remembered_field_string(f.object, FieldString::Text, f.field->layout_generation);
}
// Stores under the generation the field has at the time of the call. After a change it must
// therefore be called last, or the string would be filed under the generation before the change.
void remember_text(Context& cx, const FieldRef& f, avm2::AvmString s) {
    pennon_display::remember_field_string(cx.mc(), f.object, FieldString::Text, f.field->layout_generation, s);
}
// This is the markup the field itself gave or would give for `htmlText`, which need not be the
// string that script assigned; that one is kept as the source.
std::optional<avm2::AvmString> remembered_html(const FieldRef& f) {
    return pennon_display::remembered_field_string(f.object, FieldString::Html, f.field->layout_generation);
}
void remember_html(Context& cx, const FieldRef& f, avm2::AvmString s) {
    pennon_display::remember_field_string(cx.mc(), f.object, FieldString::Html, f.field->layout_generation, s);
}
// The string script last assigned to `htmlText`, kept apart from the field's own markup so that a
// script which builds its page in a variable of its own can be matched too.
std::optional<avm2::AvmString> remembered_source(const FieldRef& f) {
    return pennon_display::remembered_field_string(f.object, FieldString::Source, f.field->layout_generation);
}
void remember_source(Context& cx, const FieldRef& f, avm2::AvmString s) {
    pennon_display::remember_field_string(cx.mc(), f.object, FieldString::Source, f.field->layout_generation, s);
}
// Makes one script string out of a kept start and a tail. get_html_text passes an empty tail, as
// it has the whole page in hand.
avm2::AvmString page_string(Context& cx, pennon_wstr::WStr keep, pennon_wstr::WStr tail) {
    return pennon_display::page_string(cx.mc(), keep, tail);
}

// Answers from the remembered string when there is one, so repeated reads do not build the markup
// again. Remembering it also prepares `htmlText +=`: set_html_text compares the assigned string
// with what was read here.
Result<Value> get_html_text(Context& cx, Value self, Args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    if (auto s = remembered_html(*f)) return Value::string(*s);
    const pennon_wstr::WString html = f->field->html_text_for_script();
    const avm2::AvmString s = page_string(cx, html.as_wstr(), pennon_wstr::WStr());
    remember_html(cx, *f, s);
    return Value::string(s);
}

// Tries to do no more work than the added part of the page requires. It first measures how much of
// the new string is already known, then either appends or sets the page, and last remembers the
// new strings for the next round.
Result<Value> set_html_text(Context& cx, Value self, Args args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    // The argument keeps its string alive through the call: the field reads
    // it in place rather than from a copy as long as the page.
    auto s = ParametersExt(args).try_get_string(0);
    // Looked up before the field is changed, while the current generation still matches, and held
    // on to because the new page is later put together from its start.
    const auto old = remembered_html(*f);
    // The length of the start that the new string is known to share with the last markup; 0 when
    // there is no string, so nothing is taken as known.
    const std::size_t known = s ? known_prefix(old, *s) : 0;
    // The same measure against the string script assigned last time. It helps where the script
    // extends its own copy of the page and never reads `htmlText` back.
    const std::size_t known_source = s ? known_prefix(remembered_source(*f), *s) : 0;
    f->field->set_flags(f->field->flags() | F::HTML);
    FieldFonts fonts(cx, f->object);
    // `htmlText +=`: the page read on from its last paragraph, and the new
    // HTML made of the old one's start and the paragraphs written since. A
    // page the script keeps and extends itself is read on from where the
    // last read of it could go on. The page and what was added to it are
    // never made one string.
    std::optional<pennon_text::EditTextData::HtmlContinuation> next;
    // Present when the string can still be seen as a page with something added to it. With a page
    // of 5000 characters and 40 added, page.len() is 5000 and the tail holds the 40.
    const auto parts = s ? s->page_and_tail() : std::nullopt;
    // The append path needs the whole old page to be known, not just part of it: in the example
    // above `known` must be 5000. Only then is the field asked whether its present content can be
    // extended from that page.
    if (parts && known == parts->page.len() && f->field->html_extends(parts->page.as_wstr())) {
        next = f->field->append_html_text(fonts.get(), parts->page.as_wstr(), parts->tail);
    } else {
        // A null is not an error here, unlike in set_text: the field gets the word "null" as its
        // HTML.
        const pennon_wstr::WStr text = s ? s->as_wstr() : pennon_wstr::WStr::from_latin1("null");
        // Both known lengths go along, so the field can judge from where reading may go on; with
        // both at 0 nothing is known of the new string.
        next = f->field->set_html_text(fonts.get(), text, known, known_source);
    }
    // The new markup is the kept start of the old page plus the newly written tail. It is stored
    // after the change and so under the new generation. Without a continuation nothing is stored,
    // and get_html_text is left to produce the markup when it is asked for.
    if (next) remember_html(cx, *f, pennon_display::next_page(cx.mc(), *old, next->keep, next->tail.as_wstr()));
    // Only a real string is remembered; the word "null" used for a missing one is not what script
    // assigned. This too has to follow the change, for the sake of the generation.
    if (s) remember_source(cx, *f, *s);
    field_changed(cx, *f);
    return Value::undefined();
}

// The first read makes a script string from the field's text and remembers it; later reads under
// the same generation return that string without copying the text again.
Result<Value> get_text(Context& cx, Value self, Args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    if (auto s = remembered_text(*f)) return Value::string(*s);
    const avm2::AvmString s = avm2::AvmString::make(cx.mc(), f->field->text().as_wstr());
    remember_text(cx, *f, s);
    return Value::string(s);
}

// A null raises #2007 before anything is changed, so the old text stays.
Result<Value> set_text(Context& cx, Value self, Args args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    auto s = ParametersExt(args).try_get_string(0);
    if (!s) return avm2::fail(text_null_error("text"));
    FieldFonts fonts(cx, f->object);
    // The shared start is worked out as an argument, thus before set_text runs and while the
    // remembered string still belongs to the current generation. The assigned string is remembered
    // only if set_text returns true; otherwise get_text makes its own from what the field holds.
    if (f->field->set_text(fonts.get(), s->as_wstr(), known_prefix(remembered_text(*f), *s))) remember_text(cx, *f, *s);
    field_changed(cx, *f);
    return Value::undefined();
}

Result<Value> get_length(Context&, Value self, Args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    // Counts the plain text and not the markup, so tags in `htmlText` do not add to the length.
    return field_count(f->field->text().len());
}

Result<Value> get_max_chars(Context&, Value self, Args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    return Value::integer(f->field->max_chars());
}

// The limit is handed to the field and nothing else is done: no relayout and no redraw follow.
Result<Value> set_max_chars(Context&, Value self, Args args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    f->field->set_max_chars(ParametersExt(args).get_i32(0));
    return Value::undefined();
}

Result<Value> get_max_scroll_h(Context&, Value self, Args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    // As in get_bottom_scroll_v, bounds() comes first for its effect, so that the maximum is read
    // afterwards and not before.
    f->field->bounds();
    return Value::integer(f->field->maxhscroll());
}

Result<Value> get_max_scroll_v(Context&, Value self, Args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    f->field->bounds();
    return field_count(f->field->maxscroll());
}

Result<Value> get_mouse_wheel_enabled(Context& cx, Value self, Args) {
    if (!field_receiver(self)) return Value::undefined();
    update_context(cx).stubs.encounter(pennon_core::Stub::avm2_getter("flash.text.TextField", "mouseWheelEnabled"));
    return Value::boolean(true);
}

Result<Value> set_mouse_wheel_enabled(Context& cx, Value self, Args) {
    if (!field_receiver(self)) return Value::undefined();
    update_context(cx).stubs.encounter(pennon_core::Stub::avm2_setter("flash.text.TextField", "mouseWheelEnabled"));
    return Value::undefined();
}

Result<Value> get_restrict(Context& cx, Value self, Args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    // A field without a restriction reads null. That is distinct from an empty string, which is a
    // restriction in its own right, so the two must not be merged.
    const auto r = f->field->restrict();
    return r ? string_value(cx, r->as_wstr()) : Value::null();
}

Result<Value> set_restrict(Context&, Value self, Args args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    auto s = ParametersExt(args).try_get_string(0);
    // A null argument lifts the restriction, which mirrors the null that get_restrict returns for
    // an unrestricted field.
    if (s) {
        const pennon_wstr::WString value = wstring(*s);
        f->field->set_restrict(value.as_wstr());
    } else {
        f->field->set_restrict(std::nullopt);
    }
    return Value::undefined();
}

Result<Value> get_scroll_h(Context&, Value self, Args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    return Value::number(f->field->hscroll());
}

// The value from script passes through hscroll_from_script together with the current maximum, so
// what is stored can differ from what was assigned.
Result<Value> set_scroll_h(Context& cx, Value self, Args args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    const std::int32_t v = ParametersExt(args).get_i32(0);
    // Has to precede the read of maxhscroll below, since the assigned value is judged against that
    // maximum.
    f->field->bounds();
    f->field->set_hscroll(pennon_rules::hscroll_from_script(v, f->field->maxhscroll()));
    field_changed(cx, *f);
    return Value::undefined();
}

Result<Value> get_scroll_v(Context&, Value self, Args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    return field_count(f->field->scroll());
}

// Moves the field and, if set_scroll returns true, redraws it and tells script through a "scroll"
// event. When it returns false, neither happens.
Result<Value> set_scroll_v(Context& cx, Value self, Args args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    // Called before set_scroll, for the same reason as in set_scroll_h.
    f->field->bounds();
    if (f->field->set_scroll(ParametersExt(args).get_i32(0))) {
        field_changed(cx, *f);
        // The field's scroll notification: a "scroll" event at the field.
        const avm2::Object e =
            avm2::bare_event_of_type(*cx.machine, avm2::AvmString::new_utf8(cx.mc(), "scroll"), false);
        // Dispatched last because listeners are script: by now the new position is stored and the
        // change reported, so a listener that reads `scrollV` sees the new state.
        avm2::dispatch_event(*cx.machine, self.as_object(), e, false);
    }
    return Value::undefined();
}

// The slot TextField keeps its StyleSheet object in: the first it declares.
std::optional<std::size_t> style_sheet_slot(Context& cx) {
    // The class is looked up by its builtin index and not taken from the receiver, so an instance
    // of a script subclass gets the same slot as a plain TextField.
    auto cls = avm2::load_class(cx, cx.machine->builtin_unit, avm2::builtin::class_index::flash_text_TextField);
    if (!cls || !*cls) return std::nullopt;
    const avm2::Class super = (*cls)->super_class;
    // Inherited slots come first, so the count of the superclass is the index of the first slot
    // TextField adds: with 7 inherited slots, numbered 0 to 6, the answer is 7. The style sheet
    // must therefore stay the first slot declared in the class.
    return super && super->vtable ? super->vtable->slot_count() : 0;
}

// Returns the very object that set_style_sheet stored, so script gets back the identity it
// assigned. If the slot cannot be found or lies beyond the instance's slots, the answer is null.
Result<Value> get_style_sheet(Context& cx, Value self, Args) {
    if (!field_receiver(self)) return Value::undefined();
    const auto slot = style_sheet_slot(cx);
    const auto& slots = self.as_object().ptr->slots;
    return slot && *slot < slots.size() ? slots[*slot] : Value::null();
}

// Keeps the sheet in two places: the script object in the slot, for reading back, and the rules
// taken from it in the field, for the layout. Both must be updated together, or script would read
// a sheet other than the one in effect.
Result<Value> set_style_sheet(Context& cx, Value self, Args args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    const Value v = ParametersExt(args).get_value(0);
    // The bounds check guards the indexed write below. A value that is not an object is stored as
    // null, so the slot holds either an object or null after a write.
    if (const auto slot = style_sheet_slot(cx); slot && *slot < self.as_object().ptr->slots.size())
        self.as_object().ptr.write(cx.mc()).slots[*slot] = v.is_object() ? v : Value::null();
    f->field->set_flags(f->field->flags() | F::HTML);
    FieldFonts fonts(cx, f->object);
    f->field->set_style_sheet(fonts.get(), style_sheet_of(v));
    field_changed(cx, *f);
    return Value::undefined();
}

// Reads the colour of the default format, not that of the first character, so a range coloured
// through setTextFormat does not show up here. A default without a colour reads 0, which is black.
Result<Value> get_text_color(Context&, Value self, Args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    const auto& c = f->field->spans().default_format().color;
    return Value::integer(c ? static_cast<std::int32_t>(rgb_of(*c)) : 0);
}

Result<Value> set_text_color(Context& cx, Value self, Args args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    // Only the colour is filled in; the other properties stay unset, so this format says nothing
    // about font, size or alignment.
    pennon_text::TextFormat format;
    format.color = color_of(ParametersExt(args).get_u32(0));
    auto& spans = f->field->spans_mut();
    // Covers the whole text, from 0 up to its length. On an empty field the range is empty, and
    // only the default set below carries the colour.
    spans.set_text_format(0, spans.text().len(), format);
    FieldFonts fonts(cx, f->object);
    f->field->relayout_from(fonts.get(), std::nullopt);
    // The default takes the colour as well, because get_text_color reads it from there; without
    // this step a written colour would not read back.
    f->field->spans_mut().set_default_format(format);
    field_changed(cx, *f);
    return Value::undefined();
}

// The measured height is scaled by the device ratio of the field and rounded to a whole twip. With
// 20 twips to the pixel, 12.35 pixels at a ratio of 1.25 make 308.75 twips, rounded to 309, which
// is 15.45 pixels. At a ratio of exactly 1 the measure is returned as it is.
Result<Value> get_text_height(Context& cx, Value self, Args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    FieldFonts fonts(cx, f->object);
    const double h = swf::Twips{f->field->measure_text(fonts.get()).second}.to_pixels();
    const double r = field_device_ratio(cx, *f);
    if (r == 1.0) return Value::number(h);
    return Value::number(std::round(h * r * swf::Twips::kTwipsPerPixel) / swf::Twips::kTwipsPerPixel);
}

// Takes the first part of the same measurement but, unlike the height, does not apply the device
// ratio.
Result<Value> get_text_width(Context& cx, Value self, Args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    FieldFonts fonts(cx, f->object);
    return Value::number(swf::Twips{f->field->measure_text(fonts.get()).first}.to_pixels());
}

Result<Value> get_type(Context& cx, Value self, Args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    // The type is not stored by name: it is the READ_ONLY bit seen from the outside, which
    // set_type sets and clears.
    return string_value(cx, f->field->has_flag(F::READ_ONLY) ? "dynamic" : "input");
}

Result<Value> set_type(Context&, Value self, Args args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    auto s = ParametersExt(args).try_get_string(0);
    if (!s) return avm2::fail(text_null_error("type"));
    // The position counts: index 1, "dynamic", is the one tested below to set READ_ONLY, while
    // index 0 clears it.
    constexpr const char* names[] = {"input", "dynamic"};
    auto i = name_index(*s, names);
    if (!i) return avm2::fail(text_value_error("type"));
    const std::uint16_t flags = f->field->flags();
    f->field->set_flags(*i == 1 ? flags | F::READ_ONLY : flags & ~F::READ_ONLY);
    return Value::undefined();
}

// The four settings are always written as one group. Each setter below changes one of them and
// passes the current values of the other three, then the field is drawn again.
void store_render_settings(Context& cx, const FieldRef& f, std::uint8_t anti_alias, std::uint8_t grid_fit,
                           float thickness, float sharpness) {
    f.field->store_render_settings(anti_alias, grid_fit, thickness, sharpness);
    field_changed(cx, f);
}

Result<Value> get_anti_alias_type(Context& cx, Value self, Args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    // Only the value 1 reads as "advanced"; any other stored value reads as "normal".
    return string_value(cx, f->field->anti_alias_type() == 1 ? "advanced" : "normal");
}

// A null raises #2007, but an unknown name is dropped without an error and without a redraw, in
// contrast to autoSize and type.
Result<Value> set_anti_alias_type(Context& cx, Value self, Args args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    auto s = ParametersExt(args).try_get_string(0);
    if (!s) return avm2::fail(text_null_error("antiAliasType"));
    constexpr const char* names[] = {"normal", "advanced"};
    auto i = name_index(*s, names);
    if (!i) return Value::undefined();
    const auto& e = *f->field;
    store_render_settings(cx, *f, static_cast<std::uint8_t>(*i), e.grid_fit_type(), e.thickness(), e.sharpness());
    return Value::undefined();
}

// The index is the stored value, so the order ties get_grid_fit_type and set_grid_fit_type
// together.
constexpr const char* kGridFitNames[] = {"none", "pixel", "subpixel"};

Result<Value> get_grid_fit_type(Context& cx, Value self, Args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    // The stored number is capped at 2, the last index of the table, so a larger one reads
    // "subpixel" and never indexes past the end.
    return string_value(cx, kGridFitNames[std::min<int>(f->field->grid_fit_type(), 2)]);
}

Result<Value> set_grid_fit_type(Context& cx, Value self, Args args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    auto s = ParametersExt(args).try_get_string(0);
    if (!s) return avm2::fail(text_null_error("gridFitType"));
    auto i = name_index(*s, kGridFitNames);
    // An unknown name is treated as index 0, "none", and still written; it does not leave the old
    // value in place as antiAliasType does.
    const std::uint8_t g = i ? static_cast<std::uint8_t>(*i) : 0;
    const auto& e = *f->field;
    store_render_settings(cx, *f, e.anti_alias_type(), g, e.thickness(), e.sharpness());
    return Value::undefined();
}

// One body for `thickness` (true) and `sharpness` (false). A receiver that is not a text field
// reads 0 here, not undefined.
template <bool Thickness>
Result<Value> get_render_number(Context&, Value self, Args) {
    auto f = field_receiver(self);
    if (!f) return Value::integer(0);
    return Value::number(Thickness ? f->field->thickness() : f->field->sharpness());
}

template <bool Thickness>
Result<Value> set_render_number(Context& cx, Value self, Args args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    // Thickness is held within -200 to 200 and sharpness within -400 to 400: a thickness of 250 is
    // stored as 200, a sharpness of -500 as -400.
    const double limit = Thickness ? 200 : 400;
    const double v = ParametersExt(args).get_f64(0);
    // The value is limited as a double and only then narrowed to float. NaN bypasses the limits
    // and is stored as NaN.
    const float clamped = static_cast<float>(std::isnan(v) ? v : std::clamp(v, -limit, limit));
    const auto& e = *f->field;
    store_render_settings(cx, *f, e.anti_alias_type(), e.grid_fit_type(), Thickness ? clamped : e.thickness(),
                          Thickness ? e.sharpness() : clamped);
    return Value::undefined();
}

Result<Value> get_num_lines(Context&, Value self, Args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    return field_count(f->field->layout().lines.size());
}

// caretIndex, selectionBeginIndex, selectionEndIndex: 0 without a selection.
enum class SelectionPart : std::uint8_t { Caret, Begin, End };
// `to` is the end where the caret stands and may lie before `from`. With from 8 and to 3, the
// caret is 3, the beginning 3 and the end 8.
template <SelectionPart Part>
Result<Value> get_selection_index(Context&, Value self, Args) {
    auto f = field_receiver(self);
    if (!f) return Value::undefined();
    const auto& s = f->field->selection();
    if (!s) return Value::integer(0);
    switch (Part) {
        case SelectionPart::Caret: return field_count(s->to);
        case SelectionPart::Begin: return field_count(std::min(s->from, s->to));
        case SelectionPart::End: return field_count(std::max(s->from, s->to));
    }
    return Value::integer(0);
}

// Gives an empty string and not undefined for a receiver that is not a text field, the same answer
// as for a field without a selection.
Result<Value> get_selected_text(Context& cx, Value self, Args) {
    auto f = field_receiver(self);
    if (!f) return string_value(cx, "");
    const auto& s = f->field->selection();
    if (!s) return string_value(cx, "");
    const pennon_wstr::WString text = f->field->text();
    const std::size_t n = text.len();
    // Both ends are ordered and held to the text length, so the slice stays inside the text even
    // if the selection reaches beyond it: a selection from 9 to 2 in a text of 5 characters gives
    // the slice from 2 to 5.
    const auto from = static_cast<std::uint32_t>(std::min({s->from, s->to, n}));
    const auto to = static_cast<std::uint32_t>(std::min(std::max(s->from, s->to), n));
    return string_value(cx, text.as_wstr().slice(from, to));
}

}  // namespace

// Lets code outside the anonymous namespace fetch the StyleSheet object from the slot without
// going through the script property. It is empty for a receiver that is not a field, a slot that
// cannot be found and a slot holding null.
std::optional<avm2::Object> text_field_style_sheet(Context& cx, Value field) {
    if (!field_receiver(field)) return std::nullopt;
    const auto slot = style_sheet_slot(cx);
    const auto& slots = field.as_object().ptr->slots;
    if (!slot || *slot >= slots.size() || !slots[*slot].is_object()) return std::nullopt;
    return slots[*slot].as_object();
}

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
// From here on the functions above are bound to the properties. The third template argument of a
// flag says what a write must set off.
const InstanceAllocator flash_text_TextField::allocator = &pennon_avm2_flash::text_field_allocator;
const NativeMethod flash_text_TextField::get_alwaysShowSelection =
    &get_flag<F::ALWAYS_SHOW_SELECTION, false, After::Nothing>;
const NativeMethod flash_text_TextField::set_alwaysShowSelection =
    &set_flag<F::ALWAYS_SHOW_SELECTION, false, After::Nothing>;
// Background and border only alter what is painted around the text, so a redraw is enough.
const NativeMethod flash_text_TextField::get_background = &get_flag<F::HAS_BACKGROUND, false, After::Redraw>;
const NativeMethod flash_text_TextField::set_background = &set_flag<F::HAS_BACKGROUND, false, After::Redraw>;
const NativeMethod flash_text_TextField::get_border = &get_flag<F::BORDER, false, After::Redraw>;
const NativeMethod flash_text_TextField::set_border = &set_flag<F::BORDER, false, After::Redraw>;
const NativeMethod flash_text_TextField::get_condenseWhite = &get_flag<F::CONDENSE_WHITE, false, After::Nothing>;
const NativeMethod flash_text_TextField::set_condenseWhite = &set_flag<F::CONDENSE_WHITE, false, After::Nothing>;
// Password display, embedded fonts, multiline and word wrap can change glyphs or line breaks, so
// writing any of them lays the whole field out again.
const NativeMethod flash_text_TextField::get_displayAsPassword = &get_flag<F::PASSWORD, false, After::Relayout>;
const NativeMethod flash_text_TextField::set_displayAsPassword = &set_flag<F::PASSWORD, false, After::Relayout>;
const NativeMethod flash_text_TextField::get_embedFonts = &get_flag<F::USE_OUTLINES, false, After::Relayout>;
const NativeMethod flash_text_TextField::set_embedFonts = &set_flag<F::USE_OUTLINES, false, After::Relayout>;
const NativeMethod flash_text_TextField::get_multiline = &get_flag<F::MULTILINE, false, After::Relayout>;
const NativeMethod flash_text_TextField::set_multiline = &set_flag<F::MULTILINE, false, After::Relayout>;
const NativeMethod flash_text_TextField::get_wordWrap = &get_flag<F::WORD_WRAP, false, After::Relayout>;
const NativeMethod flash_text_TextField::set_wordWrap = &set_flag<F::WORD_WRAP, false, After::Relayout>;
// The one inverted flag: script speaks of being selectable while the field stores NO_SELECT.
const NativeMethod flash_text_TextField::get_selectable = &get_flag<F::NO_SELECT, true, After::Nothing>;
const NativeMethod flash_text_TextField::set_selectable = &set_flag<F::NO_SELECT, true, After::Nothing>;
const NativeMethod flash_text_TextField::get_backgroundColor = &get_color<&pennon_text::EditTextData::background_color>;
const NativeMethod flash_text_TextField::set_backgroundColor = &set_color<&pennon_text::EditTextData::background_color>;
const NativeMethod flash_text_TextField::get_borderColor = &get_color<&pennon_text::EditTextData::border_color>;
const NativeMethod flash_text_TextField::set_borderColor = &set_color<&pennon_text::EditTextData::border_color>;
const NativeMethod flash_text_TextField::get_autoSize = &get_auto_size;
const NativeMethod flash_text_TextField::set_autoSize = &set_auto_size;
const NativeMethod flash_text_TextField::get_bottomScrollV = &get_bottom_scroll_v;
const NativeMethod flash_text_TextField::get_defaultTextFormat = &get_default_text_format;
const NativeMethod flash_text_TextField::set_defaultTextFormat = &set_default_text_format;
const NativeMethod flash_text_TextField::get_htmlText = &get_html_text;
const NativeMethod flash_text_TextField::set_htmlText = &set_html_text;
// The namespace is spelled out where the function bears the same name as the member being defined.
// In a static member's initializer a plain `get_text` would be found in the class first and name
// the member itself.
const NativeMethod flash_text_TextField::get_text = &pennon_avm2_flash::get_text;
const NativeMethod flash_text_TextField::set_text = &pennon_avm2_flash::set_text;
const NativeMethod flash_text_TextField::get_length = &pennon_avm2_flash::get_length;
const NativeMethod flash_text_TextField::get_maxChars = &get_max_chars;
const NativeMethod flash_text_TextField::set_maxChars = &set_max_chars;
const NativeMethod flash_text_TextField::get_maxScrollH = &get_max_scroll_h;
const NativeMethod flash_text_TextField::get_maxScrollV = &get_max_scroll_v;
const NativeMethod flash_text_TextField::get_mouseWheelEnabled = &get_mouse_wheel_enabled;
const NativeMethod flash_text_TextField::set_mouseWheelEnabled = &set_mouse_wheel_enabled;
const NativeMethod flash_text_TextField::get_restrict = &pennon_avm2_flash::get_restrict;
const NativeMethod flash_text_TextField::set_restrict = &pennon_avm2_flash::set_restrict;
const NativeMethod flash_text_TextField::get_scrollH = &get_scroll_h;
const NativeMethod flash_text_TextField::set_scrollH = &set_scroll_h;
const NativeMethod flash_text_TextField::get_scrollV = &get_scroll_v;
const NativeMethod flash_text_TextField::set_scrollV = &set_scroll_v;
const NativeMethod flash_text_TextField::get_styleSheet = &get_style_sheet;
const NativeMethod flash_text_TextField::set_styleSheet = &set_style_sheet;
const NativeMethod flash_text_TextField::get_textColor = &get_text_color;
const NativeMethod flash_text_TextField::set_textColor = &set_text_color;
const NativeMethod flash_text_TextField::get_textHeight = &get_text_height;
const NativeMethod flash_text_TextField::get_textWidth = &get_text_width;
const NativeMethod flash_text_TextField::get_type = &pennon_avm2_flash::get_type;
const NativeMethod flash_text_TextField::set_type = &pennon_avm2_flash::set_type;
const NativeMethod flash_text_TextField::get_antiAliasType = &get_anti_alias_type;
const NativeMethod flash_text_TextField::set_antiAliasType = &set_anti_alias_type;
const NativeMethod flash_text_TextField::get_gridFitType = &get_grid_fit_type;
const NativeMethod flash_text_TextField::set_gridFitType = &set_grid_fit_type;
// The boolean selects the setting and must agree between getter and setter: true is thickness,
// false is sharpness.
const NativeMethod flash_text_TextField::get_thickness = &get_render_number<true>;
const NativeMethod flash_text_TextField::set_thickness = &set_render_number<true>;
const NativeMethod flash_text_TextField::get_sharpness = &get_render_number<false>;
const NativeMethod flash_text_TextField::set_sharpness = &set_render_number<false>;
const NativeMethod flash_text_TextField::get_numLines = &get_num_lines;
const NativeMethod flash_text_TextField::get_caretIndex = &get_selection_index<SelectionPart::Caret>;
const NativeMethod flash_text_TextField::get_selectionBeginIndex = &get_selection_index<SelectionPart::Begin>;
const NativeMethod flash_text_TextField::get_selectionEndIndex = &get_selection_index<SelectionPart::End>;
const NativeMethod flash_text_TextField::get_selectedText = &get_selected_text;
}  // namespace pennon_core::avm2::natives
