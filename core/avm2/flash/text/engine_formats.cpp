// flash.text.engine's value holders: ElementFormat, FontDescription, TabStop
// and ContentElement's shared members. Each setter validates and stores one
// value; a throwing setter changes nothing.
#include <cmath>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/flash/text/engine_records.hpp"
#include "core/avm2/flash/text/text_errors.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stub.hpp"

namespace pennon_avm2_flash::engine {

namespace {
// The position of a name is what the records store, so reordering or inserting names changes the
// meaning of their defaults. ElementFormatRecord starts alignment_baseline at 6, which is
// useDominantBaseline here, and dominant_baseline at 5, which is roman.
constexpr const char* kBaseline[] = {"ascent",         "descent", "ideographicBottom",  "ideographicCenter",
                                     "ideographicTop", "roman",   "useDominantBaseline"};
constexpr const char* kBreak[] = {"all", "any", "auto", "none"};
constexpr const char* kDigitCase[] = {"default", "lining", "oldStyle"};
constexpr const char* kDigitWidth[] = {"default", "proportional", "tabular"};
// ElementFormatRecord starts kerning at 2, so a new format reads "on", not the "auto" at position
// 0.
constexpr const char* kKerning[] = {"auto", "off", "on"};
constexpr const char* kLigature[] = {"common", "exotic", "minimum", "none", "uncommon"};
// Sorted by spelling, not by angle: rotate0 is 1, rotate180 is 2, rotate270 is 3 and rotate90 is
// 4. Code that needs an angle can't compute it from the position.
constexpr const char* kRotation[] = {"auto", "rotate0", "rotate180", "rotate270", "rotate90"};
constexpr const char* kTypographic[] = {"caps",  "capsAndSmallCaps", "default", "lowercase", "smallCaps",
                                        "title", "uppercase"};
constexpr const char* kLookup[] = {"device", "embeddedCFF"};
constexpr const char* kTabAlignment[] = {"center", "decimal", "end", "start"};
}  // namespace

// These views own nothing; they point at the arrays above, which live as long as the program. The
// extern declarations in engine_records.hpp give them external linkage, which const objects at
// namespace scope would otherwise lack.
const Names kBaselineNames{kBaseline}, kBreakNames{kBreak}, kDigitCaseNames{kDigitCase}, kDigitWidthNames{kDigitWidth},
    kKerningNames{kKerning}, kLigatureNames{kLigature}, kRotationNames{kRotation}, kTypographicCaseNames{kTypographic},
    kFontLookupNames{kLookup}, kTabAlignmentNames{kTabAlignment};

// Compares the script string with each name in turn and returns the first match, so case and
// length count: "Roman" finds nothing in kBaselineNames while "roman" gives 5. The result is a
// byte, so a table must stay within 256 names.
std::optional<std::uint8_t> name_position(avm2::AvmString s, Names names) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (pennon_wstr::ops::str_eq(s.as_wstr(), pennon_wstr::WStr::from_latin1(names[i])))
            return static_cast<std::uint8_t>(i);
    return std::nullopt;
}

// This and the two lookups below give read-only access and null for a value of another kind, so
// callers test the pointer before using it. Changes go through record_mut instead.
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

// The kind given here must belong to R. record_of checks only the kind before it reads the payload
// as a record type, so a mismatched pair would make later reads treat the memory as the wrong
// record.
template <class R>
avm2::Result<avm2::Object> engine_allocate(Context& cx, avm2::ClassObject cls, avm2::ObjectKind kind) {
    // R{} applies the member initialisers of the record, so an object has its default property
    // values before any setter runs.
    const auto o = pennon_gc::Gc<avm2::PayloadObjectData<R>>::make(cx.mc(), avm2::base_parts(cls), R{});
    return avm2::Object{kind, o};
}
// A new element has ContentKind::Uninitialised and no text or children; element_text answers null
// for it until it is set up.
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
    // Null when self is not an object of kind K. The accessors below turn that into an undefined
    // result rather than an error.
    static const R* read(Value self) { return record_of<R>(self, K); }
};
using EF = On<ElementFormatRecord, avm2::ObjectKind::ElementFormatObject>;
using FD = On<FontDescriptionRecord, avm2::ObjectKind::FontDescriptionObject>;
using TS = On<TabStopRecord, avm2::ObjectKind::TabStopObject>;
using CE = On<ContentElementRecord, avm2::ObjectKind::ContentElementObject>;

// An enumerated property: #2007 for null, #2008 for another name.
template <class Rec, avm2::ObjectKind K, std::uint8_t Rec::*Field>
struct EnumOf {
    // N must be the same table that the matching set uses, because the record keeps only a
    // position.
    template <const Names* N>
    static Result<Value> get(Context& cx, Value self, Args) {
        const Rec* r = record_of<Rec>(self, K);
        if (!r) return Value::undefined();
        // The index is not range-checked. It holds because set stores only positions that
        // name_position found in the table, and the record defaults lie inside it too.
        return string_value(cx, (*N)[r->*Field]);
    }
    // `refuse`: a name that is accepted elsewhere but not here.
    template <const Names* N, const char* Param, int Refuse = -1>
    static Result<Value> set(Context& cx, Value self, Args args) {
        // The receiver is tested before the argument, so a call on an object of another kind
        // returns undefined even when the argument is null or an unknown name.
        if (!record_of<Rec>(self, K)) return Value::undefined();
        auto s = ParametersExt(args).try_get_string(0);
        if (!s) return avm2::fail(text_null_error(Param));
        auto i = name_position(*s, *N);
        // Refuse is an int and the position widens from a byte, so the default of -1 matches no
        // position. With Refuse at 6, as for dominantBaseline, "useDominantBaseline" is found but
        // still fails with the same error as an unknown name.
        if (!i || *i == Refuse) return avm2::fail(text_value_error(Param));
        // The write comes after both checks, which is what leaves the old value in place when the
        // setter throws. record_mut obtains the payload through the collector's write call, so
        // don't cast away the const of the pointer from record_of instead.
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
    // The argument is converted once; each rule then adjusts or rejects this local value, and the
    // record is touched only after the switch.
    double v = ParametersExt(args).get_f64(0);
    switch (Rule) {
        case NumRule::Plain: break;
        case NumRule::NanZero: v = std::isnan(v) ? 0 : v; break;
        // NaN needs its own test because std::clamp compares with < and would hand NaN back
        // unchanged. So 1.5 is stored as 1, -0.2 as 0 and NaN as 0.
        case NumRule::Alpha: v = std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0); break;
        case NumRule::NonNegativeNanZero:
            // NaN compares false here and so passes on to the next line, which makes it 0.
            // Negative numbers are refused, not raised to 0; negative zero passes.
            if (v < 0) return avm2::fail(text_param_error());
            v = std::isnan(v) ? 0 : v;
            break;
        case NumRule::NonNegative:
            // The same test without the NaN step: NaN is not below zero, so it gets through and is
            // stored as it is.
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
    // The right side of an assignment is evaluated first, so the argument is converted before the
    // record is opened for writing.
    record_mut<Rec>(cx, self.as_object()).*Field = ParametersExt(args).get_bool(0);
    return Value::undefined();
}

// A non-null String property.
template <class Rec, avm2::ObjectKind K, std::optional<Value> Rec::*Field>
Result<Value> get_string(Context& cx, Value self, Args) {
    const Rec* r = record_of<Rec>(self, K);
    if (!r) return Value::undefined();
    // The field is empty until the first successful set and reads as null until then.
    return (r->*Field) ? *(r->*Field) : Value::null();
}
template <class Rec, avm2::ObjectKind K, std::optional<Value> Rec::*Field, const char* Param>
Result<Value> set_string(Context& cx, Value self, Args args) {
    if (!record_of<Rec>(self, K)) return Value::undefined();
    auto s = ParametersExt(args).try_get_string(0);
    // Null is refused, so once a string has been stored this setter can replace it but can't bring
    // back the initial null.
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
    // The array order ties the names to the flag: position 0 is false and position 1 is true. With
    // kNormal and kBold, "bold" is found at 1 and stores true, "normal" at 0 stores false, and
    // "Bold" is not found and fails. The span refers to this local array, which outlives the
    // lookup.
    const char* const names[] = {Off, On_};
    auto i = name_position(*s, Names{names});
    if (!i) return avm2::fail(text_value_error(Param));
    record_mut<FontDescriptionRecord>(cx, self.as_object()).*Field = *i == 1;
    return Value::undefined();
}

Result<Value> ef_get_color(Context&, Value self, Args) {
    const auto* r = EF::read(self);
    if (!r) return Value::undefined();
    // The colour is unsigned, but a script integer is signed with a top value of 2147483647.
    // Larger colours are returned as a Number so they don't turn negative: 0x00FF00 gives the
    // integer 65280, and 0xFF000000 gives the Number 4278190080.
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
    // A format that was given no font description reads as null, although the setter below refuses
    // null.
    return r->font_description ? Value::object(*r->font_description) : Value::null();
}
Result<Value> ef_set_font_description(Context& cx, Value self, Args args) {
    if (!EF::read(self)) return Value::undefined();
    auto o = ParametersExt(args).try_get_object(0);
    if (!o) return avm2::fail(text_null_error("fontDescription"));
    // Only null is turned away here; the kind of the object is not tested. Code that needs the
    // FontDescriptionRecord gets it through font_description_of, which answers null for another
    // kind.
    record_mut<ElementFormatRecord>(cx, self.as_object()).font_description = *o;
    return Value::undefined();
}

// Reports the use of a property that is only partly supported to the player's stub collection. It
// doesn't affect the result, so callers go on to return or store a value after it.
void ce_stub(Context& cx, const char* property, bool setter) {
    auto& stubs = update_context(cx).stubs;
    stubs.encounter(setter ? pennon_core::Stub::avm2_setter("flash.text.engine.ContentElement", property)
                           : pennon_core::Stub::avm2_getter("flash.text.engine.ContentElement", property));
}

Result<Value> ce_get_text(Context& cx, Value self, Args) {
    if (!CE::read(self)) return Value::undefined();
    // The text depends on the kind of the element, and element_text makes that choice. For a group
    // it folds the children's texts on each read, since the record has no field for the joined
    // string.
    return element_text(cx, self.as_object());
}
Result<Value> ce_get_raw_text(Context& cx, Value self, Args) {
    if (!CE::read(self)) return Value::undefined();
    ce_stub(cx, "rawText", false);
    // The same string as the text property gives, with the stub report as the only difference.
    return element_text(cx, self.as_object());
}
// Serves properties that have a fixed answer and no field in the record. A Result_ of 0 stands for
// null and any other number is returned as an integer, so this template can't be used for a
// property whose answer is the integer 0.
template <int Result_, const char* Property>
Result<Value> ce_stubbed(Context& cx, Value self, Args) {
    // The receiver test comes first, so a call on an object of another kind is not reported as a
    // stub.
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
    // A null argument leaves the optional empty and so clears the format, unlike fontDescription
    // on ElementFormat, where null is an error.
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
    // Despite the stub report the object is kept, and the getter returns it. Null clears the
    // mirror.
    record_mut<ContentElementRecord>(cx, self.as_object()).event_mirror = ParametersExt(args).try_get_object(0);
    return Value::undefined();
}
Result<Value> ce_get_text_rotation(Context& cx, Value self, Args) {
    const auto* r = CE::read(self);
    if (!r) return Value::undefined();
    ce_stub(cx, "textRotation", false);
    // The record starts at 1, so an element that was not rotated reads "rotate0".
    return string_value(cx, kRotationNames[r->text_rotation]);
}
Result<Value> ce_set_text_rotation(Context& cx, Value self, Args args) {
    if (!CE::read(self)) return Value::undefined();
    // Reported before the argument is checked, so a call that then fails with an error is counted
    // as well.
    ce_stub(cx, "textRotation", true);
    auto s = ParametersExt(args).try_get_string(0);
    if (!s) return avm2::fail(text_null_error("textRotation"));
    auto i = name_position(*s, kRotationNames);
    // Position 0 is "auto", a name the shared table holds because ElementFormat's textRotation
    // accepts it. Here it fails like an unknown name. If kRotation is reordered, this 0 must
    // follow.
    if (!i || *i == 0) return avm2::fail(text_value_error("textRotation"));
    record_mut<ContentElementRecord>(cx, self.as_object()).text_rotation = *i;
    return Value::undefined();
}

// Named arrays are needed because a string literal can't be a template argument, while the address
// of an object with static storage can. Names ending in P avoid a clash with the tables of the
// same stem: kDigitCase is the list of names, kDigitCaseP the property name used in errors.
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

namespace format_hosts {

// The records and enumerations the format classes' accessors are made of.
using R = ElementFormatRecord;
// K, KD and KT each go with one record alias: R, D and T. The accessors take both as separate
// arguments, so keep the pairs together when adding a property.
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
using D = FontDescriptionRecord;
constexpr auto KD = avm2::ObjectKind::FontDescriptionObject;
using DL = EnumOf<D, KD, &D::font_lookup>;
using T = TabStopRecord;
constexpr auto KT = avm2::ObjectKind::TabStopObject;
using TA = EnumOf<T, KT, &T::alignment>;

}  // namespace format_hosts

}  // namespace pennon_avm2_flash::engine

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash::engine;
using namespace pennon_avm2_flash::engine::format_hosts;
// Each allocator creates the record type that the accessors of its class look for by kind. An
// object allocated with another kind would fail their receiver test and read as undefined.
const InstanceAllocator flash_text_engine_ContentElement::allocator = &pennon_avm2_flash::engine::content_element_alloc;
const InstanceAllocator flash_text_engine_ElementFormat::allocator = &pennon_avm2_flash::engine::element_format_alloc;
const InstanceAllocator flash_text_engine_FontDescription::allocator =
    &pennon_avm2_flash::engine::font_description_alloc;
const InstanceAllocator flash_text_engine_TabStop::allocator = &pennon_avm2_flash::engine::tab_stop_alloc;
// alignmentBaseline and dominantBaseline share one table and differ only in the record field and
// in the name refused below.
const NativeMethod flash_text_engine_ElementFormat::get_alignmentBaseline = &E::get<&kBaselineNames>;
const NativeMethod flash_text_engine_ElementFormat::set_alignmentBaseline =
    &E::set<&kBaselineNames, kAlignmentBaseline>;
const NativeMethod flash_text_engine_ElementFormat::get_dominantBaseline = &ED::get<&kBaselineNames>;
// 6 is the position of "useDominantBaseline" in kBaseline. It is fine for alignmentBaseline, but
// the dominant baseline can't refer to itself. The number must follow if that table changes.
const NativeMethod flash_text_engine_ElementFormat::set_dominantBaseline =
    &ED::set<&kBaselineNames, kDominantBaseline, 6>;
const NativeMethod flash_text_engine_ElementFormat::get_breakOpportunity = &EB::get<&kBreakNames>;
const NativeMethod flash_text_engine_ElementFormat::set_breakOpportunity = &EB::set<&kBreakNames, kBreakOpportunity>;
const NativeMethod flash_text_engine_ElementFormat::get_digitCase = &EC::get<&kDigitCaseNames>;
const NativeMethod flash_text_engine_ElementFormat::set_digitCase = &EC::set<&kDigitCaseNames, kDigitCaseP>;
const NativeMethod flash_text_engine_ElementFormat::get_digitWidth = &EW::get<&kDigitWidthNames>;
const NativeMethod flash_text_engine_ElementFormat::set_digitWidth = &EW::set<&kDigitWidthNames, kDigitWidthP>;
const NativeMethod flash_text_engine_ElementFormat::get_kerning = &EK::get<&kKerningNames>;
const NativeMethod flash_text_engine_ElementFormat::set_kerning = &EK::set<&kKerningNames, kKerningP>;
const NativeMethod flash_text_engine_ElementFormat::get_ligatureLevel = &EL::get<&kLigatureNames>;
const NativeMethod flash_text_engine_ElementFormat::set_ligatureLevel = &EL::set<&kLigatureNames, kLigatureLevel>;
const NativeMethod flash_text_engine_ElementFormat::get_textRotation = &ER::get<&kRotationNames>;
// No name is refused, so "auto" is accepted here, and as position 0 it is also the default.
// ContentElement's setter of the same name rejects it.
const NativeMethod flash_text_engine_ElementFormat::set_textRotation = &ER::set<&kRotationNames, kTextRotation>;
const NativeMethod flash_text_engine_ElementFormat::get_typographicCase = &ET::get<&kTypographicCaseNames>;
const NativeMethod flash_text_engine_ElementFormat::set_typographicCase =
    &ET::set<&kTypographicCaseNames, kTypographicCase>;
const NativeMethod flash_text_engine_ElementFormat::get_alpha = &get_number<R, K, &R::alpha>;
const NativeMethod flash_text_engine_ElementFormat::set_alpha = &set_number<R, K, &R::alpha, NumRule::Alpha>;
const NativeMethod flash_text_engine_ElementFormat::get_baselineShift = &get_number<R, K, &R::baseline_shift>;
// Plain stores the converted number untouched, so NaN, infinities and negative shifts are all
// kept.
const NativeMethod flash_text_engine_ElementFormat::set_baselineShift =
    &set_number<R, K, &R::baseline_shift, NumRule::Plain>;
const NativeMethod flash_text_engine_ElementFormat::get_fontSize = &get_number<R, K, &R::font_size>;
// A size of -1 is an error and leaves the old size, while NaN becomes 0.
const NativeMethod flash_text_engine_ElementFormat::set_fontSize =
    &set_number<R, K, &R::font_size, NumRule::NonNegativeNanZero>;
const NativeMethod flash_text_engine_ElementFormat::get_trackingLeft = &get_number<R, K, &R::tracking_left>;
// Tracking may be negative: -2 is stored as -2, and only NaN is changed, to 0.
const NativeMethod flash_text_engine_ElementFormat::set_trackingLeft =
    &set_number<R, K, &R::tracking_left, NumRule::NanZero>;
const NativeMethod flash_text_engine_ElementFormat::get_trackingRight = &get_number<R, K, &R::tracking_right>;
const NativeMethod flash_text_engine_ElementFormat::set_trackingRight =
    &set_number<R, K, &R::tracking_right, NumRule::NanZero>;
const NativeMethod flash_text_engine_ElementFormat::get_color = &ef_get_color;
const NativeMethod flash_text_engine_ElementFormat::set_color = &ef_set_color;
const NativeMethod flash_text_engine_ElementFormat::get_fontDescription = &ef_get_font_description;
const NativeMethod flash_text_engine_ElementFormat::set_fontDescription = &ef_set_font_description;
const NativeMethod flash_text_engine_ElementFormat::get_locale = &get_string<R, K, &R::locale>;
const NativeMethod flash_text_engine_ElementFormat::set_locale = &set_string<R, K, &R::locale, kLocale>;
const NativeMethod flash_text_engine_ElementFormat::get_locked = &get_bool<R, K, &R::locked>;
const NativeMethod flash_text_engine_ElementFormat::set_locked = &set_bool<R, K, &R::locked>;
const NativeMethod flash_text_engine_FontDescription::get_fontName = &get_string<D, KD, &D::font_name>;
const NativeMethod flash_text_engine_FontDescription::set_fontName = &set_string<D, KD, &D::font_name, kFontName>;
// The pair order is the false name, then the true name. bold starts false, so a new description
// reads "normal".
const NativeMethod flash_text_engine_FontDescription::get_fontWeight =
    &fd_get_pair<&D::bold, kNormal, kBold, kFontWeight>;
const NativeMethod flash_text_engine_FontDescription::set_fontWeight =
    &fd_set_pair<&D::bold, kNormal, kBold, kFontWeight>;
const NativeMethod flash_text_engine_FontDescription::get_fontPosture =
    &fd_get_pair<&D::italic, kNormal, kItalic, kFontPosture>;
const NativeMethod flash_text_engine_FontDescription::set_fontPosture =
    &fd_set_pair<&D::italic, kNormal, kItalic, kFontPosture>;
// The true name is "cff" and the flag starts true, so the default is "cff" and not "normal".
const NativeMethod flash_text_engine_FontDescription::get_renderingMode =
    &fd_get_pair<&D::cff, kNormal, kCff, kRenderingMode>;
const NativeMethod flash_text_engine_FontDescription::set_renderingMode =
    &fd_set_pair<&D::cff, kNormal, kCff, kRenderingMode>;
const NativeMethod flash_text_engine_FontDescription::get_cffHinting =
    &fd_get_pair<&D::horizontal_stem, kNone, kHorizontalStem, kCffHinting>;
// "none" stores false and "horizontalStem" stores true, which is also the starting value.
const NativeMethod flash_text_engine_FontDescription::set_cffHinting =
    &fd_set_pair<&D::horizontal_stem, kNone, kHorizontalStem, kCffHinting>;
const NativeMethod flash_text_engine_FontDescription::get_fontLookup = &DL::get<&kFontLookupNames>;
const NativeMethod flash_text_engine_FontDescription::set_fontLookup = &DL::set<&kFontLookupNames, kFontLookup>;
const NativeMethod flash_text_engine_FontDescription::get_locked = &get_bool<D, KD, &D::locked>;
const NativeMethod flash_text_engine_FontDescription::set_locked = &set_bool<D, KD, &D::locked>;
const NativeMethod flash_text_engine_TabStop::get_alignment = &TA::get<&kTabAlignmentNames>;
const NativeMethod flash_text_engine_TabStop::set_alignment = &TA::set<&kTabAlignmentNames, kAlignment>;
const NativeMethod flash_text_engine_TabStop::get_position = &get_number<T, KT, &T::position>;
// A negative position is an error, but NaN is stored, unlike fontSize, which turns it into 0.
const NativeMethod flash_text_engine_TabStop::set_position = &set_number<T, KT, &T::position, NumRule::NonNegative>;
// Reads as null until a token is set; afterwards the setter accepts other strings but not null.
const NativeMethod flash_text_engine_TabStop::get_decimalAlignmentToken =
    &get_string<T, KT, &T::decimal_alignment_token>;
const NativeMethod flash_text_engine_TabStop::set_decimalAlignmentToken =
    &set_string<T, KT, &T::decimal_alignment_token, kDecimalToken>;
const NativeMethod flash_text_engine_ContentElement::get_text = &ce_get_text;
const NativeMethod flash_text_engine_ContentElement::get_rawText = &ce_get_raw_text;
const NativeMethod flash_text_engine_ContentElement::get_textBlock = &ce_stubbed<0, kTextBlock>;
// -1 is passed through as the integer result; the 0 given for textBlock and groupElement means
// null.
const NativeMethod flash_text_engine_ContentElement::get_textBlockBeginIndex = &ce_stubbed<-1, kTextBlockBeginIndex>;
const NativeMethod flash_text_engine_ContentElement::get_groupElement = &ce_stubbed<0, kGroupElement>;
const NativeMethod flash_text_engine_ContentElement::get_elementFormat = &ce_get_element_format;
const NativeMethod flash_text_engine_ContentElement::set_elementFormat = &ce_set_element_format;
const NativeMethod flash_text_engine_ContentElement::get_eventMirror = &ce_get_event_mirror;
const NativeMethod flash_text_engine_ContentElement::set_eventMirror = &ce_set_event_mirror;
const NativeMethod flash_text_engine_ContentElement::get_textRotation = &ce_get_text_rotation;
const NativeMethod flash_text_engine_ContentElement::set_textRotation = &ce_set_text_rotation;
}  // namespace pennon_core::avm2::natives
