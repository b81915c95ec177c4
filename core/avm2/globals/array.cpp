/*
 * Implements the script Array methods on ArrayStorage, in which a missing element is a hole and
 * not an undefined value. A method checks its receiver, converts its arguments, which may run
 * script, and only then borrows the storage to change it. Methods that must see through holes read
 * by element(), which may run a getter, so no borrow may be open around it. The callback methods
 * share one walk over ArrayIter, which also takes vectors and other objects. New arrays are built
 * as a local storage and wrapped at the end by array_over.
 */
#include "core/avm2/globals/array.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "core/avm2/array_object.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/globals/array_sort.hpp"
#include "core/avm2/globals/native_guard.hpp"
#include "core/avm2/native_tables.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/native_args.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/run/parameters_ext.hpp"
#include "core/avm2/vector_object.hpp"
#include "memory/alloc_admission.hpp"
#include "wstr/edit.hpp"

namespace pennon_core::avm2::globals {

namespace {

Value count_value(uint64_t n) {
    // A length of 2147483648 or more doesn't fit the signed integer and goes out as a Number.
    return n < 0x8000'0000u ? Value::integer(static_cast<int32_t>(n)) : Value::number(static_cast<double>(n));
}

Error out_of_memory() { return allocation_refused(); }

bool is_array(Value v) { return v.is_object() && v.as_object().kind == ObjectKind::ArrayObject; }

Multiname public_name(Avm2& m, WStr name) {
    const Namespace ns = Namespace::make_public(m.cx.mc(), m.cx.strings.common().empty(), m.cx.root_version);
    return Multiname::plain(ns, m.cx.strings.intern_wstr(name));
}

// A buffer of `count` entries of `bytes` each that a script's data sizes:
// large ones ask memory admission first.
bool admit(uint64_t count, uint64_t bytes, const char* what) {
    // The cap on the count keeps the product below from overflowing: 2 to the 32nd entries of 64
    // bytes are 2 to the 38th, well inside 64 bits.
    if (count > (uint64_t{1} << 32)) return false;
    const uint64_t total = count * bytes;
    // Anything under one mebibyte passes without asking.
    if (total < (uint64_t{1} << 20)) return true;
    return pennon_memory::alloc_admission::admits_weighed(total, pennon_memory::alloc_admission::Kind::Needed, what);
}

// The borrow ends with this expression, so the caller holds a value and no lock on the array. An
// empty answer means a hole.
std::optional<Value> stored(Object o, uint64_t i) { return array_data(o).array.borrow()->get(i); }
uint64_t length_of(Object o) { return array_data(o).array.borrow()->length(); }

// The element, a hole read from the prototype chain. No borrow is held
// while a getter runs.
Result<Value> element(Avm2& m, Object o, uint64_t i) { return resolve_array_hole(m, o, i, stored(o, i)); }

Object array_over(Avm2& m, ArrayStorage storage) {
    // The array is made empty first and then given the whole storage, holes included, which a list
    // of values couldn't carry.
    const Object out = new_array(m, {});
    *array_data_mut(m.cx.mc(), out).array.borrow_mut() = std::move(storage);
    return out;
}

// A start or end argument as a position against the length.
Result<uint64_t> position(Avm2& m, Value v, uint64_t length) {
    double d;
    if (v.is_numeric()) {
        d = v.numeric();
    } else {
        // This conversion can run script that changes the array, so a length read before it may be
        // out of date afterwards.
        auto n = PENNON_TRY(to_number_full(m, v));
        d = n;
    }
    if (std::isnan(d)) return uint64_t{0};
    // With length 5, 2.9 gives 2, -2 gives 3, -9 gives 0 and 7 gives 5. The result always lies
    // between 0 and the length, so callers can subtract positions and reserve by them.
    d = std::trunc(d);
    const double n = static_cast<double>(length);
    if (d < 0) return d + n <= 0 ? uint64_t{0} : static_cast<uint64_t>(d + n);
    return d >= n ? length : static_cast<uint64_t>(d);
}

Result<int32_t> to_i32(Avm2& m, Value v) {
    if (v.kind() == Value::Kind::Integer) return v.as_integer();
    if (v.kind() == Value::Kind::Number) return number_to_i32(v.as_number());
    auto n = PENNON_TRY(to_number_full(m, v));
    return f64_to_i32(n);
}

// Leaves the function with undefined when the receiver isn't an array, and otherwise declares o
// and m. The (void) m after some uses isn't an argument: the macro takes none, and the text just
// follows its last statement to mark m as used.
#define ARRAY_RECEIVER                              \
    if (!is_array(self)) return Value::undefined(); \
    const Object o = self.as_object();              \
    Avm2& m = machine(cx);

Result<Value> get_length(Context& cx, Value self, std::span<const Value>) {
    ARRAY_RECEIVER(void) m;
    return count_value(length_of(o));
}

Result<Value> set_length(Context& cx, Value self, std::span<const Value> args) {
    ARRAY_RECEIVER
    uint32_t n;
    if (!args.empty() && args[0].is_numeric()) {
        n = f64_to_u32(args[0].numeric());
    } else {
        // The conversion has to finish before the storage is borrowed for writing, since it can
        // run script that reaches the same array.
        auto d = PENNON_TRY(to_number_full(m, arg(args, 0)));
        n = f64_to_u32(d);
    }
    PENNON_TRY_VOID(array_data_mut(cx.mc(), o).array.borrow_mut()->set_length(n));
    return Value::undefined();
}

Result<Value> push(Context& cx, Value self, std::span<const Value> args) {
    ARRAY_RECEIVER(void) m;
    // One borrow can cover the whole loop because the arguments are stored as they are and no
    // script runs. If a push fails, the values before it stay in the array.
    auto storage = array_data_mut(cx.mc(), o).array.borrow_mut();
    for (const Value& v : args) PENNON_TRY_VOID(storage->push(v));
    return count_value(storage->length());
}

Result<Value> unshift(Context& cx, Value self, std::span<const Value> args) {
    ARRAY_RECEIVER(void) m;
    auto storage = array_data_mut(cx.mc(), o).array.borrow_mut();
    // The arguments go in from last to first so that they end up in order: for [3].unshift(1, 2)
    // the array becomes [2, 3] and then [1, 2, 3].
    for (size_t k = args.size(); k-- > 0;) PENNON_TRY_VOID(storage->unshift(args[k]));
    return count_value(storage->length());
}

Result<Value> pop(Context& cx, Value self, std::span<const Value>) {
    ARRAY_RECEIVER(void) m;
    // When the storage has no value to give, the answer is undefined; the prototype chain isn't
    // asked, as element() would do.
    return array_data_mut(cx.mc(), o).array.borrow_mut()->pop().value_or(Value::undefined());
}

Result<Value> shift(Context& cx, Value self, std::span<const Value>) {
    ARRAY_RECEIVER(void) m;
    return array_data_mut(cx.mc(), o).array.borrow_mut()->shift().value_or(Value::undefined());
}

// Appends the elements of `from`, holes as holes, without walking its gaps.
Result<void> append_elements(ArrayStorage& out, const ArrayStorage& from) {
    const uint64_t length = from.length();
    uint64_t at = 0;
    // `at` is the first index not yet written to the output. For length 5 with elements at 1 and 3
    // this writes one hole, the element, one hole, the element, and the last line adds one hole.
    for (auto k = from.next_present(0); k && *k < length; k = from.next_present(*k + 1)) {
        if (auto r = out.push_holes(*k - at); !r) return r;
        if (auto r = out.push(*from.get(*k)); !r) return r;
        at = *k + 1;
    }
    return out.push_holes(length - at);
}

Result<Value> concat(Context& cx, Value self, std::span<const Value> args) {
    Avm2& m = machine(cx);
    ArrayStorage out;
    // A receiver that isn't an array adds nothing, and the result then starts empty.
    if (is_array(self)) out = *array_data(self.as_object()).array.borrow();
    for (const Value& v : args) {
        if (is_array(v)) {
            // The source is copied, so its borrow is over before the appending starts. Only this
            // one level is opened: an array inside an argument array is pushed as a single value.
            const ArrayStorage from = *array_data(v.as_object()).array.borrow();
            PENNON_TRY_VOID(append_elements(out, from));
        } else PENNON_TRY_VOID(out.push(v));
    }
    return Value::object(array_over(m, std::move(out)));
}

Result<Value> join(Context& cx, Value self, std::span<const Value> args) {
    ARRAY_RECEIVER
    AvmString sep = AvmString::new_ascii_static(cx.mc(), ",");
    // Only undefined falls back to the comma; null goes through the string conversion like other
    // values.
    if (!args.empty() && !args[0].is_undefined()) {
        auto s = PENNON_TRY(to_string_full(m, args[0]));
        sep = s;
    }
    const uint64_t n = length_of(o);
    // The separators alone would pass the longest string.
    if (n > 1 && (n - 1) * sep.len() > WStr::MAX_LEN) return fail(out_of_memory());
    if (!admit(n, sizeof(AvmString), "the pieces of a join")) return fail(out_of_memory());
    // An empty entry stands for null or undefined. It adds no text but keeps its separators, so
    // [1, null, 2] joined by "-" is "1--2".
    std::vector<std::optional<AvmString>> pieces;
    pieces.reserve(n);
    // The running total begins with the separators and grows by each piece, so an over-long result
    // is refused before it is built. "ab", null and "c" joined by "-" start at 2 and end at 5.
    uint64_t total = n > 0 ? (n - 1) * sep.len() : 0;
    // The length was read once, above. If a getter or toString shortens the array meanwhile, the
    // missing indexes are read as holes.
    for (uint64_t i = 0; i < n; ++i) {
        PENNON_TRY_VOID(m.time_check());
        auto v = PENNON_TRY(element(m, o, i));
        if (v.is_nullish()) {
            pieces.emplace_back();
            continue;
        }
        auto s = PENNON_TRY(to_string_full(m, v));
        total += s.len();
        if (total > WStr::MAX_LEN) return fail(out_of_memory());
        pieces.emplace_back(s);
    }
    std::vector<WStr> views;
    views.reserve(pieces.size());
    // The views point into the strings held by pieces, which must therefore outlive the join
    // below.
    for (const auto& p : pieces) views.push_back(p ? p->as_wstr() : WStr());
    auto text = pennon_wstr::ops::str_join_checked(views, sep.as_wstr());
    if (!text) return fail(out_of_memory());
    return Value::string(AvmString::make(cx.mc(), std::move(*text)));
}

Result<Value> slice(Context& cx, Value self, std::span<const Value> args) {
    ARRAY_RECEIVER
    const uint64_t n = length_of(o);
    auto start = PENNON_TRY(position(m, args.empty() ? Value::integer(0) : args[0], n));
    // The default end lies past or at the end of the array and is clamped to its length. On length
    // 5, slice(1, -1) gives positions 1 and 4 and copies elements 1, 2 and 3.
    auto end = PENNON_TRY(position(m, args.size() < 2 ? Value::number(4294967295.0) : args[1], n));
    std::vector<Value> values;
    if (end > start) {
        // Each value is counted twice: once for this list and once for the storage built from it.
        if (!admit(end - start, sizeof(Value) * 2, "the elements of a slice")) return fail(out_of_memory());
        values.reserve(end - start);
    }
    for (uint64_t i = start; i < end && i < n; ++i) {
        PENNON_TRY_VOID(m.time_check());
        // Holes are read through the prototype chain, so the new array has present elements where
        // the source had gaps.
        auto v = PENNON_TRY(element(m, o, i));
        values.push_back(v);
    }
    return Value::object(array_over(m, ArrayStorage::from_values(values)));
}

Result<Value> splice(Context& cx, Value self, std::span<const Value> args) {
    ARRAY_RECEIVER
    if (args.empty()) return Value::undefined();
    const uint64_t n = length_of(o);
    auto start = PENNON_TRY(position(m, args[0], n));
    auto count_i = PENNON_TRY(to_i32(m, args.size() > 1 ? args[1] : Value::number(static_cast<double>(n))));
    // A negative count removes nothing.
    const uint64_t count = count_i > 0 ? static_cast<uint64_t>(count_i) : 0;
    const std::span<const Value> items = args.size() > 2 ? args.subspan(2) : std::span<const Value>();
    // Holes from the start on become present elements with their read values.
    bool holes = false;
    {
        // Counts present elements from the start on. With length 6, start 2 and elements at 2 and
        // 5, 2 are present out of 4, so there are holes to fill. The inner block ends the borrow
        // before the loop below runs getters.
        const auto storage = array_data(o).array.borrow();
        uint64_t present = 0;
        for (auto k = storage->next_present(start); k && *k < n; k = storage->next_present(*k + 1)) ++present;
        holes = present < n - start;
    }
    if (holes) {
        // Filling the holes makes the whole tail dense, so its size is checked before the first
        // element is written.
        if (n - start > ArrayStorage::MAX_DENSE || !admit(n - start, 64, "the rewrite of a splice"))
            return fail(out_of_memory());
        for (uint64_t i = start; i < n; ++i) {
            PENNON_TRY_VOID(m.time_check());
            auto v = PENNON_TRY(element(m, o, i));
            // The write borrow is taken anew for each element, after its getter has returned.
            PENNON_TRY_VOID(array_data_mut(cx.mc(), o).array.borrow_mut()->set(i, v));
        }
    }
    // The lambda ends the write borrow before the removed elements are wrapped in a new array.
    Result<ArrayStorage> taken = [&] {
        auto storage = array_data_mut(cx.mc(), o).array.borrow_mut();
        // Argument conversions and getters may have shortened the array since the start was worked
        // out, hence the second clamp.
        return storage->splice(std::min(start, storage->length()), count, items);
    }();
    PENNON_TRY_VOID(taken);
    return Value::object(array_over(m, std::move(*taken)));
}

Result<Value> reverse(Context& cx, Value self, std::span<const Value>) {
    ARRAY_RECEIVER(void) m;
    // The array keeps its old contents until the new storage is complete, so a failure on the way
    // leaves it unchanged.
    ArrayStorage out;
    {
        const auto storage = array_data(o).array.borrow();
        const uint64_t length = storage->length();
        const auto last = length > 0 ? storage->prev_present(length - 1) : std::nullopt;
        uint64_t i = last ? *last + 1 : (length > 0 ? length - 1 : 0);
        // Walks from i - 1 down, gaps appended as holes in one step.
        while (i > 0) {
            // With length 4 and elements at 0 and 3, the first step pushes element 3 with no
            // holes, the second finds 0 from index 2 down and pushes two holes and then element 0.
            const auto p = storage->prev_present(i - 1);
            if (!p) {
                PENNON_TRY_VOID(out.push_holes(i));
                break;
            }
            PENNON_TRY_VOID(out.push_holes(i - 1 - *p));
            PENNON_TRY_VOID(out.push(*storage->get(*p)));
            i = *p;
        }
        PENNON_TRY_VOID(out.set_length(length));
    }
    *array_data_mut(cx.mc(), o).array.borrow_mut() = std::move(out);
    return self;
}

Result<Value> remove_at(Context& cx, Value self, std::span<const Value> args) {
    ARRAY_RECEIVER(void) m;
    const int32_t index = args.empty() ? 0 : ParametersExt(args).get_i32(0);
    const uint64_t n = length_of(o);
    uint64_t p = static_cast<uint64_t>(index);
    if (index < 0) {
        // With length 4, -1 gives 3, and -9 gives -5, which is raised to 0 and so removes the
        // first element.
        const int32_t sum = static_cast<int32_t>(static_cast<uint32_t>(index) + static_cast<uint32_t>(n));
        p = sum < 0 ? 0 : static_cast<uint64_t>(sum);
    }
    // This also covers the empty array, where no index is in range.
    if (p >= n) return Value::undefined();
    return array_data_mut(cx.mc(), o).array.borrow_mut()->remove(p).value_or(Value::undefined());
}

Result<Value> insert_at(Context& cx, Value self, std::span<const Value> args) {
    // An insertion is a splice that removes nothing, so it fills holes from the index on just as
    // splice does.
    const Value spliced[] = {arg(args, 0), Value::integer(0), arg(args, 1)};
    return splice(cx, self, spliced);
}

// One body serves indexOf and lastIndexOf; Last turns round the reading order and the side of the
// start index on which a match counts.
template <bool Last>
Result<Value> index_of(Context& cx, Value self, std::span<const Value> args) {
    ARRAY_RECEIVER
    const Value needle = arg(args, 0);
    int32_t from = Last ? 2147483647 : 0;
    if (args.size() > 1) {
        auto f = PENNON_TRY(to_i32(m, args[1]));
        from = f;
    }
    const uint64_t n = length_of(o);
    // A negative start counts from the end: with length 5, -2 gives 3. -9 gives 0, which lets
    // lastIndexOf match only at index 0.
    const uint64_t start =
        from >= 0 ? static_cast<uint64_t>(from) : static_cast<uint64_t>(std::max<int64_t>(0, int64_t(n) + from));
    // Every index is read (holes too, so their getters run), in order.
    for (uint64_t k = 0; k < n; ++k) {
        const uint64_t i = Last ? n - 1 - k : k;
        PENNON_TRY_VOID(m.time_check());
        auto v = PENNON_TRY(element(m, o, i));
        // The range is tested after the read, so indexes outside it are read but can't match.
        // Equality is strict: the text "1" doesn't match the number 1.
        if ((Last ? i <= start : i >= start) && strict_eq(v, needle)) return count_value(i);
    }
    return Value::integer(-1);
}

#undef ARRAY_RECEIVER

enum class Walk { Every, Some, ForEach, Filter, Map };

// The kind of walk is fixed at compile time, so each method gets its own loop with only its own
// treatment of the callback's answer.
template <Walk W>
Result<Value> walk(Context& cx, Value self, std::span<const Value> args) {
    Avm2& m = machine(cx);
    const Value callback = arg(args, 0);
    const Value this_object = args.size() > 1 ? args[1] : Value::null();
    // With no callback or a primitive receiver, the answer is the one an empty array would give,
    // and nothing is called.
    const bool none = callback.is_nullish();
    if (none || !self.is_object()) {
        if constexpr (W == Walk::Every) return Value::boolean(true);
        if constexpr (W == Walk::Some) return Value::boolean(false);
        if constexpr (W == Walk::ForEach) return Value::undefined();
        if constexpr (W == Walk::Filter || W == Walk::Map) return Value::object(new_array(m, {}));
    }
    // The length is read once here, so elements the callback appends aren't visited; changes to
    // elements still ahead are seen.
    auto it = PENNON_TRY(ArrayIter::with_bounds(m, self.as_object(), 0, 0xFFFF'FFFFu));
    ArrayStorage out;
    for (;;) {
        auto step = PENNON_TRY(it.next(m));
        if (!step) break;
        const auto [i, v] = *step;
        const Value call_args[] = {v, count_value(i), self};
        auto r = PENNON_TRY(call_value(m, callback, this_object, call_args));
        // every and some stop at the first answer that settles them. filter keeps the element
        // itself, map the callback's answer.
        if constexpr (W == Walk::Every)
            if (!coerce_to_boolean(r)) return Value::boolean(false);
        if constexpr (W == Walk::Some)
            if (coerce_to_boolean(r)) return Value::boolean(true);
        if constexpr (W == Walk::Filter)
            if (coerce_to_boolean(r)) PENNON_TRY_VOID(out.push(v));
        if constexpr (W == Walk::Map) PENNON_TRY_VOID(out.push(r));
    }
    if constexpr (W == Walk::Every) return Value::boolean(true);
    if constexpr (W == Walk::Some) return Value::boolean(false);
    if constexpr (W == Walk::ForEach) return Value::undefined();
    return Value::object(array_over(m, std::move(out)));
}

}  // namespace

Result<ArrayIter> ArrayIter::with_bounds(Avm2& m, Object object, uint32_t start, uint32_t last) {
    // The length is read as an ordinary public property, which is what lets an object that is no
    // array be walked.
    auto length = PENNON_TRY(get_property_value(m, Value::object(object), public_name(m, WStr::from_latin1("length"))));
    uint32_t n;
    if (length.kind() == Value::Kind::Integer) {
        n = static_cast<uint32_t>(length.as_integer());
    } else {
        auto d = PENNON_TRY(to_number_full(m, length));
        n = f64_to_u32(d);
    }
    ArrayIter it;
    it.object = object;
    it.index = std::min(start, n);
    // `last` is inclusive and `end` is not: with length 10, start 2 and last 4, indexes 2, 3 and 4
    // are visited. The sum is done in 64 bits so that adding one can't wrap to 0.
    it.end = std::min<uint64_t>(n, last == 0xFFFF'FFFFu ? last : uint64_t{last} + 1);
    return it;
}

Result<std::optional<std::pair<uint32_t, Value>>> ArrayIter::next(Avm2& m) {
    using Step = std::optional<std::pair<uint32_t, Value>>;
    if (index >= end) return Step{};
    // The position moves on before the read, so a failed read isn't tried again by the next call.
    const uint32_t i = index++;
    PENNON_TRY_VOID(m.time_check());
    if (object.kind == ObjectKind::ArrayObject) {
        // A hole isn't answered here: it goes on to the property lookup at the end, which can find
        // a value on the prototype chain.
        if (auto v = array_data(object).array.borrow()->get(i)) return Step{{i, *v}};
    } else if (object.kind == ObjectKind::VectorObject) {
        // A vector has no holes, so a missing index means it shrank during the walk. That is a
        // RangeError naming the index and the present length.
        if (auto v = vector_get_index_property(object, i)) return Step{{i, *v}};
        const size_t length = vector_data(object).vector.borrow()->length();
        const auto a = coerce_to_string(Value::number(i), ConvertContext{m.cx.strings, m.cx.swf_version});
        const auto b = coerce_to_string(Value::number(static_cast<double>(length)),
                                        ConvertContext{m.cx.strings, m.cx.swf_version});
        return fail(Error::make(ErrorClass::RangeError, 1125, {a.as_wstr(), b.as_wstr()}));
    }
    const std::string digits = std::to_string(i);
    // The index is looked up by its decimal text as a public name, so index 7 reads the property
    // "7".
    auto v = PENNON_TRY(get_property_value(m, Value::object(object), public_name(m, WStr::from_latin1(digits))));
    return Step{{i, v}};
}

Result<Value> array_every(Context& cx, Value self, std::span<const Value> args) {
    return walk<Walk::Every>(cx, self, args);
}
Result<Value> array_some(Context& cx, Value self, std::span<const Value> args) {
    return walk<Walk::Some>(cx, self, args);
}
Result<Value> array_for_each(Context& cx, Value self, std::span<const Value> args) {
    return walk<Walk::ForEach>(cx, self, args);
}
Result<Value> array_filter(Context& cx, Value self, std::span<const Value> args) {
    return walk<Walk::Filter>(cx, self, args);
}
Result<Value> array_map(Context& cx, Value self, std::span<const Value> args) {
    return walk<Walk::Map>(cx, self, args);
}
Result<Value> array_join(Context& cx, Value self, std::span<const Value> args) { return join(cx, self, args); }

}  // namespace pennon_core::avm2::globals

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace globals;
const NativeMethod Array::AS3_concat = &guarded<&pennon_core::avm2::globals::concat>;
// every, some and forEach are bound bare, while filter and map, which grow a result storage, go
// through guarded.
const NativeMethod Array::AS3_every = &array_every;
const NativeMethod Array::AS3_filter = &guarded<&array_filter>;
const NativeMethod Array::AS3_forEach = &array_for_each;
const NativeMethod Array::AS3_indexOf = &index_of<false>;
const NativeMethod Array::AS3_join = &guarded<&pennon_core::avm2::globals::join>;
const NativeMethod Array::AS3_lastIndexOf = &index_of<true>;
const NativeMethod Array::AS3_map = &guarded<&array_map>;
const NativeMethod Array::AS3_pop = &guarded<&pennon_core::avm2::globals::pop>;
const NativeMethod Array::AS3_push = &guarded<&pennon_core::avm2::globals::push>;
const NativeMethod Array::AS3_reverse = &guarded<&pennon_core::avm2::globals::reverse>;
const NativeMethod Array::AS3_shift = &guarded<&pennon_core::avm2::globals::shift>;
const NativeMethod Array::AS3_slice = &guarded<&pennon_core::avm2::globals::slice>;
const NativeMethod Array::AS3_some = &array_some;
const NativeMethod Array::AS3_sort = &array_sort;
const NativeMethod Array::AS3_sortOn = &array_sort_on;
const NativeMethod Array::AS3_splice = &guarded<&pennon_core::avm2::globals::splice>;
const NativeMethod Array::AS3_unshift = &guarded<&pennon_core::avm2::globals::unshift>;
const NativeMethod Array::AS3_insertAt = &guarded<&insert_at>;
const NativeMethod Array::AS3_removeAt = &guarded<&remove_at>;
// The namespace is spelled out because a bare get_length would find the Array member being defined
// here.
const NativeMethod Array::get_length = &pennon_core::avm2::globals::get_length;
const NativeMethod Array::set_length = &guarded<&pennon_core::avm2::globals::set_length>;
}  // namespace pennon_core::avm2::natives
