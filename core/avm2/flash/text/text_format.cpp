// flash.text.TextFormat: nineteen optional attributes over one format record.
// Every setter converts its argument first (which may run script that reads or
// writes this same object) and writes the record afterwards.
#include <cmath>
#include <limits>

#include "core/avm2/array_object.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/flash/class_lookup.hpp"
#include "core/avm2/flash/text/text_errors.hpp"
#include "core/avm2/flash/text/text_format_object.hpp"
#include "core/avm2/run/object_calls.hpp"

namespace pennon_avm2_flash {

using pennon_text::SharedStr;
using pennon_text::TextAlign;
using pennon_text::TextDisplay;
using pennon_text::TextFormat;

// Each object gets its own record, built empty here, so setters on one TextFormat cannot show
// through on another.
avm2::Result<avm2::Object> text_format_allocator(Context& cx, avm2::ClassObject cls) {
    const auto o = pennon_gc::Gc<TextFormatObjectData>::make(cx.mc(), avm2::base_parts(cls), TextFormatRecord{});
    return avm2::Object{avm2::ObjectKind::TextFormatObject, o};
}

// Returns a copy, so later script writes to the object do not reach the caller's format. The kind
// test must come before payload_of, because payload_of reads the object's data as a
// TextFormatRecord.
std::optional<TextFormat> text_format_of(Value v) {
    if (!v.is_object()) return std::nullopt;
    const auto o = v.as_object();
    if (o.kind != avm2::ObjectKind::TextFormatObject) return std::nullopt;
    return avm2::payload_of<TextFormatRecord>(o).format;
}

// A bare TextFormat around its own copy of the format: no constructor runs.
Result<Value> text_format_object(Context& cx, const TextFormat& format) {
    // The class comes from the system class table, so the result has the built-in class even when
    // the format was read from an instance of a subclass.
    const avm2::ClassObject cls = cx.system_classes.get(avm2::SystemClass::flash_text_TextFormat);
    TextFormatRecord record;
    record.format = format;
    const auto o = pennon_gc::Gc<TextFormatObjectData>::make(cx.mc(), avm2::base_parts(cls), std::move(record));
    return Value::object(avm2::Object{avm2::ObjectKind::TextFormatObject, o});
}

namespace {

// Accepts a value only when its object kind shows that it carries a TextFormatRecord. The
// accessors below rely on this before they touch the payload, and answer undefined, not an error,
// for any other receiver.
std::optional<avm2::Object> tf_receiver(Value self) {
    if (!self.is_object() || self.as_object().kind != avm2::ObjectKind::TextFormatObject) return std::nullopt;
    return self.as_object();
}

// Hands back a reference into the object's own record, not a copy, so it shows any write made
// later to the same object.
const TextFormat& tf_read(avm2::Object o) { return avm2::payload_of<TextFormatRecord>(o).format; }
// Mutable access goes through the pointer's write(cx.mc()), so the collector's context is part of
// every change to the record. Call it only once conversion is done: a conversion may run script
// that sets attributes on this same object.
TextFormat& tf_write(Context& cx, avm2::Object o) {
    return static_cast<TextFormatObjectData&>(o.ptr.write(cx.mc())).payload.format;
}

// Nearest integer with ties to even; outside int32, NaN and the infinities
// give int32's minimum.
double tf_whole_number(double v) {
    // In the default rounding mode 2.5 gives 2, 3.5 gives 4 and -1.5 gives -2.
    const double r = std::nearbyint(v);
    // The test is written as a negated range so that NaN, which fails both comparisons, also takes
    // this branch. It runs on the rounded value: 2147483647.4 rounds into range and is kept, while
    // 2147483647.5 rounds to 2147483648 and gives the minimum.
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return -2147483648.0;
    // Turns negative zero into plain zero: -0.4 rounds to -0.0, which compares equal to 0 and is
    // replaced.
    return r == 0 ? 0.0 : r;
}

// In these three helpers an empty optional means the attribute is not set, and script sees that as
// null. A stored 0 or false is a set value and comes back as itself.
Value tf_opt_number(const std::optional<double>& v) { return v ? Value::number(*v) : Value::null(); }
Value tf_opt_bool(const std::optional<bool>& v) { return v ? Value::boolean(*v) : Value::null(); }
Value tf_opt_string(Context& cx, const std::optional<SharedStr>& v) {
    return v ? string_value(cx, v->get()) : Value::null();
}

// A missing argument counts the same as null or undefined. Most setters take this as the request
// to unset the attribute; display alone treats it as an error.
bool tf_arg_null(Args args) { return args.empty() || args[0].is_null() || args[0].is_undefined(); }

// The six whole-number attributes and letterSpacing.
template <std::optional<double> TextFormat::*Field, bool Whole>
Result<Value> tf_get_number(Context&, Value self, Args) {
    auto o = tf_receiver(self);
    if (!o) return Value::undefined();
    return tf_opt_number(tf_read(*o).*Field);
}
// One body serves each numeric attribute: Field picks the member to write and Whole decides
// whether the value is rounded. v starts empty, so a null argument skips the conversion and clears
// the member.
template <std::optional<double> TextFormat::*Field, bool Whole>
Result<Value> tf_set_number(Context& cx, Value self, Args args) {
    auto o = tf_receiver(self);
    if (!o) return Value::undefined();
    std::optional<double> v;
    if (!tf_arg_null(args)) {
        // Converting an object can call script. If it fails, the error is returned from here and
        // the attribute keeps its old value, since nothing has been written yet.
        auto n = PENNON_TRY(avm2::to_number_full(*cx.machine, args[0]));
        // With Whole, 12.5 is stored as 12; without it 12.5 stays 12.5, and NaN or an infinity is
        // stored unchanged too.
        v = Whole ? tf_whole_number(n) : n;
    }
    tf_write(cx, *o).*Field = v;
    return Value::undefined();
}

template <std::optional<bool> TextFormat::*Field>
Result<Value> tf_get_bool(Context&, Value self, Args) {
    auto o = tf_receiver(self);
    if (!o) return Value::undefined();
    return tf_opt_bool(tf_read(*o).*Field);
}
// Unlike the number and string setters this one has no failure path, because the conversion to
// boolean returns a plain value.
template <std::optional<bool> TextFormat::*Field>
Result<Value> tf_set_bool(Context& cx, Value self, Args args) {
    auto o = tf_receiver(self);
    if (!o) return Value::undefined();
    std::optional<bool> v;
    // Null must be caught before the coercion, which would otherwise turn it into false. That
    // keeps "not set" apart from "set to false".
    if (!tf_arg_null(args)) v = avm2::coerce_to_boolean(args[0]);
    tf_write(cx, *o).*Field = v;
    return Value::undefined();
}

// font, url, target: font keeps only its first 64 units.
template <std::optional<SharedStr> TextFormat::*Field, bool Cut>
Result<Value> tf_get_string(Context& cx, Value self, Args) {
    auto o = tf_receiver(self);
    if (!o) return Value::undefined();
    return tf_opt_string(cx, tf_read(*o).*Field);
}
template <std::optional<SharedStr> TextFormat::*Field, bool Cut>
Result<Value> tf_set_string(Context& cx, Value self, Args args) {
    auto o = tf_receiver(self);
    if (!o) return Value::undefined();
    std::optional<SharedStr> v;
    if (!tf_arg_null(args)) {
        auto s = PENNON_TRY(avm2::to_string_full(*cx.machine, args[0]));
        pennon_wstr::WStr w = s.as_wstr();
        // A string of exactly 64 units is kept whole, and one of 70 loses its last 6. The cut
        // happens on the way in, so the getter has nothing to trim.
        if (Cut && w.len() > 64) w = w.slice(0, 64);
        v = SharedStr(w);
    }
    tf_write(cx, *o).*Field = v;
    return Value::undefined();
}

// Indexed by TextAlign; "start" and "end" are TextFormatAlign's reading edges.
constexpr const char* kTfAlignNames[] = {"left", "right", "center", "justify", "start", "end"};
// Indexed by TextDisplay: the setter casts a position in this table to the enum and the getter
// casts back, so the order here must match the enum's.
constexpr const char* kTfDisplayNames[] = {"block", "inline", "none"};

// N is deduced from the table, so the loop bound follows when a name is added. The result is a
// std::uint8_t, which limits a table to 256 names.
template <std::size_t N>
std::optional<std::uint8_t> tf_name_index(pennon_wstr::WStr s, const char* const (&names)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        if (pennon_wstr::ops::str_eq(s, pennon_wstr::WStr::from_latin1(names[i]))) return static_cast<std::uint8_t>(i);
    // An unknown name is reported as no index and the caller decides what it means: align raises
    // an error, display ends up unset.
    return std::nullopt;
}

Result<Value> tf_get_align(Context& cx, Value self, Args) {
    auto o = tf_receiver(self);
    if (!o) return Value::undefined();
    const auto& a = tf_read(*o).align;
    // The enum value is used as an index without a bounds check. This holds as long as each value
    // stored in align has an entry in the name table.
    return a ? string_value(cx, kTfAlignNames[static_cast<int>(*a)]) : Value::null();
}
Result<Value> tf_set_align(Context& cx, Value self, Args args) {
    auto o = tf_receiver(self);
    if (!o) return Value::undefined();
    std::optional<TextAlign> v;
    if (!tf_arg_null(args)) {
        auto s = PENNON_TRY(avm2::to_string_full(*cx.machine, args[0]));
        auto i = tf_name_index(s.as_wstr(), kTfAlignNames);
        // Fails before the write, so an unknown name leaves the previous alignment in place.
        if (!i) return avm2::fail(text_value_error("align"));
        // The position in the table becomes the enum value: "justify" is found at 3 and stored as
        // TextAlign 3.
        v = static_cast<TextAlign>(*i);
    }
    tf_write(cx, *o).align = v;
    return Value::undefined();
}

Result<Value> tf_get_display(Context& cx, Value self, Args) {
    auto o = tf_receiver(self);
    if (!o) return Value::undefined();
    const auto& d = tf_read(*o).display;
    return d ? string_value(cx, kTfDisplayNames[static_cast<int>(*d)]) : Value::null();
}
Result<Value> tf_set_display(Context& cx, Value self, Args args) {
    auto o = tf_receiver(self);
    if (!o) return Value::undefined();
    // Null is refused here and does not clear the attribute, unlike in the other setters.
    if (tf_arg_null(args)) return avm2::fail(text_null_error("display"));
    auto s = PENNON_TRY(avm2::to_string_full(*cx.machine, args[0]));
    std::optional<TextDisplay> v;
    // An unknown name raises nothing: v stays empty, the write below clears the attribute, and the
    // next read gives null.
    if (auto i = tf_name_index(s.as_wstr(), kTfDisplayNames)) v = static_cast<TextDisplay>(*i);
    tf_write(cx, *o).display = v;
    return Value::undefined();
}

// Packs the components as alpha, red, green, blue from the top byte down and returns the bits as a
// signed integer. Alpha 0 with 0x33, 0x66, 0x99 reads as 3368601; the same colour with alpha 255
// reads as -13408615.
Result<Value> tf_get_color(Context&, Value self, Args) {
    auto o = tf_receiver(self);
    if (!o) return Value::undefined();
    const auto& c = tf_read(*o).color;
    if (!c) return Value::null();
    const std::uint32_t bits =
        (std::uint32_t{c->a} << 24) | (std::uint32_t{c->r} << 16) | (std::uint32_t{c->g} << 8) | std::uint32_t{c->b};
    return Value::integer(static_cast<std::int32_t>(bits));
}
Result<Value> tf_set_color(Context& cx, Value self, Args args) {
    auto o = tf_receiver(self);
    if (!o) return Value::undefined();
    std::optional<swf::Color> v;
    if (!tf_arg_null(args)) {
        std::uint32_t bits = 0;
        // An integer is reinterpreted bit for bit, with no detour through a double and no script
        // call: -1 becomes 0xFFFFFFFF, so all four components are 255.
        if (args[0].kind() == Value::Kind::Integer) {
            bits = static_cast<std::uint32_t>(args[0].as_integer());
        } else {
            auto n = PENNON_TRY(avm2::to_number_full(*cx.machine, args[0]));
            bits = avm2::f64_to_u32(n);
        }
        // Each cast keeps the low eight bits of the shifted value, in the order red, green, blue,
        // alpha. The top byte is taken as alpha, so a plain 0x336699 is stored with alpha 0, and
        // the getter returns the same number.
        v = swf::Color{static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 8),
                       static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 24)};
    }
    tf_write(cx, *o).color = v;
    return Value::undefined();
}

// Builds a new array on each read, so script that edits the returned array does not change the
// format until it assigns the array back.
Result<Value> tf_get_tab_stops(Context& cx, Value self, Args) {
    auto o = tf_receiver(self);
    if (!o) return Value::undefined();
    const auto& t = tf_read(*o).tab_stops;
    if (!t) return Value::null();
    std::vector<Value> items;
    for (double d : t->get()) items.push_back(Value::number(d));
    return new_array(cx, items);
}
// Copies the stops out of the given object into a vector of doubles, so later changes to that
// object have no effect. The whole list is built before the write; an error in any element leaves
// the old stops untouched.
Result<Value> tf_set_tab_stops(Context& cx, Value self, Args args) {
    auto o = tf_receiver(self);
    if (!o) return Value::undefined();
    std::optional<pennon_text::TabStops> v;
    // A value that is neither null nor an object, such as a number, skips the block as null does
    // and unsets the stops without an error.
    if (!tf_arg_null(args) && args[0].is_object()) {
        const avm2::Object array = args[0].as_object();
        const Value array_value = args[0];
        // The length is read as an ordinary property, so this works for objects other than arrays
        // and may run a getter. Its error is passed on as it is.
        auto length_value = avm2::get_property_value(*cx.machine, array_value, dotted_name(cx, "length"));
        if (!length_value) return length_value;
        auto length = PENNON_TRY(avm2::to_number_full(*cx.machine, *length_value));
        const auto n = static_cast<std::uint32_t>(avm2::f64_to_u32(length));
        std::vector<double> stops;
        // n is fixed before the loop, so script run by an element's conversion cannot lengthen the
        // walk. Elements are fetched one at a time and do reflect such changes.
        for (std::uint32_t i = 0; i < n; ++i) {
            std::optional<Value> element;
            // Only real arrays are asked for elements. For another object with length 3, element
            // stays empty each time and the result is three stops at 0.
            if (array.kind == avm2::ObjectKind::ArrayObject) element = avm2::array_get_index_property(array, i);
            double d = 0;
            if (element && element->is_numeric()) {
                d = element->numeric();
            } else if (element && !element->is_undefined()) {
                auto num = PENNON_TRY(avm2::to_number_full(*cx.machine, *element));
                d = num;
            }
            stops.push_back(tf_whole_number(d));
        }
        // An empty array still sets the attribute, to an empty list, and reads back as an empty
        // array; null reads back as null.
        v = pennon_text::TabStops(std::move(stops));
    }
    tf_write(cx, *o).tab_stops = v;
    return Value::undefined();
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const InstanceAllocator flash_text_TextFormat::allocator = &pennon_avm2_flash::text_format_allocator;
// Within each pair the getter and setter must work on the same member of the record, or script
// would not read back what it wrote.
const NativeMethod flash_text_TextFormat::get_align = &tf_get_align;
const NativeMethod flash_text_TextFormat::set_align = &tf_set_align;
const NativeMethod flash_text_TextFormat::get_display = &tf_get_display;
const NativeMethod flash_text_TextFormat::set_display = &tf_set_display;
const NativeMethod flash_text_TextFormat::get_color = &tf_get_color;
const NativeMethod flash_text_TextFormat::set_color = &tf_set_color;
const NativeMethod flash_text_TextFormat::get_tabStops = &tf_get_tab_stops;
const NativeMethod flash_text_TextFormat::set_tabStops = &tf_set_tab_stops;
// The second template argument turns on the length cut, which font alone uses; url and target are
// stored at full length.
const NativeMethod flash_text_TextFormat::get_font = &tf_get_string<&pennon_text::TextFormat::font, true>;
const NativeMethod flash_text_TextFormat::set_font = &tf_set_string<&pennon_text::TextFormat::font, true>;
const NativeMethod flash_text_TextFormat::get_url = &tf_get_string<&pennon_text::TextFormat::url, false>;
const NativeMethod flash_text_TextFormat::set_url = &tf_set_string<&pennon_text::TextFormat::url, false>;
const NativeMethod flash_text_TextFormat::get_target = &tf_get_string<&pennon_text::TextFormat::target, false>;
const NativeMethod flash_text_TextFormat::set_target = &tf_set_string<&pennon_text::TextFormat::target, false>;
const NativeMethod flash_text_TextFormat::get_bold = &tf_get_bool<&pennon_text::TextFormat::bold>;
const NativeMethod flash_text_TextFormat::set_bold = &tf_set_bool<&pennon_text::TextFormat::bold>;
const NativeMethod flash_text_TextFormat::get_bullet = &tf_get_bool<&pennon_text::TextFormat::bullet>;
const NativeMethod flash_text_TextFormat::set_bullet = &tf_set_bool<&pennon_text::TextFormat::bullet>;
const NativeMethod flash_text_TextFormat::get_italic = &tf_get_bool<&pennon_text::TextFormat::italic>;
const NativeMethod flash_text_TextFormat::set_italic = &tf_set_bool<&pennon_text::TextFormat::italic>;
const NativeMethod flash_text_TextFormat::get_kerning = &tf_get_bool<&pennon_text::TextFormat::kerning>;
const NativeMethod flash_text_TextFormat::set_kerning = &tf_set_bool<&pennon_text::TextFormat::kerning>;
const NativeMethod flash_text_TextFormat::get_underline = &tf_get_bool<&pennon_text::TextFormat::underline>;
const NativeMethod flash_text_TextFormat::set_underline = &tf_set_bool<&pennon_text::TextFormat::underline>;
// True selects rounding to a whole number for the attributes from here down to size.
const NativeMethod flash_text_TextFormat::get_blockIndent =
    &tf_get_number<&pennon_text::TextFormat::block_indent, true>;
const NativeMethod flash_text_TextFormat::set_blockIndent =
    &tf_set_number<&pennon_text::TextFormat::block_indent, true>;
const NativeMethod flash_text_TextFormat::get_indent = &tf_get_number<&pennon_text::TextFormat::indent, true>;
const NativeMethod flash_text_TextFormat::set_indent = &tf_set_number<&pennon_text::TextFormat::indent, true>;
const NativeMethod flash_text_TextFormat::get_leading = &tf_get_number<&pennon_text::TextFormat::leading, true>;
const NativeMethod flash_text_TextFormat::set_leading = &tf_set_number<&pennon_text::TextFormat::leading, true>;
const NativeMethod flash_text_TextFormat::get_leftMargin = &tf_get_number<&pennon_text::TextFormat::left_margin, true>;
const NativeMethod flash_text_TextFormat::set_leftMargin = &tf_set_number<&pennon_text::TextFormat::left_margin, true>;
const NativeMethod flash_text_TextFormat::get_rightMargin =
    &tf_get_number<&pennon_text::TextFormat::right_margin, true>;
const NativeMethod flash_text_TextFormat::set_rightMargin =
    &tf_set_number<&pennon_text::TextFormat::right_margin, true>;
const NativeMethod flash_text_TextFormat::get_size = &tf_get_number<&pennon_text::TextFormat::size, true>;
const NativeMethod flash_text_TextFormat::set_size = &tf_set_number<&pennon_text::TextFormat::size, true>;
// False keeps the fraction, so a letterSpacing of 0.5 reads back as 0.5 and not as 0.
const NativeMethod flash_text_TextFormat::get_letterSpacing =
    &tf_get_number<&pennon_text::TextFormat::letter_spacing, false>;
const NativeMethod flash_text_TextFormat::set_letterSpacing =
    &tf_set_number<&pennon_text::TextFormat::letter_spacing, false>;
}  // namespace pennon_core::avm2::natives
