// Array.prototype.sort and sortOn: the argument forms, the three
// comparisons and the engine. The engine reads the elements once into a
// buffer of (index, value) entries, sorts them there with a quicksort whose
// first element is the pivot (ranges on an explicit stack, left range first)
// and writes them back once. Scripts see the order of comparator calls and of
// ties, so the steps are kept exactly.
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "core/avm1/array_builder.hpp"
#include "core/avm1/globals/array.hpp"
#include "core/avm1/globals/classes.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/elements.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/property_map.hpp"
#include "core/avm1/repeated_call.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm1::globals::array {

namespace {

// The values are signed so that reverse can swap Less and Greater by negating, while Equal stays
// 0.
enum class Ord : int8_t { Less = -1, Equal = 0, Greater = 1 };

// These are separate bits of one int32_t, tested with masks. Masking with 29 (1 + 4 + 8 + 16)
// drops kDescending and keeps the rest; masking with 31 keeps all five.
constexpr int32_t kCaseInsensitive = 1, kDescending = 2, kUniqueSort = 4, kReturnIndexedArray = 8, kNumeric = 16;

// One element in the sort buffer. The index is its position before sorting and travels with the
// value through each swap, which is what kReturnIndexedArray hands back.
struct Entry {
    uint32_t index;
    Value value;
    // A string value's text, read once: comparing strings needs no conversion.
    WStr key;
    // Kept apart from the key because an empty string also has a key, so the key's length cannot
    // tell a string from a non-string value.
    bool has_key = false;

    Entry(uint32_t i, Value v) : index(i), value(v) {
        if (v.is_string()) {
            key = v.get_string().as_wstr();
            has_key = true;
        }
    }
};

Ord reverse(Ord o) { return static_cast<Ord>(-static_cast<int8_t>(o)); }

Ord of(std::strong_ordering o) { return o < 0 ? Ord::Less : o > 0 ? Ord::Greater : Ord::Equal; }

// str_cmp for the common case of two narrow keys, inline: random words mostly
// differ in their first units, where a call to memcmp costs more than the loop.
Ord key_cmp(WStr x, WStr y) {
    // Unit-by-unit reading below works on bytes, so a pair with even one wide string goes to the
    // general comparison.
    if (x.is_wide() || y.is_wide()) return of(pennon_wstr::ops::str_cmp(x, y));
    const uint8_t* p = x.bytes_ptr();
    const uint8_t* q = y.bytes_ptr();
    const uint32_t n = std::min(x.len(), y.len());
    for (uint32_t k = 0; k < n; ++k)
        if (p[k] != q[k]) return p[k] < q[k] ? Ord::Less : Ord::Greater;
    // The shared part is equal here, so the shorter text sorts first: "ab" against "abc" finds no
    // difference in 2 units and gives Less.
    return x.len() < y.len() ? Ord::Less : x.len() > y.len() ? Ord::Greater : Ord::Equal;
}

// Compares two values under one set of options. Converting to a string can fail, and the error
// then ends the whole sort.
Result<Ord> default_compare(Activation& a, const Value& x, const Value& y, int32_t options) {
    Ord r;
    // Both values must be numbers for the numeric order. A mixed pair falls through to text even
    // with kNumeric set, so 10 against "9" compares "10" with "9" and gives Less.
    if ((options & kNumeric) && x.is_number() && y.is_number()) {
        const double p = x.get_number(), q = y.get_number();
        // NaN is neither below nor above any number, so it comes out Equal to all of them.
        r = p < q ? Ord::Less : p > q ? Ord::Greater : Ord::Equal;
    } else {
        const AvmString s = PENNON_TRY(x.coerce_to_string(a));
        const AvmString t = PENNON_TRY(y.coerce_to_string(a));
        r = of((options & kCaseInsensitive) ? pennon_wstr::ops::str_cmp_ignore_case(s, t)
                                            : pennon_wstr::ops::str_cmp(s, t));
    }
    // Reversal of a single comparison leaves ties as they are. It applies when the bit is still in
    // the options, as with sortOn's per-field options; elsewhere the bit is masked out and
    // sort_internal reverses the finished buffer.
    return (options & kDescending) ? reverse(r) : r;
}

// The rule by which the engine orders two entries. Default uses the values, Fields goes through
// the named fields in order, and Script asks the function. The options given to the call matter to
// Default and to the non-object case of Fields; Script ignores them.
struct Comparison {
    enum class Kind : uint8_t { Default, Fields, Script } kind = Kind::Default;
    std::vector<std::pair<AvmString, int32_t>> fields;
    Object function;
    // The function's calls in their frame, made once for the sort.
    RepeatedCall* calls = nullptr;

    Result<Ord> operator()(Activation& a, const Entry& ex, const Entry& ey, int32_t options) const {
        // Each comparison is counted before it runs, so the work of a sort shows up in the
        // context's step count, and an error from the count stops the sort.
        PENNON_TRY_VOID(a.context().count_steps(1));
        // Two strings under the Default kind need no conversion, so the stored keys give the same
        // answer as default_compare. kNumeric plays no part, since neither value is a number.
        if (kind == Kind::Default && ex.has_key && ey.has_key) {
            const Ord r = (options & kCaseInsensitive) ? of(pennon_wstr::ops::str_cmp_ignore_case(ex.key, ey.key))
                                                       : key_cmp(ex.key, ey.key);
            return (options & kDescending) ? reverse(r) : r;
        }
        const Value& x = ex.value;
        const Value& y = ey.value;
        switch (kind) {
            case Kind::Default: return default_compare(a, x, y, options);
            case Kind::Fields: {
                // A field can be read only from an object. If either side is something else, the
                // two entries themselves are compared, with the engine's options and not a
                // field's.
                if (!x.is_object() || !y.is_object()) return default_compare(a, x, y, options);
                for (const auto& [name, field_options] : fields) {
                    // A field that is not found takes part as a plain Value(), so an object
                    // lacking it is still ordered.
                    const Value vx = x.get_object().get_local_stored(name, a).value_or(Value());
                    const Value vy = y.get_object().get_local_stored(name, a).value_or(Value());
                    const Ord r = PENNON_TRY(default_compare(a, vx, vy, field_options));
                    // The first field that differs decides. With fields "a" and "b", the objects
                    // {a:1, b:2} and {a:1, b:1} tie on "a" and are ordered by "b".
                    if (r != Ord::Equal) return r;
                }
                return Ord::Equal;
            }
            case Kind::Script: {
                const Value pair[2] = {x, y};
                // Stays empty when there is no prepared call, and the function is then called in
                // the ordinary way with the same pair.
                std::optional<Result<Value>> direct;
                if (calls) direct = (*calls)(pair);
                const Value v = direct ? PENNON_TRY(std::move(*direct)) : PENNON_TRY(function.call(a, Value(), pair));
                const double n = v.is_number() ? v.get_number() : PENNON_TRY(v.coerce_to_f64(a));
                // Only the sign of the result counts. A NaN result fails both tests and means
                // Equal.
                return n > 0 ? Ord::Greater : n < 0 ? Ord::Less : Ord::Equal;
            }
        }
        return Ord::Equal;
    }
};

// Sorts the buffer in place. Ranges are inclusive and signed: an empty buffer gives (0, -1), which
// the lo >= hi test drops. An explicit stack is used because a range may shrink by only one
// element per pass, which would make recursion as deep as the list.
Result<void> quicksort(Activation& a, std::vector<Entry>& buf, const Comparison& c, int32_t options) {
    std::vector<std::pair<int64_t, int64_t>> ranges;
    ranges.emplace_back(0, static_cast<int64_t>(buf.size()) - 1);
    while (!ranges.empty()) {
        const auto [lo, hi] = ranges.back();
        ranges.pop_back();
        if (lo >= hi) continue;
        // A copy, so it stays the same while entries are swapped. Its own slot at lo is left alone
        // until the final swap.
        const Entry pivot = buf[static_cast<size_t>(lo)];
        int64_t i = lo + 1, j = hi;
        // i moves right over entries below the pivot and j moves left over entries not below it.
        // Both loops also test positions, so a script function with inconsistent answers cannot
        // push them out of the range. Example with 2, 3, 1: i stops at 3, j at 1, and they swap to
        // 2, 1, 3; then i reaches 2, j falls back to 1, and the pivot swaps into place, giving 1,
        // 2, 3.
        while (true) {
            while (i < j && PENNON_TRY(c(a, pivot, buf[static_cast<size_t>(i)], options)) == Ord::Greater) ++i;
            while (j > lo && PENNON_TRY(c(a, pivot, buf[static_cast<size_t>(j)], options)) != Ord::Greater) --j;
            if (i >= j) {
                // j now marks the last entry below the pivot, or lo itself if there is none, so
                // this swap puts the pivot in its final place.
                std::swap(buf[static_cast<size_t>(lo)], buf[static_cast<size_t>(j)]);
                // The right part is pushed first so that the left part is popped and sorted first,
                // which fixes the order of comparator calls.
                ranges.emplace_back(j + 1, hi);
                if (j > 0) ranges.emplace_back(lo, j - 1);
                break;
            }
            std::swap(buf[static_cast<size_t>(i)], buf[static_cast<size_t>(j)]);
        }
    }
    return {};
}

// set_element at 0, 1, ...: on an array whose length already covers them all,
// one pass over its map stores what set_data would (read-only entries keep
// their value), and only indexes it lacks are added by name.
Result<void> write_back(Activation& a, Object o, const std::vector<Entry>& buf) {
    const bool array = o.native().kind == NativeObject::Kind::Array;
    // The length is read again here because a comparator or a string conversion may have run
    // script that changed the array since the sort began.
    if (array && PENNON_TRY(o.length(a)) >= static_cast<int64_t>(buf.size())) {
        std::vector<Value> values;
        values.reserve(buf.size());
        for (const Entry& e : buf) values.push_back(e.value);
        for (const uint32_t k : store_elements(a.gc(), o, values))
            o.set_data(a.context().index_name(k), values[k], a.gc(), a.swf_version());
        return {};
    }
    for (size_t k = 0; k < buf.size(); ++k) PENNON_TRY_VOID(o.set_element(a, static_cast<int32_t>(k), buf[k].value));
    return {};
}

// The shared path of sort and sortOn: read the elements, sort, reverse if asked, check for
// duplicates, then return indexes or write back. Nothing is stored into the object before the last
// step, so an error or an early return leaves the sort's result unwritten.
Result<Value> sort_internal(Activation& a, Object this_obj, const Comparison& c, int32_t options, bool sort_on,
                            bool descending) {
    const int32_t len = PENNON_TRY(this_obj.length(a));
    std::vector<Entry> buf;
    if (auto values = dense_elements(this_obj, len)) {
        PENNON_TRY_VOID(a.context().count_steps(values->size()));
        buf.reserve(values->size());
        for (size_t i = 0; i < values->size(); ++i) {
            prefetch_strings(*values, i);
            buf.emplace_back(static_cast<uint32_t>(i), (*values)[i]);
        }
    } else {
        // The whole list, and the elements writing it back makes of the
        // holes, asked for before any is read.
        const uint64_t held = this_obj.ptr()->properties.len();
        // A negative length becomes 0 here; converted directly to unsigned it would turn into a
        // huge count.
        const uint64_t count = len > 0 ? static_cast<uint64_t>(len) : 0;
        // For example, length 1000 with 400 properties held asks for 1000 entries and 600 new
        // properties.
        const uint64_t bytes = count * sizeof(Entry) + (count > held ? count - held : 0) * sizeof(Property);
        if (bytes >= kAdmitStorageFrom && !admit_script_storage(bytes)) return std::unexpected(Error::out_of_memory());
        for (int32_t i = 0; i < len; ++i) {
            PENNON_TRY_VOID(a.context().count_steps(1));
            if (!admit_growth(buf)) return std::unexpected(Error::out_of_memory());
            buf.emplace_back(static_cast<uint32_t>(i), this_obj.get_element(a, i));
        }
    }
    if (buf.size() >= 2) PENNON_TRY_VOID(quicksort(a, buf, c, options));
    // This turns ties around too: equal elements end in the opposite order from an ascending sort.
    if (descending) std::reverse(buf.begin(), buf.end());
    // Equal elements are neighbours after sorting, so comparing adjacent pairs is enough. sort
    // uses the default comparison here even if a script function did the ordering, while sortOn
    // uses its own rule. One equal pair returns 0 and skips the write-back.
    if (options & kUniqueSort) {
        const Comparison plain;
        for (size_t k = 0; k + 1 < buf.size(); ++k) {
            const Ord r = sort_on ? PENNON_TRY(c(a, buf[k], buf[k + 1], options))
                                  : PENNON_TRY(plain(a, buf[k], buf[k + 1], options));
            if (r == Ord::Equal) return Value::number(0);
        }
    }
    // The sorted positions go into a new array and this_obj is not written. For "c", "a", "b" the
    // result is 1, 2, 0.
    if (options & kReturnIndexedArray) {
        std::vector<Value> indices;
        indices.reserve(buf.size());
        for (const Entry& e : buf) indices.push_back(Value::number(e.index));
        return Value::object(ArrayBuilder::make(a).with(a, indices));
    }
    PENNON_TRY_VOID(write_back(a, this_obj, buf));
    return Value::object(this_obj);
}

// The options of a Number argument.
int32_t options_of(const Value& v) { return f64_to_i32(v.get_number()); }

}  // namespace

// With no arguments the default order is used. An object is taken as the comparator, with options
// from a numeric second argument. A number gives the options itself, unless a second number
// follows and replaces it. Anything else returns Value() without sorting.
Result<Value> sort(Activation& a, Object this_obj, std::span<const Value> args) {
    Comparison c;
    int32_t o = 0;
    if (!args.empty()) {
        const Value& first = args[0];
        if (first.is_object()) {
            c.kind = Comparison::Kind::Script;
            c.function = first.get_object();
            if (args.size() > 1 && args[1].is_number()) o = options_of(args[1]);
            // c keeps a bare pointer to this local, so the sort has to run and return inside this
            // block, while it is alive.
            RepeatedCall calls(a, c.function, Value());
            if (calls.direct()) c.calls = &calls;
            // Descending is taken out of the options and passed separately, so it is applied once,
            // to the whole buffer. Options 18 (16 + 2) become 16 with descending true.
            return sort_internal(a, this_obj, c, o & 29, false, (o & kDescending) != 0);
        } else if (first.is_number()) {
            o = args.size() > 1 && args[1].is_number() ? options_of(args[1]) : options_of(first);
        } else {
            return Value();
        }
    }
    return sort_internal(a, this_obj, c, o & 29, false, (o & kDescending) != 0);
}

Result<Value> sort_on(Activation& a, Object this_obj, std::span<const Value> args) {
    if (args.empty()) return Value();
    Comparison c;
    c.kind = Comparison::Kind::Fields;
    const Value& first = args[0];
    int32_t engine_options = 0;
    bool descending = false;
    if (first.is_object() && first.get_object().is_array()) {
        const Object names = first.get_object();
        const int32_t m = PENNON_TRY(names.length(a));
        // An empty list of names returns the object as it is, and it guarantees that fields[0]
        // exists further down.
        if (m <= 0) return Value::object(this_obj);
        for (int32_t i = 0; i < m; ++i) {
            PENNON_TRY_VOID(a.context().count_steps(1));
            c.fields.emplace_back(PENNON_TRY(names.get_element(a, i).coerce_to_string(a)), 0);
        }
        if (args.size() > 1) {
            const Value& second = args[1];
            if (second.is_object() && second.get_object().is_array()) {
                const Object opts = second.get_object();
                // Per-field options count only if there is one for each name; with another length,
                // every field keeps options 0.
                if (PENNON_TRY(opts.length(a)) == m)
                    for (int32_t i = 0; i < m; ++i)
                        c.fields[static_cast<size_t>(i)].second =
                            PENNON_TRY(opts.get_element(a, i).coerce_to_i32(a)) & 31;
            } else if (second.is_primitive()) {
                const int32_t v = PENNON_TRY(second.coerce_to_i32(a));
                // One value is shared by all fields, so descending is removed from each and done
                // once for the whole buffer.
                for (auto& f : c.fields) f.second = v & 29;
                descending = (v & kDescending) != 0;
            }
        }
        // The duplicate check and the index result concern the whole sort, and they follow the
        // first field's options alone.
        engine_options = c.fields[0].second;
    } else if (first.is_object()) {
        // An object that is not an array names no field: the elements are compared by the default
        // rule with options 0, and a second argument is not read.
        c.kind = Comparison::Kind::Default;
    } else {
        const AvmString name = PENNON_TRY(first.coerce_to_string(a));
        // In this single-name form a second argument that is not a number is ignored, whereas the
        // list form converts any primitive.
        const int32_t o = args.size() > 1 && args[1].is_number() ? options_of(args[1]) : 0;
        c.fields.emplace_back(name, o & 29);
        engine_options = o & 29;
        descending = (o & kDescending) != 0;
    }
    return sort_internal(a, this_obj, c, engine_options, true, descending);
}

}  // namespace pennon_core::avm1::globals::array
