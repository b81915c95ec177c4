// flash.globalization.Collator: the options kept on the object; only
// ignoreCase changes a comparison.
#include "core/avm2/globals/collator.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/native_call.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/service_allocators.hpp"
#include "core/avm2/vector_object.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stub.hpp"

namespace pennon_avm2_flash {
namespace {

using avm2::Context;
using avm2::ParametersExt;
using avm2::Result;
using avm2::Value;
using Args = std::span<const Value>;

constexpr std::string_view kCollator = "flash.globalization.Collator";
constexpr std::string_view kLocaleRules = "diacritics and locale-specific rules";

// Writable access to the state kept on the object. The cast is unchecked, so self must be an
// object that really carries a CollatorPayload. Changes go through write(cx.mc()); plain lookups
// use read() below.
avm2::CollatorPayload& payload(Context& cx, Value self) {
    return static_cast<avm2::PayloadObjectData<avm2::CollatorPayload>&>(self.as_object().ptr.write(cx.mc())).payload;
}

const avm2::CollatorPayload& read(Value self) { return avm2::payload_of<avm2::CollatorPayload>(self.as_object()); }

void stub_method(Context& cx, std::string_view member, std::optional<std::string_view> note = std::nullopt) {
    update_context(cx).stubs.encounter(pennon_core::Stub::avm2_method(kCollator, member, note));
}

// Accepts "sorting" and "matching" as the initial mode and fails with ArgumentError 1508 on any
// other text. The payload is touched after all checks, so a rejected call stores nothing.
Result<Value> ctor(Context& cx, Value self, Args args) {
    update_context(cx).stubs.encounter(pennon_core::Stub::avm2_constructor(kCollator, "platform-dependent behavior"));
    const ParametersExt p(args);
    auto locale = PENNON_TRY(p.get_non_null_string(0, "requestedLocaleIDName"));
    auto mode = PENNON_TRY(p.get_non_null_string(1, "initialMode"));
    const std::string m = utf8(mode);
    if (m != "sorting" && m != "matching")
        return avm2::fail(
            avm2::Error::make(avm2::ErrorClass::ArgumentError, 1508, {pennon_wstr::WStr::from_latin1("initialMode")}));
    auto& c = payload(cx, self);
    c.requested_locale = utf8(locale);
    // 31 is binary 011111, which turns on options 0 to 4, from ignoreCase to ignoreSymbols, and
    // leaves numericComparison at bit 5 off. "sorting" keeps the payload's initial options. The
    // mask depends on the bit numbers used in the table at the end.
    if (m == "matching") c.options = 31;
    return Value::undefined();
}

// Returns a new String vector with the single entry "en-US", the same name that actual_locale
// reports whatever locale was requested.
Result<Value> available_locales(Context& cx, Value, Args) {
    stub_method(cx, "getAvailableLocaleIDNames");
    const auto vector = cx.system_classes.get(avm2::SystemClass::Vector);
    auto cls = PENNON_TRY(avm2::vector_application(*cx.machine, vector, cx.class_defs.string));
    avm2::VectorStorage storage{{string_value(cx, "en-US")}, cx.class_defs.string, false};
    return Value::object(avm2::vector_from_storage(cx, cls, std::move(storage)));
}

Result<Value> actual_locale(Context& cx, Value, Args) {
    update_context(cx).stubs.encounter(pennon_core::Stub::avm2_getter(kCollator, "actualLocaleIDName"));
    return string_value(cx, "en-US");
}

Result<Value> requested_locale(Context& cx, Value self, Args) { return string_value(cx, read(self).requested_locale); }

// Reports "unsupportedError" once any option setter has run, ignoreCase included; no code here
// resets the mark. Choosing "matching" in the constructor sets options directly and does not raise
// it.
Result<Value> last_status(Context& cx, Value self, Args) {
    return string_value(cx, read(self).unsupported ? "unsupportedError" : "noError");
}

// One function per option, told apart by its bit number. With options at 31, bit 4 reads true and
// bit 5 false.
template <int Bit>
Result<Value> get_option(Context&, Value self, Args) {
    return Value::boolean((read(self).options >> Bit) & 1);
}

// Any option but the comparison's own is kept without effect.
template <int Bit>
Result<Value> set_option(Context& cx, Value self, Args args) {
    auto& c = payload(cx, self);
    // Sets or clears one bit and leaves the others alone: clearing bit 0 of 31 gives 30. The
    // arithmetic is done in unsigned int, hence the cast back to eight bits.
    if (ParametersExt(args).get_bool(0)) c.options = static_cast<std::uint8_t>(c.options | (1u << Bit));
    else c.options = static_cast<std::uint8_t>(c.options & ~(1u << Bit));
    c.unsupported = true;
    return Value::undefined();
}

// Shared by compare and equals, so the two cannot disagree about a pair of strings. Bit 0,
// ignoreCase, is the one option handed to collate, which makes a "matching" collator ignore case
// from the start. The member name serves the stub report alone.
Result<int> compared(Context& cx, Value self, Args args, std::string_view member) {
    stub_method(cx, member, kLocaleRules);
    const ParametersExt p(args);
    auto a = PENNON_TRY(p.get_non_null_string(0, "string1"));
    auto b = PENNON_TRY(p.get_non_null_string(1, "string2"));
    return avm2::globals::collator::collate((read(self).options & 1) != 0, a.as_wstr(), b.as_wstr());
}

Result<Value> compare(Context& cx, Value self, Args args) {
    auto r = PENNON_TRY(compared(cx, self, args, "compare"));
    return Value::integer(r);
}

Result<Value> equals(Context& cx, Value self, Args args) {
    auto r = PENNON_TRY(compared(cx, self, args, "equals"));
    // Equality is a collation result of 0, so with ignoreCase on, strings differing just in case
    // count as equal.
    return Value::boolean(r == 0);
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const InstanceAllocator flash_globalization_Collator::allocator = &collator_allocator;
// Qualified because the bare name would find the member being defined; compare and equals below
// need the same.
const NativeMethod flash_globalization_Collator::ctor = &pennon_avm2_flash::ctor;
const NativeMethod flash_globalization_Collator::localeNames = &available_locales;
const NativeMethod flash_globalization_Collator::get_actualLocaleIDName = &actual_locale;
const NativeMethod flash_globalization_Collator::get_requestedLocaleIDName = &requested_locale;
const NativeMethod flash_globalization_Collator::get_lastOperationStatus = &last_status;
// The template argument is the option's bit. Getter and setter must use the same one, and bits 0
// to 4 must stay those covered by the constructor's mask of 31.
const NativeMethod flash_globalization_Collator::get_ignoreCase = &get_option<0>;
const NativeMethod flash_globalization_Collator::set_ignoreCase = &set_option<0>;
const NativeMethod flash_globalization_Collator::get_ignoreCharacterWidth = &get_option<1>;
const NativeMethod flash_globalization_Collator::set_ignoreCharacterWidth = &set_option<1>;
const NativeMethod flash_globalization_Collator::get_ignoreDiacritics = &get_option<2>;
const NativeMethod flash_globalization_Collator::set_ignoreDiacritics = &set_option<2>;
const NativeMethod flash_globalization_Collator::get_ignoreKanaType = &get_option<3>;
const NativeMethod flash_globalization_Collator::set_ignoreKanaType = &set_option<3>;
const NativeMethod flash_globalization_Collator::get_ignoreSymbols = &get_option<4>;
const NativeMethod flash_globalization_Collator::set_ignoreSymbols = &set_option<4>;
const NativeMethod flash_globalization_Collator::get_numericComparison = &get_option<5>;
const NativeMethod flash_globalization_Collator::set_numericComparison = &set_option<5>;
const NativeMethod flash_globalization_Collator::compare = &pennon_avm2_flash::compare;
const NativeMethod flash_globalization_Collator::equals = &pennon_avm2_flash::equals;
}  // namespace pennon_core::avm2::natives
