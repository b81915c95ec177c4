// flash.text.engine's value holders: ElementFormat, FontDescription, TabStop
// and ContentElement's shared members. Each setter validates and stores one
// value; a throwing setter changes nothing.
#include <cmath>

#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/flash/native_registry.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/flash/registrations.hpp"
#include "core/avm2/flash/text/engine_records.hpp"
#include "core/avm2/flash/text/text_errors.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stub.hpp"

namespace pennon_avm2_flash::engine {

namespace {
constexpr const char* kBaseline[] = {"ascent",         "descent", "ideographicBottom",  "ideographicCenter",
                                     "ideographicTop", "roman",   "useDominantBaseline"};
constexpr const char* kBreak[] = {"all", "any", "auto", "none"};
constexpr const char* kDigitCase[] = {"default", "lining", "oldStyle"};
constexpr const char* kDigitWidth[] = {"default", "proportional", "tabular"};
constexpr const char* kKerning[] = {"auto", "off", "on"};
constexpr const char* kLigature[] = {"common", "exotic", "minimum", "none", "uncommon"};
constexpr const char* kRotation[] = {"auto", "rotate0", "rotate180", "rotate270", "rotate90"};
constexpr const char* kTypographic[] = {"caps",  "capsAndSmallCaps", "default", "lowercase", "smallCaps",
                                        "title", "uppercase"};
constexpr const char* kLookup[] = {"device", "embeddedCFF"};
constexpr const char* kTabAlignment[] = {"center", "decimal", "end", "start"};
}  // namespace

const Names kBaselineNames{kBaseline}, kBreakNames{kBreak}, kDigitCaseNames{kDigitCase}, kDigitWidthNames{kDigitWidth},
    kKerningNames{kKerning}, kLigatureNames{kLigature}, kRotationNames{kRotation}, kTypographicCaseNames{kTypographic},
    kFontLookupNames{kLookup}, kTabAlignmentNames{kTabAlignment};

std::optional<std::uint8_t> name_position(avm2::AvmString s, Names names) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (pennon_wstr::ops::str_eq(s.as_wstr(), pennon_wstr::WStr::from_latin1(names[i])))
            return static_cast<std::uint8_t>(i);
    return std::nullopt;
}

const ContentElementRecord* content_of(Value v) {
    return record_of<ContentElementRecord>(v, avm2::ObjectKind::ContentElementObject);
}
const ElementFormatRecord* element_format_of(Value v) {
    return record_of<ElementFormatRecord>(v, avm2::ObjectKind::ElementFormatObject);
}
const FontDescriptionRecord* font_description_of(Value v) {
    return record_of<FontDescriptionRecord>(v, avm2::ObjectKind::FontDescriptionObject);
}

namespace {

template <class R>
avm2::Result<avm2::Object> engine_allocate(Context& cx, avm2::ClassObject cls, avm2::ObjectKind kind) {
    const auto o = pennon_gc::Gc<avm2::PayloadObjectData<R>>::make(cx.mc(), avm2::base_parts(cls), R{});
    return avm2::Object{kind, o};
}
avm2::Result<avm2::Object> content_element_alloc(Context& cx, avm2::ClassObject cls) {
    return engine_allocate<ContentElementRecord>(cx, cls, avm2::ObjectKind::ContentElementObject);
}
avm2::Result<avm2::Object> element_format_alloc(Context& cx, avm2::ClassObject cls) {
    return engine_allocate<ElementFormatRecord>(cx, cls, avm2::ObjectKind::ElementFormatObject);
}
avm2::Result<avm2::Object> font_description_alloc(Context& cx, avm2::ClassObject cls) {
    return engine_allocate<FontDescriptionRecord>(cx, cls, avm2::ObjectKind::FontDescriptionObject);
}
avm2::Result<avm2::Object> tab_stop_alloc(Context& cx, avm2::ClassObject cls) {
    return engine_allocate<TabStopRecord>(cx, cls, avm2::ObjectKind::TabStopObject);
}

// Getters and setters of one record field, by kind.
template <class R, avm2::ObjectKind K>
struct On {
    static const R* read(Value self) { return record_of<R>(self, K); }
};
using EF = On<ElementFormatRecord, avm2::ObjectKind::ElementFormatObject>;
using FD = On<FontDescriptionRecord, avm2::ObjectKind::FontDescriptionObject>;
using TS = On<TabStopRecord, avm2::ObjectKind::TabStopObject>;
using CE = On<ContentElementRecord, avm2::ObjectKind::ContentElementObject>;

// An enumerated property: #2007 for null, #2008 for another name.
template <class Rec, avm2::ObjectKind K, std::uint8_t Rec::*Field>
struct EnumOf {
    template <const Names* N>
    static Result<Value> get(Context& cx, Value self, Args) {
        const Rec* r = record_of<Rec>(self, K);
        if (!r) return Value::undefined();
        return string_value(cx, (*N)[r->*Field]);
    }
    // `refuse`: a name that is accepted elsewhere but not here.
    template <const Names* N, const char* Param, int Refuse = -1>
    static Result<Value> set(Context& cx, Value self, Args args) {
        if (!record_of<Rec>(self, K)) return Value::undefined();
        auto s = ParametersExt(args).try_get_string(0);
        if (!s) return avm2::fail(text_null_error(Param));
        auto i = name_position(*s, *N);
        if (!i || *i == Refuse) return avm2::fail(text_value_error(Param));
        record_mut<Rec>(cx, self.as_object()).*Field = *i;
        return Value::undefined();
    }
};

template <class Rec, avm2::ObjectKind K, double Rec::*Field>
Result<Value> get_number(Context&, Value self, Args) {
    const Rec* r = record_of<Rec>(self, K);
    return r ? Value::number(r->*Field) : Value::undefined();
}

// Number setters with their rule.
enum class NumRule : std::uint8_t { Plain, NanZero, Alpha, NonNegativeNanZero, NonNegative };
template <class Rec, avm2::ObjectKind K, double Rec::*Field, NumRule Rule>
Result<Value> set_number(Context& cx, Value self, Args args) {
    if (!record_of<Rec>(self, K)) return Value::undefined();
    double v = ParametersExt(args).get_f64(0);
    switch (Rule) {
        case NumRule::Plain: break;
        case NumRule::NanZero: v = std::isnan(v) ? 0 : v; break;
        case NumRule::Alpha: v = std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0); break;
        case NumRule::NonNegativeNanZero:
            if (v < 0) return avm2::fail(text_param_error());
            v = std::isnan(v) ? 0 : v;
            break;
        case NumRule::NonNegative:
            if (v < 0) return avm2::fail(text_param_error());
            break;
    }
    record_mut<Rec>(cx, self.as_object()).*Field = v;
    return Value::undefined();
}

template <class Rec, avm2::ObjectKind K, bool Rec::*Field>
Result<Value> get_bool(Context&, Value self, Args) {
    const Rec* r = record_of<Rec>(self, K);
    return r ? Value::boolean(r->*Field) : Value::undefined();
}
template <class Rec, avm2::ObjectKind K, bool Rec::*Field>
Result<Value> set_bool(Context& cx, Value self, Args args) {
    if (!record_of<Rec>(self, K)) return Value::undefined();
    record_mut<Rec>(cx, self.as_object()).*Field = ParametersExt(args).get_bool(0);
    return Value::undefined();
}

// A non-null String property.
template <class Rec, avm2::ObjectKind K, std::optional<Value> Rec::*Field>
Result<Value> get_string(Context& cx, Value self, Args) {
    const Rec* r = record_of<Rec>(self, K);
    if (!r) return Value::undefined();
    return (r->*Field) ? *(r->*Field) : Value::null();
}
template <class Rec, avm2::ObjectKind K, std::optional<Value> Rec::*Field, const char* Param>
Result<Value> set_string(Context& cx, Value self, Args args) {
    if (!record_of<Rec>(self, K)) return Value::undefined();
    auto s = ParametersExt(args).try_get_string(0);
    if (!s) return avm2::fail(text_null_error(Param));
    record_mut<Rec>(cx, self.as_object()).*Field = Value::string(*s);
    return Value::undefined();
}

// FontDescription's two-valued names.
template <bool FontDescriptionRecord::*Field, const char* Off, const char* On_, const char* Param>
Result<Value> fd_get_pair(Context& cx, Value self, Args) {
    const auto* r = FD::read(self);
    if (!r) return Value::undefined();
    return string_value(cx, r->*Field ? On_ : Off);
}
template <bool FontDescriptionRecord::*Field, const char* Off, const char* On_, const char* Param>
Result<Value> fd_set_pair(Context& cx, Value self, Args args) {
    if (!FD::read(self)) return Value::undefined();
    auto s = ParametersExt(args).try_get_string(0);
    if (!s) return avm2::fail(text_null_error(Param));
    const char* const names[] = {Off, On_};
    auto i = name_position(*s, Names{names});
    if (!i) return avm2::fail(text_value_error(Param));
    record_mut<FontDescriptionRecord>(cx, self.as_object()).*Field = *i == 1;
    return Value::undefined();
}

Result<Value> ef_get_color(Context&, Value self, Args) {
    const auto* r = EF::read(self);
    if (!r) return Value::undefined();
    return r->color < 2147483648u ? Value::integer(static_cast<std::int32_t>(r->color)) : Value::number(r->color);
}
Result<Value> ef_set_color(Context& cx, Value self, Args args) {
    if (!EF::read(self)) return Value::undefined();
    record_mut<ElementFormatRecord>(cx, self.as_object()).color = ParametersExt(args).get_u32(0);
    return Value::undefined();
}

Result<Value> ef_get_font_description(Context&, Value self, Args) {
    const auto* r = EF::read(self);
    if (!r) return Value::undefined();
    return r->font_description ? Value::object(*r->font_description) : Value::null();
}
Result<Value> ef_set_font_description(Context& cx, Value self, Args args) {
    if (!EF::read(self)) return Value::undefined();
    auto o = ParametersExt(args).try_get_object(0);
    if (!o) return avm2::fail(text_null_error("fontDescription"));
    record_mut<ElementFormatRecord>(cx, self.as_object()).font_description = *o;
    return Value::undefined();
}

void ce_stub(Context& cx, const char* property, bool setter) {
    auto& stubs = update_context(cx).stubs;
    stubs.encounter(setter ? pennon_core::Stub::avm2_setter("flash.text.engine.ContentElement", property)
                           : pennon_core::Stub::avm2_getter("flash.text.engine.ContentElement", property));
}

Result<Value> ce_get_text(Context& cx, Value self, Args) {
    if (!CE::read(self)) return Value::undefined();
    return element_text(cx, self.as_object());
}
Result<Value> ce_get_raw_text(Context& cx, Value self, Args) {
    if (!CE::read(self)) return Value::undefined();
    ce_stub(cx, "rawText", false);
    return element_text(cx, self.as_object());
}
template <int Result_, const char* Property>
Result<Value> ce_stubbed(Context& cx, Value self, Args) {
    if (!CE::read(self)) return Value::undefined();
    ce_stub(cx, Property, false);
    return Result_ == 0 ? Value::null() : Value::integer(Result_);
}
Result<Value> ce_get_element_format(Context&, Value self, Args) {
    const auto* r = CE::read(self);
    if (!r) return Value::undefined();
    return r->element_format ? Value::object(*r->element_format) : Value::null();
}
Result<Value> ce_set_element_format(Context& cx, Value self, Args args) {
    if (!CE::read(self)) return Value::undefined();
    auto o = ParametersExt(args).try_get_object(0);
    record_mut<ContentElementRecord>(cx, self.as_object()).element_format = o;
    return Value::undefined();
}
Result<Value> ce_get_event_mirror(Context& cx, Value self, Args) {
    const auto* r = CE::read(self);
    if (!r) return Value::undefined();
    ce_stub(cx, "eventMirror", false);
    return r->event_mirror ? Value::object(*r->event_mirror) : Value::null();
}
Result<Value> ce_set_event_mirror(Context& cx, Value self, Args args) {
    if (!CE::read(self)) return Value::undefined();
    ce_stub(cx, "eventMirror", true);
    record_mut<ContentElementRecord>(cx, self.as_object()).event_mirror = ParametersExt(args).try_get_object(0);
    return Value::undefined();
}
Result<Value> ce_get_text_rotation(Context& cx, Value self, Args) {
    const auto* r = CE::read(self);
    if (!r) return Value::undefined();
    ce_stub(cx, "textRotation", false);
    return string_value(cx, kRotationNames[r->text_rotation]);
}
Result<Value> ce_set_text_rotation(Context& cx, Value self, Args args) {
    if (!CE::read(self)) return Value::undefined();
    ce_stub(cx, "textRotation", true);
    auto s = ParametersExt(args).try_get_string(0);
    if (!s) return avm2::fail(text_null_error("textRotation"));
    auto i = name_position(*s, kRotationNames);
    if (!i || *i == 0) return avm2::fail(text_value_error("textRotation"));
    record_mut<ContentElementRecord>(cx, self.as_object()).text_rotation = *i;
    return Value::undefined();
}

constexpr char kAlignmentBaseline[] = "alignmentBaseline", kDominantBaseline[] = "dominantBaseline",
               kBreakOpportunity[] = "breakOpportunity", kDigitCaseP[] = "digitCase", kDigitWidthP[] = "digitWidth",
               kKerningP[] = "kerning", kLigatureLevel[] = "ligatureLevel", kTextRotation[] = "textRotation",
               kTypographicCase[] = "typographicCase", kLocale[] = "locale", kFontName[] = "fontName",
               kFontLookup[] = "fontLookup", kFontWeight[] = "fontWeight", kFontPosture[] = "fontPosture",
               kRenderingMode[] = "renderingMode", kCffHinting[] = "cffHinting", kAlignment[] = "alignment",
               kDecimalToken[] = "decimalAlignmentToken", kNormal[] = "normal", kBold[] = "bold", kItalic[] = "italic",
               kCff[] = "cff", kNone[] = "none", kHorizontalStem[] = "horizontalStem", kTextBlock[] = "textBlock",
               kTextBlockBeginIndex[] = "textBlockBeginIndex", kGroupElement[] = "groupElement";

}  // namespace

void register_engine_formats(NativeBinder& b) {
    using R = ElementFormatRecord;
    constexpr auto K = avm2::ObjectKind::ElementFormatObject;
    using E = EnumOf<R, K, &R::alignment_baseline>;
    using ED = EnumOf<R, K, &R::dominant_baseline>;
    using EB = EnumOf<R, K, &R::break_opportunity>;
    using EC = EnumOf<R, K, &R::digit_case>;
    using EW = EnumOf<R, K, &R::digit_width>;
    using EK = EnumOf<R, K, &R::kerning>;
    using EL = EnumOf<R, K, &R::ligature_level>;
    using ER = EnumOf<R, K, &R::text_rotation>;
    using ET = EnumOf<R, K, &R::typographic_case>;
    namespace ci = avm2::builtin::class_index;
    b.allocator(ci::flash_text_engine_ContentElement, &content_element_alloc)
        .allocator(ci::flash_text_engine_ElementFormat, &element_format_alloc)
        .allocator(ci::flash_text_engine_FontDescription, &font_description_alloc)
        .allocator(ci::flash_text_engine_TabStop, &tab_stop_alloc);
    auto m = [&](std::string cls, const char* name, avm2::NativeMethod host) {
        b.method("flash.text.engine::" + cls + "/" + name, host);
    };
    const std::string F = "ElementFormat";
    m(F, "get alignmentBaseline", &E::get<&kBaselineNames>);
    m(F, "set alignmentBaseline", &E::set<&kBaselineNames, kAlignmentBaseline>);
    m(F, "get dominantBaseline", &ED::get<&kBaselineNames>);
    m(F, "set dominantBaseline", &ED::set<&kBaselineNames, kDominantBaseline, 6>);
    m(F, "get breakOpportunity", &EB::get<&kBreakNames>);
    m(F, "set breakOpportunity", &EB::set<&kBreakNames, kBreakOpportunity>);
    m(F, "get digitCase", &EC::get<&kDigitCaseNames>);
    m(F, "set digitCase", &EC::set<&kDigitCaseNames, kDigitCaseP>);
    m(F, "get digitWidth", &EW::get<&kDigitWidthNames>);
    m(F, "set digitWidth", &EW::set<&kDigitWidthNames, kDigitWidthP>);
    m(F, "get kerning", &EK::get<&kKerningNames>);
    m(F, "set kerning", &EK::set<&kKerningNames, kKerningP>);
    m(F, "get ligatureLevel", &EL::get<&kLigatureNames>);
    m(F, "set ligatureLevel", &EL::set<&kLigatureNames, kLigatureLevel>);
    m(F, "get textRotation", &ER::get<&kRotationNames>);
    m(F, "set textRotation", &ER::set<&kRotationNames, kTextRotation>);
    m(F, "get typographicCase", &ET::get<&kTypographicCaseNames>);
    m(F, "set typographicCase", &ET::set<&kTypographicCaseNames, kTypographicCase>);
    m(F, "get alpha", &get_number<R, K, &R::alpha>);
    m(F, "set alpha", &set_number<R, K, &R::alpha, NumRule::Alpha>);
    m(F, "get baselineShift", &get_number<R, K, &R::baseline_shift>);
    m(F, "set baselineShift", &set_number<R, K, &R::baseline_shift, NumRule::Plain>);
    m(F, "get fontSize", &get_number<R, K, &R::font_size>);
    m(F, "set fontSize", &set_number<R, K, &R::font_size, NumRule::NonNegativeNanZero>);
    m(F, "get trackingLeft", &get_number<R, K, &R::tracking_left>);
    m(F, "set trackingLeft", &set_number<R, K, &R::tracking_left, NumRule::NanZero>);
    m(F, "get trackingRight", &get_number<R, K, &R::tracking_right>);
    m(F, "set trackingRight", &set_number<R, K, &R::tracking_right, NumRule::NanZero>);
    m(F, "get color", &ef_get_color);
    m(F, "set color", &ef_set_color);
    m(F, "get fontDescription", &ef_get_font_description);
    m(F, "set fontDescription", &ef_set_font_description);
    m(F, "get locale", &get_string<R, K, &R::locale>);
    m(F, "set locale", &set_string<R, K, &R::locale, kLocale>);
    m(F, "get locked", &get_bool<R, K, &R::locked>);
    m(F, "set locked", &set_bool<R, K, &R::locked>);

    using D = FontDescriptionRecord;
    constexpr auto KD = avm2::ObjectKind::FontDescriptionObject;
    using DL = EnumOf<D, KD, &D::font_lookup>;
    const std::string G = "FontDescription";
    m(G, "get fontName", &get_string<D, KD, &D::font_name>);
    m(G, "set fontName", &set_string<D, KD, &D::font_name, kFontName>);
    m(G, "get fontWeight", &fd_get_pair<&D::bold, kNormal, kBold, kFontWeight>);
    m(G, "set fontWeight", &fd_set_pair<&D::bold, kNormal, kBold, kFontWeight>);
    m(G, "get fontPosture", &fd_get_pair<&D::italic, kNormal, kItalic, kFontPosture>);
    m(G, "set fontPosture", &fd_set_pair<&D::italic, kNormal, kItalic, kFontPosture>);
    m(G, "get renderingMode", &fd_get_pair<&D::cff, kNormal, kCff, kRenderingMode>);
    m(G, "set renderingMode", &fd_set_pair<&D::cff, kNormal, kCff, kRenderingMode>);
    m(G, "get cffHinting", &fd_get_pair<&D::horizontal_stem, kNone, kHorizontalStem, kCffHinting>);
    m(G, "set cffHinting", &fd_set_pair<&D::horizontal_stem, kNone, kHorizontalStem, kCffHinting>);
    m(G, "get fontLookup", &DL::get<&kFontLookupNames>);
    m(G, "set fontLookup", &DL::set<&kFontLookupNames, kFontLookup>);
    m(G, "get locked", &get_bool<D, KD, &D::locked>);
    m(G, "set locked", &set_bool<D, KD, &D::locked>);

    using T = TabStopRecord;
    constexpr auto KT = avm2::ObjectKind::TabStopObject;
    using TA = EnumOf<T, KT, &T::alignment>;
    const std::string H = "TabStop";
    m(H, "get alignment", &TA::get<&kTabAlignmentNames>);
    m(H, "set alignment", &TA::set<&kTabAlignmentNames, kAlignment>);
    m(H, "get position", &get_number<T, KT, &T::position>);
    m(H, "set position", &set_number<T, KT, &T::position, NumRule::NonNegative>);
    m(H, "get decimalAlignmentToken", &get_string<T, KT, &T::decimal_alignment_token>);
    m(H, "set decimalAlignmentToken", &set_string<T, KT, &T::decimal_alignment_token, kDecimalToken>);

    const std::string C = "ContentElement";
    m(C, "get text", &ce_get_text);
    m(C, "get rawText", &ce_get_raw_text);
    m(C, "get textBlock", &ce_stubbed<0, kTextBlock>);
    m(C, "get textBlockBeginIndex", &ce_stubbed<-1, kTextBlockBeginIndex>);
    m(C, "get groupElement", &ce_stubbed<0, kGroupElement>);
    m(C, "get elementFormat", &ce_get_element_format);
    m(C, "set elementFormat", &ce_set_element_format);
    m(C, "get eventMirror", &ce_get_event_mirror);
    m(C, "set eventMirror", &ce_set_event_mirror);
    m(C, "get textRotation", &ce_get_text_rotation);
    m(C, "set textRotation", &ce_set_text_rotation);
}

}  // namespace pennon_avm2_flash::engine
