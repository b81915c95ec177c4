// TextField: the script face of a text field on the display list. Every
// entry reads or changes the field behind `this` through core/text and does
// nothing on any other object; layout, HTML and drawing stay core/text's.
#include <cmath>
#include <limits>

#include "base/log.hpp"
#include "core/avm1/display_access.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/classes.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/filters.hpp"
#include "core/avm1/globals/global.hpp"
#include "core/avm1/globals/movie_clip.hpp"
#include "core/avm1/globals/object.hpp"
#include "core/avm1/globals/text_classes.hpp"
#include "core/avm1/text_binding.hpp"
#include "core/display/bitmap_cache.hpp"
#include "core/display/field_strings.hpp"
#include "core/display/interactive.hpp"
#include "core/display/interactive_base.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"
#include "core/rules/text_numbers.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm1::globals {

// Carries script reads and writes of a text field through to its core/text record. on_field turns
// `this` into a Field and then runs the native; properties pass through tf_get_prop or
// tf_set_prop, picked by a Prop template argument. A write that affects layout builds a
// TextFieldFonts, changes the record, and then calls text_field_changed, in that order, because
// the display bounds are taken from the finished layout. Text and HTML strings are remembered with
// the layout generation, which keeps repeated reads and appends cheap. The fonts object's members
// build on each other in declaration order.
TextFieldFonts::TextFieldFonts(UpdateContext& ctx, const pennon_display::DisplayObject& field)
    : library_(ctx),
      movie_(library_.library_for_movie(field.base().movie)),
      layout_(library_, movie_ ? movie_->get() : nullptr, ctx) {}

// The kind is tested before the object is viewed as a LeafRecord. The pointer returned stays owned
// by that record, so it must not be kept longer than the display object.
pennon_text::EditTextData* text_field_data(const pennon_display::DisplayObject& d) {
    if (d.kind() != pennon_display::Kind::EditText) return nullptr;
    return const_cast<pennon_display::LeafRecord&>(*d.as<pennon_display::LeafRecord>()).edit_text.get();
}

// Run this after the layout, never before it, since it copies whatever bounds the field has at
// that moment. Objects that are not text fields are left alone.
void text_field_changed(UpdateContext& ctx, const pennon_display::DisplayObject& d) {
    auto* field = text_field_data(d);
    if (!field) return;
    const auto& b = field->bounds();
    const pennon_display::Rect r{swf::Twips{b.x_min}, swf::Twips{b.x_max}, swf::Twips{b.y_min}, swf::Twips{b.y_max}};
    // The record is written only when the rectangle really differs, sparing a write through the
    // collector's mutation context. The bitmap below is invalidated in either case, because text
    // can change while its box stays the same.
    if (!(d.as<pennon_display::LeafRecord>()->bounds == r)) d.as<pennon_display::LeafRecord>().write(ctx.mc).bounds = r;
    pennon_display::invalidate_cached_bitmap(d);
}

namespace text_field {

namespace {

using pennon_display::DisplayObject;
using pennon_text::AutoSizeMode;
using pennon_text::EditTextData;
using pennon_wstr::WString;
using F = pennon_text::EditTextFlag;
// The log target under which this class's warnings appear.
constexpr std::string_view kFieldTarget = "pennon_core::avm1::globals::text_field";

// The field behind `this`, with the update it belongs to.
struct Field {
    // The data pointer belongs to the object's record, so the two travel together. Copying a Field
    // copies the handles and not the text, which is why natives can take it by value and still
    // change the real field.
    DisplayObject object;
    EditTextData* data;
    UpdateContext* ctx;
};
std::optional<Field> tf_field_of(Activation& a, Object this_obj) {
    // Four things must hold in turn: a text field payload, a display object, its field record and
    // a running update. The first that is missing ends the search, and on_field then returns
    // undefined.
    if (this_obj.native().kind != NativeObject::Kind::EditText) return std::nullopt;
    const auto d = display_of(this_obj);
    if (!d) return std::nullopt;
    auto* data = text_field_data(*d);
    auto* ctx = update_of(a);
    if (!data || !ctx) return std::nullopt;
    return Field{*d, data, ctx};
}

// Lays the field out again, from a given position if there is one, and then brings the display
// record up to date. The order matters: the bounds to copy exist only after the layout.
void tf_relayout(Field& f, std::optional<std::size_t> from = std::nullopt) {
    TextFieldFonts fonts(*f.ctx, f.object);
    f.data->relayout_from(fonts.get(), from);
    text_field_changed(*f.ctx, f.object);
}

Value tf_str(Activation& a, WStr s) { return Value::string(AvmString::make(a.gc(), s)); }
// For texts that live as long as the program, such as literals and the kAutoSize names; text built
// at run time goes through tf_str.
Value tf_ascii(Activation& a, const char* s) { return Value::string(AvmString::new_ascii_static(a.gc(), s)); }
std::size_t tf_text_len(const Field& f) { return f.data->text().len(); }

// Alpha is left out, so scripts see 0xRRGGBB: red 255, green 128, blue 0 gives 0xFF8000, or
// 16744448.
uint32_t tf_rgb_of(swf::Color c) { return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b; }
// The casts keep the low byte of each shift, so bits above 24 are ignored: 0x12FF8000 and 0xFF8000
// give the same opaque colour.
swf::Color tf_opaque_of(uint32_t v) {
    return swf::Color{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v), 255};
}

// A script index: NaN and negatives 0, fractions dropped, saturated.
std::size_t tf_unsigned_index(double v) {
    // Written as a negated comparison because NaN fails every comparison and so lands here with
    // zero and the negatives.
    if (!(v > 0)) return 0;
    // As a double this constant rounds to 2 to the power 64, the first value that no longer fits,
    // and casting from there up would be undefined. Below it the cast truncates, so 3.9 gives 3.
    if (v >= 18446744073709551615.0) return std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(v);
}

using pennon_display::FieldString;
using pennon_display::known_prefix;

// The current layout generation goes into the lookup, so a string stored under an earlier
// generation can be told from one that still matches the field.
std::optional<AvmString> tf_remembered(const Field& f, FieldString which) {
    return pennon_display::remembered_field_string(f.object, which, f.data->layout_generation);
}
void tf_remember(Activation& a, const Field& f, FieldString which, AvmString s) {
    pennon_display::remember_field_string(a.gc(), f.object, which, f.data->layout_generation, s);
}

// The text string last read or written hands back without a copy, and one
// written back extended is known to extend the text.
Value tf_get_text_string(Activation& a, const Field& f) {
    if (auto s = tf_remembered(f, FieldString::Text)) return Value::string(*s);
    const AvmString s = AvmString::make(a.gc(), f.data->text().as_wstr());
    // Stored so that a second read with no change in between returns this same string.
    tf_remember(a, f, FieldString::Text, s);
    return Value::string(s);
}

// The HTML handed to a script as a page with room after it, so that
// `htmlText +=` appends in place and the setter reads on from the last
// paragraph rather than the whole page.
Value tf_get_html_string(Activation& a, const Field& f) {
    if (auto s = tf_remembered(f, FieldString::Html)) return Value::string(*s);
    const WString html = f.data->html_text_for_script();
    const AvmString s = pennon_display::page_string(a.gc(), html.as_wstr(), WStr());
    tf_remember(a, f, FieldString::Html, s);
    return Value::string(s);
}

void tf_set_html_string(Activation& a, Field& f, AvmString s) {
    // Must be read before the field changes: the change can move the layout generation on, and the
    // page built further down continues from this old string.
    const auto old = tf_remembered(f, FieldString::Html);
    const std::size_t known = known_prefix(old, s);
    // Compared separately from the HTML handed out, because what a script assigned and what the
    // field gives back as HTML need not be the same text.
    const std::size_t known_source = known_prefix(tf_remembered(f, FieldString::Source), s);
    TextFieldFonts fonts(*f.ctx, f.object);
    // A page handed out and added to is read on without making it one string.
    std::optional<pennon_text::EditTextData::HtmlContinuation> next;
    const auto parts = s.page_and_tail();
    // Appending is possible if the string is a page plus a tail, the whole page matches the HTML
    // last handed out, and the field agrees that its content continues from it. With a page of 500
    // characters and 20 added, known is 500 and the 20 are the tail; otherwise the full setter
    // runs, helped by the known prefixes.
    if (parts && known == parts->page.len() && f.data->html_extends(parts->page.as_wstr()))
        next = f.data->append_html_text(fonts.get(), parts->page.as_wstr(), parts->tail);
    else next = f.data->set_html_text(fonts.get(), s, known, known_source);
    // The field reports how much of the old page still stands and what follows it, so the next
    // page reuses the kept part and is ready for another append.
    if (next)
        tf_remember(a, f, FieldString::Html, pennon_display::next_page(a.gc(), *old, next->keep, next->tail.as_wstr()));
    // Remembered after the change, so that it is filed under the generation the change left
    // behind.
    tf_remember(a, f, FieldString::Source, s);
    text_field_changed(*f.ctx, f.object);
}

// Used for assignments to `text`. The prefix shared with the last known string is passed along so
// that a text that merely grew can be recognised as such.
void tf_set_text_value(Activation& a, Field& f, AvmString text) {
    TextFieldFonts fonts(*f.ctx, f.object);
    // The string is remembered only if set_text returns true; otherwise the next read copies the
    // text from the field.
    if (f.data->set_text(fonts.get(), text, known_prefix(tf_remembered(f, FieldString::Text), text)))
        tf_remember(a, f, FieldString::Text, text);
    text_field_changed(*f.ctx, f.object);
    // Comes last, when the field already holds its new text and bounds, so that the bound variable
    // receives the final state.
    propagate_text_binding(a, f.object);
}

// --- methods ---

Result<Value> tf_replace_sel(Activation& a, Field f, std::span<const Value> args) {
    // Converted before the selection is read, since the conversion can run script code that moves
    // the selection or changes the text.
    const AvmString text = PENNON_TRY(arg(args, 0).coerce_to_string(a));
    std::size_t from = 0, to = 0;
    // A selection made backwards has its ends swapped, so both are put in order. With no selection
    // both stay 0 and the text goes in at the start.
    if (const auto& s = f.data->selection()) from = std::min(s->from, s->to), to = std::max(s->from, s->to);
    TextFieldFonts fonts(*f.ctx, f.object);
    f.data->replace_text(fonts.get(), from, to, text);
    // Leaves an empty selection right after the inserted text: replacing positions 2 to 5 with
    // "abcd" puts the caret at 6.
    f.data->set_selection(pennon_text::TextSelection{from + WStr(text).len(), from + WStr(text).len(), {}});
    text_field_changed(*f.ctx, f.object);
    propagate_text_binding(a, f.object);
    return Value();
}

Result<Value> tf_get_text_format(Activation& a, Field f, std::span<const Value> args) {
    // With no arguments the range runs from 0 to the largest int, which is cut to the text length
    // below, so the format covers the whole text.
    int32_t begin = 0, end = std::numeric_limits<int32_t>::max();
    if (args.size() == 1) {
        begin = PENNON_TRY(args[0].coerce_to_i32(a));
        // One index means one character: 3 gives the range 3 to 4. The sum is done unsigned
        // because adding 1 to the largest int32_t would be undefined when signed; it wraps to a
        // negative end, which is then raised to 0 and gives an empty range.
        end = static_cast<int32_t>(static_cast<uint32_t>(begin) + 1u);
    } else if (args.size() >= 2) {
        begin = PENNON_TRY(args[0].coerce_to_i32(a));
        end = PENNON_TRY(args[1].coerce_to_i32(a));
    }
    const std::size_t b = static_cast<std::size_t>(std::max(begin, 0));
    const std::size_t e = std::min(static_cast<std::size_t>(std::max(end, 0)), tf_text_len(f));
    pennon_text::TextFormat format;
    // For an empty or reversed range the spans are not asked at all; the script gets a format in
    // which only display has been set here, to block.
    if (b < e) format = f.data->spans().get_text_format(b, e);
    else format.display = pennon_text::TextDisplay::Block;
    return Value::object(text_format::new_text_format(a, format));
}

// The number of arguments decides their meaning: a format for the whole text, an index and a
// format, or a begin, an end and a format. Negative positions count as 0.
Result<Value> tf_set_text_format(Activation& a, Field f, std::span<const Value> args) {
    if (args.empty()) return Value();
    std::size_t begin = 0, end = tf_text_len(f);
    Value format_arg;
    if (args.size() == 1) {
        format_arg = args[0];
    } else if (args.size() == 2) {
        const int32_t index = PENNON_TRY(args[0].coerce_to_i32(a));
        begin = static_cast<std::size_t>(std::max(index, 0));
        const int32_t next = static_cast<int32_t>(static_cast<uint32_t>(index) + 1u);
        // Index 4 covers 4 to 5, while -1 gives begin 0 and end 0, an empty range and not the
        // first character.
        end = next > 0 ? static_cast<std::size_t>(next) : 0;
        format_arg = args[1];
    } else {
        begin = static_cast<std::size_t>(std::max(PENNON_TRY(args[0].coerce_to_i32(a)), 0));
        end = static_cast<std::size_t>(std::max(PENNON_TRY(args[1].coerce_to_i32(a)), 0));
        format_arg = args[2];
    }
    // Tested after the positions were converted, so a failing conversion is reported even if the
    // last argument is no format at all.
    if (!format_arg.is_object()) return Value();
    const auto* format = text_format::format_of(format_arg.get_object());
    if (!format) return Value();
    // The pointer leads into the TextFormat object's own record; the copy keeps the spans
    // independent of that object during the change.
    const pennon_text::TextFormat copy = *format;
    f.data->spans_mut().set_text_format(begin, end, copy);
    tf_relayout(f);
    return Value();
}

// Changes the field's default format instead of a range of text. Anything but a TextFormat object
// is ignored, and no layout follows, unlike in tf_set_text_format.
Result<Value> tf_set_new_text_format(Activation&, Field f, std::span<const Value> args) {
    const Value v = arg(args, 0);
    if (!v.is_object()) return Value();
    const auto* format = text_format::format_of(v.get_object());
    if (!format) return Value();
    f.data->spans_mut().set_default_format(*format);
    // Marks that a script has set the default format, without disturbing the field's other flags.
    f.data->set_flags(f.data->flags() | F::DEFAULT_FORMAT_CHANGED);
    return Value();
}

Result<Value> tf_replace_text(Activation& a, Field f, std::span<const Value> args) {
    // All three arguments are converted before anything is checked or changed, so an error in the
    // last one leaves the field as it was.
    const double begin = PENNON_TRY(arg(args, 0).coerce_to_f64(a));
    const double end = PENNON_TRY(arg(args, 1).coerce_to_f64(a));
    const AvmString text = PENNON_TRY(arg(args, 2).coerce_to_string(a));
    const std::size_t b = tf_unsigned_index(begin), e = tf_unsigned_index(end);
    // An end before the begin makes the call do nothing; equal positions are allowed and insert
    // without removing.
    if (e < b) return Value();
    TextFieldFonts fonts(*f.ctx, f.object);
    // Positions past the end are cut to the text length: in a text of 5 characters, replacing 9 to
    // 12 inserts at 5.
    f.data->replace_text(fonts.get(), std::min(b, tf_text_len(f)), std::min(e, tf_text_len(f)), text);
    text_field_changed(*f.ctx, f.object);
    return Value();
}

using FieldNative = Result<Value> (*)(Activation&, Field, std::span<const Value>);

// A member of a text field object: undefined on other objects.
template <FieldNative F>
Result<Value> on_field(Activation& a, Object this_obj, std::span<const Value> args) {
    // The natives behind this wrapper can use data and ctx without testing them, as a Field exists
    // only when both were found.
    auto f = tf_field_of(a, this_obj);
    if (!f) return Value();
    return F(a, *f, args);
}

Result<Value> tf_remove_text_field(Activation& a, Field f, std::span<const Value>) {
    movie_clip::remove_display_object(a, f.object);
    return Value();
}

Result<Value> tf_get_new_text_format(Activation& a, Field f, std::span<const Value>) {
    return Value::object(text_format::new_text_format(a, f.data->spans().default_format()));
}

// --- properties ---

enum Prop : uint16_t {
    // These values are template arguments for tf_get and tf_set, giving every property its own
    // native while the logic stays in two shared functions.
    GridFitType,
    AntiAliasType,
    Thickness,
    Sharpness,
    Scroll,
    Maxscroll,
    BorderColor,
    BackgroundColor,
    TextColor,
    TabIndex,
    AutoSize,
    Text,
    Type,
    HtmlText,
    Variable,
    Hscroll,
    Maxhscroll,
    MaxChars,
    EmbedFonts,
    Html,
    Border,
    Background,
    WordWrap,
    Password,
    Multiline,
    Selectable,
    Length,
    BottomScroll,
    TextWidth,
    TextHeight,
    Restrict,
    CondenseWhite,
    MouseWheelEnabled,
    StyleSheetProp,
};

// The boolean properties: the flag, whether the getter inverts it, and
// what follows a write (0 nothing, 1 tf_relayout, 2 invalidate).
struct FlagProp {
    Prop prop;
    uint16_t flag;
    bool inverse;
    uint8_t then;
};
// Selectable is the one inverted row, as its flag forbids selecting: setting selectable to true
// clears NO_SELECT. Rows that affect line breaking or glyphs ask for a layout, the two painted
// decorations for a redraw.
constexpr FlagProp kFlagProps[] = {
    {EmbedFonts, F::USE_OUTLINES, false, 1},
    {Html, F::HTML, false, 0},
    {Border, F::BORDER, false, 2},
    {Background, F::HAS_BACKGROUND, false, 2},
    {WordWrap, F::WORD_WRAP, false, 1},
    {Multiline, F::MULTILINE, false, 1},
    {Password, F::PASSWORD, false, 1},
    {Selectable, F::NO_SELECT, true, 0},
    {CondenseWhite, F::CONDENSE_WHITE, false, 0},
};
// Returns null for a property that is not a plain flag. Both tf_get_prop and tf_set_prop ask here
// first, so a property listed in the table never reaches their switches.
const FlagProp* tf_flag_prop(uint16_t p) {
    for (const auto& f : kFlagProps)
        if (f.prop == p) return &f;
    return nullptr;
}

// The position of each word is its AutoSizeMode value, and code here casts in both directions, so
// the order must match the enum.
constexpr const char* kAutoSize[] = {"none", "left", "center", "right"};

// Finds the script object that was assigned, by the identity of the display object, so that
// reading styleSheet gives back the very object written and not a new wrapper.
std::optional<Object> tf_style_sheet_object(Activation& a, const DisplayObject& field) {
    for (const auto& [f, s] : a.avm1->text_fields.style_sheets)
        if (f.erase() == field.erase()) return s;
    return std::nullopt;
}

Value tf_count(std::size_t n) { return Value::number(static_cast<double>(n)); }

Result<Value> tf_get_prop(Activation& a, Field f, Prop p) {
    EditTextData& d = *f.data;
    // Comparing with `inverse` flips the value where needed: NO_SELECT set against inverse true
    // gives selectable false.
    if (const auto* fp = tf_flag_prop(p)) return Value::boolean(d.has_flag(fp->flag) != fp->inverse);
    switch (p) {
        case GridFitType: {
            // Every stored value other than 0 and 1 reads as "subpixel".
            const uint8_t g = d.grid_fit_type();
            return tf_ascii(a, g == 0 ? "none" : g == 1 ? "pixel" : "subpixel");
        }
        case AntiAliasType: return tf_ascii(a, d.anti_alias_type() == 1 ? "advanced" : "normal");
        case Thickness: return num(d.thickness());
        case Sharpness: return num(d.sharpness());
        // The result of bounds() is dropped; it is called for its effect on the field and must
        // stay ahead of reading the scroll position. The limits and the bottom line below are read
        // the same way.
        case Scroll: d.bounds(); return tf_count(d.scroll());
        case Maxscroll: d.bounds(); return tf_count(d.maxscroll());
        case BottomScroll: d.bounds(); return tf_count(d.bottom_scroll());
        case BorderColor: return Value::number(tf_rgb_of(d.border_color));
        case BackgroundColor: return Value::number(tf_rgb_of(d.background_color));
        case TextColor: {
            // Read from the default format and not from the text itself. If that format has no
            // colour, the script gets undefined.
            const auto& c = d.spans().default_format().color;
            return c ? Value::number(tf_rgb_of(*c)) : Value();
        }
        case TabIndex: {
            // An unset index reads undefined. A set one is shown unsigned, so a stored -2 reads
            // 4294967294.
            const auto& t = f.object.as<pennon_display::InteractiveObjectBase>()->tab_index;
            return t ? Value::number(static_cast<uint32_t>(*t)) : Value();
        }
        case AutoSize: return tf_ascii(a, kAutoSize[static_cast<int>(d.autosize())]);
        case Text: return tf_get_text_string(a, f);
        case Type: return tf_ascii(a, d.has_flag(F::READ_ONLY) ? "dynamic" : "input");
        case HtmlText: return tf_get_html_string(a, f);
        // A field with no variable name reads null, not an empty string.
        case Variable: return d.variable().len() ? tf_str(a, d.variable().as_wstr()) : Value::null();
        case Hscroll: return num(d.hscroll());
        case Maxhscroll: d.bounds(); return num(d.maxhscroll());
        // Zero stands for no limit and is shown to scripts as null.
        case MaxChars: return d.max_chars() == 0 ? Value::null() : Value::number(d.max_chars());
        case Length: return tf_count(tf_text_len(f));
        case TextWidth:
        case TextHeight: {
            TextFieldFonts fonts(*f.ctx, f.object);
            // Measured anew at each read. Twenty twips make a pixel and the fraction is dropped,
            // so 1250 twips, or 62.5 pixels, reads 62.
            const auto [w, h] = d.measure_text(fonts.get());
            return num(std::trunc(swf::Twips{p == TextWidth ? w : h}.to_pixels()));
        }
        case Restrict: {
            const auto r = d.restrict();
            return r ? tf_str(a, r->as_wstr()) : Value::null();
        }
        case MouseWheelEnabled: return Value::boolean(d.mouse_wheel_enabled);
        case StyleSheetProp: {
            const auto s = tf_style_sheet_object(a, f.object);
            return s ? Value::object(*s) : Value();
        }
        default: return Value();
    }
}

// After the password flag changed on a field that told the host its caret
// area: the area again and the input kind, as focus tells them (a read-only
// field wants no input).
void tf_password_ime_update(Field& f, bool was) {
    EditTextData& d = *f.data;
    // Takes the flag as it was before the write and stops if the write changed nothing, or if the
    // field has no caret area on record.
    if (d.has_flag(F::PASSWORD) == was || !d.ime_cursor_area) return;
    if (auto* text = pennon_display::display_kinds(*f.ctx).edit_text.get()) text->focus_gained(*f.ctx, f.object);
}

Result<void> tf_set_variable(Activation& a, Field& f, Value v) {
    std::optional<AvmString> name;
    // Converted before anything is undone, so a failing conversion leaves the old binding and text
    // in place.
    if (!v.is_nullish()) name = PENNON_TRY(v.coerce_to_string(a));
    // The old binding goes first, so that resetting the text below is not tied to the variable the
    // field is leaving.
    unbind_text_field(a, f.object);
    {
        const auto initial = f.data->initial_text();
        TextFieldFonts fonts(*f.ctx, f.object);
        // The field returns to its initial text, or to empty text if it had none, before the new
        // name is tried. set_text is called directly, so this reset is not passed on to a
        // variable.
        f.data->set_text(fonts.get(), initial ? initial->as_wstr() : WStr());
        text_field_changed(*f.ctx, f.object);
    }
    // Null and undefined store an empty name, which the getter reports as null. The name has to be
    // in place before the binding attempt that follows.
    f.data->set_variable(name ? WString::from_wstr(*name) : WString());
    (void)try_bind_text_field_variable(a, f.object, true);
    return {};
}

Result<void> tf_set_auto_size(Activation& a, Field& f, Value v) {
    AutoSizeMode m = AutoSizeMode::None;
    if (v.is_bool()) {
        m = v.get_bool() ? AutoSizeMode::Left : AutoSizeMode::None;
    } else {
        const AvmString s = PENNON_TRY(v.coerce_to_string(a));
        // Starts at 1 because "none" needs no match: it and every unknown word leave the mode at
        // None. Case is ignored, so "CENTER" gives mode 2.
        for (int i = 1; i < 4; ++i)
            if (pennon_wstr::ops::str_eq_ignore_case(s, WStr::from_latin1(kAutoSize[i])))
                m = static_cast<AutoSizeMode>(i);
    }
    f.data->set_autosize(m);
    tf_relayout(f);
    return {};
}

Result<void> tf_set_render(Activation& a, Field& f, uint16_t p, Value v) {
    EditTextData& d = *f.data;
    // The four settings are stored together by one call, so all are read first and the three not
    // being set are written back unchanged.
    uint8_t anti = d.anti_alias_type(), grid = d.grid_fit_type();
    float thick = d.thickness(), sharp = d.sharpness();
    if (p == Thickness || p == Sharpness) {
        const float n = static_cast<float>(PENNON_TRY(v.coerce_to_f64(a)));
        (p == Thickness ? thick : sharp) = n;
    } else {
        const AvmString s = PENNON_TRY(v.coerce_to_string(a));
        // This comparison is exact about case, unlike the one for autoSize: "Advanced" matches
        // nothing, and the function returns before storing.
        auto is = [&](const char* t) { return pennon_wstr::ops::str_eq(s, WStr::from_latin1(t)); };
        if (p == AntiAliasType) {
            if (is("advanced")) anti = 1;
            else if (is("normal")) anti = 0;
            else return {};
        } else {
            if (is("none")) grid = 0;
            else if (is("pixel")) grid = 1;
            else if (is("subpixel")) grid = 2;
            else return {};
        }
    }
    d.store_render_settings(anti, grid, thick, sharp);
    return {};
}

Result<void> tf_set_prop(Activation& a, Field f, Prop p, Value v) {
    EditTextData& d = *f.data;
    if (const auto* fp = tf_flag_prop(p)) {
        // Taken before the flags change, as tf_password_ime_update needs the old state to tell
        // whether anything happened.
        const bool was_password = d.has_flag(F::PASSWORD);
        // The mirror of the getter's test: selectable = true gives on = false, which clears
        // NO_SELECT.
        const bool on = v.as_bool(a.swf_version()) != fp->inverse;
        d.set_flags(on ? d.flags() | fp->flag : d.flags() & ~fp->flag);
        if (fp->then == 1) tf_relayout(f);
        else if (fp->then == 2) pennon_display::invalidate_cached_bitmap(f.object);
        if (p == Password) tf_password_ime_update(f, was_password);
        return {};
    }
    switch (p) {
        case GridFitType:
        case AntiAliasType:
        case Thickness:
        case Sharpness: return tf_set_render(a, f, p, v);
        case Scroll: {
            const double n = PENNON_TRY(v.coerce_to_f64(a));
            // Called for its effect on the field before the new position is applied, as in the
            // getter.
            d.bounds();
            // Redraw and notification happen only when set_scroll reports true, so writing a
            // position that has no effect does not call the listeners.
            if (d.set_scroll(n)) {
                pennon_display::invalidate_cached_bitmap(f.object);
                if (const auto o = script_object_of(f.object)) {
                    // Sent through the field object's own broadcastMessage, with the field as the
                    // argument; construct_on put the field itself in the listener list, so its own
                    // onScroller can hear it.
                    const Value args[] = {tf_ascii(a, "onScroller"), Value::object(*o)};
                    (void)o->call_method(AvmString::new_ascii_static(a.gc(), "broadcastMessage"), args, a,
                                         CallReason::Special);
                }
            }
            return {};
        }
        case BorderColor:
        case BackgroundColor: {
            const uint32_t c = PENNON_TRY(v.coerce_to_u32(a));
            (p == BorderColor ? d.border_color : d.background_color) = tf_opaque_of(c);
            // Colours of the box do not move any text, so a redraw is enough and no layout is run.
            pennon_display::invalidate_cached_bitmap(f.object);
            return {};
        }
        case TextColor: {
            const uint32_t c = PENNON_TRY(v.coerce_to_u32(a));
            // Colour is the one attribute filled in, so the other attributes of the existing spans
            // are left as they are.
            pennon_text::TextFormat format;
            format.color =
                swf::Color{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), 0};
            d.spans_mut().set_text_format(0, tf_text_len(f), format);
            tf_relayout(f);
            // The default format has to follow as well, because the textColor getter reads it from
            // there.
            d.spans_mut().set_default_format(format);
            return {};
        }
        case TabIndex: {
            std::optional<int32_t> t;
            if (!v.is_nullish()) {
                const int32_t n = PENNON_TRY(v.coerce_to_i32(a));
                // -1 clears the index just as null and undefined do, and the property then reads
                // undefined.
                if (n != -1) t = n;
            }
            const_cast<pennon_display::InteractiveObjectBase&>(*f.object.as<pennon_display::InteractiveObjectBase>())
                .tab_index = t;
            return {};
        }
        case AutoSize: return tf_set_auto_size(a, f, v);
        case Text: {
            const AvmString s = PENNON_TRY(v.coerce_to_string(a));
            tf_set_text_value(a, f, s);
            return {};
        }
        case Type: {
            const AvmString s = PENNON_TRY(v.coerce_to_string(a));
            // The words are matched without regard to case. Any other word keeps the current type
            // and leaves a warning in the log.
            if (pennon_wstr::ops::str_eq_ignore_case(s, WStr::from_latin1("input")))
                d.set_flags(d.flags() & ~F::READ_ONLY);
            else if (pennon_wstr::ops::str_eq_ignore_case(s, WStr::from_latin1("dynamic")))
                d.set_flags(d.flags() | F::READ_ONLY);
            else PENNON_WARN(kFieldTarget, "Invalid TextField.type: {}", text_utf8(s));
            return {};
        }
        case HtmlText: tf_set_html_string(a, f, PENNON_TRY(v.coerce_to_string(a))); return {};
        case Variable: return tf_set_variable(a, f, v);
        case Hscroll: {
            const int32_t n = PENNON_TRY(v.coerce_to_i32(a));
            d.bounds();
            // The script's number is turned into a valid position against the current maximum, so
            // bounds() must come before maxhscroll() is read.
            d.set_hscroll(pennon_rules::avm1_hscroll_from_script(n, d.maxhscroll()));
            pennon_display::invalidate_cached_bitmap(f.object);
            return {};
        }
        case MaxChars: d.set_max_chars(PENNON_TRY(v.coerce_to_i32(a))); return {};
        case Restrict: {
            if (v.is_nullish()) {
                d.set_restrict(std::nullopt);
                return {};
            }
            const AvmString s = PENNON_TRY(v.coerce_to_string(a));
            // Empty text lifts the restriction in the same way as null, and the getter then reads
            // null.
            if (WStr(s).len() == 0) d.set_restrict(std::nullopt);
            else d.set_restrict(WStr(s));
            return {};
        }
        case MouseWheelEnabled: d.mouse_wheel_enabled = v.as_bool(a.swf_version()); return {};
        case StyleSheetProp: {
            auto& list = a.avm1->text_fields.style_sheets;
            // The field's earlier entry goes first, so the list holds at most one sheet per field
            // and the getter's search has one answer.
            std::erase_if(list, [&](const auto& e) { return e.first.erase() == f.object.erase(); });
            // Stays null when the value is not an object, and passing null on takes the style
            // sheet off the field.
            std::shared_ptr<const pennon_text::StyleSheet> sheet;
            if (v.is_object()) {
                list.emplace_back(f.object, v.get_object());
                sheet = style_sheet::sheet_of(v.get_object());
                // An object that is no StyleSheet still counts as an assigned sheet, with no
                // styles in it, and the getter hands that object back.
                if (!sheet) sheet = std::make_shared<pennon_text::StyleSheet>();
            }
            TextFieldFonts fonts(*f.ctx, f.object);
            d.set_style_sheet(fonts.get(), std::move(sheet));
            text_field_changed(*f.ctx, f.object);
            return {};
        }
        default: return {};
    }
}

template <Prop P>
Result<Value> tf_get(Activation& a, Field f, std::span<const Value>) {
    return tf_get_prop(a, f, P);
}

template <Prop P>
Result<Value> tf_set(Activation& a, Field f, std::span<const Value> args) {
    // A failed conversion in the setter is passed on to the script here instead of being
    // swallowed.
    PENNON_TRY_VOID(tf_set_prop(a, f, P, arg(args, 0)));
    return Value();
}

Result<Value> tf_call_constructor(Activation& a, Object this_obj, std::span<const Value>) {
    construct_on(a, this_obj);
    return Value();
}

// Differs from the plain call above in its result: with new, the script gets the object back.
Result<Value> tf_constructor(Activation& a, Object this_obj, std::span<const Value>) {
    construct_on(a, this_obj);
    return Value::object(this_obj);
}

}  // namespace

// Gives the object a listener list whose first entry is the object itself, so a field hears its
// own broadcasts without registering. The list is hidden from enumeration and cannot be deleted.
void construct_on(Activation& a, Object field_object) {
    const Value self = Value::object(field_object);
    object::define_listeners(a, field_object, std::span<const Value>(&self, 1), attr::DONT_ENUM | attr::DONT_DELETE);
}

namespace {

constexpr uint16_t kHidden = attr::DONT_ENUM | attr::DONT_DELETE;
// Adds the version 6 mark to the hidden attributes; most methods below carry it.
constexpr uint16_t kHidden6 = kHidden | attr::VERSION_6;

// Properties without a setter entry, such as maxscroll, length and textWidth, cannot be assigned
// through this table. getDepth and filters use natives from elsewhere, so they do not pass through
// on_field.
constexpr Member kMembers[] = {
    method("replaceSel", on_field<tf_replace_sel>, kHidden6),
    method("getTextFormat", on_field<tf_get_text_format>, kHidden6),
    method("setTextFormat", on_field<tf_set_text_format>, kHidden6),
    method("removeTextField", on_field<tf_remove_text_field>, kHidden6),
    method("getNewTextFormat", on_field<tf_get_new_text_format>, kHidden6),
    method("setNewTextFormat", on_field<tf_set_new_text_format>, kHidden6),
    method("getDepth", globals::get_depth, kHidden6 | attr::READ_ONLY),
    method("replaceText", on_field<tf_replace_text>, kHidden | attr::IGNORE_IN_6 | attr::VERSION_7),
    getter("gridFitType", on_field<tf_get<GridFitType>>, attr::VERSION_8),
    setter("gridFitType", on_field<tf_set<GridFitType>>),
    getter("antiAliasType", on_field<tf_get<AntiAliasType>>, attr::VERSION_8),
    setter("antiAliasType", on_field<tf_set<AntiAliasType>>),
    getter("thickness", on_field<tf_get<Thickness>>, attr::VERSION_8),
    setter("thickness", on_field<tf_set<Thickness>>),
    getter("sharpness", on_field<tf_get<Sharpness>>, attr::VERSION_8),
    setter("sharpness", on_field<tf_set<Sharpness>>),
    getter("filters", bitmap_filter::filters_getter, attr::DONT_DELETE | attr::VERSION_8),
    setter("filters", bitmap_filter::filters_setter),
    getter("scroll", on_field<tf_get<Scroll>>, 0),
    setter("scroll", on_field<tf_set<Scroll>>),
    getter("maxscroll", on_field<tf_get<Maxscroll>>, 0),
    getter("borderColor", on_field<tf_get<BorderColor>>, 0),
    setter("borderColor", on_field<tf_set<BorderColor>>),
    getter("backgroundColor", on_field<tf_get<BackgroundColor>>, 0),
    setter("backgroundColor", on_field<tf_set<BackgroundColor>>),
    getter("textColor", on_field<tf_get<TextColor>>, 0),
    setter("textColor", on_field<tf_set<TextColor>>),
    getter("tabIndex", on_field<tf_get<TabIndex>>, 0),
    setter("tabIndex", on_field<tf_set<TabIndex>>),
    getter("autoSize", on_field<tf_get<AutoSize>>, 0),
    setter("autoSize", on_field<tf_set<AutoSize>>),
    getter("text", on_field<tf_get<Text>>, 0),
    setter("text", on_field<tf_set<Text>>),
    getter("type", on_field<tf_get<Type>>, 0),
    setter("type", on_field<tf_set<Type>>),
    getter("htmlText", on_field<tf_get<HtmlText>>, 0),
    setter("htmlText", on_field<tf_set<HtmlText>>),
    getter("variable", on_field<tf_get<Variable>>, 0),
    setter("variable", on_field<tf_set<Variable>>),
    getter("hscroll", on_field<tf_get<Hscroll>>, 0),
    setter("hscroll", on_field<tf_set<Hscroll>>),
    getter("maxhscroll", on_field<tf_get<Maxhscroll>>, 0),
    getter("maxChars", on_field<tf_get<MaxChars>>, 0),
    setter("maxChars", on_field<tf_set<MaxChars>>),
    getter("embedFonts", on_field<tf_get<EmbedFonts>>, 0),
    setter("embedFonts", on_field<tf_set<EmbedFonts>>),
    getter("html", on_field<tf_get<Html>>, 0),
    setter("html", on_field<tf_set<Html>>),
    getter("border", on_field<tf_get<Border>>, 0),
    setter("border", on_field<tf_set<Border>>),
    getter("background", on_field<tf_get<Background>>, 0),
    setter("background", on_field<tf_set<Background>>),
    getter("wordWrap", on_field<tf_get<WordWrap>>, 0),
    setter("wordWrap", on_field<tf_set<WordWrap>>),
    getter("password", on_field<tf_get<Password>>, 0),
    setter("password", on_field<tf_set<Password>>),
    getter("multiline", on_field<tf_get<Multiline>>, 0),
    setter("multiline", on_field<tf_set<Multiline>>),
    getter("selectable", on_field<tf_get<Selectable>>, 0),
    setter("selectable", on_field<tf_set<Selectable>>),
    getter("length", on_field<tf_get<Length>>, 0),
    getter("bottomScroll", on_field<tf_get<BottomScroll>>, 0),
    getter("textWidth", on_field<tf_get<TextWidth>>, 0),
    getter("textHeight", on_field<tf_get<TextHeight>>, 0),
    getter("restrict", on_field<tf_get<Restrict>>, 0),
    setter("restrict", on_field<tf_set<Restrict>>),
    getter("condenseWhite", on_field<tf_get<CondenseWhite>>, 0),
    setter("condenseWhite", on_field<tf_set<CondenseWhite>>),
    getter("mouseWheelEnabled", on_field<tf_get<MouseWheelEnabled>>, 0),
    setter("mouseWheelEnabled", on_field<tf_set<MouseWheelEnabled>>),
    getter("styleSheet", on_field<tf_get<StyleSheetProp>>, 0),
    setter("styleSheet", on_field<tf_set<StyleSheetProp>>),
};

}  // namespace

// Every member sits on the prototype and there are no statics. Calling and constructing are kept
// apart because their results differ.
constexpr ClassBinding binding{
    .name = "TextField", .call = tf_call_constructor, .construct = tf_constructor, .prototype = kMembers};

}  // namespace text_field
}  // namespace pennon_core::avm1::globals
