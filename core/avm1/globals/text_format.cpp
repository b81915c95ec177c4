// TextFormat: one optional-attribute format record per object. The nineteen
// accessors are the lazy prototype table, put on a prototype when the first
// TextFormat is made for it; getTextExtent, the instance table, measures
// through a field that is never placed.
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "core/avm1/array_builder.hpp"
#include "core/avm1/display_access.hpp"
#include "core/avm1/global_env.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/classes.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/lazy_members.hpp"
#include "core/avm1/globals/text_classes.hpp"
#include "core/avm1/text_binding.hpp"
#include "core/player/update_context.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm1::globals::text_format {

namespace {

using pennon_wstr::WString;
using K = NativeObject::Kind;
using pennon_text::SharedStr;
using pennon_text::TextAlign;
using pennon_text::TextDisplay;
using pennon_text::TextFormat;

// Entry order has to match the Attr enum below, because kLazyMembers uses one index for both:
// entry 8, "align", is paired with Attr value 8, Align. Swapping two names would still compile,
// but would bind each name to the other's accessors.
constexpr const char* kLazyNames[] = {"font",        "size",    "color",     "url",          "target",
                                      "bold",        "italic",  "underline", "align",        "leftMargin",
                                      "rightMargin", "indent",  "leading",   "blockIndent",  "tabStops",
                                      "bullet",      "display", "kerning",   "letterSpacing"};
// Values run from 0 without gaps, so kAttrCount comes out as 19 and sizes the accessor table. A
// new attribute needs an enumerator before kAttrCount, a name at the same position in kLazyNames,
// and a case in both fmt_get_attr and fmt_set_attr.
enum Attr : uint16_t {
    Font,
    Size,
    Color,
    Url,
    Target,
    Bold,
    Italic,
    Underline,
    Align,
    LeftMargin,
    RightMargin,
    Indent,
    Leading,
    BlockIndent,
    TabStopsAttr,
    Bullet,
    Display,
    Kerning,
    LetterSpacing,
    kAttrCount
};

// The kind test is what makes the unchecked downcast valid, so a handle tagged K::TextFormat must
// always hold a TextFormatCell. The constructor and new_text_format both keep to that pairing.
std::optional<pennon_gc::Gc<TextFormatCell>> fmt_cell_of(Object o) {
    const NativeObject& n = o.native();
    if (n.kind != K::TextFormat) return std::nullopt;
    return n.handle.downcast_unchecked<TextFormatCell>();
}

// Nearest integer, halves to even; NaN, the infinities and results outside
// the 32-bit range give its minimum.
double fmt_round_even_i32(double v) {
    // nearbyint follows the current rounding mode, which by default sends ties to the even
    // neighbour: 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(v);
    // Written as a negated range test so that NaN, for which every comparison is false, also lands
    // in the minimum branch.
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return -2147483648.0;
    return r;
}

WString fmt_text_of(AvmString s) { return WString::from_wstr(s); }

// Shared by the constructor and the `font` setter, so both keep at most the first 64 units of a
// name. The min keeps the slice within a shorter string.
Result<std::optional<SharedStr>> fmt_font_rule(Activation& a, Value v) {
    const AvmString s = PENNON_TRY(v.coerce_to_string(a));
    const WStr w = s;
    return std::optional<SharedStr>(SharedStr(w.slice(0, std::min<uint32_t>(w.len(), 64))));
}

// Unpacks 0xAARRGGBB: 0x80FF4020 becomes red FF, green 40, blue 20, alpha 80. A plain 0xFF0000
// therefore has alpha 0. The Color case of fmt_get_attr packs the four parts back in the same
// layout.
swf::Color fmt_color_from(uint32_t c) {
    return swf::Color{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c),
                      static_cast<uint8_t>(c >> 24)};
}

// Matching ignores case, so "CENTER" is accepted. Any other word gives nullopt, which both callers
// treat as "leave the alignment as it is".
std::optional<TextAlign> fmt_align_from(WStr s) {
    using pennon_wstr::ops::str_eq_ignore_case;
    const std::pair<const char*, TextAlign> names[] = {{"left", TextAlign::Left},
                                                       {"center", TextAlign::Center},
                                                       {"right", TextAlign::Right},
                                                       {"justify", TextAlign::Justify}};
    for (const auto& [n, v] : names)
        if (str_eq_ignore_case(s, WStr::from_latin1(n))) return v;
    return std::nullopt;
}

// This machine's names are the four physical ones; a reading edge that the
// other machine set reads as the edge it lays out on.
const char* fmt_align_name(TextAlign a) {
    // physical_align resolves Start and End to an edge first; their cases below fall through to
    // "left" and keep the switch complete.
    switch (pennon_text::physical_align(a)) {
        case TextAlign::Left: return "left";
        case TextAlign::Right: return "right";
        case TextAlign::Center: return "center";
        case TextAlign::Justify: return "justify";
        case TextAlign::Start:
        case TextAlign::End: break;
    }
    return "left";
}

Value fmt_string_value(Activation& a, WStr s) { return Value::string(AvmString::make(a.gc(), s)); }
Value fmt_ascii_value(Activation& a, const char* s) { return Value::string(AvmString::new_ascii_static(a.gc(), s)); }

// An attribute that is not set reads as null, which scripts can tell apart from 0, false or an
// empty string.
Value fmt_get_attr(Activation& a, const TextFormat& f, Attr attr) {
    auto number = [](const std::optional<double>& d) { return d ? num(*d) : Value::null(); };
    auto boolean = [](const std::optional<bool>& b) { return b ? Value::boolean(*b) : Value::null(); };
    auto string = [&](const std::optional<SharedStr>& s) { return s ? fmt_string_value(a, s->get()) : Value::null(); };
    switch (attr) {
        case Font: return string(f.font);
        case Size: return number(f.size);
        case Color:
            if (!f.color) return Value::null();
            // Summed in doubles so that an alpha of 128 or more stays positive: alpha 255 with
            // black gives 4278190080, which a signed 32-bit integer could not hold.
            return Value::number(f.color->a * 16777216.0 + f.color->r * 65536.0 + f.color->g * 256.0 + f.color->b);
        case Url: return string(f.url);
        case Target: return string(f.target);
        case Bold: return boolean(f.bold);
        case Italic: return boolean(f.italic);
        case Underline: return boolean(f.underline);
        case Align: return f.align ? fmt_ascii_value(a, fmt_align_name(*f.align)) : Value::null();
        case LeftMargin: return number(f.left_margin);
        case RightMargin: return number(f.right_margin);
        case Indent: return number(f.indent);
        case Leading: return number(f.leading);
        case BlockIndent: return number(f.block_indent);
        case TabStopsAttr: {
            if (!f.tab_stops) return Value::null();
            std::vector<Value> stops;
            // The array is filled with copies of the stops, so a script that edits it changes the
            // format only once it assigns the array back to `tabStops`.
            for (double s : f.tab_stops->get()) stops.push_back(num(s));
            return Value::object(ArrayBuilder::make(a).with(a, stops));
        }
        case Bullet: return boolean(f.bullet);
        case Display: {
            if (!f.display) return Value::null();
            const TextDisplay d = *f.display;
            return fmt_ascii_value(a, d == TextDisplay::Inline ? "inline" : d == TextDisplay::None ? "none" : "block");
        }
        case Kerning: return boolean(f.kerning);
        case LetterSpacing: return number(f.letter_spacing);
        default: return Value();
    }
}

// A margin: at least 0, whole.
Result<double> fmt_margin_value(Activation& a, Value v) {
    if (a.swf_version() >= 8) {
        // NaN needs its own test: std::max(n, 0.0) would pass it through, and the rounding would
        // then turn it into -2147483648.
        const double n = PENNON_TRY(v.coerce_to_f64(a));
        return fmt_round_even_i32(std::isnan(n) ? 0.0 : std::max(n, 0.0));
    }
    return static_cast<double>(std::max(PENNON_TRY(v.coerce_to_i32(a)), 0));
}

// Negative input depends on the version: -3.5 gives -4 from SWF 8 on, while earlier versions clamp
// anything below 0 to 0. From SWF 8 on, NaN gives the 32-bit minimum, as there is no NaN test here
// like the one for margins.
Result<double> fmt_signed_whole_value(Activation& a, Value v) {
    if (a.swf_version() >= 8) return fmt_round_even_i32(PENNON_TRY(v.coerce_to_f64(a)));
    return static_cast<double>(std::max(PENNON_TRY(v.coerce_to_i32(a)), 0));
}

// The tab stops of an array-like object: `length` elements, each read and
// converted before the list is kept.
Result<std::optional<pennon_text::TabStops>> fmt_tab_stops_from(Activation& a, Object o) {
    // A length of 0 or less skips the loop and yields a list that is set but empty, so it reads
    // back as an empty array and not as null.
    const int32_t n = PENNON_TRY(o.length(a));
    std::vector<double> stops;
    for (int32_t i = 0; i < n; ++i) {
        // One step is charged per element, and an error from the count ends the loop, so a huge
        // `length` need not run to its end.
        PENNON_TRY_VOID(a.context().count_steps(1));
        const Value e = o.get_element(a, i);
        stops.push_back(fmt_round_even_i32(PENNON_TRY(e.coerce_to_f64(a))));
    }
    return std::optional<pennon_text::TabStops>(pennon_text::TabStops(std::move(stops)));
}

// Converts first, then writes the record (the conversion may run scripts).
Result<void> fmt_set_attr(Activation& a, pennon_gc::Gc<TextFormatCell> cell, Attr attr, Value v) {
    // Wrapped in a lambda so that the cell is opened only when a case calls it, after its
    // conversion. A conversion that fails returns early and leaves the record unchanged.
    auto write = [&]() -> TextFormat& { return cell.write(a.gc()).format; };
    // Null and undefined are treated alike. They clear most attributes, but Align ignores them and
    // Display turns them into Block.
    const bool unset = v.is_nullish();
    const uint8_t version = a.swf_version();
    switch (attr) {
        case Font: {
            auto f = unset ? std::optional<SharedStr>() : PENNON_TRY(fmt_font_rule(a, v));
            write().font = std::move(f);
            return {};
        }
        // Unlike font names, these strings are stored at full length.
        case Url:
        case Target: {
            std::optional<SharedStr> s;
            if (!unset) s = SharedStr(fmt_text_of(PENNON_TRY(v.coerce_to_string(a))));
            (attr == Url ? write().url : write().target) = std::move(s);
            return {};
        }
        case Size: {
            std::optional<double> s;
            if (!unset) {
                // From SWF 8 on the size is rounded, so 12.5 is stored as 12; earlier versions use
                // the plain 32-bit integer conversion. Neither path clamps negative sizes.
                if (version >= 8) s = fmt_round_even_i32(PENNON_TRY(v.coerce_to_f64(a)));
                else s = static_cast<double>(PENNON_TRY(v.coerce_to_i32(a)));
            }
            write().size = s;
            return {};
        }
        case Color: {
            std::optional<swf::Color> c;
            if (!unset) c = fmt_color_from(PENNON_TRY(v.coerce_to_u32(a)));
            write().color = c;
            return {};
        }
        case Bold:
        case Italic:
        case Underline:
        case Bullet:
        case Kerning: {
            std::optional<bool> b;
            if (!unset) b = v.as_bool(version);
            TextFormat& f = write();
            (attr == Bold        ? f.bold
             : attr == Italic    ? f.italic
             : attr == Underline ? f.underline
             : attr == Bullet    ? f.bullet
                                 : f.kerning) = b;
            return {};
        }
        case Align: {
            // Alignment cannot be cleared once set: nullish values return here, and an unknown
            // word below also keeps the old value.
            if (unset) return {};
            const AvmString s = PENNON_TRY(v.coerce_to_string(a));
            if (const auto al = fmt_align_from(s)) write().align = *al;
            return {};
        }
        case LeftMargin:
        case RightMargin: {
            std::optional<double> m;
            if (!unset) m = PENNON_TRY(fmt_margin_value(a, v));
            (attr == LeftMargin ? write().left_margin : write().right_margin) = m;
            return {};
        }
        case Indent:
        case BlockIndent:
        case Leading: {
            std::optional<double> m;
            if (!unset) m = PENNON_TRY(fmt_signed_whole_value(a, v));
            TextFormat& f = write();
            (attr == Indent ? f.indent : attr == BlockIndent ? f.block_indent : f.leading) = m;
            return {};
        }
        case LetterSpacing: {
            std::optional<double> s;
            // Stored as converted, with no rounding or clamping, so 0.5 and negative spacing are
            // kept.
            if (!unset) s = PENNON_TRY(v.coerce_to_f64(a));
            write().letter_spacing = s;
            return {};
        }
        case TabStopsAttr: {
            // Anything that is not an object clears the stops, including strings and numbers.
            if (!v.is_object()) {
                write().tab_stops.reset();
                return {};
            }
            auto stops = PENNON_TRY(fmt_tab_stops_from(a, v.get_object()));
            write().tab_stops = std::move(stops);
            return {};
        }
        case Display: {
            // This setter never leaves the attribute unset: nullish values and unknown words
            // become Block. The comparison is case-sensitive, unlike the one for align, so
            // "INLINE" also gives Block.
            TextDisplay d = TextDisplay::Block;
            if (!unset) {
                const AvmString s = PENNON_TRY(v.coerce_to_string(a));
                if (pennon_wstr::ops::str_eq(s, WStr::from_latin1("inline"))) d = TextDisplay::Inline;
                else if (pennon_wstr::ops::str_eq(s, WStr::from_latin1("none"))) d = TextDisplay::None;
            }
            write().display = d;
            return {};
        }
        default: return {};
    }
}

// The accessors of one attribute on the format of `this`: undefined on
// other objects.
template <Attr A>
Result<Value> fmt_get(Activation& a, Object this_obj, std::span<const Value>) {
    const auto cell = fmt_cell_of(this_obj);
    if (!cell) return Value();
    return fmt_get_attr(a, (*cell)->format, A);
}

// The result is undefined whether or not a value was stored; an error from the conversion is
// passed on to the caller.
template <Attr A>
Result<Value> fmt_set(Activation& a, Object this_obj, std::span<const Value> args) {
    const auto cell = fmt_cell_of(this_obj);
    if (!cell) return Value();
    PENNON_TRY_VOID(fmt_set_attr(a, *cell, A, arg(args, 0)));
    return Value();
}

// The prototype's table: a getter and setter per attribute.
constexpr auto kLazyMembers = []<size_t... I>(std::index_sequence<I...>) {
    // Even indexes make getters and odd ones setters, with I / 2 choosing the attribute: 16 is the
    // getter of "align" and 17 its setter.
    return std::array<Member, 2 * kAttrCount>{(I % 2 == 0
                                                   ? getter(kLazyNames[I / 2], fmt_get<static_cast<Attr>(I / 2)>, 0)
                                                   : setter(kLazyNames[I / 2], fmt_set<static_cast<Attr>(I / 2)>))...};
}
(std::make_index_sequence<2 * kAttrCount>{});

// Declared ahead because kInstance takes its address before the body appears.
Result<Value> fmt_get_text_extent(Activation& a, Object this_obj, std::span<const Value> args);

constexpr Member kInstance[] = {method("getTextExtent", fmt_get_text_extent, 0)};

// Calling the class as a plain function gives undefined and creates no format.
Result<Value> fmt_call_function(Activation&, Object, std::span<const Value>) { return Value(); }

// Arguments are converted in order into a local record, and `this` is touched only once all of
// them have succeeded. A conversion that fails partway leaves the object without a format.
Result<Value> fmt_constructor(Activation& a, Object this_obj, std::span<const Value> args) {
    TextFormat f;
    // Display is the one attribute with a starting value, so a format made without arguments reads
    // "block" there and null for the others.
    f.display = TextDisplay::Block;
    auto nullish = [&](size_t i) { return arg(args, i).is_nullish(); };
    if (!nullish(0)) f.font = PENNON_TRY(fmt_font_rule(a, args[0]));
    // The integer conversion is used at every version here, whereas the `size` setter rounds from
    // SWF 8 on.
    if (!nullish(1)) f.size = static_cast<double>(PENNON_TRY(args[1].coerce_to_i32(a)));
    if (!nullish(2)) f.color = fmt_color_from(PENNON_TRY(args[2].coerce_to_u32(a)));
    if (!nullish(3)) f.bold = args[3].as_bool(a.swf_version());
    if (!nullish(4)) f.italic = args[4].as_bool(a.swf_version());
    if (!nullish(5)) f.underline = args[5].as_bool(a.swf_version());
    if (!nullish(6)) f.url = SharedStr(fmt_text_of(PENNON_TRY(args[6].coerce_to_string(a))));
    if (!nullish(7)) f.target = SharedStr(fmt_text_of(PENNON_TRY(args[7].coerce_to_string(a))));
    if (!nullish(8)) {
        const AvmString s = PENNON_TRY(args[8].coerce_to_string(a));
        if (const auto al = fmt_align_from(s)) f.align = *al;
    }
    // Arguments 9 to 12 map to these fields by position, so argument 10 is the right margin. They
    // take the plain integer conversion without the setters' clamping: -5 stays -5 here, while the
    // `leftMargin` setter stores 0.
    std::optional<double>* ints[] = {&f.left_margin, &f.right_margin, &f.indent, &f.leading};
    for (size_t i = 0; i < 4; ++i)
        if (!nullish(9 + i)) *ints[i] = static_cast<double>(PENNON_TRY(args[9 + i].coerce_to_i32(a)));
    const auto cell = a.gc().alloc<TextFormatCell>(TextFormatCell{std::move(f)});
    // The members go on only after the object has accepted its native format and when an AVM1
    // context is present. The prototype comes from the object itself, so an object with a
    // different prototype gets the accessors there. The object is returned in either case.
    if (this_obj.set_native(a.gc(), NativeObject::with_handle(K::TextFormat, cell.erase())) && a.avm1) {
        put_instance_members(a, binding, this_obj);
        if (const Value p = this_obj.proto_value(); p.is_object())
            put_lazy_prototype_members(a, binding, p.get_object());
    }
    return Value::object(this_obj);
}

// Twips as doubles: sums of coordinates may pass the 32-bit range.
Value fmt_pixels(double twips) { return num(twips / swf::Twips::kTwipsPerPixel); }

// Lays the text out in a temporary edit field carrying this format, then reads the sizes from its
// layout. With no width argument the text does not wrap; with one, it wraps at that width.
Result<Value> fmt_get_text_extent(Activation& a, Object this_obj, std::span<const Value> args) {
    const auto cell = fmt_cell_of(this_obj);
    if (!cell) return Value();
    // Copied before the arguments are converted, since those conversions may run scripts that
    // change this object; the measurement uses the format as it stood at the call.
    const TextFormat format = (*cell)->format;
    auto* ctx = update_of(a);
    const auto base = base_clip(a);
    const AvmString text = PENNON_TRY(arg(args, 0).coerce_to_string(a));
    int32_t w = 0;
    bool wrap = false;
    // Only undefined counts as no width. Null passes this test, so it is converted to a number and
    // turns wrapping on.
    if (args.size() > 1 && !args[1].is_undefined()) {
        w = swf::Twips::from_pixels(PENNON_TRY(args[1].coerce_to_f64(a))).get();
        wrap = true;
    }
    // Tested after both conversions, so their script side effects and errors occur even when there
    // is nothing to measure with.
    if (!ctx || !base) return Value();
    const auto movie = base->base().movie;
    // Fonts are looked up through the library of the base clip's movie, so the text is measured
    // with the fonts that movie can use.
    pennon_library::Library library(*ctx);
    const auto lib = library.library_for_movie(movie);
    pennon_library::LibraryLayoutContext fonts(library, lib ? lib->get() : nullptr, *ctx);
    pennon_text::EditTextMovie m;
    m.swf_version = movie.gc() ? movie->version() : a.swf_version();
    m.is_avm2 = false;
    auto field = pennon_text::EditTextData::from_swf_tag(
        fonts, pennon_text::EditTextData::script_tag(swf::Twips{w}.to_pixels(), 0), m);
    field.set_autosize(pennon_text::AutoSizeMode::Left);
    field.relayout_from(fonts, std::nullopt);
    const uint16_t flags = field.flags();
    // Set or cleared explicitly, so that wrapping depends on the width argument alone and not on
    // the flags the tag produced.
    field.set_flags(wrap ? flags | pennon_text::EditTextFlag::WORD_WRAP
                         : flags & ~pennon_text::EditTextFlag::WORD_WRAP);
    field.relayout_from(fonts, std::nullopt);
    field.spans_mut().set_default_format(format);
    // Even an empty text is laid out again in the merged format.
    field.set_flags(field.flags() | pennon_text::EditTextFlag::DEFAULT_FORMAT_CHANGED);
    // The text goes in last, once wrapping and the default format are settled, so the layout read
    // below reflects both.
    field.set_text(fonts, text);

    const Object result = Object::new_without_proto(a.gc());
    // These stay 0 when no box with text or a bullet is found.
    int32_t ascent = 0, descent = 0, leading = 0;
    const pennon_text::LayoutBox* box = nullptr;
    // Takes the first box in line order that holds text or a bullet; it alone supplies the font
    // metrics, even if later lines differ.
    for (const auto& line : field.layout().lines) {
        for (const auto& b : line.boxes)
            if (b.text() || b.bullet()) {
                box = &b;
                break;
            }
        if (box) break;
    }
    if (box) {
        // The search accepted only boxes with text or a bullet, so when there is no text the
        // bullet can be dereferenced.
        const TextFormat& bf = box->text() ? *box->text()->format : *box->bullet()->format;
        const pennon_text::FontSet& set = box->text() ? *box->text()->font_set : *box->bullet()->font_set;
        const int32_t s = swf::Twips::from_pixels(bf.size.value_or(0)).get();
        leading = swf::Twips::from_pixels(bf.leading.value_or(0)).get();
        // Without a main font, ascent and descent remain 0, while the leading from the format
        // still counts.
        if (set.main()) std::tie(ascent, descent) = set.ascent_descent(s);
    }
    const auto& lb = field.layout().bounds;
    const auto& fb = field.bounds();
    const uint8_t v = a.swf_version();
    auto put = [&](const char* n, Value value) {
        result.set_data(AvmString::new_ascii_static(a.gc(), n), value, a.gc(), v);
    };
    put("ascent", fmt_pixels(ascent));
    put("descent", fmt_pixels(descent));
    // One operand is widened to double first, so the subtraction cannot overflow in 32 bits.
    put("width", fmt_pixels(static_cast<double>(lb.x_max) - lb.x_min));
    // Leading and descent are added to the height of the layout: 240 twips of bounds with leading
    // 40 and descent 60 make 340 twips, or 17 pixels.
    put("height", fmt_pixels(static_cast<double>(lb.y_max) - lb.y_min + leading + descent));
    // The two field sizes come from the bounds of the autosized field, while width and height
    // above come from the layout inside it.
    put("textFieldHeight", fmt_pixels(static_cast<double>(fb.y_max) - fb.y_min));
    put("textFieldWidth", fmt_pixels(static_cast<double>(fb.x_max) - fb.x_min));
    return Value::object(result);
}

}  // namespace

// The pointer leads into the object's own cell and is not a copy, so later script writes show
// through it, and it must not outlive that cell. Objects of another kind give nullptr.
const TextFormat* format_of(Object o) {
    const auto cell = fmt_cell_of(o);
    return cell ? &(*cell)->format : nullptr;
}

// Makes a format object for native callers without running the script constructor, so the record
// is stored as given, with no default for display. Requires a.avm1 to be set, since it is
// dereferenced at once.
Object new_text_format(Activation& a, const TextFormat& format) {
    const GlobalEnv& env = a.avm1->env_for(a.swf_version());
    std::optional<Value> proto;
    // The prototype is read from whatever the global `TextFormat` holds now, so a script's
    // replacement is honoured. If no prototype is found there, the object is created without one
    // and the accessor step below is skipped.
    if (auto cls = env.global.get_data(WStr::from_latin1("TextFormat"), a.swf_version()); cls && cls->is_object())
        proto = cls->get_object().get_data(WStr::from_latin1("prototype"), a.swf_version());
    const auto cell = a.gc().alloc<TextFormatCell>(TextFormatCell{format});
    const Object o = Object::new_impl(a.gc(), proto, NativeObject::with_handle(K::TextFormat, cell.erase()));
    // The same two steps as in the constructor, so objects made here carry the same members as
    // those made by scripts.
    put_instance_members(a, binding, o);
    if (proto && proto->is_object()) put_lazy_prototype_members(a, binding, proto->get_object());
    return o;
}

// Ties the tables and functions above to the class name. The constructor and new_text_format pass
// this same binding when they place members, so both draw on one set of tables.
constexpr ClassBinding binding{.name = "TextFormat",
                               .call = fmt_call_function,
                               .construct = fmt_constructor,
                               .lazy_prototype = kLazyMembers,
                               .instance = kInstance};

}  // namespace pennon_core::avm1::globals::text_format
