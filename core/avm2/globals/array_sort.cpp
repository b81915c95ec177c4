/*
 * Sorts the elements of Arrays and Vectors for script, by a user function or by built-in string
 * and number orders. Each entry point parses its options, copies the elements out of the receiver,
 * runs qsort on the copy and writes the result back only once the sort has succeeded. Comparators,
 * conversions and getters can run script, so no borrow of the receiver's storage is held while
 * they do. Comparisons report -1, 0 or 1 in a Result, and a failure in one ends the sort with the
 * receiver not yet written. Array sorts share ArrayRule and sort_postprocess; vector_sort has its
 * own shorter versions of both.
 */
#include "core/avm2/globals/array_sort.hpp"

#include <cmath>
#include <new>
#include <optional>
#include <stdexcept>

#include "core/avm2/array_object.hpp"
#include "core/avm2/class.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/globals/quicksort.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/run/repeated_call.hpp"
#include "core/avm2/vector_object.hpp"
#include "memory/alloc_admission.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm2::globals {

using namespace sort_options;

namespace {

Error out_of_memory() { return Error::make(ErrorClass::Error, 1000, {}); }

// Only this one kind counts as a comparator, so parse_sort_args rejects an object of any other
// kind.
bool is_function(Value v) { return v.is_object() && v.as_object().kind == ObjectKind::FunctionObject; }
bool is_array(Value v) { return v.is_object() && v.as_object().kind == ObjectKind::ArrayObject; }
bool is_vector(Value v) { return v.is_object() && v.as_object().kind == ObjectKind::VectorObject; }

Multiname public_name(Avm2& m, WStr name) {
    const Namespace ns = Namespace::make_public(m.cx.mc(), m.cx.strings.common().empty(), m.cx.root_version);
    return Multiname::plain(ns, m.cx.strings.intern_wstr(name));
}

// Indices from 2^31 up do not fit an int: 2147483647 stays an Integer, 2147483648 becomes a
// Number.
Value index_value(uint64_t i) {
    return i < 0x8000'0000u ? Value::integer(static_cast<int32_t>(i)) : Value::number(static_cast<double>(i));
}

// A copy of `count` entries of `bytes` each: large ones ask memory admission.
bool admit_copy(uint64_t count, uint64_t bytes) {
    const uint64_t total = count * bytes;
    // Totals under 1 MiB pass without asking: with 16-byte entries 65535 pass at once and 65536
    // ask. Counts above 2^32 are refused here, so the product is never relied on where it might
    // have wrapped.
    if (count > (uint64_t{1} << 32) || total < (uint64_t{1} << 20)) return count <= (uint64_t{1} << 32);
    return pennon_memory::alloc_admission::admits_weighed(total, pennon_memory::alloc_admission::Kind::Needed,
                                                          "the elements of a sort");
}

// NaN fails both tests and gives 0, so a comparator that answers NaN reports its pair as equal.
int8_t sign(double d) { return d > 0 ? 1 : (d < 0 ? -1 : 0); }

bool legacy_numeric(Avm2& m) { return m.cx.swf_version <= 10; }

// An int of the small range, or a Number holding exactly one (not -0).
std::optional<int32_t> small_integer(Value v) {
    // The range is -268435456 to 268435455. compare_numeric relies on it: the difference of two
    // such values is below 2^29 in size, so it cannot overflow 32 bits before scaling.
    constexpr int32_t lo = -(1 << 28), hi = (1 << 28) - 1;
    if (v.kind() == Value::Kind::Integer) {
        const int32_t i = v.as_integer();
        if (i >= lo && i <= hi) return i;
        return std::nullopt;
    }
    if (v.kind() != Value::Kind::Number) return std::nullopt;
    const double d = v.as_number();
    // The negated form also rejects NaN, and testing the range first keeps the later cast to
    // int32_t defined.
    if (!(d >= lo && d <= hi) || d != std::trunc(d)) return std::nullopt;
    if (d == 0 && std::signbit(d)) return std::nullopt;
    return static_cast<int32_t>(d);
}

Result<double> number_of(Avm2& m, Value v) {
    if (v.is_numeric()) return v.numeric();
    return to_number_full(m, v);
}

// Values that are neither int nor Number must convert to a number that is
// not NaN before a NUMERIC sort without a comparator.
Result<void> numeric_precheck(Avm2& m, std::span<const Value> values) {
    for (const Value& v : values) {
        // A Number that is already NaN passes, since only converted values are tested. An
        // undefined element converts to NaN and so fails the whole sort before the first
        // comparison.
        if (v.is_numeric()) continue;
        auto d = PENNON_TRY(to_number_full(m, v));
        if (std::isnan(d)) return fail(coercion_error(m, v, "Number"));
        if (auto t = m.time_check(); !t) return t;
    }
    return {};
}

// One of the four comparisons without a function.
Result<int8_t> compare_builtin(Avm2& m, Value a, Value b, uint32_t options) {
    // NUMERIC wins when both flags are set; CASEINSENSITIVE then has no effect.
    if (options & NUMERIC) return compare_numeric(m, a, b, legacy_numeric(m));
    if (options & CASEINSENSITIVE) return compare_string_case_insensitive(m, a, b);
    return compare_string_case_sensitive(m, a, b);
}

// The unique flag and the rule every Array comparison follows: undefined
// last whatever the direction, Equal noted, DESCENDING negating the rest.
struct ArrayRule {
    // Starts true and is only ever cleared, so one rule object must serve exactly one sort.
    bool unique = true;
    template <class Proper>
    Result<int8_t> apply(const Value& a, const Value& b, bool descending, Proper&& proper) {
        // These cases return before `proper` runs, so a user comparator is never called with
        // undefined from an Array sort. Two undefined values count as equal and make a UNIQUESORT
        // fail.
        if (a.is_undefined() && b.is_undefined()) {
            unique = false;
            return 0;
        }
        if (a.is_undefined()) return 1;
        if (b.is_undefined()) return -1;
        auto r = proper();
        if (!r) return r;
        if (*r == 0) unique = false;
        // Negation stays in range because the comparisons return only -1, 0 or 1.
        return descending ? static_cast<int8_t>(-*r) : *r;
    }
};

// The index is the element's position before the sort. It gives the result of RETURNINDEXEDARRAY
// and lets the write-back look up what the receiver holds there now.
struct Entry {
    uint64_t index;
    Value value;
};

// An entry of a default sort of strings, with the string's first units
// packed so that keys that differ order as their strings do.
struct KeyedEntry {
    uint64_t index;
    Value value;
    uint64_t key;
};

// Eight bytes of a narrow string, or four units when some string is wide;
// missing units are zero, below every unit, as a proper prefix is less.
uint64_t prefix_key(WStr s, bool wide) noexcept {
    // Earlier units land in higher bits, so integer order is string order. Narrow "ab" gives
    // 0x6162000000000000, below "b" at 0x6200000000000000. Equal keys prove nothing: "abcdefgh1"
    // and "abcdefgh2" share one, and so do "a" and "a" followed by a zero unit, so a full
    // comparison must follow.
    uint64_t key = 0;
    const uint32_t units = wide ? 4 : 8, shift = wide ? 16 : 8;
    for (uint32_t i = 0; i < units; ++i) key = (key << shift) | (i < s.len() ? s.at(i) : 0u);
    return key;
}

// The entries of a sort by the default order when every element is a
// string; nothing otherwise.
std::optional<std::vector<KeyedEntry>> keyed_strings(std::span<const Value> values) {
    bool wide = false;
    for (const Value& v : values) {
        if (!v.is_string()) return std::nullopt;
        // One wide string switches every key to four 16-bit units. Keys of the two layouts cannot
        // be compared with each other, so this pass must finish before the first key is built.
        wide = wide || v.as_string().as_wstr().is_wide();
    }
    std::vector<KeyedEntry> out;
    out.reserve(values.size());
    for (uint64_t i = 0; i < values.size(); ++i)
        out.push_back({i, values[i], prefix_key(values[i].as_string().as_wstr(), wide)});
    return out;
}

// Holds the field beside its element, so the one-name sortOn reads each property once and not at
// every comparison.
struct FieldEntry {
    uint64_t index;
    Value element;
    Value field;
};

// The user function's answer: a Number from version 13 on, ToInt32 before.
Result<int8_t> user_answer(Avm2& m, Value r, bool as_number) {
    // An answer of 0.5 gives 1 when taken as a Number, but truncates to 0, meaning equal, under
    // ToInt32.
    if (as_number) {
        auto d = PENNON_TRY(number_of(m, r));
        return sign(d);
    }
    if (r.kind() == Value::Kind::Integer) return sign(r.as_integer());
    auto d = PENNON_TRY(number_of(m, r));
    return sign(f64_to_i32(d));
}

// The user comparator of one sort: a bytecode function through a repeated
// call, its receiver found once; other callables take the general call.
class UserCompare {
public:
    UserCompare(Avm2& m, const Value& f, const Value& receiver, bool as_number)
        : m_(m), f_(f), receiver_(receiver), as_number_(as_number) {
        // Returning early leaves `direct_` empty, which is how operator() knows to use call_value.
        if (!f.is_object() || f.as_object().kind != ObjectKind::FunctionObject) return;
        const auto fn = FunctionObject::from_ptr(static_cast<const FunctionObjectData*>(f.as_object().ptr.get()));
        if (fn->method->is_native) return;
        // A receiver bound to the function wins over the one passed in. If the result is null or
        // undefined, the first value of the function's scope chain takes its place.
        Value r = fn->bound_receiver ? Value::object(*fn->bound_receiver) : receiver;
        if (r.is_nullish() && fn->scope.scopes && !fn->scope.scopes->empty()) r = fn->scope.scopes->front().value;
        // The function object is an argument of the sort: its scope outlives it.
        direct_.emplace(m, fn->method, fn->scope, r, fn->bound_superclass_object, fn);
    }

    // By reference: copies of values passed in memory would be read whole
    // just after being written in parts, which stalls.
    Result<int8_t> operator()(const Value& a, const Value& b) {
        const Value pair[] = {a, b};
        if (!direct_) {
            auto r = PENNON_TRY(call_value(m_, f_, receiver_, pair));
            return user_answer(m_, r, as_number_);
        }
        auto r = PENNON_TRY((*direct_)(pair));
        // The usual answers without the general conversion.
        if (r.kind() == Value::Kind::Integer) return sign(r.as_integer());
        return user_answer(m_, r, as_number_);
    }

private:
    Avm2& m_;
    Value f_;
    Value receiver_;
    bool as_number_;
    std::optional<RepeatedCall> direct_;
};

// Write-back of a sort: 0 for a failed UNIQUESORT, a new array of the
// source indices, or the receiver rebuilt dense from the sorted entries.
// `one_field` is the one-name sortOn, which prefers the copied element and
// keeps the receiver's current length.
Result<Value> sort_postprocess(Avm2& m, Object receiver, uint32_t options, bool unique, std::span<const Entry> entries,
                               bool one_field) {
    const size_t n = entries.size();
    // Tested before RETURNINDEXEDARRAY, so with both flags set a duplicate still gives 0 and not
    // an index array. Neither return touches the receiver.
    if ((options & UNIQUESORT) && !unique) return Value::integer(0);
    if (options & RETURNINDEXEDARRAY) {
        std::vector<Value> indices;
        indices.reserve(n);
        for (const Entry& e : entries) indices.push_back(index_value(e.index));
        return Value::object(new_array(m, std::move(indices)));
    }
    std::vector<std::optional<Value>> slots;
    slots.reserve(n);
    {
        // The receiver is read again because script run by the sort may have changed it. The block
        // ends this borrow before borrow_mut below replaces the storage.
        const auto now = array_data(receiver).array.borrow();
        // Counts the slots filled from defined copied elements; only the shortened one-name case
        // below uses it.
        uint64_t defined = 0;
        for (const Entry& e : entries) {
            const std::optional<Value> current = now->get(e.index);
            if (one_field && !e.value.is_undefined()) {
                slots.emplace_back(e.value);
                ++defined;
            } else if (current) {
                // The value now stored at the source index is used, even if it differs from the
                // one that was compared. For a slot that has since become a hole, the branch below
                // falls back to the copy.
                slots.push_back(current);
            } else if (!one_field && !e.value.is_undefined()) {
                slots.emplace_back(e.value);
            } else {
                // An undefined element whose slot is empty stays a hole and is not stored as
                // undefined.
                slots.emplace_back();
            }
        }
        const uint64_t length = now->length();
        // Elements past the sorted range, such as those script appended during the sort, keep
        // their positions. Without `one_field` the rebuilt array has exactly n slots and such
        // elements are dropped.
        if (one_field && length >= n) {
            for (uint64_t i = n; i < length; ++i) slots.push_back(now->get(i));
        } else if (one_field) {
            // Undefined elements sort last, so cutting here loses no defined one. With 5 entries,
            // 4 of them defined, and a receiver cut to length 2 during the sort, 4 slots remain.
            slots.resize(std::max<uint64_t>(length, defined));
        }
    }
    *array_data_mut(m.cx.mc(), receiver).array.borrow_mut() = ArrayStorage::dense_of(std::move(slots));
    return Value::object(receiver);
}

// The public property of that name of an object element; undefined else.
Result<Value> field_of(Avm2& m, Value element, const Multiname& name) {
    if (!element.is_object()) return Value::undefined();
    return get_property_value(m, element, name);
}

// An undefined field gets no special place, unlike an undefined element: it is converted and
// compared like any other value, and DESCENDING reverses that result too.
Result<int8_t> compare_fields(Avm2& m, Value a, Value b, uint32_t options) {
    auto r = compare_builtin(m, a, b, options);
    if (!r) return r;
    return (options & DESCENDING) ? static_cast<int8_t>(-*r) : *r;
}

}  // namespace

// TypeError #1034 naming the value and the class it failed to become.
Error coercion_error(Avm2& m, Value v, const char* to) {
    WString what;
    if (v.is_string()) {
        what.push('"');
        what.push_str(v.as_string().as_wstr());
        what.push('"');
    } else if (v.is_object()) {
        // An object is described by its class name, so its own string conversion is not run while
        // the error is built.
        what.push_str(v.as_object().ptr->instance_class->name.to_qualified_name(m.cx.mc()).as_wstr());
        what.push_utf8("@00000000000");
    } else {
        what.push_str(coerce_to_string(v, ConvertContext{m.cx.strings, m.cx.swf_version}).as_wstr());
    }
    return Error::make(ErrorClass::TypeError, 1034, {what.as_wstr(), WStr::from_latin1(to)});
}

Result<SortArgs> parse_sort_args(Avm2& m, std::span<const Value> args) {
    SortArgs out;
    if (args.empty()) return out;
    // The first argument decides the form: a function with optional numeric options, or options
    // alone. Anything else fails, including an explicit undefined or null; only an empty list
    // gives the defaults.
    const Value first = args[0];
    if (is_function(first)) {
        out.compare = first;
        if (args.size() > 1) {
            if (!args[1].is_numeric()) return fail(coercion_error(m, args[1], "Number"));
            // Only the low five bits are kept: 33 becomes 1.
            out.options = f64_to_u32(args[1].numeric()) & 31;
        }
        return out;
    }
    if (first.is_numeric()) {
        out.options = f64_to_u32(first.numeric()) & 31;
        return out;
    }
    return fail(coercion_error(m, first, "Function"));
}

Result<Value> resolve_array_hole(Avm2& m, Object array, uint64_t index, std::optional<Value> stored) {
    // A stored undefined is returned as it is; only a missing slot goes on to the prototype.
    if (stored) return *stored;
    const std::optional<Object> proto = array.ptr->proto;
    if (!proto) return Value::undefined();
    WString name;
    name.push_utf8(std::to_string(index));
    // The lookup starts at the prototype with the index as a decimal name, "3" for slot 3. A
    // getter there can run script, so callers must not hold a borrow of the array.
    return get_property_value(m, Value::object(*proto), public_name(m, name.as_wstr()));
}

Result<std::optional<std::vector<Value>>> extract_array_values(Avm2& m, Value v) {
    // An empty optional means "not an Array", which is different from an empty vector for an empty
    // Array. The sorts turn it into a result of 0.
    if (!is_array(v)) return std::optional<std::vector<Value>>{};
    const Object o = v.as_object();
    std::vector<std::optional<Value>> items;
    try {
        const auto storage = array_data(o).array.borrow();
        const uint64_t length = storage->length();
        // Asks for both copies at once: the raw slots collected here and the resolved values built
        // below.
        if (!admit_copy(length, sizeof(Value) + sizeof(std::optional<Value>))) return fail(out_of_memory());
        items.reserve(length);
        // Long walks count towards the script time limit.
        for (uint64_t i = 0; i < length; ++i) {
            items.push_back(storage->get(i));
            PENNON_TRY_VOID(m.time_check());
        }
    } catch (const std::bad_alloc&) {
        return fail(out_of_memory());
    } catch (const std::length_error&) {
        return fail(out_of_memory());
    }
    std::vector<Value> out;
    out.reserve(items.size());
    // Holes are resolved in a second pass, after the borrow has ended. Script run by a prototype
    // getter can then change the array without affecting the slots already copied.
    for (uint64_t i = 0; i < items.size(); ++i) {
        auto r = PENNON_TRY(resolve_array_hole(m, o, i, items[i]));
        out.push_back(r);
        PENNON_TRY_VOID(m.time_check());
    }
    return std::optional<std::vector<Value>>(std::move(out));
}

Result<int8_t> compare_string_case_sensitive(Avm2& m, Value a, Value b) {
    // The left value is converted first, an order script can observe when the conversions have
    // side effects. A failure on the left means the right is not converted.
    auto x = PENNON_TRY(to_string_full(m, a));
    auto y = PENNON_TRY(to_string_full(m, b));
    const auto o = pennon_wstr::ops::str_cmp(x.as_wstr(), y.as_wstr());
    return static_cast<int8_t>(o < 0 ? -1 : (o > 0 ? 1 : 0));
}

Result<int8_t> compare_string_case_insensitive(Avm2& m, Value a, Value b) {
    auto x = PENNON_TRY(to_string_full(m, a));
    auto y = PENNON_TRY(to_string_full(m, b));
    const auto o = pennon_wstr::ops::str_cmp_ignore_case(x.as_wstr(), y.as_wstr());
    return static_cast<int8_t>(o < 0 ? -1 : (o > 0 ? 1 : 0));
}

Result<int8_t> compare_numeric(Avm2& m, Value a, Value b, bool legacy) {
    if (legacy) {
        const auto x = small_integer(a), y = small_integer(b);
        if (x && y) {
            // The difference times 8 is kept to 32 bits, so distances of 2^28 or more change sign.
            // For 200000000 and -200000000 it is 400000000, times 8 is 3200000000, which reads as
            // -1094967296, and the larger value sorts first. The result is 0 only for equal
            // values.
            const uint32_t diff = static_cast<uint32_t>(*x) - static_cast<uint32_t>(*y);
            const int32_t scaled = static_cast<int32_t>(diff * 8u);
            return static_cast<int8_t>(scaled < 0 ? -1 : (scaled > 0 ? 1 : 0));
        }
    }
    auto x = PENNON_TRY(number_of(m, a));
    auto y = PENNON_TRY(number_of(m, b));
    // NaN equals NaN and ranks above every other number, which keeps the order consistent; plain
    // `<` and `>` would report it equal to everything.
    if (std::isnan(x)) return static_cast<int8_t>(std::isnan(y) ? 0 : 1);
    if (std::isnan(y)) return static_cast<int8_t>(-1);
    return static_cast<int8_t>(x < y ? -1 : (x > y ? 1 : 0));
}

Result<Value> array_sort(Context& cx, Value self, std::span<const Value> args) {
    Avm2& m = *cx.machine;
    auto parsed = PENNON_TRY(parse_sort_args(m, args));
    const uint32_t options = parsed.options;
    // Arguments are parsed first, so bad ones fail even when the receiver is not an Array. From
    // here on the sort works on the copy.
    auto copied = PENNON_TRY(extract_array_values(m, self));
    if (!copied) return Value::integer(0);
    std::vector<Value>& values = *copied;
    std::vector<Entry> entries;
    entries.reserve(values.size());
    for (uint64_t i = 0; i < values.size(); ++i) entries.push_back({i, values[i]});
    ArrayRule rule;
    const bool descending = options & DESCENDING;
    Result<void> sorted;
    // With a comparator, NUMERIC and CASEINSENSITIVE are ignored; the other options still apply.
    if (parsed.compare) {
        const Value f = *parsed.compare;
        const bool as_number = cx.swf_version >= 13;
        UserCompare user(m, f, self, as_number);
        auto cmp = [&](const Entry& a, const Entry& b) {
            return rule.apply(a.value, b.value, descending, [&] { return user(a.value, b.value); });
        };
        // An empty array also takes this branch, since no element fails the string test, and sorts
        // nothing.
        sorted = qsort(std::span<Entry>(entries), cmp);
    } else if (auto keyed = (options & (NUMERIC | CASEINSENSITIVE)) ? std::nullopt : keyed_strings(values)) {
        // Strings compare by their keys first: most comparisons then read
        // no string.
        auto cmp = [&](const KeyedEntry& a, const KeyedEntry& b) {
            return rule.apply(a.value, b.value, descending, [&]() -> Result<int8_t> {
                // Different keys settle the order and are never equal, so only the full comparison
                // can clear the unique flag.
                if (a.key != b.key) return static_cast<int8_t>(a.key < b.key ? -1 : 1);
                return compare_string_case_sensitive(m, a.value, b.value);
            });
        };
        sorted = qsort(std::span<KeyedEntry>(*keyed), cmp);
        // `entries` already has the same size, so each slot is overwritten and the write-back sees
        // one entry type for every branch.
        for (size_t i = 0; i < keyed->size(); ++i) entries[i] = {(*keyed)[i].index, (*keyed)[i].value};
    } else {
        if (options & NUMERIC) PENNON_TRY_VOID(numeric_precheck(m, values));
        auto cmp = [&](const Entry& a, const Entry& b) {
            return rule.apply(a.value, b.value, descending,
                              [&] { return compare_builtin(m, a.value, b.value, options); });
        };
        sorted = qsort(std::span<Entry>(entries), cmp);
    }
    PENNON_TRY_VOID(sorted);
    return sort_postprocess(m, self.as_object(), options, rule.unique, entries, false);
}

Result<Value> array_sort_on(Context& cx, Value self, std::span<const Value> args) {
    Avm2& m = *cx.machine;
    const Value names_arg = args.size() > 0 ? args[0] : Value::undefined();
    const Value options_arg = args.size() > 1 ? args[1] : Value::integer(0);
    std::vector<Multiname> names;
    // Each element of a names array is converted to a string. An argument that is neither an Array
    // nor a string leaves no names: all defined elements then compare equal and the options are
    // dropped.
    if (is_array(names_arg)) {
        auto values = PENNON_TRY(extract_array_values(m, names_arg));
        for (const Value& v : *values) {
            auto s = PENNON_TRY(to_string_full(m, v));
            names.push_back(public_name(m, s.as_wstr()));
        }
    } else if (names_arg.is_string()) {
        names.push_back(public_name(m, names_arg.as_string().as_wstr()));
    }
    std::vector<uint32_t> field_options;
    const bool options_array = is_array(options_arg);
    if (options_array) {
        auto values = PENNON_TRY(extract_array_values(m, options_arg));
        for (const Value& v : *values) {
            auto d = PENNON_TRY(number_of(m, v));
            field_options.push_back(f64_to_u32(d) & 31);
        }
    } else {
        auto d = PENNON_TRY(number_of(m, options_arg));
        field_options.push_back(f64_to_u32(d) & 31);
    }
    // A single number is repeated for every name: 2 with three names gives 2, 2, 2. An options
    // array of the wrong length is discarded whole: two options for three names give 0, 0, 0.
    if (field_options.size() != names.size()) {
        const uint32_t fill = options_array ? 0 : field_options.front();
        field_options.assign(names.size(), fill);
    }
    // These two flags concern the whole result, so they are taken from the first name's options
    // alone; on later names they have no effect.
    const uint32_t common = field_options.empty() ? 0 : field_options.front() & (UNIQUESORT | RETURNINDEXEDARRAY);
    ArrayRule rule;

    if (names.size() == 1) {
        if (!is_array(self)) return Value::integer(0);
        const Object o = self.as_object();
        const uint64_t length = array_data(o).array.borrow()->length();
        if (!admit_copy(length, sizeof(FieldEntry))) return fail(out_of_memory());
        std::vector<FieldEntry> entries;
        try {
            entries.resize(length);
        } catch (const std::bad_alloc&) {
            return fail(out_of_memory());
        }
        // Visits the last element first: length 3 gives 2, 1, 0. Getters run in that order, so it
        // is visible to script. Each read takes its own short borrow, because the getter that
        // follows may change the array.
        for (uint64_t k = length; k-- > 0;) {
            const std::optional<Value> stored = array_data(o).array.borrow()->get(k);
            auto element = PENNON_TRY(resolve_array_hole(m, o, k, stored));
            auto field = PENNON_TRY(field_of(m, element, names[0]));
            entries[k] = {k, element, field};
            PENNON_TRY_VOID(m.time_check());
        }
        const uint32_t opts = field_options[0];
        auto cmp = [&](const FieldEntry& a, const FieldEntry& b) {
            // Undefined elements are placed by the element and the rest are ordered by the field,
            // so an object whose field is undefined is not forced to the end.
            return rule.apply(a.element, b.element, opts & DESCENDING,
                              [&] { return compare_builtin(m, a.field, b.field, opts); });
        };
        PENNON_TRY_VOID(qsort(std::span<FieldEntry>(entries), cmp));
        std::vector<Entry> sorted;
        sorted.reserve(entries.size());
        for (const FieldEntry& e : entries) sorted.push_back({e.index, e.element});
        return sort_postprocess(m, o, common, rule.unique, sorted, true);
    }

    // With several names, or none, only the elements are copied. Fields are read again at each
    // comparison, so a getter may run many times in one sort.
    auto copied = PENNON_TRY(extract_array_values(m, self));
    if (!copied) return Value::integer(0);
    std::vector<Entry> entries;
    entries.reserve(copied->size());
    for (uint64_t i = 0; i < copied->size(); ++i) entries.push_back({i, (*copied)[i]});
    auto cmp = [&](const Entry& a, const Entry& b) {
        // The direction is false because compare_fields already applies DESCENDING name by name;
        // passing it here would reverse the result twice.
        return rule.apply(a.value, b.value, false, [&]() -> Result<int8_t> {
            for (size_t i = 0; i < names.size(); ++i) {
                auto x = PENNON_TRY(field_of(m, a.value, names[i]));
                auto y = PENNON_TRY(field_of(m, b.value, names[i]));
                auto r = compare_fields(m, x, y, field_options[i]);
                // The first name that differs decides, and a failure stops the loop too. `!r` must
                // come first, as a failed result has no value to read.
                if (!r || *r != 0) return r;
            }
            return static_cast<int8_t>(0);
        });
    };
    PENNON_TRY_VOID(qsort(std::span<Entry>(entries), cmp));
    return sort_postprocess(m, self.as_object(), common, rule.unique, entries, false);
}

Result<Value> vector_sort(Context& cx, Value self, std::span<const Value> args) {
    Avm2& m = *cx.machine;
    // Tested before the arguments are parsed, so on another receiver even bad arguments give
    // undefined and no error.
    if (!is_vector(self)) return Value::undefined();
    const Object o = self.as_object();
    auto parsed = PENNON_TRY(parse_sort_args(m, args));
    const uint32_t options = parsed.options;
    std::vector<Value> values;
    try {
        // Sorting a copy lets the comparator use the vector during the sort without a borrow
        // conflict.
        values = vector_data(o).vector.borrow()->storage;
    } catch (const std::bad_alloc&) {
        return fail(out_of_memory());
    }
    bool unique = true;
    const bool descending = options & DESCENDING;
    // Like ArrayRule but with no case for undefined, so every pair reaches the comparison.
    const auto finish = [&](Result<int8_t> r) -> Result<int8_t> {
        if (!r) return r;
        if (*r == 0) unique = false;
        return descending ? static_cast<int8_t>(-*r) : *r;
    };
    Result<void> sorted;
    if (parsed.compare) {
        const Value f = *parsed.compare;
        // The answer is read as a Number in every version here, so 0.5 counts as greater even
        // where array_sort would take it as equal.
        UserCompare user(m, f, self, true);
        auto cmp = [&](const Value& a, const Value& b) { return finish(user(a, b)); };
        sorted = qsort(std::span<Value>(values), cmp);
    } else {
        if (options & NUMERIC) PENNON_TRY_VOID(numeric_precheck(m, values));
        auto cmp = [&](const Value& a, const Value& b) { return finish(compare_builtin(m, a, b, options)); };
        sorted = qsort(std::span<Value>(values), cmp);
    }
    PENNON_TRY_VOID(sorted);
    // Both cases return the vector without writing the sorted copy. Unlike array_sort, no index
    // array is built and a duplicate does not give 0.
    if ((options & RETURNINDEXEDARRAY) || ((options & UNIQUESORT) && !unique)) return self;
    // The whole storage is replaced, so elements the comparator added, removed or changed during
    // the sort are overwritten.
    vector_data_mut(cx.mc(), o).vector.borrow_mut()->storage = std::move(values);
    return self;
}

}  // namespace pennon_core::avm2::globals
