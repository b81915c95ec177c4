/*
 * Turns native calls on a RegExp object into work on the matcher held inside it. Natives reach
 * that matcher through reg_exp_of, which doubles as the type test, so a wrong receiver gets
 * undefined instead of an error. exec and test share find, which alone applies the rule that
 * last_index counts only for global expressions. exec then shapes the hit with match_array, which
 * String's match uses too. The constants at the end bind these functions to the native table.
 */
#include "core/avm2/globals/reg_exp.hpp"

#include <vector>

#include "core/avm2/allocators.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/native_args.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/script_object.hpp"

namespace pennon_core::avm2::globals {

namespace {

// Up to 2147483647 the index fits an int; 2147483648 and above become a Number, since the cast to
// int32_t would change the value.
Value index_value(uint64_t i) {
    return i < 0x8000'0000u ? Value::integer(static_cast<int32_t>(i)) : Value::number(static_cast<double>(i));
}

Result<Value> init(Context& cx, Value self, std::span<const Value> args) {
    RegExp* re = reg_exp_of(cx, self);
    if (!re) return Value::undefined();
    const Value pattern = arg(args, 0), flags = arg(args, 1);
    // Copying from another RegExp takes its source and flags but not its last_index. Flags given
    // beside a RegExp pattern are an error, even an empty string; only undefined passes.
    if (RegExp* from = reg_exp_of(cx, pattern)) {
        if (!flags.is_undefined()) return fail(type_error(1100, {}));
        const AvmString source = from->source();
        const uint8_t bits = from->flags();
        re = reg_exp_of(cx, self);
        re->set_source(source);
        re->set_flags(bits);
        return Value::undefined();
    }
    // Both conversions finish before the object is touched, so an error in either leaves the old
    // source and flags in place.
    AvmString source = cx.strings.common().empty();
    if (!pattern.is_undefined()) {
        auto s = PENNON_TRY(to_string_full(machine(cx), pattern));
        source = s;
    }
    uint8_t bits = 0;
    if (!flags.is_undefined()) {
        auto s = PENNON_TRY(to_string_full(machine(cx), flags));
        bits = RegExpFlags::from_text(s.as_wstr());
    }
    // Converting an object to text can run script, so the matcher is taken afresh before it is
    // written.
    re = reg_exp_of(cx, self);
    re->set_source(source);
    re->set_flags(bits);
    return Value::undefined();
}

// One body serves the five flag getters; Bit picks the flag when the table below instantiates it.
template <uint8_t Bit>
Result<Value> flag(Context& cx, Value self, std::span<const Value>) {
    RegExp* re = reg_exp_of(cx, self);
    if (!re) return Value::undefined();
    return Value::boolean((re->flags() & Bit) != 0);
}

Result<Value> source(Context& cx, Value self, std::span<const Value>) {
    RegExp* re = reg_exp_of(cx, self);
    if (!re) return Value::undefined();
    return Value::string(re->source());
}

Result<Value> get_last_index(Context& cx, Value self, std::span<const Value>) {
    RegExp* re = reg_exp_of(cx, self);
    if (!re) return Value::undefined();
    return index_value(re->last_index);
}

Result<Value> set_last_index(Context& cx, Value self, std::span<const Value> args) {
    RegExp* re = reg_exp_of(cx, self);
    if (!re) return Value::undefined();
    // Widening goes through int64_t, so a negative int keeps its sign bits: -1 is stored as the
    // largest uint64_t.
    const int32_t i = args.empty() ? 0 : args[0].as_integer();
    re->last_index = static_cast<uint64_t>(static_cast<int64_t>(i));
    return Value::undefined();
}

// The text exec and test search: null is the text "null".
AvmString text_arg(Context& cx, std::span<const Value> args) {
    // Only strings are searched as they stand. Numbers, objects and undefined are not converted;
    // they all search the empty text.
    const Value v = arg(args, 0);
    if (v.is_string()) return v.as_string();
    if (v.is_null()) return AvmString::new_ascii_static(cx.mc(), "null");
    return cx.strings.common().empty();
}

// The caller must have checked that self is a RegExp, because the pointer is used without a test.
// A non-global expression starts at 0 and leaves last_index alone. A global one continues where
// the last hit ended, and a miss does not reset the position here.
std::optional<RegExpMatch> find(Context& cx, Value self, AvmString text) {
    RegExp* re = reg_exp_of(cx, self);
    const uint64_t start = re->global() ? re->last_index : 0;
    auto match = re->find_utf16_match(text, start);
    if (match && re->global()) re->last_index = match->end();
    return match;
}

Result<Value> exec(Context& cx, Value self, std::span<const Value> args) {
    if (!reg_exp_of(cx, self)) return Value::undefined();
    const AvmString text = text_arg(cx, args);
    const auto match = find(cx, self, text);
    if (!match) return Value::null();
    return match_array(machine(cx), text, *match);
}

Result<Value> test(Context& cx, Value self, std::span<const Value> args) {
    if (!reg_exp_of(cx, self)) return Value::undefined();
    return Value::boolean(find(cx, self, text_arg(cx, args)).has_value());
}

// RegExp(r) of one RegExp gives it back; otherwise a new one.
Result<Value> call(Context& cx, Value cls, std::span<const Value> args) {
    // With exactly one RegExp argument the same object comes back, not a copy. A second argument,
    // even undefined, leads to construction.
    if (args.size() == 1 && reg_exp_of(cx, args[0])) return args[0];
    return construct_value(machine(cx), cls, args);
}
}  // namespace

// The kind test is what makes the static_cast valid. The pointer leads into the object's own data,
// so the caller does not own it.
RegExp* reg_exp_of(Context& cx, Value v) {
    if (!v.is_object() || v.as_object().kind != ObjectKind::RegExpObject) return nullptr;
    return &static_cast<RegExpObjectData&>(v.as_object().ptr.write(cx.mc())).re;
}

Value match_array(Avm2& m, AvmString text, const RegExpMatch& match) {
    Context& cx = m.cx;
    std::vector<Value> items;
    items.reserve(match.groups.size() + 1);
    items.push_back(Value::string(cx.strings.substring(text, match.start(), match.end())));
    for (const auto& g : match.groups)
        items.push_back(g ? Value::string(cx.strings.substring(text, g->first, g->second)) : Value::undefined());
    const Object a = new_array(m, std::move(items));
    for (const auto& [name, group] : match.names) {
        // Named groups carry numbers from 1 while groups is indexed from 0, so group 2 is
        // groups[1]. The conditional yields a temporary optional, which the const reference keeps
        // alive for this round.
        const auto& g = group >= 1 && group <= match.groups.size() ? match.groups[group - 1] : std::nullopt;
        // A named group that took no part reads as the empty string, whereas its numbered entry
        // above is undefined.
        const Value v = g ? Value::string(cx.strings.substring(text, g->first, g->second))
                          : Value::string(cx.strings.common().empty());
        // Each char of the name becomes one 16-bit unit; the key is interned because it is used as
        // a property name.
        const WString key = WString::from_buf(std::vector<uint16_t>(name.begin(), name.end()));
        set_dynamic_property(cx.mc(), a, cx.strings.intern_wstr(key.as_wstr()), v);
    }
    set_dynamic_property(cx.mc(), a, cx.strings.intern_wstr(WStr::from_latin1("index")), index_value(match.start()));
    set_dynamic_property(cx.mc(), a, cx.strings.intern_wstr(WStr::from_latin1("input")), Value::string(text));
    return Value::object(a);
}
NativeCallHandler reg_exp_call_handler() noexcept { return &call; }

}  // namespace pennon_core::avm2::globals

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace globals;
// The qualified name is needed: inside this initializer a plain init would find the member
// RegExp::init itself.
const NativeMethod RegExp::init = &pennon_core::avm2::globals::init;
const NativeMethod RegExp::get_source = &source;
const NativeMethod RegExp::get_global = &flag<RegExpFlags::GLOBAL>;
const NativeMethod RegExp::get_ignoreCase = &flag<RegExpFlags::IGNORE_CASE>;
const NativeMethod RegExp::get_multiline = &flag<RegExpFlags::MULTILINE>;
const NativeMethod RegExp::get_dotall = &flag<RegExpFlags::DOTALL>;
const NativeMethod RegExp::get_extended = &flag<RegExpFlags::EXTENDED>;
const NativeMethod RegExp::get_lastIndex = &get_last_index;
const NativeMethod RegExp::set_lastIndex = &set_last_index;
const NativeMethod RegExp::AS3_exec = &exec;
const NativeMethod RegExp::AS3_test = &test;
const NativeCallHandler RegExp::call_handler = &globals::call;
}  // namespace pennon_core::avm2::natives
