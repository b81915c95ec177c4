/*
 * Implements the String natives that work on plain text, without patterns. Most turn the receiver
 * into text with receiver_text, bring their numeric arguments into the range 0 to length with one
 * of two index helpers, and then cut, search or map that text. charAt and charCodeAt differ: they
 * give undefined for a receiver that is not a string. Cutting goes through cx.strings.substring,
 * while concat builds a new buffer after checking its length and, for large results, asking for
 * memory. find_from is the forward search, also used by the pattern methods.
 */
#include "core/avm2/globals/string.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/globals/string_case.hpp"
#include "core/avm2/native_tables.hpp"
#include "core/avm2/outside_growth.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/run/parameters_ext.hpp"
#include "memory/alloc_admission.hpp"
#include "wstr/edit.hpp"
#include "wstr/utils.hpp"

namespace pennon_core::avm2::globals {

namespace {

// Texts this large ask memory admission before their buffer is made.
constexpr uint64_t kAdmitTextFrom = uint64_t{1} << 20;

// A declared Number parameter (its default when the call left it out).
double number_at(std::span<const Value> args, size_t i, double missing) {
    // The default stands in only for an argument that is absent; one that was passed, even
    // undefined, goes through get_f64.
    return i < args.size() ? ParametersExt(args).get_f64(i) : missing;
}

// A declared String parameter: nothing for null.
std::optional<AvmString> string_at(Context& cx, std::span<const Value> args, size_t i) {
    // An absent argument searches for the word itself, so "undefined".indexOf() gives 0.
    if (i >= args.size()) return AvmString::new_ascii_static(cx.mc(), "undefined");
    return ParametersExt(args).try_get_string(i);
}

// Strings pass straight through; any other receiver is converted, which can fail or run script, so
// callers do this first.
Result<AvmString> receiver_text(Context& cx, Value self) {
    if (self.is_string()) return self.as_string();
    return to_string_full(*cx.machine, self);
}

// Start of slice and substr, ends of slice: negative counts from the end.
uint32_t relative_index(double x, uint32_t len) {
    // With length 5, -2 gives 3 and -9 gives 0. A value between -1 and 0 misses this branch and
    // truncates to 0 below.
    if (x <= -1) {
        if (std::isinf(x)) return 0;
        const double at = len + std::trunc(x);
        return at < 0 ? 0 : static_cast<uint32_t>(at);
    }
    // NaN must leave before the clamp, since casting it to an integer is undefined.
    if (std::isnan(x)) return 0;
    if (std::isinf(x)) return len;
    return static_cast<uint32_t>(std::clamp(std::trunc(x), 0.0, static_cast<double>(len)));
}

// Ends of substring and the start of indexOf.
uint32_t clamped_index(double x, uint32_t len) {
    // Negative values become 0 here instead of counting from the end: with length 5, -2 gives 0
    // and 7 gives 5. Only positive infinity can reach the next test.
    if (std::isnan(x) || x < 0) return 0;
    if (std::isinf(x)) return len;
    return static_cast<uint32_t>(std::min(std::trunc(x), static_cast<double>(len)));
}

Value index_value(uint64_t i) {
    return i < 0x8000'0000u ? Value::integer(static_cast<int32_t>(i)) : Value::number(static_cast<double>(i));
}

// Builds one 16-bit unit per argument and drops higher bits: 65601 is 0x10041, so it gives 0x41,
// "A". No arguments give the empty string.
Result<Value> from_char_code(Context& cx, Value, std::span<const Value> args) {
    const ConvertContext conv{cx.strings, cx.swf_version};
    WString out;
    std::optional<uint16_t> only;
    for (const Value& v : args) {
        uint32_t u;
        // Numeric values are coerced directly; the full conversion is kept for the others because
        // it can call into script and fail.
        if (v.is_numeric()) {
            u = coerce_to_u32(v, conv);
        } else {
            auto d = PENNON_TRY(to_number_full(*cx.machine, v));
            u = f64_to_u32(d);
        }
        if (args.size() == 1) only = static_cast<uint16_t>(u);
        out.push(static_cast<uint16_t>(u));
    }
    // A single unit comes from make_char rather than from a newly built string.
    if (only) return Value::string(cx.strings.make_char(*only));
    return Value::string(AvmString::make(cx.mc(), std::move(out)));
}

Result<Value> char_at(Context& cx, Value self, std::span<const Value> args) {
    if (!self.is_string()) return Value::undefined();
    const AvmString s = self.as_string();
    const double x = number_at(args, 0, 0);
    // Any negative position is outside the text, even -0.5, which would otherwise truncate to 0.
    // NaN counts as position 0.
    if (x < 0) return Value::string(cx.strings.common().empty());
    const double i = std::isnan(x) ? 0 : std::trunc(x);
    // Compared as doubles before the cast, so infinity and huge positions also end here.
    if (i >= s.len()) return Value::string(cx.strings.common().empty());
    return Value::string(cx.strings.make_char(s.as_wstr().at(static_cast<uint32_t>(i))));
}

// Follows the position rules of char_at, but a position outside the text gives NaN and a hit gives
// the unit's numeric value.
Result<Value> char_code_at(Context&, Value self, std::span<const Value> args) {
    if (!self.is_string()) return Value::undefined();
    const AvmString s = self.as_string();
    const double x = number_at(args, 0, 0);
    if (x < 0) return Value::number(std::nan(""));
    const double i = std::isnan(x) ? 0 : std::trunc(x);
    if (i >= s.len()) return Value::number(std::nan(""));
    return Value::integer(s.as_wstr().at(static_cast<uint32_t>(i)));
}

// The error for a text that is too long or whose memory is refused; callers wrap it in fail.
Error out_of_memory() { return Error::make(ErrorClass::Error, 1000, {}); }

Result<Value> concat(Context& cx, Value self, std::span<const Value> args) {
    auto text = PENNON_TRY(receiver_text(cx, self));
    // The common single argument needs no list of parts: admitted_concat joins the two or returns
    // nothing when it cannot.
    if (args.size() == 1) {
        auto t = PENNON_TRY(to_string_full(*cx.machine, args[0]));
        auto joined = admitted_concat(cx.mc(), text, t);
        if (!joined) return fail(out_of_memory());
        return Value::string(*joined);
    }
    // Every text first, then one buffer of their whole length, admitted once:
    // appending them one by one copies the text so far for each of them.
    std::vector<AvmString> parts;
    parts.reserve(args.size() + 1);
    parts.push_back(text);
    uint64_t total = text.len();
    bool wide = text.as_wstr().is_wide();
    for (const Value& v : args) {
        auto t = PENNON_TRY(to_string_full(*cx.machine, v));
        total += t.len();
        // Tested after each part, so conversion stops at the first argument that takes the result
        // past the longest string.
        if (total > WStr::MAX_LEN) return fail(out_of_memory());
        // One wide part makes the whole result wide, which doubles the bytes counted below.
        wide = wide || t.as_wstr().is_wide();
        parts.push_back(t);
    }
    // The threshold is in bytes: 600,000 units need 1,200,000 bytes when wide and ask for
    // admission, but as 8-bit text they stay under 1,048,576 and do not.
    const uint64_t bytes = wide ? 2 * total : total;
    if (bytes >= kAdmitTextFrom && !pennon_memory::alloc_admission::admits_weighed(
                                       bytes, pennon_memory::alloc_admission::Kind::Needed, "the text of a concat"))
        return fail(out_of_memory());
    // The views point into the strings held by parts, so parts must stay alive and unchanged until
    // the join is done.
    std::vector<WStr> views;
    views.reserve(parts.size());
    for (const AvmString& p : parts) views.push_back(p.as_wstr());
    auto joined = pennon_wstr::ops::str_join_checked(views, WStr());
    if (!joined) return fail(out_of_memory());
    return Value::string(AvmString::make(cx.mc(), std::move(*joined)));
}

Result<Value> index_of(Context& cx, Value self, std::span<const Value> args) {
    auto text = PENNON_TRY(receiver_text(cx, self));
    const auto needle = string_at(cx, args, 0);
    // A null needle is never found, not even in the text "null".
    if (!needle) return Value::integer(-1);
    const WStr s = text.as_wstr();
    // A start past the end is pulled back to the length, where only an empty needle can match:
    // "abc".indexOf("", 9) gives 3.
    const uint32_t start = clamped_index(number_at(args, 1, 0), s.len());
    const auto at = find_from(s, needle->as_wstr(), start);
    return at ? index_value(*at) : Value::integer(-1);
}

// Searches backwards for the last place at or before the start index where the needle fits. The
// start is turned into a limit on where a match may end, and the scan goes down from there.
Result<Value> last_index_of(Context& cx, Value self, std::span<const Value> args) {
    auto text = PENNON_TRY(receiver_text(cx, self));
    const auto needle_s = string_at(cx, args, 0);
    if (!needle_s) return Value::integer(-1);
    const WStr s = text.as_wstr(), needle = needle_s->as_wstr();
    const double x = number_at(args, 1, 2147483647.0);
    uint64_t limit;
    // NaN and positive infinity search the whole text, while negative infinity and anything that
    // truncates below 0 find nothing.
    if (std::isnan(x) || x == INFINITY) {
        limit = s.len();
    } else {
        if (x == -INFINITY) return Value::integer(-1);
        const int32_t start = static_cast<int32_t>(std::trunc(std::clamp(x, -2147483648.0, 2147483647.0)));
        if (start < 0) return Value::integer(-1);
        // A match starting at start ends at start plus the needle's length. For "abcabc", needle
        // "abc" and start 2, the limit is 5, so positions 2, 1 and 0 are tried and the answer is
        // 0.
        limit = static_cast<uint32_t>(static_cast<uint32_t>(start) + needle.len());
    }
    const uint64_t window = std::min<uint64_t>(limit, s.len());
    // Keeps the unsigned subtraction in the loop from wrapping.
    if (needle.len() > window) return Value::integer(-1);
    // The counter starts one too high and drops in the test, so position 0 is still tried without
    // going below zero.
    for (uint64_t i = window - needle.len() + 1; i-- > 0;) {
        uint32_t k = 0;
        while (k < needle.len() && s.at(static_cast<uint32_t>(i) + k) == needle.at(k)) ++k;
        if (k == needle.len()) return index_value(i);
    }
    return Value::integer(-1);
}

Result<Value> locale_compare(Context& cx, Value self, std::span<const Value> args) {
    auto text = PENNON_TRY(receiver_text(cx, self));
    const Value other = args.empty() ? Value::undefined() : args[0];
    if (cx.swf_version <= 10 && other.is_nullish()) return Value::integer(text.is_empty() ? 1 : 0);
    auto o = PENNON_TRY(to_string_full(*cx.machine, other));
    const WStr a = text.as_wstr(), b = o.as_wstr();
    const uint32_t n = std::min(a.len(), b.len());
    // The first differing unit decides, and the result is the distance, not just a sign: "a"
    // against "c" gives -2. If one text begins the other, the shorter sorts first.
    for (uint32_t i = 0; i < n; ++i)
        if (a.at(i) != b.at(i)) return Value::integer(static_cast<int32_t>(a.at(i)) - static_cast<int32_t>(b.at(i)));
    return Value::integer(a.len() < b.len() ? -1 : (a.len() > b.len() ? 1 : 0));
}

Result<Value> slice(Context& cx, Value self, std::span<const Value> args) {
    auto text = PENNON_TRY(receiver_text(cx, self));
    const uint32_t len = text.len();
    // Both ends may count from the end: "hello".slice(-3, -1) becomes 2 and 4, giving "ll". Ends
    // in the wrong order give the empty string and are not swapped.
    const uint32_t a = relative_index(number_at(args, 0, 0), len),
                   b = relative_index(number_at(args, 1, 2147483647.0), len);
    if (a >= b) return Value::string(cx.strings.common().empty());
    return Value::string(cx.strings.substring(text, a, b));
}

// The second argument is a length, which is brought to a whole, non-negative number before being
// added to the start.
Result<Value> substr(Context& cx, Value self, std::span<const Value> args) {
    auto text = PENNON_TRY(receiver_text(cx, self));
    const uint32_t len = text.len();
    const uint32_t a = relative_index(number_at(args, 0, 0), len);
    double n = number_at(args, 1, 2147483647.0);
    // NaN would fail every comparison below and reach the final cast, so it becomes 0 first.
    if (std::isnan(n)) n = 0;
    if (n > 2147483647.0) n = 2147483647.0;
    if (n == -INFINITY) {
        n = 0;
    } else if (n <= -1) {
        // A negative length is taken from the whole text's length: "hello".substr(1, -2) gets
        // length 3 and gives "ell". If start plus that length reaches the end, the result is
        // empty.
        n = std::max(0.0, std::trunc(len + n));
        if (a + n >= len) return Value::string(cx.strings.common().empty());
    } else if (n < 0) {
        n = 0;
    } else {
        n = std::trunc(n);
    }
    // The sum is made in double and capped at the text's length, so the default length cannot
    // overflow the cast.
    const uint32_t end = static_cast<uint32_t>(std::min<double>(a + n, len));
    if (end <= a) return Value::string(cx.strings.common().empty());
    return Value::string(cx.strings.substring(text, a, end));
}

Result<Value> substring(Context& cx, Value self, std::span<const Value> args) {
    auto text = PENNON_TRY(receiver_text(cx, self));
    const uint32_t len = text.len();
    // Ends given in the wrong order are swapped below, so "hello".substring(4, 1) gives "ell", as
    // (1, 4) does.
    const uint32_t a = clamped_index(number_at(args, 0, 0), len),
                   b = clamped_index(number_at(args, 1, 2147483647.0), len);
    if (a == b) return Value::string(cx.strings.common().empty());
    return Value::string(cx.strings.substring(text, std::min(a, b), std::max(a, b)));
}

template <bool Upper>
Result<Value> to_case(Context& cx, Value self, std::span<const Value>) {
    auto text = PENNON_TRY(receiver_text(cx, self));
    return Value::string(
        map_case(cx.mc(), text, Upper ? &pennon_wstr::utils::swf_to_uppercase : &pennon_wstr::utils::swf_to_lowercase));
}

}  // namespace
// Compares unit by unit at each position and returns an index into the whole of hay, not relative
// to from. An empty needle matches at from as long as from is not past the end.
std::optional<uint32_t> find_from(WStr hay, WStr needle, uint32_t from) {
    // Without this a long needle would still be turned down by the loop, but only after the sum;
    // here it leaves at once.
    if (needle.len() > hay.len()) return std::nullopt;
    for (uint32_t i = from; i + needle.len() <= hay.len(); ++i) {
        uint32_t k = 0;
        while (k < needle.len() && hay.at(i + k) == needle.at(k)) ++k;
        if (k == needle.len()) return i;
    }
    return std::nullopt;
}

}  // namespace pennon_core::avm2::globals

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace globals;
const NativeMethod String::AS3_charAt = &char_at;
const NativeMethod String::AS3_charCodeAt = &char_code_at;
const NativeMethod String::AS3_concat = &pennon_core::avm2::globals::concat;
const NativeMethod String::AS3_indexOf = &index_of;
const NativeMethod String::AS3_lastIndexOf = &last_index_of;
const NativeMethod String::AS3_localeCompare = &locale_compare;
const NativeMethod String::AS3_slice = &pennon_core::avm2::globals::slice;
const NativeMethod String::AS3_substr = &pennon_core::avm2::globals::substr;
const NativeMethod String::AS3_substring = &pennon_core::avm2::globals::substring;
const NativeMethod String::AS3_toLowerCase = &to_case<false>;
const NativeMethod String::AS3_toUpperCase = &to_case<true>;
// The locale forms use the same tables as the plain ones, so the user's locale has no effect.
const NativeMethod String::AS3_toLocaleLowerCase = &to_case<false>;
const NativeMethod String::AS3_toLocaleUpperCase = &to_case<true>;
const NativeMethod String::AS3_fromCharCode = &from_char_code;
}  // namespace pennon_core::avm2::natives
