// flash.text.StyleSheet's natives: the CSS reader's rules as selector and
// style pairs, colours and font lists in CSS form, and the sheet of formats
// that text fields read. The script side keeps its own copy of the styles.
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/flash/text/style_sheet_object.hpp"
#include "core/avm2/flash/text/text_format_object.hpp"
#include "core/avm2/script_object.hpp"

namespace pennon_avm2_flash {

// Gives each StyleSheet object its own sheet of formats and offers the CSS helpers that script
// calls. The parsing natives ignore their receiver and only return values, so parsing alone
// changes no sheet. setStyleInternal and clearInternal find the sheet through style_sheet_of and
// edit it in place, which is how text fields holding the same shared pointer see the change.
avm2::Result<avm2::Object> style_sheet_object_allocator(Context& cx, avm2::ClassObject cls) {
    const auto o = pennon_gc::Gc<StyleSheetObjectData>::make(cx.mc(), avm2::base_parts(cls), StyleSheetRecord{});
    return avm2::Object{avm2::ObjectKind::StyleSheetObject, o};
}

std::shared_ptr<pennon_text::StyleSheet> style_sheet_of(Value v) {
    // The kind is tested before the payload is read. The returned shared pointer keeps the sheet
    // alive even if the script object goes away.
    if (!v.is_object() || v.as_object().kind != avm2::ObjectKind::StyleSheetObject) return nullptr;
    return avm2::payload_of<StyleSheetRecord>(v.as_object()).sheet;
}

namespace {

pennon_wstr::WString css_text_arg(Args args, std::size_t i) {
    auto s = ParametersExt(args).try_get_string(i);
    // A missing string is parsed as the text "null", not as empty text.
    return s ? wstring(*s) : pennon_wstr::WString::from_utf8("null");
}

Result<Value> inner_parse_css(Context& cx, Value, Args args) {
    const pennon_wstr::WString css = css_text_arg(args, 0);
    pennon_text::CssStream stream(css.as_wstr());
    auto rules = stream.parse();
    std::vector<Value> items;
    // If the parser yields no rules at all, script receives an empty array and no error is raised.
    if (rules) {
        for (const auto& [selector, properties] : *rules) {
            const avm2::Object style = avm2::new_object(cx, avm2::ClassObject{cx.object_class_object});
            for (const auto& [name, value] : *properties) {
                const auto camel = pennon_text::transform_dashes_to_camel_case(name);
                // The key may view the buffer owned by camel, so camel must stay in scope until
                // the AvmString is made. Without a converted name the property keeps its own.
                const pennon_wstr::WStr key = camel ? camel->as_wstr() : name;
                avm2::set_dynamic_property(cx.mc(), style, avm2::AvmString::make(cx.mc(), key),
                                           string_value(cx, value));
            }
            // The array is flat: two rules give four items, selector, style, selector, style. The
            // reader has to step through it in twos.
            items.push_back(string_value(cx, selector));
            items.push_back(Value::object(style));
        }
    }
    return new_array(cx, items);
}

Result<Value> inner_parse_color(Context&, Value, Args args) {
    const pennon_wstr::WString text = css_text_arg(args, 0);
    return Value::integer(pennon_text::parse_css_color(text.as_wstr()));
}

Result<Value> inner_parse_font_family(Context& cx, Value, Args args) {
    const pennon_wstr::WString text = css_text_arg(args, 0);
    return string_value(cx, pennon_text::parse_font_list(text.as_wstr()).as_wstr());
}

Result<Value> set_style_internal(Context&, Value self, Args args) {
    auto sheet = style_sheet_of(self);
    if (!sheet) return Value::undefined();
    const ParametersExt p(args);
    auto selector = p.try_get_string(0);
    // Without a selector there is nothing to set or remove, so the sheet is left alone.
    if (!selector) return Value::undefined();
    // A second argument that yields no text format, such as null, removes the selector's style
    // instead of storing an empty one.
    if (auto format = text_format_of(p.get_value(1))) sheet->set_style(wstring(*selector), std::move(*format));
    else sheet->remove_style(selector->as_wstr());
    return Value::undefined();
}

Result<Value> clear_internal(Context&, Value self, Args) {
    // Empties the existing sheet; putting a new one in its place would cut off the fields that
    // share it.
    if (auto sheet = style_sheet_of(self)) sheet->clear();
    return Value::undefined();
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const InstanceAllocator flash_text_StyleSheet::allocator = &pennon_avm2_flash::style_sheet_object_allocator;
const NativeMethod flash_text_StyleSheet::innerParseCss = &inner_parse_css;
const NativeMethod flash_text_StyleSheet::innerParseColor = &inner_parse_color;
const NativeMethod flash_text_StyleSheet::innerParseFontFamily = &inner_parse_font_family;
const NativeMethod flash_text_StyleSheet::setStyleInternal = &set_style_internal;
const NativeMethod flash_text_StyleSheet::clearInternal = &clear_internal;
}  // namespace pennon_core::avm2::natives
