// String: the function and constructor, fromCharCode and the prototype's
// thirteen methods. Every method reads ToString(this) and never changes it;
// the pieces of split, substr, substring and slice share the source's buffer.
#include "core/avm1/globals/string.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "core/avm1/array_builder.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/split_fields.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/property_map.hpp"
#include "core/common/string_context.hpp"
#include "wstr/edit.hpp"
#include "wstr/ops.hpp"
#include "wstr/pattern.hpp"
#include "wstr/utils.hpp"

namespace pennon_core::avm1::globals::string {

namespace {

using pennon_wstr::WString;
namespace pattern = pennon_wstr::pattern;

// Since any object can be coerced, a method borrowed by another object works on that object's
// text.
Result<AvmString> this_string(Activation& a, Object this_obj) { return Value::object(this_obj).coerce_to_string(a); }

Result<int32_t> to_i32(Activation& a, std::span<const Value> args, size_t i) {
    const Value v = arg(args, i);
    // Positions are mostly numbers whose truncation fits: no conversion call.
    if (v.is_number()) {
        const double d = v.get_number();
        // The bounds are exclusive and one past the int32 range because the cast truncates toward
        // zero: -2147483648.5 still becomes -2147483648. NaN fails both comparisons and takes the
        // full conversion, as do numbers out of range.
        if (d > -2147483649.0 && d < 2147483648.0) return static_cast<int32_t>(d);
    }
    return v.coerce_to_i32(a);
}

// ToString of an argument, a text taken as it is without the call.
Result<AvmString> text_of(Activation& a, const Value& v) {
    if (v.is_string()) return v.get_string();
    return v.coerce_to_string(a);
}

// p against len: negative counts from the end.
int32_t normalise(int32_t p, int32_t len) {
    // With len 5, -2 gives 3, -9 gives 0 and 7 gives 5, so the result lies in 0..len.
    if (p < 0) return std::max(static_cast<int32_t>(int64_t{len} + p), 0);
    return std::min(p, len);
}

// The range is b up to but not including e, and both must already lie within s. A reversed range
// gives the empty string, so slice and substr needn't order their ends.
Value copy_of(Activation& a, AvmString s, int32_t b, int32_t e) {
    if (b >= e) return Value::string(a.common().empty());
    if (e - b == 1) return Value::string(a.strings().make_char(s.as_wstr().at(static_cast<uint32_t>(b))));
    // Shares the source's buffer, as split's pieces do: no copy, one object.
    return Value::string(a.strings().substring(s, static_cast<uint32_t>(b), static_cast<uint32_t>(e)));
}

// Reads the text the constructor stored, without a ToString, so any object that doesn't hold a
// String record gives undefined.
Result<Value> value_of(Activation&, Object this_obj, std::span<const Value>) {
    const NativeObject& n = this_obj.native();
    if (n.kind == NativeObject::Kind::String) return Value::string(n.s());
    return Value();
}

Result<Value> value_of_string(Activation&, AvmString s, std::span<const Value>) { return Value::string(s); }

// The method as the prototype holds it: ToString(this), then the work.
template <StringMethod F>
Result<Value> boxed(Activation& a, Object this_obj, std::span<const Value> args) {
    // `this` is converted before any argument is, and a failure here means the arguments are never
    // converted.
    const AvmString s = PENNON_TRY(this_string(a, this_obj));
    return F(a, s, args);
}

// Units map one to one, so the length never changes. Narrow text is tried in a narrow buffer
// first; if one unit doesn't fit, that buffer is dropped and the whole text is mapped again into a
// wide one.
template <uint16_t (*Map)(uint16_t) noexcept>
Result<Value> map_case(Activation& a, AvmString s, std::span<const Value>) {
    const WStr w = s.as_wstr();
    const uint32_t len = w.len();
    if (!w.is_wide()) {
        // Latin-1 stays Latin-1 unless a unit maps to 256 or more (ÿ, µ).
        WString out = WString::with_capacity(len, false);
        // The length is set before the bytes are written through `dst`; the loop fills all of them
        // unless it breaks, and then this buffer isn't used.
        out.set_len(len);
        uint8_t* dst = out.bytes_mut();
        const uint8_t* src = w.bytes_ptr();
        bool narrow = true;
        for (uint32_t i = 0; i < len; ++i) {
            const uint16_t u = Map(src[i]);
            if (u > 0xFF) {
                narrow = false;
                break;
            }
            dst[i] = static_cast<uint8_t>(u);
        }
        if (narrow) return Value::string(AvmString::make(a.gc(), std::move(out)));
    }
    // Wide text starts here, and narrow text arrives after a unit that didn't fit. `at` reads
    // either width.
    WString out = WString::with_capacity(len, true);
    for (uint32_t i = 0; i < len; ++i) out.push(Map(w.at(i)));
    return Value::string(AvmString::make(a.gc(), std::move(out)));
}

Result<Value> char_at(Activation& a, AvmString s, std::span<const Value> args) {
    const int32_t p = PENNON_TRY(to_i32(a, args, 0));
    // A position outside the text gives the empty string, not undefined.
    if (p < 0 || static_cast<uint32_t>(p) >= s.len()) return Value::string(a.common().empty());
    return Value::string(a.strings().make_char(s.as_wstr().at(static_cast<uint32_t>(p))));
}

Result<Value> char_code_at(Activation& a, AvmString s, std::span<const Value> args) {
    const int32_t p = PENNON_TRY(to_i32(a, args, 0));
    if (p < 0) return Value::number(std::nan(""));
    // Past the end, SWF version 5 gets 0 and the others NaN: "abc" at 3 is such a case. A negative
    // position is NaN in every version.
    if (static_cast<uint32_t>(p) >= s.len()) return Value::number(a.swf_version() == 5 ? 0.0 : std::nan(""));
    return Value::number(s.as_wstr().at(static_cast<uint32_t>(p)));
}

Result<Value> concat(Activation& a, AvmString s, std::span<const Value> args) {
    // Every piece first, then one buffer of the whole result, admitted once:
    // appending them one by one copies the text so far for each of them.
    std::vector<WStr> kept{s.as_wstr()};
    // Holds the converted strings themselves; the views in `kept` are taken from them only once
    // every argument has been converted.
    std::vector<AvmString> pieces;
    pieces.reserve(args.size());
    // 64 bits wide, so that adding a piece can't wrap before the comparison with MAX_LEN.
    uint64_t total = s.len();
    for (const Value& v : args) {
        const AvmString piece = PENNON_TRY(text_of(a, v));
        // A piece that would pass the longest string is left out, as the add
        // actions keep their left part.
        if (total + piece.len() > pennon_wstr::WStr::MAX_LEN) continue;
        // The loop goes on after a piece is left out, so a later, shorter one can still fit.
        total += piece.len();
        pieces.push_back(piece);
    }
    // With no arguments, or with every piece left out, the source string itself is returned and
    // nothing is copied.
    if (pieces.empty()) return Value::string(s);
    // Two bytes a unit is the most the result can take, whichever width it ends up with. Admission
    // is asked for before the buffer is made, and only from kAdmitStorageFrom bytes up.
    if (total * 2 >= kAdmitStorageFrom && !admit_script_storage(total * 2))
        return std::unexpected(Error::out_of_memory());
    if (pieces.size() == 1) return Value::string(AvmString::concat(a.gc(), s, pieces[0]));
    for (const AvmString& p : pieces) kept.push_back(p.as_wstr());
    auto joined = pennon_wstr::ops::str_join_checked(kept, pennon_wstr::WStr());
    if (!joined) return std::unexpected(Error::out_of_memory());
    return Value::string(AvmString::make(a.gc(), std::move(*joined)));
}

// The place of the first `unit` in w from `from` on; w's length when none.
uint32_t next_unit(WStr w, uint32_t from, uint16_t unit) {
    // `from` must not exceed the length, since `len - from` is unsigned and would wrap. index_of
    // checks this beforehand, and split stops after its last piece.
    const uint32_t len = w.len();
    if (!w.is_wide()) {
        // Narrow text can't hold such a unit. memchr compares a single byte, so without this test
        // 0x12C would be found at a comma, 0x2C.
        if (unit > 0xFF) return len;
        const uint8_t* base = w.bytes_ptr();
        const void* hit = std::memchr(base + from, unit, len - from);
        return hit ? static_cast<uint32_t>(static_cast<const uint8_t*>(hit) - base) : len;
    }
    const uint16_t* units = w.wide_ptr();
    for (uint32_t i = from; i < len; ++i)
        if (units[i] == unit) return i;
    return len;
}

Result<Value> index_of(Activation& a, AvmString s, std::span<const Value> args) {
    if (args.empty()) return Value();
    const AvmString n = PENNON_TRY(text_of(a, args[0]));
    uint32_t from = 0;
    // A negative start is taken as 0.
    if (given(args, 1)) from = static_cast<uint32_t>(std::max(PENNON_TRY(to_i32(a, args, 1)), 0));
    // A start equal to the length goes on with an empty rest to search; one beyond it has no rest
    // to slice.
    if (from > s.len()) return Value::number(-1);
    if (n.len() == 1) {
        // One unit (a character looked up): scanned for directly.
        const uint32_t at = next_unit(s.as_wstr(), from, n.as_wstr().at(0));
        // next_unit reports "none" as the length, which is never the place of a real match.
        return Value::number(at == s.len() ? -1.0 : static_cast<double>(at));
    }
    const auto at = pennon_wstr::ops::str_find(s.as_wstr().slice_from(from), pattern::Pattern(n.as_wstr()));
    // The match is counted from the slice's beginning, so `from` is added back: "ca" in "abcabc"
    // from 1 is found at 1 of "bcabc", giving 2.
    return Value::number(at ? static_cast<double>(from + *at) : -1.0);
}

Result<Value> last_index_of(Activation& a, AvmString s, std::span<const Value> args) {
    if (args.empty()) return Value();
    const AvmString n = PENNON_TRY(text_of(a, args[0]));
    // The end of the part searched. A match must lie wholly before it.
    uint32_t w = s.len();
    if (given(args, 1)) {
        const int32_t start = PENNON_TRY(to_i32(a, args, 1));
        if (start < 0) return Value::number(-1);
        // The start limits where a match may begin, so the needle's length is added: "bc" in
        // "abcabc" from 3 searches the first 5 units, "abcab", and gives 1. The sum is made in 64
        // bits because a start near the int32 maximum would overflow.
        w = static_cast<uint32_t>(std::min<int64_t>(s.len(), int64_t{start} + n.len()));
    }
    const auto at = pennon_wstr::ops::str_rfind(s.as_wstr().slice_to(w), pattern::Pattern(n.as_wstr()));
    return Value::number(at ? static_cast<double>(*at) : -1.0);
}

Result<Value> slice(Activation& a, AvmString s, std::span<const Value> args) {
    if (args.empty()) return Value();
    const auto len = static_cast<int32_t>(s.len());
    // Each end is resolved on its own and they are never swapped: on "abcdef", (-3, -1) becomes
    // 3..5, "de", while (4, 2) gives the empty string.
    const int32_t b = normalise(PENNON_TRY(to_i32(a, args, 0)), len);
    int32_t e = len;
    if (given(args, 1)) e = normalise(PENNON_TRY(to_i32(a, args, 1)), len);
    return copy_of(a, s, b, e);
}

Result<Value> substring(Activation& a, AvmString s, std::span<const Value> args) {
    if (args.empty()) return Value();
    const auto len = static_cast<int32_t>(s.len());
    // Unlike slice, a negative position is 0 here and doesn't count from the end.
    int32_t b = std::clamp(PENNON_TRY(to_i32(a, args, 0)), 0, len);
    int32_t e = len;
    if (given(args, 1)) e = std::clamp(PENNON_TRY(to_i32(a, args, 1)), 0, len);
    // Reversed ends are exchanged: on "abcdef", (4, 1) gives 1..4, "bcd".
    if (b > e) std::swap(b, e);
    return copy_of(a, s, b, e);
}

Result<Value> substr(Activation& a, AvmString s, std::span<const Value> args) {
    if (args.empty()) return Value();
    const auto len = static_cast<int32_t>(s.len());
    const int32_t b = normalise(PENNON_TRY(to_i32(a, args, 0)), len);
    int32_t n = len;
    if (given(args, 1)) n = PENNON_TRY(to_i32(a, args, 1));
    // Added as unsigned because a signed sum past the int32 range would be undefined. Without a
    // second argument n is the whole length, and the end is then capped at len.
    const auto t = static_cast<int32_t>(static_cast<uint32_t>(b) + static_cast<uint32_t>(n));
    // A negative length isn't simply empty: a sum below zero counts from the end. On "abcdef", (1,
    // -3) sums to -2, which is end 4, giving "bcd"; (4, -2) sums to 2, which lies before the
    // beginning, giving the empty string.
    const int32_t end = t < 0 ? std::max(static_cast<int32_t>(int64_t{len} + t), 0) : std::min(t, len);
    return copy_of(a, s, b, end);
}

// How many times `unit` occurs in w.
uint32_t count_unit(WStr w, uint16_t unit) {
    if (!w.is_wide()) {
        // The cast below would keep only the low byte and count the wrong unit.
        if (unit > 0xFF) return 0;
        const uint8_t* b = w.bytes_ptr();
        return static_cast<uint32_t>(std::count(b, b + w.len(), static_cast<uint8_t>(unit)));
    }
    const uint16_t* u = w.wide_ptr();
    return static_cast<uint32_t>(std::count(u, u + w.len(), unit));
}

// Texts up to this length split by one unit find their pieces in one pass,
// before the array is made; longer ones count them first.
constexpr uint32_t kShortSplit = 256;

Result<Value> split(Activation& a, AvmString s, std::span<const Value> args) {
    uint32_t limit = UINT32_MAX;
    // The limit is converted before the separator. A negative one becomes 0; an omitted one leaves
    // the maximum, which is no limit in practice.
    if (given(args, 1)) limit = static_cast<uint32_t>(std::max(PENNON_TRY(args[1].coerce_to_i32(a)), 0));
    const bool v5 = a.swf_version() == 5;
    const ArrayBuilder builder = ArrayBuilder::make(a);
    const Value whole = Value::string(s);
    AvmString separator;
    // With no separator given, version 5 splits at commas. Other versions return the whole text as
    // the only element, whatever the limit.
    if (given(args, 0)) separator = PENNON_TRY(text_of(a, args[0]));
    else if (v5) separator = a.common().ascii_char(',');
    else return Value::object(builder.with(a, std::span<const Value>(&whole, 1)));

    auto& strings = a.strings();
    const WStr w = s.as_wstr();
    // An empty separator gives one element a unit, up to the limit: "abc" becomes "a", "b", "c".
    // Version 5 keeps the text whole instead.
    if (separator.is_empty()) {
        if (v5) return Value::object(builder.with(a, std::span<const Value>(&whole, 1)));
        const uint32_t n = std::min(limit, w.len());
        ArrayBuilder::Fill pieces = builder.start(a, n);
        for (uint32_t i = 0; i < n; ++i) pieces.push(a, Value::string(strings.make_char(w.at(i))));
        return Value::object(pieces.finish(a));
    }
    // Returned before the limit is applied, so outside version 5 an empty text gives one empty
    // piece even with limit 0.
    if (!v5 && w.is_empty()) {
        const Value empty = Value::string(a.common().empty());
        return Value::object(builder.with(a, std::span<const Value>(&empty, 1)));
    }
    // The pieces go straight into the array: in room for all of them when
    // one unit separates them (counted first, a quick pass), else for those
    // of a short line, a long text growing it.
    if (separator.len() == 1 && w.len() < kShortSplit) {
        const uint16_t unit = separator.as_wstr().at(0);
        // The text has at most 255 units here, so at most 256 ends are written. For "a,bc" they
        // are 1 and 4.
        uint32_t ends[kShortSplit + 1];
        // A unit above 0xFF goes to the plain loop even over narrow text, since narrow_field_ends
        // takes a byte and the cast would make it look for another unit.
        const uint32_t n = w.is_wide() ? unit_field_ends(w.wide_ptr(), w.len(), unit, limit, ends)
                           : unit > 0xFF
                               ? unit_field_ends(w.bytes_ptr(), w.len(), unit, limit, ends)
                               : narrow_field_ends(w.bytes_ptr(), w.len(), static_cast<uint8_t>(unit), limit, ends);
        ArrayBuilder::Fill pieces = builder.start(a, n);
        pieces.push_parts(a, s, ends, n);
        return Value::object(pieces.finish(a));
    }
    if (separator.len() == 1) {
        const uint16_t unit = separator.as_wstr().at(0);
        // Each separator adds a piece to the first one: "a,,b" has two commas and three pieces,
        // the middle one empty.
        const auto n = static_cast<uint32_t>(std::min<uint64_t>(limit, uint64_t{count_unit(w, unit)} + 1));
        ArrayBuilder::Fill pieces = builder.start(a, n);
        uint32_t start = 0;
        pieces.push_each(a, n, [&](uint32_t) {
            const uint32_t end = next_unit(w, start, unit);
            const Value piece = Value::string(strings.substring(s, start, end));
            // After a last piece that reaches the text's end, this is one past the length. No
            // further search uses it, because n pieces have then been made.
            start = end + 1;
            return piece;
        });
        return Value::object(pieces.finish(a));
    }
    // Only a starting capacity, not a bound on the pieces: 300 units with a two-unit separator
    // estimate 101 and start with 64. The limit itself is kept by the loop.
    ArrayBuilder::Fill pieces =
        builder.start(a, std::min<size_t>({limit, size_t{w.len()} / (separator.len() + 1) + 1, 64}));
    pattern::Searcher searcher = pattern::Pattern(separator.as_wstr()).into_searcher(w);
    uint32_t start = 0;
    while (pieces.len() < limit) {
        const auto m = searcher.next_match();
        const uint32_t end = m ? m->start : w.len();
        pieces.push(a, Value::string(strings.substring(s, start, end)));
        // The piece after the last separator has been pushed by now, even if empty: "a--" split by
        // "--" gives "a" and "".
        if (!m) break;
        start = m->end;
    }
    return Value::object(pieces.finish(a));
}

Result<AvmString> string_of_args(Activation& a, std::span<const Value> args) {
    // Decided by the argument count, so an undefined passed explicitly is converted to text like
    // any other value.
    if (args.empty()) return AvmString(a.common().empty());
    if (args[0].is_string()) return args[0].get_string();
    return args[0].coerce_to_string(a);
}

Result<Value> function(Activation& a, Object, std::span<const Value> args) {
    return Value::string(PENNON_TRY(string_of_args(a, args)));
}

Result<Value> constructor(Activation& a, Object this_obj, std::span<const Value> args) {
    // Converted before the object is touched, so a failure leaves it without a text or a length.
    const AvmString s = PENNON_TRY(string_of_args(a, args));
    this_obj.set_native(a.gc(), NativeObject::string(s));
    // A plain value set here once. The methods take the length from the text and never read this
    // property.
    this_obj.define_value(a.gc(), a.common().str_length, Value::number(s.len()), attr::DONT_ENUM | attr::DONT_DELETE);
    return Value::object(this_obj);
}

Result<Value> from_char_code(Activation& a, Object, std::span<const Value> args) {
    WString out;
    for (const Value& v : args) {
        const double n = PENNON_TRY(v.coerce_to_f64(a));
        // Only the low 16 bits count, so 65601 gives the same unit as 65, "A".
        const auto unit = static_cast<uint16_t>(f64_to_u32(n) & 0xFFFF);
        // The first zero unit ends the text, and later arguments aren't even converted: (65, 0,
        // 66) gives "A". 65536 ends it too, its low 16 bits being zero.
        if (unit == 0) break;
        out.push(unit);
    }
    return Value::string(AvmString::make(a.gc(), std::move(out)));
}

// Each prototype method: the native the prototype holds and its work on a
// primitive string. Both tables below are made from this one.
struct Method {
    std::string_view name;
    NativeFunction native;
    // Called with the text at hand, so it skips the ToString that `boxed` does first.
    StringMethod direct;
};
constexpr Method kMethods[] = {
    {"valueOf", value_of, value_of_string},
    {"toString", value_of, value_of_string},
    {"toUpperCase", boxed<map_case<pennon_wstr::utils::swf_to_uppercase>>,
     map_case<pennon_wstr::utils::swf_to_uppercase>},
    {"toLowerCase", boxed<map_case<pennon_wstr::utils::swf_to_lowercase>>,
     map_case<pennon_wstr::utils::swf_to_lowercase>},
    {"charAt", boxed<char_at>, char_at},
    {"charCodeAt", boxed<char_code_at>, char_code_at},
    {"concat", boxed<concat>, concat},
    {"indexOf", boxed<index_of>, index_of},
    {"lastIndexOf", boxed<last_index_of>, last_index_of},
    {"slice", boxed<slice>, slice},
    {"substring", boxed<substring>, substring},
    {"split", boxed<split>, split},
    {"substr", boxed<substr>, substr},
};
constexpr size_t kMethodCount = std::size(kMethods);

constexpr uint16_t kHidden = attr::DONT_ENUM | attr::DONT_DELETE;

constexpr auto kPrototype = [] {
    std::array<Member, kMethodCount> members{};
    for (size_t i = 0; i < kMethodCount; ++i) members[i] = method(kMethods[i].name, kMethods[i].native, kHidden);
    return members;
}();

// Entry i here is the same method as member i of kPrototype, because both follow the row order of
// kMethods. A new row therefore extends both at once, and moving a row changes its index for users
// of direct_methods.
constexpr auto kDirect = [] {
    std::array<StringMethod, kMethodCount> direct{};
    for (size_t i = 0; i < kMethodCount; ++i) direct[i] = kMethods[i].direct;
    return direct;
}();

constexpr Member kStatics[] = {method("fromCharCode", from_char_code, kHidden)};

}  // namespace

std::span<const StringMethod> direct_methods() { return kDirect; }

// No ASnative class: ASnative(251, n) stays undefined.
constexpr ClassBinding binding{
    .name = "String", .call = function, .construct = constructor, .prototype = kPrototype, .statics = kStatics};

}  // namespace pennon_core::avm1::globals::string
