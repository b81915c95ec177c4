// TextField.StyleSheet: styles as scripts gave them (`_css`), the same
// styles as TextFormat objects (`_styles`), and the native sheet of formats
// that fields read. CSS text goes through core/text's reader.
#include <cmath>

#include "core/avm1/array_builder.hpp"
#include "core/avm1/display_access.hpp"
#include "core/avm1/global_env.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/classes.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/global.hpp"
#include "core/avm1/globals/text_classes.hpp"
#include "core/avm1/runtime.hpp"
#include "core/loading/stylesheet_load.hpp"
#include "core/player/update_context.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm1::globals::style_sheet {

namespace {

using pennon_wstr::WString;
using K = NativeObject::Kind;
using pennon_text::TextFormat;

// Keeps each style in three places that one path fills together: css_parse_css turns each CSS rule
// into a plain object and hands it to css_set_style, which stores a copy in `_css`, has
// `transform` make a TextFormat for `_styles`, and writes that format into the native sheet. The
// sheet lives in a cell that css_constructor attaches to the object; on an object without one,
// only the two script tables are filled. The kind check here is what makes the unchecked downcast
// valid, so reach the cell through this function.
std::optional<pennon_gc::Gc<StyleSheetCell>> css_cell_of(Object o) {
    const NativeObject& n = o.native();
    if (n.kind != K::StyleSheet) return std::nullopt;
    return n.handle.downcast_unchecked<StyleSheetCell>();
}

AvmString css_key_name(Activation& a, const char* n) { return AvmString::new_ascii_static(a.gc(), n); }

// The prototype comes from the environment of the running SWF version, so the object inherits from
// the Object class that its script sees.
Object css_plain_object(Activation& a) {
    return Object::new_plain(a.gc(), Value::object(a.avm1->env_for(a.swf_version()).object_proto));
}

// A stored value along the chain, without getters, as an object.
Result<Object> css_stored_object(Activation& a, Object o, const char* name) {
    const Value v = PENNON_TRY(o.get_stored(css_key_name(a, name), a));
    return v.coerce_to_object_or_bare(a);
}

// One level deep: an object inside the style is shared with the source. Values are read without
// running getters. Anything that isn't an object gives null, so a missing style reads as null and
// not as undefined.
Result<Value> css_shallow_copy(Activation& a, Value v) {
    if (!v.is_object()) return Value::null();
    const Object source = v.get_object();
    const Object copy = css_plain_object(a);
    for (const AvmString& key : source.get_keys(a, false)) {
        const Value value = PENNON_TRY(source.get_stored(key, a));
        PENNON_TRY_VOID(copy.set(key, value, a));
    }
    return Value::object(copy);
}

// parseInt without a radix, as a number.
Result<double> css_parse_int_number(Activation& a, Value v) {
    const Value r = PENNON_TRY(globals::parse_int(a, Object(), std::span<const Value>(&v, 1)));
    return r.coerce_to_f64(a);
}

// parseInt's number truncated to 64 bits and cut to its low 32 (NaN 0).
Result<int32_t> css_integer_rule(Activation& a, Value v) {
    const double n = PENNON_TRY(css_parse_int_number(a, v));
    if (!std::isfinite(n)) return 0;
    const double t = std::trunc(n);
    // Converting a double outside int64_t's range is undefined in C++, so values near 2^63 are
    // pinned first. The cut then wraps: 4294967297 gives 1, 3000000000 gives -1294967296, and
    // 1e19, pinned to INT64_MAX, gives -1.
    const int64_t i = t >= 9.2e18 ? INT64_MAX : t <= -9.2e18 ? INT64_MIN : static_cast<int64_t>(t);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(i)));
}

bool css_text_is(AvmString s, const char* t) { return pennon_wstr::ops::str_eq(s, WStr::from_latin1(t)); }

// Builds a TextFormat from a style object, taking only properties whose values it understands;
// other fields stay unset. The constructor is looked up in the global object, so a script's
// replacement is used, and it runs even when the style turns out to be null. A null or undefined
// style gives null; another primitive gives the new object untouched.
Result<Value> css_transform(Activation& a, Object, std::span<const Value> args) {
    const GlobalEnv& env = a.avm1->env_for(a.swf_version());
    const Value ctor = PENNON_TRY(env.global.get(css_key_name(a, "TextFormat"), a));
    if (!ctor.is_object()) return Value::null();
    const Value made = PENNON_TRY(ctor.get_object().construct(a, {}));
    const Value style = arg(args, 0);
    if (style.is_nullish()) return Value::null();
    if (!style.is_object() || !made.is_object()) return made;
    const Object s = style.get_object();
    auto read = [&](const char* n) { return s.get_stored(css_key_name(a, n), a); };
    TextFormat f;
    const uint8_t version = a.swf_version();
    if (const Value c = PENNON_TRY(read("color")); c.is_string()) {
        const WStr t = c.get_string();
        // Only the form with six digits counts, so "#fff" leaves the color unset. For "#ff8000"
        // the shifts below take 0xff, 0x80 and 0x00 out of 0xff8000.
        if (t.len() == 7 && t.at(0) == u'#')
            f.color = [&] {
                const int32_t rgb = pennon_text::parse_css_color(t);
                return swf::Color{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                                  static_cast<uint8_t>(rgb), 0};
            }();
    }
    // Set even if the style has no display, and kept for any word other than the exact "none" and
    // "inline".
    f.display = pennon_text::TextDisplay::Block;
    if (const Value d = PENNON_TRY(read("display")); !d.is_undefined()) {
        const AvmString t = PENNON_TRY(d.coerce_to_string(a));
        if (css_text_is(t, "none")) f.display = pennon_text::TextDisplay::None;
        else if (css_text_is(t, "inline")) f.display = pennon_text::TextDisplay::Inline;
    }
    // Truth of a value depends on the SWF version, hence the argument. Properties tested this way
    // are skipped when undefined or 0, where those tested with is_undefined still look at a 0.
    if (const Value v = PENNON_TRY(read("fontFamily")); v.as_bool(version)) {
        const AvmString t = PENNON_TRY(v.coerce_to_string(a));
        f.font = pennon_text::SharedStr(pennon_text::parse_font_list(t));
    }
    if (const Value v = PENNON_TRY(read("fontSize")); !v.is_undefined()) {
        const double n = PENNON_TRY(css_parse_int_number(a, v));
        const int32_t size = f64_to_i32(n);
        // A size of 0 or below leaves the field unset.
        if (size > 0) f.size = size;
    }
    // Three outcomes: false for the `off` word, true for the `on` word, and unset for the rest. A
    // missing property needs no test of its own, since undefined's text matches neither word.
    auto keyword = [&](const char* n, const char* off, const char* on) -> Result<std::optional<bool>> {
        const Value v = PENNON_TRY(read(n));
        const AvmString t = PENNON_TRY(v.coerce_to_string(a));
        if (css_text_is(t, off)) return std::optional<bool>(false);
        if (css_text_is(t, on)) return std::optional<bool>(true);
        return std::optional<bool>();
    };
    f.italic = PENNON_TRY(keyword("fontStyle", "normal", "italic"));
    f.bold = PENNON_TRY(keyword("fontWeight", "normal", "bold"));
    if (const Value v = PENNON_TRY(read("kerning")); !v.is_undefined()) {
        // "true" is the one word known here; the rest goes by number. "1" gives true, while
        // "false" has no number, becomes 0 and gives false.
        if (v.is_string() && css_text_is(v.get_string(), "true")) f.kerning = true;
        else f.kerning = PENNON_TRY(css_integer_rule(a, v)) != 0;
    }
    if (const Value v = PENNON_TRY(read("leading")); v.as_bool(version)) f.leading = PENNON_TRY(css_integer_rule(a, v));
    if (const Value v = PENNON_TRY(read("letterSpacing")); v.as_bool(version))
        f.letter_spacing = PENNON_TRY(css_parse_int_number(a, v));
    // Margins can't go below 0: "-5" becomes 0, and so does 3000000000, which wraps to a negative
    // number first. textIndent further down keeps its sign.
    if (const Value v = PENNON_TRY(read("marginLeft")); v.as_bool(version))
        f.left_margin = std::max(PENNON_TRY(css_integer_rule(a, v)), 0);
    if (const Value v = PENNON_TRY(read("marginRight")); v.as_bool(version))
        f.right_margin = std::max(PENNON_TRY(css_integer_rule(a, v)), 0);
    if (const Value v = PENNON_TRY(read("textAlign")); !v.is_undefined()) {
        const AvmString t = PENNON_TRY(v.coerce_to_string(a));
        // Case is ignored here, unlike in the other keywords: "CENTER" works. An unknown word
        // matches no row and leaves the alignment unset.
        const WString lower = pennon_wstr::ops::str_to_ascii_lowercase(t);
        const std::pair<const char*, pennon_text::TextAlign> aligns[] = {{"left", pennon_text::TextAlign::Left},
                                                                         {"center", pennon_text::TextAlign::Center},
                                                                         {"right", pennon_text::TextAlign::Right},
                                                                         {"justify", pennon_text::TextAlign::Justify}};
        for (const auto& [n, al] : aligns)
            if (pennon_wstr::ops::str_eq(lower.as_wstr(), WStr::from_latin1(n))) f.align = al;
    }
    if (const Value v = PENNON_TRY(read("textDecoration")); !v.is_undefined()) {
        const AvmString t = PENNON_TRY(v.coerce_to_string(a));
        if (css_text_is(t, "none")) f.underline = false;
        else if (css_text_is(t, "underline")) f.underline = true;
    }
    if (const Value v = PENNON_TRY(read("textIndent")); v.as_bool(version))
        f.indent = PENNON_TRY(css_integer_rule(a, v));
    const Object out = made.get_object();
    // A replaced TextFormat constructor may return some other object, so the kind is checked
    // before the unchecked downcast; such an object is returned without the styles. The assignment
    // replaces the whole format, including whatever the constructor had set.
    if (out.native().kind == K::TextFormat)
        out.native().handle.downcast_unchecked<TextFormatCell>().write(a.gc()).format = std::move(f);
    return made;
}

// The tables are created on first use, since the constructor doesn't make them. `_css` is written
// before `transform` runs, so if that call fails the new style is already in `_css` but not in
// `_styles` or the sheet.
Result<Value> css_set_style(Activation& a, Object self, std::span<const Value> args) {
    for (const char* n : {"_styles", "_css"}) {
        if (!self.has_property(a, css_key_name(a, n)))
            PENNON_TRY_VOID(self.set(css_key_name(a, n), Value::object(ArrayBuilder::make(a).empty(a)), a));
    }
    const Object css = PENNON_TRY(css_stored_object(a, self, "_css"));
    const Object styles = PENNON_TRY(css_stored_object(a, self, "_styles"));
    const AvmString name = PENNON_TRY(arg(args, 0).coerce_to_string(a));
    const Value style = arg(args, 1);
    PENNON_TRY_VOID(css.set(name, PENNON_TRY(css_shallow_copy(a, style)), a));
    // A second copy, so that a `transform` that changes its argument can't alter the style stored
    // in `_css`.
    const Value second = PENNON_TRY(css_shallow_copy(a, style));
    const Value format = PENNON_TRY(
        self.call_method(css_key_name(a, "transform"), std::span<const Value>(&second, 1), a, CallReason::Call));
    PENNON_TRY_VOID(styles.set(name, format, a));
    const auto cell = css_cell_of(self);
    if (cell && format.is_object()) {
        // The sheet takes names in lower case, while the script tables keep them as given: "Title"
        // is stored here as "title". A result that isn't a TextFormat leaves the sheet as it was.
        if (const auto* tf = text_format::format_of(format.get_object()))
            (*cell)->sheet->set_style(pennon_wstr::ops::str_to_ascii_lowercase(name), *tf);
    }
    return Value();
}

Result<Value> css_clear(Activation& a, Object self, std::span<const Value>) {
    PENNON_TRY_VOID(self.set(css_key_name(a, "_styles"), Value::object(ArrayBuilder::make(a).empty(a)), a));
    PENNON_TRY_VOID(self.set(css_key_name(a, "_css"), Value::object(ArrayBuilder::make(a).empty(a)), a));
    return Value();
}

// Names come from `_css`, so they have the spelling given to setStyle and not the sheet's lower
// case.
Result<Value> css_get_style_names(Activation& a, Object self, std::span<const Value>) {
    const Object css = PENNON_TRY(css_stored_object(a, self, "_css"));
    std::vector<Value> names;
    for (const AvmString& k : css.get_keys(a, false)) names.push_back(Value::string(k));
    return Value::object(ArrayBuilder::make(a).with(a, names));
}

// True means that a URL was given, not that the sheet has loaded: the load runs later as a spawned
// future. A failing conversion of the URL to a string ends the call before anything starts.
Result<Value> css_load(Activation& a, Object self, std::span<const Value> args) {
    if (args.empty()) return Value::boolean(false);
    const AvmString url = PENNON_TRY(args[0].coerce_to_string(a));
    if (auto* ctx = update_of(a))
        ctx->navigator.spawn_future(pennon_loading::load_stylesheet(*ctx, self.ptr().erase(), text_utf8(url)));
    return Value::boolean(true);
}

Result<Value> css_get_style(Activation& a, Object self, std::span<const Value> args) {
    const AvmString name = PENNON_TRY(arg(args, 0).coerce_to_string(a));
    const Object css = PENNON_TRY(css_stored_object(a, self, "_css"));
    const Value v = PENNON_TRY(css.get(name, a));
    // The caller gets a copy, so changing its properties doesn't reach `_css`. An unknown name
    // reads as undefined, which the copy turns into null.
    return css_shallow_copy(a, v);
}

Result<Value> css_parse_css(Activation& a, Object self, std::span<const Value> args) {
    const AvmString text = PENNON_TRY(arg(args, 0).coerce_to_string(a));
    // The stream works on a view of this text, so the copy must live until the loop over the rules
    // is done.
    const WString owned = WString::from_wstr(text);
    pennon_text::CssStream stream(owned.as_wstr());
    const auto rules = stream.parse();
    // The whole text is parsed before any style is set, so text that the reader rejects changes
    // nothing.
    if (!rules) return Value::boolean(false);
    for (const auto& [selector, properties] : *rules) {
        if (selector.len() == 0) continue;
        // Each rule counts as a script step. A failure here ends the call with the earlier rules
        // already set.
        PENNON_TRY_VOID(a.context().count_steps(1));
        const Object style = css_plain_object(a);
        for (const auto& [name, value] : *properties) {
            // css_transform reads names in camel case, so "font-size" must become "fontSize" to be
            // found. With no converted name, the original is used.
            const auto camel = pennon_text::transform_dashes_to_camel_case(name);
            const AvmString key = AvmString::make(a.gc(), camel ? camel->as_wstr() : name);
            PENNON_TRY_VOID(style.set(key, Value::string(AvmString::make(a.gc(), value)), a));
        }
        const Value call[] = {Value::string(AvmString::make(a.gc(), selector)), Value::object(style)};
        // Goes straight to the native function, so a script's replacement of setStyle isn't run
        // for parsed rules; a replaced `transform` still is.
        PENNON_TRY_VOID(css_set_style(a, self, call));
    }
    return Value::boolean(true);
}

// Used both for a plain call and for `new`. Running it again on the same object attaches a new
// empty sheet; whoever holds the old one keeps the old one.
Result<Value> css_constructor(Activation& a, Object self, std::span<const Value>) {
    const auto cell = a.gc().alloc<StyleSheetCell>(StyleSheetCell{std::make_shared<pennon_text::StyleSheet>()});
    self.set_native(a.gc(), NativeObject::with_handle(K::StyleSheet, cell.erase()));
    return Value::object(self);
}

}  // namespace

// Null when the object has no native sheet. The caller shares ownership, so the sheet outlives the
// script object if need be, and later setStyle calls show through the same pointer because they
// write in place.
std::shared_ptr<pennon_text::StyleSheet> sheet_of(Object o) {
    const auto cell = css_cell_of(o);
    return cell ? (*cell)->sheet : nullptr;
}

namespace {

constexpr uint16_t kMember =
    attr::DONT_ENUM | attr::DONT_DELETE | attr::READ_ONLY | attr::IGNORE_IN_6 | attr::VERSION_7;

// One attribute set serves the whole table, and `parse` is a second name for parseCSS with no
// function of its own.
constexpr Member kMembers[] = {
    method("setStyle", css_set_style, kMember),
    method("clear", css_clear, kMember),
    method("getStyleNames", css_get_style_names, kMember),
    method("load", css_load, kMember),
    method("getStyle", css_get_style, kMember),
    method("transform", css_transform, kMember),
    method("parseCSS", css_parse_css, kMember),
    alias("parse", "parseCSS", kMember),
};

}  // namespace

constexpr ClassBinding binding{
    .name = "StyleSheet", .call = css_constructor, .construct = css_constructor, .prototype = kMembers};

}  // namespace pennon_core::avm1::globals::style_sheet
