/*
 * Implements the script-visible methods of the four Vector classes (int, uint, Number and
 * everything else) with one set of functions that read the element type from the receiver at run
 * time. A native checks the receiver, coerces incoming values to the element type, and only then
 * opens the mutable borrow on the storage, because coercions and callbacks must not run while that
 * borrow is held. Growth of large buffers passes through memory admission first, so a refusal
 * becomes a script error and not a failed allocation. Results that are new vectors are cloned in
 * shape from the receiver. The constant tables at the end bind the same functions to each class.
 */
#include "core/avm2/globals/vector.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/globals/array.hpp"
#include "core/avm2/globals/array_sort.hpp"
#include "core/avm2/globals/native_guard.hpp"
#include "core/avm2/native_tables.hpp"
#include "core/avm2/outside_growth.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/native_args.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/run/parameters_ext.hpp"
#include "core/avm2/vector_object.hpp"
#include "memory/alloc_admission.hpp"
#include "memory/script_growth.hpp"
#include "wstr/edit.hpp"

namespace pennon_core::avm2::globals {

namespace {

// Counts and indices are handed to script as integers while they fit a signed 32-bit value.
// 2147483647 stays an integer, and 2147483648 becomes a Number so that it doesn't turn negative.
Value count_value(uint64_t n) {
    return n < 0x8000'0000u ? Value::integer(static_cast<int32_t>(n)) : Value::number(static_cast<double>(n));
}

Error out_of_memory() { return allocation_refused(); }
// Raised by operations that would change the length of a vector whose is_fixed flag is set.
Error fixed_error() { return Error::make(ErrorClass::RangeError, 1126, {}); }

// The message takes the index first and the length second, both formatted by the script's own
// number-to-string rules. The index is a double so that values outside the 32-bit range are
// reported as they were computed.
Error range_error_1125(Avm2& m, double index, uint64_t length) {
    const ConvertContext cc{m.cx.strings, m.cx.swf_version};
    const auto a = coerce_to_string(Value::number(index), cc);
    const auto b = coerce_to_string(Value::number(static_cast<double>(length)), cc);
    return Error::make(ErrorClass::RangeError, 1125, {a.as_wstr(), b.as_wstr()});
}

// Has to hold before vector_data is used on a value, since the object's kind is what tells the
// types of object apart.
bool is_vector(Value v) { return v.is_object() && v.as_object().kind == ObjectKind::VectorObject; }

// The result may be a null class. family() then answers Object and coerce_element() falls back to
// the Object class, so callers pass it on unchecked. It takes a borrow of its own, so read it
// before opening a mutable one.
Class value_type(Object o) { return vector_data(o).vector.borrow()->value_type; }

// Which of the four classes holds elements of this type.
enum class Family { Int, Uint, Double, Object };
// Decided by the element class's builtin type alone. A null class, and any class that is not int,
// uint or Number, falls into Object, so vectors of two unrelated classes share a family.
Family family(Class t) {
    const auto bt = t ? t->builtin_type : std::nullopt;
    if (bt == BuiltinType::Int) return Family::Int;
    if (bt == BuiltinType::Uint) return Family::Uint;
    if (bt == BuiltinType::Number) return Family::Double;
    return Family::Object;
}
// The type named in the coercion error when concat gets an argument of another family.
const char* family_name(Family f) {
    switch (f) {
        case Family::Int: return "__AS3__.vec::Vector.<int>";
        case Family::Uint: return "__AS3__.vec::Vector.<uint>";
        case Family::Double: return "__AS3__.vec::Vector.<Number>";
        case Family::Object: return "__AS3__.vec::Vector.<*>";
    }
    return "";
}

// What new slots hold, and what removing from an empty vector gives.
Value default_value(Class t) { return family(t) == Family::Object ? Value::null() : Value::integer(0); }
// Differs from the fill value only for the Object family: a new slot there holds null, but popping
// an empty vector gives undefined. The numeric families use integer 0 for both, Number included.
Value removal_value(Class t) { return family(t) == Family::Object ? Value::undefined() : Value::integer(0); }

// A missing element type means any value is accepted, which is expressed by coercing to Object.
Result<Value> coerce_element(Avm2& m, Class t, Value v) {
    return coerce_value_to_type(m, v, t ? t : m.cx.object_class);
}

// Every value coerced before anything changes.
Result<std::vector<Value>> coerce_all(Avm2& m, Class t, std::span<const Value> values) {
    // The results gather in a separate buffer, so when the third of five arguments fails to
    // coerce, the error returns with the caller's vector untouched.
    std::vector<Value> out;
    out.reserve(values.size());
    for (const Value& v : values) {
        auto c = PENNON_TRY(coerce_element(m, t, v));
        out.push_back(c);
    }
    return out;
}

// A script that makes large element buffers in a loop ends in a catchable
// #1000, so it is held under the ceiling on the footprint now (garbage of
// earlier frames included), not let into the room past it that needed data
// may take.
bool admits_elements(uint64_t bytes) {
    // Both checks must agree, and the second is asked only after the first has said yes.
    return pennon_memory::admits_script_block(bytes, "a Vector's elements") &&
           pennon_memory::alloc_admission::admits_weighed(bytes, pennon_memory::alloc_admission::Kind::Needed,
                                                          "a Vector's elements");
}

// Growth to `length` elements: large sizes ask memory admission first. The
// bytes admitted.
Result<uint64_t> admit_length(uint64_t length) {
    // Sizes under 1 MiB pass without asking and report 0 bytes, so callers that add the result to
    // the vector's admitted total add nothing for them. If a Value took 16 bytes, asking would
    // start at 65536 elements. The product is formed in 64 bits, so a 32-bit length can't overflow
    // it.
    const uint64_t bytes = length * sizeof(Value);
    if (bytes < (uint64_t{1} << 20)) return uint64_t{0};
    if (!admits_elements(bytes)) return fail(out_of_memory());
    return bytes;
}

// An element appended, the buffer's doubling admitted first.
Result<void> append(std::vector<Value>& out, Value v) {
    // A full buffer is the moment push_back would reallocate, so that is when admission is asked,
    // for twice the current size. Below 4096 elements the check is skipped altogether. A refusal
    // leaves the buffer as it was.
    if (out.size() == out.capacity() && out.size() >= 4096) {
        if (auto r = admit_length(out.size() * 2); !r) return std::unexpected(std::move(r.error()));
    }
    out.push_back(v);
    return {};
}

// Room for `more` elements at the end of a vector's storage: only a growth of
// the buffer asks admission, for the part it adds (at least doubling, so that a
// push at a time asks once per doubling, not once per element).
Result<void> reserve_more(VectorStorage& elements, uint64_t more) {
    // Afterwards the caller can insert `more` elements without the buffer moving again. The caller
    // already holds the mutable borrow, so nothing in here may reach the vector by another path.
    std::vector<Value>& storage = elements.storage;
    const uint64_t needed = uint64_t{storage.size()} + more;
    if (needed <= storage.capacity()) return {};
    // With 100 elements in a capacity of 100 and one more wanted, needed is 101 and grown is 200,
    // so the buffer gains room for 100. When a single call wants more than double, needed wins.
    const uint64_t grown = std::max<uint64_t>(needed, 2 * uint64_t{storage.capacity()});
    const uint64_t added = (grown - storage.capacity()) * sizeof(Value);
    // The 1 MiB threshold looks at the whole grown buffer, while the amount asked for is only the
    // added part. The admitted total is raised only once the request has been granted.
    if (grown * sizeof(Value) >= (uint64_t{1} << 20) && !admits_elements(added)) return fail(out_of_memory());
    if (grown * sizeof(Value) >= (uint64_t{1} << 20)) elements.admitted.add(added);
    // The old capacity has to be read before reserve, as the growth reported afterwards is the
    // difference between the two.
    const std::size_t before = storage.capacity() * sizeof(Value);
    storage.reserve(static_cast<std::size_t>(grown));
    note_outside_growth(before, storage.capacity() * sizeof(Value));
    return {};
}

// A new vector of the receiver's class over the elements, not fixed.
Object vector_like(Context& cx, Object o, std::vector<Value> items, bool fixed = false) {
    // Slots, instance class, prototype, vtable and element type all come from the receiver, so the
    // result is of the same class. The items are taken as they are: callers must have coerced them
    // already. No constructor runs.
    const auto& d = vector_data(o);
    VectorStorage storage{std::move(items), d.vector.borrow()->value_type, fixed};
    const VectorObject v = VectorObject::make(cx.mc(), std::vector<Value>(d.slots), d.instance_class, d.proto, d.vtable,
                                              std::move(storage));
    return Object{ObjectKind::VectorObject, v};
}

// `missing` also stands in for an argument that is present but not numeric; nothing is converted
// here.
double number_arg(std::span<const Value> args, size_t i, double missing) {
    return i < args.size() && args[i].is_numeric() ? args[i].numeric() : missing;
}

// Integers pass through unchanged and Numbers are brought to 32 bits. As with number_arg, a
// non-numeric argument counts as missing.
int32_t i32_arg(std::span<const Value> args, size_t i, int32_t missing) {
    if (i >= args.size() || !args[i].is_numeric()) return missing;
    return args[i].kind() == Value::Kind::Integer ? args[i].as_integer() : number_to_i32(args[i].as_number());
}

// A negative integer is reinterpreted, so -1 reads as 4294967295. A missing or non-numeric
// argument gives 0.
uint32_t u32_arg(std::span<const Value> args, size_t i) {
    if (i >= args.size() || !args[i].is_numeric()) return 0;
    return args[i].kind() == Value::Kind::Integer ? static_cast<uint32_t>(args[i].as_integer())
                                                  : number_to_u32(args[i].as_number());
}

// A 32-bit index against the length: from the end when negative.
uint64_t normalise(int32_t i, uint64_t n) {
    // The sum is made in unsigned arithmetic, where wrapping is defined, and then read as signed.
    // With n = 5, -2 gives 3, and -9 gives -4, which becomes 0.
    if (i < 0) {
        const int32_t sum = static_cast<int32_t>(static_cast<uint32_t>(i) + static_cast<uint32_t>(n));
        return sum < 0 ? 0 : std::min<uint64_t>(static_cast<uint64_t>(sum), n);
    }
    // Positions past the end are clamped to n, not n - 1, so the result can serve as an insertion
    // point or an exclusive end but isn't always a readable index. With n = 5, 9 gives 5.
    return std::min<uint64_t>(static_cast<uint64_t>(i), n);
}

// indexOf's and lastIndexOf's fromIndex as a position.
uint64_t from_index(double from, uint64_t n) {
    // NaN has to be caught first: it fails every comparison below and can't be converted to an
    // integer.
    if (std::isnan(from)) return 0;
    // Negative positions count from the end: with n = 5, -1 gives 4 and -9 gives 0. The lower
    // bound keeps negative infinity finite.
    if (from < 0) {
        const double f = std::max(from, -2147483648.0);
        return f + static_cast<double>(n) < 0 ? 0 : static_cast<uint64_t>(std::trunc(f + static_cast<double>(n)));
    }
    // The upper bound makes infinity convertible, but the result is not limited to n. index_of
    // deals with a start past the end itself.
    return static_cast<uint64_t>(std::min(std::trunc(from), 4294967295.0));
}

// Numeric elements compare by value whichever form they are stored in.
bool same(Value a, Value b) {
    // Integer 3 and Number 3.0 are therefore the same element. NaN equals nothing, itself
    // included, so searching for it finds no match.
    if (a.is_numeric() && b.is_numeric()) return a.numeric() == b.numeric();
    return strict_eq(a, b);
}

// Opens a native: it returns error 1034 from the enclosing function when the receiver is not a
// vector, and otherwise declares `o` (the receiver's object) and `m` (the machine). It must come
// first, before either name is used. The void cast quiets the unused warning in natives that don't
// need the machine.
#define VECTOR_RECEIVER                                      \
    if (!is_vector(self)) return fail(type_error(1034, {})); \
    const Object o = self.as_object();                       \
    Avm2& m = machine(cx);                                   \
    (void)m;

// Shared by init and the length setter. The fixed flag and admission are both settled before the
// storage is touched, so a failure leaves the vector as it was. Shrinking drops elements from the
// end, and growing adds the fill value.
Result<void> resize(Context& cx, Object o, uint32_t length) {
    if (vector_data(o).vector.borrow()->is_fixed) return fail(fixed_error());
    const uint64_t admitted = PENNON_TRY(admit_length(length));
    // Read before the mutable borrow opens, because value_type borrows the same vector.
    const Value fill = default_value(value_type(o));
    auto elements = vector_data_mut(cx.mc(), o).vector.borrow_mut();
    elements->admitted.add(admitted);
    std::vector<Value>& storage = elements->storage;
    const std::size_t before = storage.capacity() * sizeof(Value);
    storage.resize(length, fill);
    // Weighed by the run's memory check and paced collections.
    note_outside_growth(before, storage.capacity() * sizeof(Value));
    return {};
}

// Handles the constructor's two arguments, length and fixed. An absent length gives an empty
// vector.
Result<Value> init(Context& cx, Value self, std::span<const Value> args) {
    VECTOR_RECEIVER
    PENNON_TRY_VOID(resize(cx, o, u32_arg(args, 0)));
    // Set last, since resize refuses a fixed vector: with (3, true), the three slots must exist
    // before the flag goes on.
    vector_data_mut(cx.mc(), o).vector.borrow_mut()->is_fixed = coerce_to_boolean(arg(args, 1));
    return Value::undefined();
}

Result<Value> get_length(Context& cx, Value self, std::span<const Value>) {
    VECTOR_RECEIVER
    return count_value(vector_data(o).vector.borrow()->length());
}

// Numeric values convert directly. Anything else goes through the full number conversion, which
// can fail, and this is finished before resize looks at the vector. Without an argument the length
// becomes 0.
Result<Value> set_length(Context& cx, Value self, std::span<const Value> args) {
    VECTOR_RECEIVER
    uint32_t n = u32_arg(args, 0);
    if (!args.empty() && !args[0].is_numeric()) {
        auto d = PENNON_TRY(to_number_full(m, args[0]));
        n = f64_to_u32(d);
    }
    PENNON_TRY_VOID(resize(cx, o, n));
    return Value::undefined();
}

Result<Value> get_fixed(Context& cx, Value self, std::span<const Value>) {
    VECTOR_RECEIVER
    return Value::boolean(vector_data(o).vector.borrow()->is_fixed);
}

// Works on a fixed vector too, which is how one is made resizable again. The elements are left
// alone.
Result<Value> set_fixed(Context& cx, Value self, std::span<const Value> args) {
    VECTOR_RECEIVER
    vector_data_mut(cx.mc(), o).vector.borrow_mut()->is_fixed = coerce_to_boolean(arg(args, 0));
    return Value::undefined();
}

// The fixed flag is tested before the arguments are coerced, so a fixed vector reports 1126 even
// when an argument is unsuitable or there are no arguments at all.
Result<Value> push(Context& cx, Value self, std::span<const Value> args) {
    VECTOR_RECEIVER
    if (vector_data(o).vector.borrow()->is_fixed) return fail(fixed_error());
    auto values = PENNON_TRY(coerce_all(m, value_type(o), args));
    auto storage = vector_data_mut(cx.mc(), o).vector.borrow_mut();
    // Admission comes between coercion and insertion, so a refusal adds none of the values.
    PENNON_TRY_VOID(reserve_more(*storage, values.size()));
    storage->storage.insert(storage->storage.end(), values.begin(), values.end());
    return count_value(storage->length());
}

// Unlike push, the arguments are coerced first and the fixed flag matters only when there is
// something to insert, so unshift() on a fixed vector simply returns its length.
Result<Value> unshift(Context& cx, Value self, std::span<const Value> args) {
    VECTOR_RECEIVER
    auto values = PENNON_TRY(coerce_all(m, value_type(o), args));
    if (!values.empty() && vector_data(o).vector.borrow()->is_fixed) return fail(fixed_error());
    auto storage = vector_data_mut(cx.mc(), o).vector.borrow_mut();
    PENNON_TRY_VOID(reserve_more(*storage, values.size()));
    // The arguments go in as one block and keep their order: unshift(1, 2) on [3] gives [1, 2, 3].
    storage->storage.insert(storage->storage.begin(), values.begin(), values.end());
    return count_value(storage->length());
}

// shift when Front is true, pop when it is false. A fixed vector is refused even when empty, and
// an empty unfixed one gives the family's removal value without an error.
template <bool Front>
Result<Value> take(Context& cx, Value self, std::span<const Value>) {
    VECTOR_RECEIVER
    if (vector_data(o).vector.borrow()->is_fixed) return fail(fixed_error());
    if (vector_data(o).vector.borrow()->storage.empty()) return removal_value(value_type(o));
    auto storage = vector_data_mut(cx.mc(), o).vector.borrow_mut();
    Value v;
    if (Front) {
        v = storage->storage.front();
        storage->storage.erase(storage->storage.begin());
    } else {
        v = storage->storage.back();
        storage->storage.pop_back();
    }
    return v;
}

// The element is coerced before the fixed flag is tested, so an unsuitable element is reported
// ahead of 1126.
Result<Value> insert_at(Context& cx, Value self, std::span<const Value> args) {
    VECTOR_RECEIVER
    auto element = PENNON_TRY(coerce_element(m, value_type(o), arg(args, 1)));
    if (vector_data(o).vector.borrow()->is_fixed) return fail(fixed_error());
    auto storage = vector_data_mut(cx.mc(), o).vector.borrow_mut();
    // The clamped position is always a valid insertion point. On three elements, index -1 inserts
    // at 2, before the last, and index 10 appends at 3.
    const uint64_t at = normalise(i32_arg(args, 0, 0), storage->length());
    storage->storage.insert(storage->storage.begin() + static_cast<ptrdiff_t>(at), element);
    return Value::undefined();
}

// Negative indices count from the end and stop at 0, but an index at or past the length is an
// error, unlike the clamping in insertAt. The removed element is returned.
Result<Value> remove_at(Context& cx, Value self, std::span<const Value> args) {
    VECTOR_RECEIVER
    if (vector_data(o).vector.borrow()->is_fixed) return fail(fixed_error());
    const uint64_t n = vector_data(o).vector.borrow()->length();
    // Vector.<uint> declares the index a uint.
    double index = number_arg(args, 0, 0);
    // For the uint family the index stays a double, so a large one isn't folded into the negative
    // 32-bit range and then counted from the end.
    if (family(value_type(o)) != Family::Uint) index = i32_arg(args, 0, 0);
    // With n = 3, -1 becomes 2 and -9 becomes 0.
    if (index < 0) index = std::max(index + static_cast<double>(n), 0.0);
    // This also covers the empty vector, where index 0 is already equal to the length. The error
    // shows the index after the adjustment for negatives.
    if (index >= static_cast<double>(n)) return fail(range_error_1125(m, index, n));
    auto storage = vector_data_mut(cx.mc(), o).vector.borrow_mut();
    const auto at = storage->storage.begin() + static_cast<ptrdiff_t>(index);
    // Copied out first, because erase moves the later elements down over this slot.
    const Value v = *at;
    storage->storage.erase(at);
    return v;
}

// lastIndexOf when Last is true. The needle is not coerced to the element type, so in a numeric
// vector a string matches nothing. The borrow can be held for the whole search because comparing
// calls no script.
template <bool Last>
Result<Value> index_of(Context& cx, Value self, std::span<const Value> args) {
    VECTOR_RECEIVER
    const Value needle = arg(args, 0);
    const auto storage = vector_data(o).vector.borrow();
    const uint64_t n = storage->length();
    // Without a fromIndex, the backward search starts from a position that is then cut to the last
    // element, and the forward one starts at 0.
    const uint64_t start = from_index(number_arg(args, 1, Last ? 2147483647.0 : 0.0), n);
    if (Last) {
        // Needed before n - 1, which would wrap around for an empty vector.
        if (n == 0) return Value::integer(-1);
        // The counter starts one past the first element examined and is lowered in the test, so an
        // unsigned index can reach 0 and still stop. A start of 2 visits 2, 1 and 0.
        for (uint64_t i = std::min(start, n - 1) + 1; i-- > 0;)
            if (same(storage->storage[i], needle)) return count_value(i);
    } else {
        for (uint64_t i = start; i < n; ++i)
            if (same(storage->storage[i], needle)) return count_value(i);
    }
    return Value::integer(-1);
}

// Converting elements may run script that changes this very vector, so the walk keeps no borrow
// across a conversion and re-checks the length at each step. The count is taken once, so elements
// added meanwhile are not joined.
Result<Value> join(Context& cx, Value self, std::span<const Value> args) {
    VECTOR_RECEIVER
    AvmString sep = AvmString::new_ascii_static(cx.mc(), ",");
    if (!args.empty()) {
        auto s = PENNON_TRY(to_string_full(m, args[0]));
        sep = s;
    }
    const uint64_t n = vector_data(o).vector.borrow()->length();
    // The separators alone may exceed the longest string; this is found out before any element is
    // converted or space is reserved for the pieces.
    if (n > 1 && (n - 1) * sep.len() > WStr::MAX_LEN) return fail(out_of_memory());
    std::vector<AvmString> pieces;
    pieces.reserve(n);
    // Starts with the separators and grows by each piece: for [10, 20, 30] and ",", it begins at 2
    // and ends at 8, the length of "10,20,30".
    uint64_t total = n > 0 ? (n - 1) * sep.len() : 0;
    const AvmString null_text = AvmString::new_ascii_static(cx.mc(), "null");
    for (uint64_t i = 0; i < n; ++i) {
        // Keeps a join over a very long vector subject to the machine's time check.
        PENNON_TRY_VOID(m.time_check());
        // Read again each time: a toString may have shortened the vector.
        Value v;
        {
            // The borrow ends with this block, before to_string_full below gets the chance to run
            // script.
            const auto storage = vector_data(o).vector.borrow();
            // A vector that shrank during the walk ends the join with a range error, not a
            // shortened string.
            if (i >= storage->length()) return fail(range_error_1125(m, static_cast<double>(i), storage->length()));
            v = storage->storage[i];
        }
        // Null and undefined are both written as "null".
        if (v.is_nullish()) {
            pieces.push_back(null_text);
        } else {
            auto s = PENNON_TRY(to_string_full(m, v));
            pieces.push_back(s);
        }
        total += pieces.back().len();
        // Tested at each piece, so an oversized result stops the walk early and the remaining
        // elements are not converted.
        if (total > WStr::MAX_LEN) return fail(out_of_memory());
    }
    // The views refer to the text of `pieces`, which therefore has to stay alive and unchanged
    // until the join is done.
    std::vector<WStr> views;
    views.reserve(pieces.size());
    for (const auto& p : pieces) views.push_back(p.as_wstr());
    auto text = pennon_wstr::ops::str_join_checked(views, sep.as_wstr());
    if (!text) return fail(out_of_memory());
    return Value::string(AvmString::make(cx.mc(), std::move(*text)));
}

// Passes no arguments on, so the separator is the default comma.
Result<Value> to_string(Context& cx, Value self, std::span<const Value>) { return join(cx, self, {}); }

// Builds a new vector and leaves the receiver alone. Arguments must be vectors of the same family,
// so vectors of different object classes get past that test, and the coercion of each element then
// decides.
Result<Value> concat(Context& cx, Value self, std::span<const Value> args) {
    VECTOR_RECEIVER
    const Class t = value_type(o);
    // A copy, not a view: it becomes the result's storage.
    std::vector<Value> items = vector_data(o).vector.borrow()->storage;
    const bool fixed = vector_data(o).vector.borrow()->is_fixed;
    const uint64_t start_length = items.size();
    // For a receiver [1] and arguments [2, 3] and [4], versions up to 10 give [1, 4, 2, 3],
    // because the second block is put in front of the first. Later versions give [1, 2, 3, 4].
    const bool swf10 = m.cx.swf_version <= 10;
    for (const Value& a : args) {
        if (a.is_nullish()) return fail(null_receiver_error(m, a, nullptr));
        if (!is_vector(a) || family(value_type(a.as_object())) != family(t))
            return fail(coercion_error(m, a, family_name(family(t))));
        // Copied so that no borrow of the argument is open while its elements are coerced.
        const std::vector<Value> more = vector_data(a.as_object()).vector.borrow()->storage;
        PENNON_TRY(admit_length(items.size() + more.size()));
        for (size_t i = 0; i < more.size(); ++i) {
            auto v = PENNON_TRY(coerce_element(m, t, more[i]));
            // Sits inside the element loop, so a fixed receiver fails only when an argument really
            // adds an element. With no arguments, or only empty ones, the result is a fixed copy.
            if (fixed) return fail(fixed_error());
            // Movies of version 10 and below put each argument's block
            // straight after the receiver's elements.
            if (swf10)
                items.insert(items.begin() + static_cast<ptrdiff_t>(std::min<uint64_t>(start_length + i, items.size())),
                             v);
            else items.push_back(v);
        }
    }
    return Value::object(vector_like(cx, o, std::move(items), fixed));
}

// Works in place and returns the receiver itself. The length doesn't change, so a fixed vector is
// accepted.
Result<Value> reverse(Context& cx, Value self, std::span<const Value>) {
    VECTOR_RECEIVER
    auto storage = vector_data_mut(cx.mc(), o).vector.borrow_mut();
    std::reverse(storage->storage.begin(), storage->storage.end());
    return self;
}

// The copied range becomes a new vector that is not fixed, even when the receiver is.
Result<Value> slice(Context& cx, Value self, std::span<const Value> args) {
    VECTOR_RECEIVER
    std::vector<Value> part;
    {
        const auto storage = vector_data(o).vector.borrow();
        const uint64_t n = storage->length();
        // The end is exclusive and defaults to the whole rest. On five elements, slice(-2) gives
        // start 3 and end 5. A start at or past the end gives an empty vector.
        const uint64_t start = normalise(i32_arg(args, 0, 0), n), end = normalise(i32_arg(args, 1, 0x7fffffff), n);
        if (start < end)
            part.assign(storage->storage.begin() + static_cast<ptrdiff_t>(start),
                        storage->storage.begin() + static_cast<ptrdiff_t>(end));
    }
    return Value::object(vector_like(cx, o, std::move(part)));
}

// Replaces a range in place and returns the removed elements as a new vector. Values to insert
// start at the third argument and are all coerced before the range is worked out.
Result<Value> splice(Context& cx, Value self, std::span<const Value> args) {
    VECTOR_RECEIVER
    const std::span<const Value> extra = args.size() > 2 ? args.subspan(2) : std::span<const Value>();
    auto items = PENNON_TRY(coerce_all(m, value_type(o), extra));
    const uint64_t n = vector_data(o).vector.borrow()->length();
    const uint64_t start = normalise(i32_arg(args, 0, 0), n);
    const int32_t count = i32_arg(args, 1, 0x7fffffff);
    // A negative count is taken as an end position from the back. With n = 5 and start 1, count 2
    // gives end 3, and count -1 gives end 4. An absent count reaches the end of the vector.
    uint64_t end = count >= 0 ? start + static_cast<uint64_t>(count)
                              : static_cast<uint64_t>(std::max<int64_t>(int64_t(n) + count, 0));
    // Holds start <= end <= n, which the iterators below depend on. With n = 5, start 4 and count
    // -3 the end would be 2; it is raised to 4 and nothing is removed.
    end = std::max(std::min(end, n), start);
    // The length after the change: five elements with two removed and three inserted ask for six.
    const uint64_t admitted = PENNON_TRY(admit_length(n - (end - start) + items.size()));
    std::vector<Value> removed;
    {
        auto storage = vector_data_mut(cx.mc(), o).vector.borrow_mut();
        storage->admitted.add(admitted);
        auto& s = storage->storage;
        const auto first = s.begin() + static_cast<ptrdiff_t>(start), last = s.begin() + static_cast<ptrdiff_t>(end);
        // The range must be copied before the erase destroys it. Insertion then uses the iterator
        // erase returns, as `first` and `last` are no longer valid.
        removed.assign(first, last);
        const auto at = s.erase(first, last);
        s.insert(at, items.begin(), items.end());
    }
    return Value::object(vector_like(cx, o, std::move(removed)));
}

// map when Map is true, filter when it is false. The results gather in a local buffer that becomes
// a new, unfixed vector of the receiver's class. An error from the callback or from a coercion
// abandons it.
template <bool Map>
Result<Value> filter_or_map(Context& cx, Value self, std::span<const Value> args) {
    VECTOR_RECEIVER
    const Class t = value_type(o);
    const Value callback = arg(args, 0);
    const Value this_object = args.size() > 1 ? args[1] : Value::null();
    std::vector<Value> out;
    // A null or undefined callback is not an error: filter gives an empty vector, and map gives
    // one of the same length holding only fill values.
    if (callback.is_nullish()) {
        if (Map) out.assign(vector_data(o).vector.borrow()->length(), default_value(t));
        return Value::object(vector_like(cx, o, std::move(out)));
    }
    // The iterator fetches each element as it is needed, so no borrow is held here while the
    // callback runs.
    auto it = PENNON_TRY(ArrayIter::with_bounds(m, o, 0, 0xFFFF'FFFFu));
    for (;;) {
        auto step = PENNON_TRY(it.next(m));
        if (!step) break;
        const auto [i, v] = *step;
        const Value call_args[] = {v, count_value(i), self};
        auto r = PENNON_TRY(call_value(m, callback, this_object, call_args));
        // What the callback returns can be anything, so map coerces it to the element type. filter
        // only reads the return value as a boolean and keeps the original element.
        if (Map) {
            auto c = PENNON_TRY(coerce_element(m, t, r));
            PENNON_TRY_VOID(append(out, c));
        } else if (coerce_to_boolean(r)) {
            PENNON_TRY_VOID(append(out, v));
        }
    }
    return Value::object(vector_like(cx, o, std::move(out)));
}

#undef VECTOR_RECEIVER

// Vector.<T>(value): the value's elements, each coerced to T.
Result<Value> call_handler(Context& cx, Value self, std::span<const Value> args) {
    // Runs when a Vector class is called like a function. It takes exactly one argument, and error
    // 1112 reports how many were given.
    Avm2& m = machine(cx);
    if (args.size() != 1) {
        const auto count = coerce_to_string(Value::integer(static_cast<int32_t>(args.size())),
                                            ConvertContext{m.cx.strings, m.cx.swf_version});
        return fail(Error::make(ErrorClass::ArgumentError, 1112, {count.as_wstr()}));
    }
    // The receiver must be the class object being called, since the cast on the next line relies
    // on that kind.
    if (!self.is_object() || self.as_object().kind != ObjectKind::ClassObject) return fail(corrupt_error());
    const auto* cls = static_cast<const ClassObjectData*>(self.as_object().ptr.get());
    const Value v = args[0];
    if (!v.is_object()) return fail(coercion_error(m, v, "__AS3__.vec::Vector"));
    // A value already of exactly this class is returned itself, not copied, so changes through
    // either reference are seen by both.
    if (v.as_object().ptr->instance_class == cls->i_class) return v;
    // The int-coerced length is only a hint: the elements are reserved as the
    // walk fills them, each doubling asking memory admission.
    auto length = PENNON_TRY(get_property_value(
        m, v,
        Multiname::plain(Namespace::make_public(m.cx.mc(), m.cx.strings.common().empty(), ApiVersion::AllVersions),
                         m.cx.strings.intern_wstr(WStr::from_latin1("length")))));
    auto hint = PENNON_TRY(to_number_full(m, length));
    // The empty result is constructed first, because the element type to coerce to is read from
    // it.
    auto made = PENNON_TRY(construct_value(m, self, {}));
    const Object out = made.as_object();
    const Class t = value_type(out);
    auto it = PENNON_TRY(ArrayIter::with_bounds(m, v.as_object(), 0, 0xFFFF'FFFFu));
    std::vector<Value> items;
    const int32_t reserve = f64_to_i32(hint);
    // The reservation is the least of the hint, the iterator's end and 4096, so a claimed length
    // of a million reserves 4096 slots at most. A zero or negative hint reserves nothing.
    if (reserve > 0) items.reserve(std::min<uint64_t>({static_cast<uint64_t>(reserve), it.end, 4096}));
    for (;;) {
        auto step = PENNON_TRY(it.next(m));
        if (!step) break;
        auto c = PENNON_TRY(coerce_element(m, t, step->second));
        PENNON_TRY_VOID(append(items, c));
    }
    // The storage is replaced in one step after every element has been coerced, so a half-filled
    // vector is never returned.
    vector_data_mut(cx.mc(), out).vector.borrow_mut()->storage = std::move(items);
    return made;
}

}  // namespace

// Gives code outside this unit the handler, which is otherwise hidden in the unnamed namespace.
NativeCallHandler vector_call_handler() noexcept { return &guarded<&call_handler>; }

}  // namespace pennon_core::avm2::globals

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace globals;
// The four tables that follow bind the same functions under each class name, so a change to one
// native reaches all four classes, and a new method needs an entry in each. The sort, every,
// forEach and some entries use functions from the included headers.
const NativeMethod AS3_vec_Vector_int::AS3_push = &guarded<&push>;
const NativeMethod AS3_vec_Vector_int::AS3_pop = &take<false>;
const NativeMethod AS3_vec_Vector_int::AS3_shift = &take<true>;
const NativeMethod AS3_vec_Vector_int::AS3_unshift = &guarded<&unshift>;
const NativeMethod AS3_vec_Vector_int::AS3_insertAt = &guarded<&insert_at>;
const NativeMethod AS3_vec_Vector_int::AS3_removeAt = &remove_at;
const NativeMethod AS3_vec_Vector_int::AS3_indexOf = &index_of<false>;
const NativeMethod AS3_vec_Vector_int::AS3_lastIndexOf = &index_of<true>;
const NativeMethod AS3_vec_Vector_int::AS3_join = &guarded<&join>;
const NativeMethod AS3_vec_Vector_int::AS3_toString = &guarded<&to_string>;
const NativeMethod AS3_vec_Vector_int::AS3_concat = &guarded<&concat>;
const NativeMethod AS3_vec_Vector_int::AS3_reverse = &reverse;
const NativeMethod AS3_vec_Vector_int::AS3_slice = &guarded<&slice>;
const NativeMethod AS3_vec_Vector_int::AS3_splice = &guarded<&splice>;
const NativeMethod AS3_vec_Vector_int::AS3_sort = &guarded<&vector_sort>;
const NativeMethod AS3_vec_Vector_int::AS3_every = &array_every;
const NativeMethod AS3_vec_Vector_int::AS3_forEach = &array_for_each;
const NativeMethod AS3_vec_Vector_int::AS3_filter = &guarded<&filter_or_map<false>>;
const NativeMethod AS3_vec_Vector_int::AS3_map = &guarded<&filter_or_map<true>>;
const NativeMethod AS3_vec_Vector_int::_some = &array_some;
// The qualified name is required: inside this initialiser a plain `init` would find the class's
// own member before the function. The length and fixed accessors below are qualified for the same
// reason.
const NativeMethod AS3_vec_Vector_int::init = &guarded<&pennon_core::avm2::globals::init>;
const NativeMethod AS3_vec_Vector_int::get_length = &pennon_core::avm2::globals::get_length;
const NativeMethod AS3_vec_Vector_int::set_length = &guarded<&pennon_core::avm2::globals::set_length>;
const NativeMethod AS3_vec_Vector_int::get_fixed = &pennon_core::avm2::globals::get_fixed;
const NativeMethod AS3_vec_Vector_int::set_fixed = &pennon_core::avm2::globals::set_fixed;
// The uint table. What sets this class apart happens inside the natives, for example how remove_at
// reads its index.
const NativeMethod AS3_vec_Vector_uint::AS3_push = &guarded<&push>;
const NativeMethod AS3_vec_Vector_uint::AS3_pop = &take<false>;
const NativeMethod AS3_vec_Vector_uint::AS3_shift = &take<true>;
const NativeMethod AS3_vec_Vector_uint::AS3_unshift = &guarded<&unshift>;
const NativeMethod AS3_vec_Vector_uint::AS3_insertAt = &guarded<&insert_at>;
const NativeMethod AS3_vec_Vector_uint::AS3_removeAt = &remove_at;
const NativeMethod AS3_vec_Vector_uint::AS3_indexOf = &index_of<false>;
const NativeMethod AS3_vec_Vector_uint::AS3_lastIndexOf = &index_of<true>;
const NativeMethod AS3_vec_Vector_uint::AS3_join = &guarded<&join>;
const NativeMethod AS3_vec_Vector_uint::AS3_toString = &guarded<&to_string>;
const NativeMethod AS3_vec_Vector_uint::AS3_concat = &guarded<&concat>;
const NativeMethod AS3_vec_Vector_uint::AS3_reverse = &reverse;
const NativeMethod AS3_vec_Vector_uint::AS3_slice = &guarded<&slice>;
const NativeMethod AS3_vec_Vector_uint::AS3_splice = &guarded<&splice>;
const NativeMethod AS3_vec_Vector_uint::AS3_sort = &guarded<&vector_sort>;
const NativeMethod AS3_vec_Vector_uint::AS3_every = &array_every;
const NativeMethod AS3_vec_Vector_uint::AS3_forEach = &array_for_each;
const NativeMethod AS3_vec_Vector_uint::AS3_filter = &guarded<&filter_or_map<false>>;
const NativeMethod AS3_vec_Vector_uint::AS3_map = &guarded<&filter_or_map<true>>;
const NativeMethod AS3_vec_Vector_uint::_some = &array_some;
const NativeMethod AS3_vec_Vector_uint::init = &guarded<&pennon_core::avm2::globals::init>;
const NativeMethod AS3_vec_Vector_uint::get_length = &pennon_core::avm2::globals::get_length;
const NativeMethod AS3_vec_Vector_uint::set_length = &guarded<&pennon_core::avm2::globals::set_length>;
const NativeMethod AS3_vec_Vector_uint::get_fixed = &pennon_core::avm2::globals::get_fixed;
const NativeMethod AS3_vec_Vector_uint::set_fixed = &pennon_core::avm2::globals::set_fixed;
// The Number table. New slots in these vectors hold integer 0, which is why searches compare
// numbers by value and not by stored form.
const NativeMethod AS3_vec_Vector_double::AS3_push = &guarded<&push>;
const NativeMethod AS3_vec_Vector_double::AS3_pop = &take<false>;
const NativeMethod AS3_vec_Vector_double::AS3_shift = &take<true>;
const NativeMethod AS3_vec_Vector_double::AS3_unshift = &guarded<&unshift>;
const NativeMethod AS3_vec_Vector_double::AS3_insertAt = &guarded<&insert_at>;
const NativeMethod AS3_vec_Vector_double::AS3_removeAt = &remove_at;
const NativeMethod AS3_vec_Vector_double::AS3_indexOf = &index_of<false>;
const NativeMethod AS3_vec_Vector_double::AS3_lastIndexOf = &index_of<true>;
const NativeMethod AS3_vec_Vector_double::AS3_join = &guarded<&join>;
const NativeMethod AS3_vec_Vector_double::AS3_toString = &guarded<&to_string>;
const NativeMethod AS3_vec_Vector_double::AS3_concat = &guarded<&concat>;
const NativeMethod AS3_vec_Vector_double::AS3_reverse = &reverse;
const NativeMethod AS3_vec_Vector_double::AS3_slice = &guarded<&slice>;
const NativeMethod AS3_vec_Vector_double::AS3_splice = &guarded<&splice>;
const NativeMethod AS3_vec_Vector_double::AS3_sort = &guarded<&vector_sort>;
const NativeMethod AS3_vec_Vector_double::AS3_every = &array_every;
const NativeMethod AS3_vec_Vector_double::AS3_forEach = &array_for_each;
const NativeMethod AS3_vec_Vector_double::AS3_filter = &guarded<&filter_or_map<false>>;
const NativeMethod AS3_vec_Vector_double::AS3_map = &guarded<&filter_or_map<true>>;
const NativeMethod AS3_vec_Vector_double::_some = &array_some;
const NativeMethod AS3_vec_Vector_double::init = &guarded<&pennon_core::avm2::globals::init>;
const NativeMethod AS3_vec_Vector_double::get_length = &pennon_core::avm2::globals::get_length;
const NativeMethod AS3_vec_Vector_double::set_length = &guarded<&pennon_core::avm2::globals::set_length>;
const NativeMethod AS3_vec_Vector_double::get_fixed = &pennon_core::avm2::globals::get_fixed;
const NativeMethod AS3_vec_Vector_double::set_fixed = &pennon_core::avm2::globals::set_fixed;
// The table for all other element types, where new slots are null and taking from an empty vector
// gives undefined.
const NativeMethod AS3_vec_Vector_object::AS3_push = &guarded<&push>;
const NativeMethod AS3_vec_Vector_object::AS3_pop = &take<false>;
const NativeMethod AS3_vec_Vector_object::AS3_shift = &take<true>;
const NativeMethod AS3_vec_Vector_object::AS3_unshift = &guarded<&unshift>;
const NativeMethod AS3_vec_Vector_object::AS3_insertAt = &guarded<&insert_at>;
const NativeMethod AS3_vec_Vector_object::AS3_removeAt = &remove_at;
const NativeMethod AS3_vec_Vector_object::AS3_indexOf = &index_of<false>;
const NativeMethod AS3_vec_Vector_object::AS3_lastIndexOf = &index_of<true>;
const NativeMethod AS3_vec_Vector_object::AS3_join = &guarded<&join>;
const NativeMethod AS3_vec_Vector_object::AS3_toString = &guarded<&to_string>;
const NativeMethod AS3_vec_Vector_object::AS3_concat = &guarded<&concat>;
const NativeMethod AS3_vec_Vector_object::AS3_reverse = &reverse;
const NativeMethod AS3_vec_Vector_object::AS3_slice = &guarded<&slice>;
const NativeMethod AS3_vec_Vector_object::AS3_splice = &guarded<&splice>;
const NativeMethod AS3_vec_Vector_object::AS3_sort = &guarded<&vector_sort>;
const NativeMethod AS3_vec_Vector_object::AS3_every = &array_every;
const NativeMethod AS3_vec_Vector_object::AS3_forEach = &array_for_each;
const NativeMethod AS3_vec_Vector_object::AS3_filter = &guarded<&filter_or_map<false>>;
const NativeMethod AS3_vec_Vector_object::AS3_map = &guarded<&filter_or_map<true>>;
const NativeMethod AS3_vec_Vector_object::_some = &array_some;
const NativeMethod AS3_vec_Vector_object::init = &guarded<&pennon_core::avm2::globals::init>;
const NativeMethod AS3_vec_Vector_object::get_length = &pennon_core::avm2::globals::get_length;
const NativeMethod AS3_vec_Vector_object::set_length = &guarded<&pennon_core::avm2::globals::set_length>;
const NativeMethod AS3_vec_Vector_object::get_fixed = &pennon_core::avm2::globals::get_fixed;
const NativeMethod AS3_vec_Vector_object::set_fixed = &pennon_core::avm2::globals::set_fixed;
// One handler serves all four classes, because it learns the target class from the class object it
// is called on.
const NativeCallHandler AS3_vec_Vector_int::call_handler = &guarded<&globals::call_handler>;
const NativeCallHandler AS3_vec_Vector_uint::call_handler = &guarded<&globals::call_handler>;
const NativeCallHandler AS3_vec_Vector_double::call_handler = &guarded<&globals::call_handler>;
const NativeCallHandler AS3_vec_Vector_object::call_handler = &guarded<&globals::call_handler>;
}  // namespace pennon_core::avm2::natives
