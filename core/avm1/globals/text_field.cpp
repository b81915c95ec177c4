// TextField: the script face of a text field on the display list. Every
// entry reads or changes the field behind `this` through core/text and does
// nothing on any other object; layout, HTML and drawing stay core/text's.
#include <cmath>
#include <limits>

#include "base/log.hpp"
#include "core/avm1/display_access.hpp"
#include "core/avm1/globals/classes.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/filters.hpp"
#include "core/avm1/globals/movie_clip.hpp"
#include "core/avm1/globals/text_classes.hpp"
#include "core/avm1/globals_global.hpp"
#include "core/avm1/globals_object.hpp"
#include "core/avm1/text_binding.hpp"
#include "core/display/bitmap_cache.hpp"
#include "core/display/interactive.hpp"
#include "core/display/interactive_base.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm1::globals {

TextFieldFonts::TextFieldFonts(UpdateContext& ctx, const pennon_display::DisplayObject& field)
    : library_(ctx),
      movie_(library_.library_for_movie(field.base().movie)),
      layout_(library_, movie_ ? movie_->get() : nullptr, ctx) {}

pennon_text::EditTextData* text_field_data(const pennon_display::DisplayObject& d) {
    if (d.kind() != pennon_display::Kind::EditText) return nullptr;
    return const_cast<pennon_display::LeafRecord&>(*d.as<pennon_display::LeafRecord>()).edit_text.get();
}

void text_field_changed(UpdateContext& ctx, const pennon_display::DisplayObject& d) {
    auto* field = text_field_data(d);
    if (!field) return;
    const auto& b = field->bounds();
    const pennon_display::Rect r{swf::Twips{b.x_min}, swf::Twips{b.x_max}, swf::Twips{b.y_min}, swf::Twips{b.y_max}};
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
constexpr std::string_view kFieldTarget = "pennon_core::avm1::globals::text_field";

// The field behind `this`, with the update it belongs to.
struct Field {
    DisplayObject object;
    EditTextData* data;
    UpdateContext* ctx;
};
std::optional<Field> tf_field_of(Activation& a, Object this_obj) {
    if (this_obj.native().kind != NativeObject::Kind::EditText) return std::nullopt;
    const auto d = display_of(this_obj);
    if (!d) return std::nullopt;
    auto* data = text_field_data(*d);
    auto* ctx = update_of(a);
    if (!data || !ctx) return std::nullopt;
    return Field{*d, data, ctx};
}

void tf_relayout(Field& f, std::optional<std::size_t> from = std::nullopt) {
    TextFieldFonts fonts(*f.ctx, f.object);
    f.data->relayout_from(fonts.get(), from);
    text_field_changed(*f.ctx, f.object);
}

Value tf_str(Activation& a, WStr s) { return Value::string(AvmString::make(a.gc(), s)); }
Value tf_ascii(Activation& a, const char* s) { return Value::string(AvmString::new_ascii_static(a.gc(), s)); }
std::size_t tf_text_len(const Field& f) { return f.data->text().len(); }

uint32_t tf_rgb_of(swf::Color c) { return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b; }
swf::Color tf_opaque_of(uint32_t v) {
    return swf::Color{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v), 255};
}

// A script index: NaN and negatives 0, fractions dropped, saturated.
std::size_t tf_unsigned_index(double v) {
    if (!(v > 0)) return 0;
    if (v >= 18446744073709551615.0) return std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(v);
}

void tf_set_text_value(Activation& a, Field& f, WStr text) {
    TextFieldFonts fonts(*f.ctx, f.object);
    f.data->set_text(fonts.get(), text);
    text_field_changed(*f.ctx, f.object);
    propagate_text_binding(a, f.object);
}

// --- methods ---

Result<Value> tf_replace_sel(Activation& a, Field f, std::span<const Value> args) {
    const AvmString text = PENNON_TRY(arg(args, 0).coerce_to_string(a));
    std::size_t from = 0, to = 0;
    if (const auto& s = f.data->selection()) from = std::min(s->from, s->to), to = std::max(s->from, s->to);
    TextFieldFonts fonts(*f.ctx, f.object);
    f.data->replace_text(fonts.get(), from, to, text);
    f.data->set_selection(pennon_text::TextSelection{from + WStr(text).len(), from + WStr(text).len(), {}});
    text_field_changed(*f.ctx, f.object);
    propagate_text_binding(a, f.object);
    return Value();
}

Result<Value> tf_get_text_format(Activation& a, Field f, std::span<const Value> args) {
    int32_t begin = 0, end = std::numeric_limits<int32_t>::max();
    if (args.size() == 1) {
        begin = PENNON_TRY(args[0].coerce_to_i32(a));
        end = static_cast<int32_t>(static_cast<uint32_t>(begin) + 1u);
    } else if (args.size() >= 2) {
        begin = PENNON_TRY(args[0].coerce_to_i32(a));
        end = PENNON_TRY(args[1].coerce_to_i32(a));
    }
    const std::size_t b = static_cast<std::size_t>(std::max(begin, 0));
    const std::size_t e = std::min(static_cast<std::size_t>(std::max(end, 0)), tf_text_len(f));
    pennon_text::TextFormat format;
    if (b < e) format = f.data->spans().get_text_format(b, e);
    else format.display = pennon_text::TextDisplay::Block;
    return Value::object(text_format::new_text_format(a, format));
}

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
        end = next > 0 ? static_cast<std::size_t>(next) : 0;
        format_arg = args[1];
    } else {
        begin = static_cast<std::size_t>(std::max(PENNON_TRY(args[0].coerce_to_i32(a)), 0));
        end = static_cast<std::size_t>(std::max(PENNON_TRY(args[1].coerce_to_i32(a)), 0));
        format_arg = args[2];
    }
    if (!format_arg.is_object()) return Value();
    const auto* format = text_format::format_of(format_arg.get_object());
    if (!format) return Value();
    const pennon_text::TextFormat copy = *format;
    f.data->spans_mut().set_text_format(begin, end, copy);
    tf_relayout(f);
    return Value();
}

Result<Value> tf_set_new_text_format(Activation&, Field f, std::span<const Value> args) {
    const Value v = arg(args, 0);
    if (!v.is_object()) return Value();
    const auto* format = text_format::format_of(v.get_object());
    if (!format) return Value();
    f.data->spans_mut().set_default_format(*format);
    f.data->set_flags(f.data->flags() | F::DEFAULT_FORMAT_CHANGED);
    return Value();
}

Result<Value> tf_replace_text(Activation& a, Field f, std::span<const Value> args) {
    const double begin = PENNON_TRY(arg(args, 0).coerce_to_f64(a));
    const double end = PENNON_TRY(arg(args, 1).coerce_to_f64(a));
    const AvmString text = PENNON_TRY(arg(args, 2).coerce_to_string(a));
    const std::size_t b = tf_unsigned_index(begin), e = tf_unsigned_index(end);
    if (e < b) return Value();
    TextFieldFonts fonts(*f.ctx, f.object);
    f.data->replace_text(fonts.get(), std::min(b, tf_text_len(f)), std::min(e, tf_text_len(f)), text);
    text_field_changed(*f.ctx, f.object);
    return Value();
}

enum Method : uint16_t {
    ReplaceSel,
    GetTextFormat,
    SetTextFormat,
    RemoveTextField,
    GetNewTextFormat,
    SetNewTextFormat,
    ReplaceText
};

Result<Value> tf_method(Activation& a, Object this_obj, std::span<const Value> args, uint16_t index) {
    auto f = tf_field_of(a, this_obj);
    if (!f) return Value();
    switch (index) {
        case ReplaceSel: return tf_replace_sel(a, *f, args);
        case GetTextFormat: return tf_get_text_format(a, *f, args);
        case SetTextFormat: return tf_set_text_format(a, *f, args);
        case RemoveTextField: movie_clip::remove_display_object(a, f->object); return Value();
        case GetNewTextFormat: return Value::object(text_format::new_text_format(a, f->data->spans().default_format()));
        case SetNewTextFormat: return tf_set_new_text_format(a, *f, args);
        case ReplaceText: return tf_replace_text(a, *f, args);
        default: return Value();
    }
}

// --- properties ---

enum Prop : uint16_t {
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
constexpr uint16_t kSet = 100;

// The boolean properties: the flag, whether the getter inverts it, and
// what follows a write (0 nothing, 1 tf_relayout, 2 invalidate).
struct FlagProp {
    Prop prop;
    uint16_t flag;
    bool inverse;
    uint8_t then;
};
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
const FlagProp* tf_flag_prop(uint16_t p) {
    for (const auto& f : kFlagProps)
        if (f.prop == p) return &f;
    return nullptr;
}

constexpr const char* kAutoSize[] = {"none", "left", "center", "right"};

std::optional<Object> tf_style_sheet_object(Activation& a, const DisplayObject& field) {
    for (const auto& [f, s] : a.avm1->text_fields.style_sheets)
        if (f.erase() == field.erase()) return s;
    return std::nullopt;
}

Value tf_count(std::size_t n) { return Value::number(static_cast<double>(n)); }

Result<Value> tf_get_prop(Activation& a, Field f, uint16_t p) {
    EditTextData& d = *f.data;
    if (const auto* fp = tf_flag_prop(p)) return Value::boolean(d.has_flag(fp->flag) != fp->inverse);
    switch (p) {
        case GridFitType: {
            const uint8_t g = d.grid_fit_type();
            return tf_ascii(a, g == 0 ? "none" : g == 1 ? "pixel" : "subpixel");
        }
        case AntiAliasType: return tf_ascii(a, d.anti_alias_type() == 1 ? "advanced" : "normal");
        case Thickness: return num(d.thickness());
        case Sharpness: return num(d.sharpness());
        case Scroll: d.bounds(); return tf_count(d.scroll());
        case Maxscroll: d.bounds(); return tf_count(d.maxscroll());
        case BottomScroll: d.bounds(); return tf_count(d.bottom_scroll());
        case BorderColor: return Value::number(tf_rgb_of(d.border_color));
        case BackgroundColor: return Value::number(tf_rgb_of(d.background_color));
        case TextColor: {
            const auto& c = d.spans().default_format().color;
            return c ? Value::number(tf_rgb_of(*c)) : Value();
        }
        case TabIndex: {
            const auto& t = f.object.as<pennon_display::InteractiveObjectBase>()->tab_index;
            return t ? Value::number(static_cast<uint32_t>(*t)) : Value();
        }
        case AutoSize: return tf_ascii(a, kAutoSize[static_cast<int>(d.autosize())]);
        case Text: return tf_str(a, d.text().as_wstr());
        case Type: return tf_ascii(a, d.has_flag(F::READ_ONLY) ? "dynamic" : "input");
        case HtmlText: return tf_str(a, d.html_text().as_wstr());
        case Variable: return d.variable().len() ? tf_str(a, d.variable().as_wstr()) : Value::null();
        case Hscroll: return num(d.hscroll());
        case Maxhscroll: d.bounds(); return num(d.maxhscroll());
        case MaxChars: return d.max_chars() == 0 ? Value::null() : Value::number(d.max_chars());
        case Length: return tf_count(tf_text_len(f));
        case TextWidth:
        case TextHeight: {
            TextFieldFonts fonts(*f.ctx, f.object);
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
    if (d.has_flag(F::PASSWORD) == was || !d.ime_cursor_area) return;
    if (auto* text = pennon_display::display_kinds(*f.ctx).edit_text.get()) text->focus_gained(*f.ctx, f.object);
}

Result<void> tf_set_variable(Activation& a, Field& f, Value v) {
    std::optional<AvmString> name;
    if (!v.is_nullish()) name = PENNON_TRY(v.coerce_to_string(a));
    unbind_text_field(a, f.object);
    {
        const auto initial = f.data->initial_text();
        TextFieldFonts fonts(*f.ctx, f.object);
        f.data->set_text(fonts.get(), initial ? initial->as_wstr() : WStr());
        text_field_changed(*f.ctx, f.object);
    }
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
    uint8_t anti = d.anti_alias_type(), grid = d.grid_fit_type();
    float thick = d.thickness(), sharp = d.sharpness();
    if (p == Thickness || p == Sharpness) {
        const float n = static_cast<float>(PENNON_TRY(v.coerce_to_f64(a)));
        (p == Thickness ? thick : sharp) = n;
    } else {
        const AvmString s = PENNON_TRY(v.coerce_to_string(a));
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

Result<void> tf_set_prop(Activation& a, Field f, uint16_t p, Value v) {
    EditTextData& d = *f.data;
    if (const auto* fp = tf_flag_prop(p)) {
        const bool was_password = d.has_flag(F::PASSWORD);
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
            d.bounds();
            if (d.set_scroll(n)) {
                pennon_display::invalidate_cached_bitmap(f.object);
                if (const auto o = script_object_of(f.object)) {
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
            pennon_display::invalidate_cached_bitmap(f.object);
            return {};
        }
        case TextColor: {
            const uint32_t c = PENNON_TRY(v.coerce_to_u32(a));
            pennon_text::TextFormat format;
            format.color =
                swf::Color{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), 0};
            d.spans_mut().set_text_format(0, tf_text_len(f), format);
            tf_relayout(f);
            d.spans_mut().set_default_format(format);
            return {};
        }
        case TabIndex: {
            std::optional<int32_t> t;
            if (!v.is_nullish()) {
                const int32_t n = PENNON_TRY(v.coerce_to_i32(a));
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
            if (pennon_wstr::ops::str_eq_ignore_case(s, WStr::from_latin1("input")))
                d.set_flags(d.flags() & ~F::READ_ONLY);
            else if (pennon_wstr::ops::str_eq_ignore_case(s, WStr::from_latin1("dynamic")))
                d.set_flags(d.flags() | F::READ_ONLY);
            else PENNON_WARN(kFieldTarget, "Invalid TextField.type: {}", text_utf8(s));
            return {};
        }
        case HtmlText: {
            const AvmString s = PENNON_TRY(v.coerce_to_string(a));
            TextFieldFonts fonts(*f.ctx, f.object);
            d.set_html_text(fonts.get(), s);
            text_field_changed(*f.ctx, f.object);
            return {};
        }
        case Variable: return tf_set_variable(a, f, v);
        case Hscroll: {
            const int32_t n = PENNON_TRY(v.coerce_to_i32(a));
            d.bounds();
            d.set_hscroll(static_cast<double>(std::min(std::max(n, 0), d.maxhscroll())));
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
            if (WStr(s).len() == 0) d.set_restrict(std::nullopt);
            else d.set_restrict(WStr(s));
            return {};
        }
        case MouseWheelEnabled: d.mouse_wheel_enabled = v.as_bool(a.swf_version()); return {};
        case StyleSheetProp: {
            auto& list = a.avm1->text_fields.style_sheets;
            std::erase_if(list, [&](const auto& e) { return e.first.erase() == f.object.erase(); });
            std::shared_ptr<const pennon_text::StyleSheet> sheet;
            if (v.is_object()) {
                list.emplace_back(f.object, v.get_object());
                sheet = style_sheet::sheet_of(v.get_object());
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

Result<Value> tf_property(Activation& a, Object this_obj, std::span<const Value> args, uint16_t index) {
    auto f = tf_field_of(a, this_obj);
    if (!f) return Value();
    if (index < kSet) return tf_get_prop(a, *f, index);
    PENNON_TRY_VOID(tf_set_prop(a, *f, static_cast<uint16_t>(index - kSet), arg(args, 0)));
    return Value();
}

Result<Value> tf_call_constructor(Activation& a, Object this_obj, std::span<const Value>) {
    construct_on(a, this_obj);
    return Value();
}

Result<Value> tf_constructor(Activation& a, Object this_obj, std::span<const Value>) {
    construct_on(a, this_obj);
    return Value::object(this_obj);
}

}  // namespace

void construct_on(Activation& a, Object field_object) {
    const Value self = Value::object(field_object);
    object::define_listeners(a, field_object, std::span<const Value>(&self, 1), attr::DONT_ENUM | attr::DONT_DELETE);
}

FunctionData class_body() { return FunctionData::of_native(tf_call_constructor, tf_constructor); }

void fill(const ClassTables& t) {
    auto& mc = t.mc;
    const Object proto = t.proto("TextField");
    const Value fn_proto = Value::object(t.function_proto);
    auto name = [&](const char* n) { return AvmString::new_ascii_static(mc, n); };
    auto table = [&](TableNativeFunction f, uint16_t i) {
        return FunctionObject::build(mc, FunctionData::of_table(f, i), fn_proto, std::nullopt);
    };
    auto native = [&](NativeFunction f) {
        return FunctionObject::build(mc, FunctionData::of_native(f), fn_proto, std::nullopt);
    };
    constexpr uint16_t H = attr::DONT_ENUM | attr::DONT_DELETE;
    const std::tuple<const char*, uint16_t, uint16_t> methods[] = {
        {"replaceSel", ReplaceSel, H | attr::VERSION_6},
        {"getTextFormat", GetTextFormat, H | attr::VERSION_6},
        {"setTextFormat", SetTextFormat, H | attr::VERSION_6},
        {"removeTextField", RemoveTextField, H | attr::VERSION_6},
        {"getNewTextFormat", GetNewTextFormat, H | attr::VERSION_6},
        {"setNewTextFormat", SetNewTextFormat, H | attr::VERSION_6}};
    for (const auto& [n, i, at] : methods) proto.define_value(mc, name(n), Value::object(table(tf_method, i)), at);
    proto.define_value(mc, name("getDepth"), Value::object(native(globals::get_depth)),
                       H | attr::READ_ONLY | attr::VERSION_6);
    proto.define_value(mc, name("replaceText"), Value::object(table(tf_method, ReplaceText)),
                       H | attr::IGNORE_IN_6 | attr::VERSION_7);
    auto accessor = [&](const char* n, uint16_t p, bool settable, uint16_t at) {
        proto.add_property(mc, name(n), table(tf_property, p),
                           settable ? std::optional<Object>(table(tf_property, kSet + p)) : std::nullopt, at);
    };
    accessor("gridFitType", GridFitType, true, attr::VERSION_8);
    accessor("antiAliasType", AntiAliasType, true, attr::VERSION_8);
    accessor("thickness", Thickness, true, attr::VERSION_8);
    accessor("sharpness", Sharpness, true, attr::VERSION_8);
    proto.add_property(mc, name("filters"), native(bitmap_filter::filters_getter),
                       native(bitmap_filter::filters_setter), attr::DONT_DELETE | attr::VERSION_8);
    const std::tuple<const char*, uint16_t, bool> rest[] = {{"scroll", Scroll, true},
                                                            {"maxscroll", Maxscroll, false},
                                                            {"borderColor", BorderColor, true},
                                                            {"backgroundColor", BackgroundColor, true},
                                                            {"textColor", TextColor, true},
                                                            {"tabIndex", TabIndex, true},
                                                            {"autoSize", AutoSize, true},
                                                            {"text", Text, true},
                                                            {"type", Type, true},
                                                            {"htmlText", HtmlText, true},
                                                            {"variable", Variable, true},
                                                            {"hscroll", Hscroll, true},
                                                            {"maxhscroll", Maxhscroll, false},
                                                            {"maxChars", MaxChars, true},
                                                            {"embedFonts", EmbedFonts, true},
                                                            {"html", Html, true},
                                                            {"border", Border, true},
                                                            {"background", Background, true},
                                                            {"wordWrap", WordWrap, true},
                                                            {"password", Password, true},
                                                            {"multiline", Multiline, true},
                                                            {"selectable", Selectable, true},
                                                            {"length", Length, false},
                                                            {"bottomScroll", BottomScroll, false},
                                                            {"textWidth", TextWidth, false},
                                                            {"textHeight", TextHeight, false},
                                                            {"restrict", Restrict, true},
                                                            {"condenseWhite", CondenseWhite, true},
                                                            {"mouseWheelEnabled", MouseWheelEnabled, true},
                                                            {"styleSheet", StyleSheetProp, true}};
    for (const auto& [n, p, settable] : rest) accessor(n, p, settable, 0);
}

}  // namespace text_field
}  // namespace pennon_core::avm1::globals
