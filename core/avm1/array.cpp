// Array elements (own properties named by decimal indices, with "length"),
// the bulk moves of shift and unshift, enumeration and attribute changes.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>

#include "core/avm1/activation.hpp"
#include "core/avm1/error.hpp"
#include "core/avm1/object.hpp"
#include "core/avm1/object_data.hpp"
#include "core/common/string_context.hpp"
#include "core/scripting/ecma_conversions.hpp"

namespace pennon_core::avm1 {

namespace {

// Super objects take no part in element access: the methods that ask this first answer as for an
// empty object (length 0, Value(), no keys) or return without writing.
bool is_super(Object o) { return o.ptr()->native.kind == NativeObject::Kind::Super; }

// A name that the range delete treats as an element: "0" or no sign and no
// leading zero, value 0..2147483647.
std::optional<int32_t> range_index(WStr s) {
    const uint32_t n = s.len();
    // The empty name is refused before s.at(0) is read. Ten digits come to at most 9999999999, so
    // v cannot overflow before the range test below it: "2147483647" is an element, "2147483648"
    // is not.
    if (n == 0 || n > 10) return std::nullopt;
    if (s.at(0) == '0') return n == 1 ? std::optional<int32_t>(0) : std::nullopt;
    int64_t v = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint16_t u = s.at(i);
        if (u < '0' || u > '9') return std::nullopt;
        v = v * 10 + (u - '0');
    }
    if (v > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(v);
}

// The element a range delete finds at `pos`: a run entry's by its place.
std::optional<int32_t> entry_index(const PropertyMap<Property>& props, uint32_t pos) {
    // A run entry's index follows from its place, so no name is read for it; only the entries
    // outside the run have their name parsed.
    if (const uint32_t i = props.run_index(pos); i != PropertyMap<Property>::NONE) {
        if (i > INT32_MAX) return std::nullopt;
        return static_cast<int32_t>(i);
    }
    return range_index(props.name(pos));
}

// A name that shift and unshift treat as an element: 1..10 digits, no
// leading zero unless "0", value below 2^32.
std::optional<uint64_t> move_index(WStr s) {
    // The limit is wider than range_index's: "4294967295" counts as an element here and
    // "4294967296" does not. "0" passes, "007" is an ordinary name.
    const uint32_t n = s.len();
    if (n == 0 || n > 10) return std::nullopt;
    if (s.at(0) == '0' && n > 1) return std::nullopt;
    uint64_t v = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint16_t u = s.at(i);
        if (u < '0' || u > '9') return std::nullopt;
        v = v * 10 + (u - '0');
    }
    if (v >= (uint64_t{1} << 32)) return std::nullopt;
    return v;
}

// The decimal text of an index on the stack, for lookups that keep no name:
// reading holes of a huge sparse array allocates nothing.
class IndexText {
public:
    explicit IndexText(int64_t index) {
        char tmp[24];
        // The magnitude is taken in unsigned arithmetic, so even the lowest int64_t has one.
        // Digits come out last first and are then copied in reverse: -120 leaves "021" in tmp and
        // "-120" in buf_.
        uint64_t v = index < 0 ? static_cast<uint64_t>(0) - static_cast<uint64_t>(index) : static_cast<uint64_t>(index);
        size_t n = 0;
        do {
            tmp[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        if (index < 0) buf_[len_++] = '-';
        while (n > 0) buf_[len_++] = tmp[--n];
    }
    // The view points into buf_, so it is good only as long as this object. A temporary passed
    // straight to a lookup lives until that lookup's full expression ends.
    WStr view() const { return WStr::from_bytes({reinterpret_cast<const uint8_t*>(buf_), len_}); }

private:
    // The longest text is a sign and 19 digits, 20 characters, and no terminator is stored.
    char buf_[24];
    size_t len_ = 0;
};

// Whether shift may move the map's run in place: the elements are the run,
// whole, and plain data, so moving them by name would leave the same names,
// values and order.
bool shifts_in_place(const PropertyMap<Property>& props, int64_t length) {
    // A length below 1 leaves no first element to take. A run shorter or longer than the length
    // means elements elsewhere, holes or elements past the end, which the move by name has to sort
    // out.
    if (length < 1 || props.run_len() != length || !props.run_whole()) return false;
    for (uint32_t pos = props.run_base(); pos < props.run_base() + props.run_len(); ++pos) {
        const Property& p = props.value(pos);
        if (p.getter || p.attributes != 0) return false;
    }
    return true;
}

const WStr kLength = WStr::from_latin1("length");
// name_hash of "length", known at compile time.
constexpr uint64_t kLengthHash = folded_name_hash("length");

}  // namespace

// Reads the object's own stored value alone: no prototype is searched and no getter called, so no
// script can run. An object with no "length" gives nullopt, which callers tell apart from a stored
// Value().
std::optional<Value> Object::length_data(uint8_t swf_version) const {
    const auto& props = ptr_->properties;
    const uint32_t pos = props.find_length(kLength, kLengthHash, case_sensitive_for(swf_version));
    if (pos == PropertyMap<Property>::NONE) return std::nullopt;
    return props.value(pos).value;
}

void Object::set_length_data(AvmString length, Value value, pennon_gc::Mutation& mc, uint8_t swf_version) const {
    auto& props = ptr_.write(mc).properties;
    const uint32_t pos = props.find_length(kLength, kLengthHash, case_sensitive_for(swf_version));
    // The lookup has just shown the name to be absent, so it can be appended without a second
    // search. `length` serves only as the new entry's name; an existing entry keeps its own.
    if (pos == PropertyMap<Property>::NONE) {
        props.append(length, kLengthHash, Property{value, {}, {}, next_property_id(), 0});
        return;
    }
    Property& p = props.value_mut_quiet(pos);
    // A read-only length silently keeps its value, and the caller is not told.
    if ((p.attributes & attr::READ_ONLY) == 0) store_value(props, pos, p, value);
}

// Gives an index its name, kept for reuse where it is likely to be asked again. Names 0 to 1023
// are made on first use and kept. Above that an index asked alone gets its own string, while one
// that follows the last asked starts a batch of kRun names: asking 5000 makes one name, asking
// 5001 next makes the batch from 5001, and 5002 is then read from it.
AvmString Context::index_name(int64_t index) {
    if (index_names_ && index >= 0 && index < 1024) {
        AvmString& slot = index_names_->names[static_cast<size_t>(index)];
        if (!slot) slot = AvmString::new_utf8(gc(), std::to_string(index));
        return slot;
    }
    if (!index_names_ || index < 0) return AvmString::make(gc(), IndexText(index).view());
    IndexNames& n = *index_names_;
    // The index is recorded even when the batch answers it. A walk that runs off the batch's end
    // is thus seen as still ascending and gets the next batch at once. Indices below 1024 returned
    // earlier and leave last_asked as it was.
    const int64_t previous = std::exchange(n.last_asked, index);
    if (n.run_start >= 0 && index >= n.run_start && index - n.run_start < static_cast<int64_t>(IndexNames::kRun))
        return n.run[static_cast<size_t>(index - n.run_start)];
    // The second test keeps index + i within int64_t for the whole batch.
    if (index != previous + 1 || index > INT64_MAX - static_cast<int64_t>(IndexNames::kRun))
        return AvmString::make(gc(), IndexText(index).view());
    // One text of the next names' digits; each name a slice of it.
    char digits[IndexNames::kRun * 20];
    // Where each name ends in the joined digits, which is also where the next begins. For 5001 and
    // 5002 the text is "50015002" and the ends are 4 and 8. An int64_t has at most 19 digits, so
    // 20 characters a name are enough.
    uint32_t ends[IndexNames::kRun];
    char* at = digits;
    for (size_t i = 0; i < IndexNames::kRun; ++i) {
        at = std::to_chars(at, digits + sizeof digits, index + static_cast<int64_t>(i)).ptr;
        ends[i] = static_cast<uint32_t>(at - digits);
    }
    const AvmString all = AvmString::make(
        gc(), WStr::from_bytes({reinterpret_cast<const uint8_t*>(digits), static_cast<size_t>(at - digits)}));
    uint32_t start = 0;
    for (size_t i = 0; i < IndexNames::kRun; ++i) {
        n.run[i] = strings().substring(all, start, ends[i]);
        start = ends[i];
    }
    n.run_start = index;
    return n.run[0];
}

// The result is a 32-bit value and may be negative, so callers cannot take it for a count
// untested. A number is converted directly; another type is coerced, which may fail and pass its
// error on. A missing length is coerced as Value().
Result<int32_t> Object::length(Activation& activation) const {
    if (is_super(*this)) return 0;
    auto v = length_data(activation.swf_version()).value_or(Value());
    if (v.is_number()) return pennon_core::ecma_conversions::f64_to_wrapping_i32(v.get_number());
    auto n = PENNON_TRY(v.coerce_to_f64(activation));
    return pennon_core::ecma_conversions::f64_to_wrapping_i32(n);
}

// On an array, shrinking first removes the elements from the new length up to the old one: from 10
// to 7 drops 7, 8 and 9. The old length has to be read before the new one is stored. Elements
// marked DONT_DELETE stay. Where the old length is no number, or on other kinds of object, only
// the length changes.
void Object::set_length(pennon_gc::Mutation& mc, uint8_t swf_version, int32_t new_length) const {
    if (is_super(*this)) return;
    if (ptr_->native.kind == NativeObject::Kind::Array) {
        auto cur = length_data(swf_version);
        if (cur && cur->is_number()) {
            const int32_t old = pennon_core::ecma_conversions::f64_to_wrapping_i32(cur->get_number());
            // A negative length removes elements from 0 up, yet is itself stored as given.
            const int32_t start = std::max(new_length, 0);
            if (start < old) {
                auto& props = ptr_.write(mc).properties;
                const bool cs = case_sensitive_for(swf_version);
                const int64_t span = int64_t{old} - start;
                // Takes the shorter way round: one lookup per index when the map has at least as
                // many entries as the span, else one pass over the entries. Cutting a length of
                // 1000000 to 0 with three entries held walks the map's slots, not a million names.
                if (int64_t{props.len()} >= span) {
                    for (int32_t i = start; i < old; ++i) {
                        const uint32_t pos = props.find(IndexText(i).view(), cs);
                        if (pos != PropertyMap<Property>::NONE &&
                            (props.value(pos).attributes & attr::DONT_DELETE) == 0)
                            props.remove_at(pos);
                    }
                } else {
                    for (uint32_t pos = props.slot_count(); pos-- > 0;) {
                        // A removal can change the slots under the loop, so pos is held against
                        // the current slot count before it is used.
                        if (pos >= props.slot_count() || !props.live(pos)) continue;
                        auto idx = entry_index(props, pos);
                        if (idx && *idx >= start && *idx < old &&
                            (props.value(pos).attributes & attr::DONT_DELETE) == 0)
                            props.remove_at(pos);
                    }
                }
            }
        }
    }
    set_length_data(AvmString::new_ascii_static(mc, "length"), Value::number(new_length), mc, swf_version);
}

// Reads own data only: a hole gives Value() even where a prototype has that element, and an
// accessor's getter is not called. The run is tried first since it needs no text for the index.
Value Object::get_element(Activation& activation, int32_t index) const {
    if (is_super(*this)) return Value();
    const auto& props = ptr_->properties;
    if (const uint32_t at = props.run_element(index); at != PropertyMap<Property>::NONE) return props.value(at).value;
    const IndexText name(index);
    const uint32_t pos = props.find(name.view(), activation.is_case_sensitive());
    return pos == PropertyMap<Property>::NONE ? Value() : props.value(pos).value;
}

Result<void> Object::set_element(Activation& activation, int32_t index, Value value) const {
    if (is_super(*this)) return {};
    if (ptr_->native.kind == NativeObject::Kind::Array) {
        // The length grows before the element is stored: writing index 5 of an array of length 3
        // makes the length 6. If coercing the old length fails, nothing is stored. Objects of
        // other kinds keep their length.
        auto len = PENNON_TRY(length(activation));
        if (index >= len) set_length(activation.gc(), activation.swf_version(), index + 1);
    }
    store_element(activation, index, value);
    return {};
}

// Stores the element without touching the length, which is left to the caller. Three ways are
// tried, cheapest first: overwrite the run's entry, extend the run by one, or go by name through
// set_data. Only the last needs a name.
void Object::store_element(Activation& activation, int32_t index, Value value) const {
    if (is_super(*this)) return;
    // An element the run holds takes the value as set_data stores it.
    if (const uint32_t at = ptr_->properties.run_element(index); at != PropertyMap<Property>::NONE) {
        auto& props = ptr_.write(activation.gc()).properties;
        Property& p = props.value_mut_quiet(at);
        if ((p.attributes & attr::READ_ONLY) == 0) store_value(props, at, p, value);
        return;
    }
    // An element that continues the run where no other entry may be named
    // by it: what set_data's lookup would miss and append.
    const auto& held = ptr_->properties;
    // With elements 0 to 2 in the run, index 3 could still be held by name outside it. Appending
    // then would give the object two entries for one element, so the run is extended only when no
    // such entry can exist.
    if (ptr_->native.kind == NativeObject::Kind::Array && index >= 0 && !held.may_hold_hashed_elements() &&
        held.extends_run(static_cast<uint32_t>(index))) {
        ptr_.write(activation.gc()).properties.append_to_run(Property{value, {}, {}, next_property_id(), 0});
        return;
    }
    set_data(activation.context().index_name(index), value, activation.gc(), activation.swf_version());
}

// Appends an element at the run's end and raises the length with it. Every test comes before the
// first write, so false means that nothing has changed and the caller can still assign the general
// way; true means that the assignment is complete.
bool Object::assign_run_end(Activation& activation, double index, Value value) const {
    const ObjectData& data = *ptr_;
    if (data.native.kind != NativeObject::Kind::Array || data.has_watchers()) return false;
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    // INT32_MAX itself is left out, so the new length, index + 1, still fits an int32_t. The last
    // test refuses fractions such as 2.5.
    if (!(index >= 0 && index < INT32_MAX) || index != std::trunc(index)) return false;
    const auto i = static_cast<uint32_t>(index);
    if (data.properties.may_hold_hashed_elements() || !data.properties.extends_run(i)) return false;
    // No setter for the name on the chain: no prototype may hold it.
    Value cur = proto_value();
    uint32_t depth = 0;
    // Any prototype that could hold the index, in its run or by name, ends the attempt, because
    // that entry might be a setter. A Super object on the chain ends it as well.
    for (; cur.is_object() && depth < kMaxProtoDepth; ++depth) {
        const Object o = cur.get_object();
        const auto& props = o.ptr()->properties;
        if (o.ptr()->native.kind == NativeObject::Kind::Super || props.may_hold_hashed_elements() ||
            i < props.run_len())
            return false;
        cur = o.proto_value();
    }
    // Reaching the limit means the chain is too long or loops back on itself, so the absence of a
    // setter has not been shown.
    if (depth == kMaxProtoDepth) return false;
    const auto len = length_data(activation.swf_version());
    if (!len || !len->is_number()) return false;
    auto& mc = activation.gc();
    // The length rises only when the index lies at or beyond it: with a run of 3, a length of 3
    // becomes 4, but a length of 10 stays 10.
    if (int64_t{i} >= pennon_core::ecma_conversions::f64_to_wrapping_i32(len->get_number()))
        set_length_data(activation.common().str_length, Value::number(static_cast<double>(i) + 1), mc,
                        activation.swf_version());
    ptr_.write(mc).properties.append_to_run(Property{value, {}, {}, next_property_id(), 0});
    return true;
}

// Copies `count` elements within the run from `from` to `to`. False means that nothing was moved
// or charged to the step count and the caller has to move them itself.
Result<bool> Object::move_run_elements(Activation& activation, int64_t from, int64_t to, int64_t count) const {
    if (count <= 0 || is_super(*this)) return false;
    const auto& props = ptr_->properties;
    // The span covering both source and target, with `high` exclusive: moving 3 elements from 2 to
    // 5 gives 2 and 8, so the run must hold at least 8 elements.
    const int64_t low = std::min(from, to), high = std::max(from, to) + count;
    if (low < 0 || high > props.run_len() || !props.run_whole()) return false;
    // Each store one by one reads the length first: a number runs no script.
    if (ptr_->native.kind == NativeObject::Kind::Array) {
        const auto len = length_data(activation.swf_version());
        if (!len || !len->is_number()) return false;
    }
    // The steps are counted before any element moves, so an error here leaves the array as it was.
    PENNON_TRY_VOID(activation.context().count_steps(static_cast<uint64_t>(count)));
    // Every element is live: each store reads the source's value and stores
    // it as set_data would (a read-only element keeps its own).
    auto& run = ptr_.write(activation.gc()).properties;
    bool changed = false;
    // Only the value travels. The target keeps its own id, and its attributes are settled by what
    // it had before, not by the source's.
    run.move_run(static_cast<uint32_t>(from), static_cast<uint32_t>(to), static_cast<uint32_t>(count),
                 [&](Property& dst, const Property& src) {
                     // Most elements are plain: one test, then the copy.
                     if (dst.attributes == 0) [[likely]] {
                         dst.value = src.value;
                         return;
                     }
                     if ((dst.attributes & attr::READ_ONLY) != 0) return;
                     dst.value = src.value;
                     constexpr uint16_t kKept = attr::DONT_ENUM | attr::DONT_DELETE;
                     // Notes whether a bit other than the two kept ones is about to be dropped.
                     // The map is told of a change after the move only in that case; plain value
                     // copies do not need it.
                     changed |= (dst.attributes & ~kKept) != 0;
                     dst.attributes &= kKept;
                 });
    if (changed) run.note_change();
    return true;
}

// Makes room for a splice by moving the entries before `start` instead of those after the deleted
// part. With length 10, start 1, 3 deleted and 1 inserted, d is 2: two entries are dropped at 1
// and one leading entry moves, where the tail would have moved six. The inserted values and the
// new length are not written here; both are left to the caller. False means that nothing was
// changed.
Result<bool> Object::splice_run_front(Activation& activation, int32_t start, int32_t delete_count, int64_t k) const {
    const ObjectData& data = *ptr_;
    if (data.native.kind != NativeObject::Kind::Array || data.has_watchers() || delete_count == k) return false;
    const auto& props = data.properties;
    const auto len = length_data(activation.swf_version());
    // An exact match rules out holes, elements past the length and a fractional length at once.
    if (!len || !len->is_number() || len->get_number() != props.run_len()) return false;
    // Every element in the run, each as made: moving entries instead of
    // values leaves nothing a store would have kept in place.
    if (!props.run_whole() || !props.run_unvaried()) return false;
    const int64_t n = props.run_len();
    // The deleted part must lie within the array, and fewer entries must stand before it than
    // after it; otherwise moving the front saves nothing.
    if (int64_t{start} + delete_count > n || start >= n - (int64_t{start} + delete_count)) return false;
    const int64_t d = int64_t{delete_count} - k;
    // The one element the general path adds at the end joins the run there
    // (more are made from the last down, out of the run).
    if (d < 0 && (d != -1 || props.run_lead() == 0 || !props.extends_run(static_cast<uint32_t>(n)))) return false;
    if (d >= n) return false;
    // Charges for the `start` leading entries, since those are what moves on this path.
    PENNON_TRY_VOID(activation.context().count_steps(static_cast<uint64_t>(start)));
    auto& run = ptr_.write(activation.gc()).properties;
    if (d > 0) {
        run.drop_run_span(static_cast<uint32_t>(start), static_cast<uint32_t>(d));
    } else {
        // The opened places hold Value() under fresh ids until the caller writes the inserted
        // values.
        run.open_run_span(static_cast<uint32_t>(start), static_cast<uint32_t>(-d), [](uint32_t) {
            return Property{Value(), {}, {}, next_property_id(), 0};
        });
    }
    return true;
}

// Asks about own elements only, so a hole answers false even if a prototype has that index.
bool Object::has_element(Activation& activation, int32_t index) const {
    if (is_super(*this)) return false;
    if (ptr_->properties.run_element(index) != PropertyMap<Property>::NONE) return true;
    return ptr_->properties.contains(IndexText(index).view(), activation.is_case_sensitive());
}

void Object::delete_element(Activation& activation, int32_t index) const {
    if (is_super(*this)) return;
    delete_property(activation, IndexText(index).view());
}

// Empties the range from `start` up to but not including `end`, leaving holes: nothing moves down
// and the length stays. As in set_length, the cheaper of index lookups and a pass over the entries
// is chosen.
void Object::delete_array_elements_in_range(Activation& activation, int32_t start, int32_t end) const {
    if (start >= end || is_super(*this)) return;
    const int64_t span = int64_t{end} - start;
    if (int64_t{ptr_->properties.len()} >= span) {
        for (int32_t i = start; i < end; ++i) delete_element(activation, i);
        return;
    }
    auto& props = ptr_.write(activation.gc()).properties;
    for (uint32_t pos = props.slot_count(); pos-- > 0;) {
        if (pos >= props.slot_count() || !props.live(pos)) continue;
        auto idx = entry_index(props, pos);
        if (idx && *idx >= start && *idx < end && (props.value(pos).attributes & attr::DONT_DELETE) == 0)
            props.remove_at(pos);
    }
    // Run entries carry no name of their own, so the map is given a way to make one for each entry
    // that leaves the run.
    props.dissolve_sparse_run([&](uint32_t i) { return activation.context().index_name(i); });
}

// Does a shift, or an unshift of `insert`, in one go. An empty optional means declined: the
// elements and length are as they were and the caller has to go one by one. Otherwise the result
// is what element 0 held before, or Value() for an empty array; that holds for unshift too.
Result<std::optional<Value>> Object::move_array_elements(Activation& activation, bool shift,
                                                         std::span<const Value> insert) const {
    const std::optional<Value> declined;
    if (ptr_->native.kind != NativeObject::Kind::Array || ptr_->has_watchers()) return declined;
    auto lv = get_data(activation.common().str_length, activation.swf_version());
    if (!lv || !lv->is_number()) return declined;
    const double ln = lv->get_number();
    if (!(ln >= 0 && ln <= 2147483647.0) || ln != std::trunc(ln)) return declined;
    const int64_t n = static_cast<int64_t>(ln);
    const int64_t k = static_cast<int64_t>(insert.size());
    if (shift && n < 1) return declined;
    if (!shift && (k > INT32_MAX || n + k > INT32_MAX)) return declined;
    // A sparse array would turn every hole into an element here; the
    // element-by-element path does the same work under the script clock.
    if (n > 2 * int64_t{ptr_->properties.len()} + 16) return declined;
    // `h` bounds the indices that are cleared and defined anew. For unshift it reaches past the
    // old length: 3 elements and 2 inserted give 5, because entries already held at 3 and 4 would
    // be overwritten and must be checked as well.
    const int64_t h = shift ? n : n + k;
    const int64_t new_len = shift ? n - 1 : n + k;

    Context& ctx = activation.context();
    if (shift && shifts_in_place(ptr_->properties, n)) {
        PENNON_TRY_VOID(ctx.count_steps(static_cast<uint64_t>(n)));
        auto& props = ptr_.write(activation.gc()).properties;
        const Value first = props.shift_run().value;  // before "length" set below
        // Fresh ids in element order, as defining the elements one by one gives.
        const uint32_t id = next_property_ids(static_cast<uint32_t>(n - 1));
        for (uint32_t i = 0; i + 1 < n; ++i) props.value_mut_quiet(props.run_base() + i).id = id + i;
        set_data(activation.common().str_length, Value::number(static_cast<double>(n - 1)), activation.gc(),
                 activation.swf_version());
        return std::optional<Value>(first);
    }
    const bool cs = activation.is_case_sensitive();
    std::vector<Value> old;
    // Copies and checks everything before anything is removed, so an accessor or an attribute met
    // halfway can still decline, and running out of steps leaves the elements whole. `old` ends
    // with exactly n values, holes filled with Value(); indices from n up are only checked.
    for (int64_t i = 0; i < h; ++i) {
        PENNON_TRY_VOID(ctx.count_steps(1));
        const auto& props = ptr_->properties;
        const uint32_t pos = props.find(IndexText(i).view(), cs);
        if (pos != PropertyMap<Property>::NONE) {
            const Property& p = props.value(pos);
            if (p.getter || p.attributes != 0) return declined;
            if (i < n) old.push_back(p.value);
        } else if (i < n) {
            old.push_back(Value());
        }
    }
    auto& gc = activation.gc();
    auto& held = ptr_.write(gc).properties;
    // Keeps an entry when the test is true: "length", ordinary names and elements at or past h
    // survive. The rest must go first so that each define below makes a new entry instead of
    // meeting an old one.
    held.retain([&](uint32_t pos, const Property&) {
        if (const uint32_t i = held.run_index(pos); i != PropertyMap<Property>::NONE) return int64_t{i} >= h;
        auto idx = move_index(held.name(pos));
        return !(idx && static_cast<int64_t>(*idx) < h);
    });
    auto define = [&](int64_t i, Value v) {
        const AvmString name = ctx.index_name(i);
        ptr_.write(gc).properties.insert(name, Property{v, {}, {}, next_property_id(), 0});
    };
    if (shift) {
        // The order of these calls decides the order of the fresh ids. A shift defines upward from
        // 0; an unshift defines the old elements from the last down, then the inserted ones
        // upward. Putting x before [a, b] defines 2, 1 and then 0.
        for (int64_t i = 1; i < n; ++i) define(i - 1, old[static_cast<size_t>(i)]);
    } else {
        for (int64_t i = n; i-- > 0;) define(i + k, old[static_cast<size_t>(i)]);
        for (int64_t i = 0; i < k; ++i) define(i, insert[static_cast<size_t>(i)]);
    }
    set_data(activation.common().str_length, Value::number(static_cast<double>(new_len)), gc, activation.swf_version());
    // `old` is empty when n is 0, so its first entry may be read only otherwise.
    return std::optional<Value>(n == 0 ? Value() : old[0]);
}

// Collects names from the far end of the prototype chain down to this object, so inherited names
// come first. Within one object the slots are read from last to first.
std::vector<AvmString> Object::get_keys(Activation& activation, bool include_hidden) const {
    std::vector<AvmString> out;
    if (is_super(*this)) return out;
    // The chain from this object up, at most the walk limit.
    std::vector<Object> chain;
    Object o = *this;
    // The limit also ends a chain that loops back on itself.
    for (uint32_t depth = 0; depth < kMaxProtoDepth; ++depth) {
        chain.push_back(o);
        auto proto = o.ptr()->properties.find(WStr::from_latin1("__proto__"), activation.is_case_sensitive());
        if (proto == PropertyMap<Property>::NONE) break;
        const Value pv = o.ptr()->properties.value(proto).value;
        if (!pv.is_object() || is_super(pv.get_object())) {
            if (pv.is_object()) chain.push_back(pv.get_object());
            break;
        }
        o = pv.get_object();
    }
    const bool cs = activation.is_case_sensitive();
    for (size_t level = chain.size(); level-- > 0;) {
        const Object obj = chain[level];
        if (is_super(obj)) continue;
        const Object store = obj.storage();
        std::vector<AvmString> next;
        next.reserve(out.size() + obj.ptr()->properties.len());
        // A name that the nearer object holds too is taken out of the inherited part, and is
        // listed again only with that object's own names. Attributes are not looked at here, so a
        // hidden property also hides the inherited one of the same name.
        for (const AvmString& name : out)
            if (!store.ptr()->properties.contains(name, cs)) next.push_back(name);
        const auto& props = obj.ptr()->properties;
        for (uint32_t pos = props.slot_count(); pos-- > 0;) {
            if (!props.live(pos)) continue;
            if (!include_hidden && (props.value(pos).attributes & attr::DONT_ENUM) != 0) continue;
            next.push_back(props.element_name(pos, [&](uint32_t i) { return activation.context().index_name(i); }));
        }
        out = std::move(next);
    }
    // Children of a clip or button follow the properties. They are not compared with the names
    // above, so a child that shares a property's name adds a second entry.
    const auto k = ptr_->native.kind;
    if (k == NativeObject::Kind::MovieClip || k == NativeObject::Kind::Button)
        for (AvmString& name : activation.host().child_names(*this)) out.push_back(name);
    return out;
}

// Lists the object's own enumerable properties, last slot first, without its prototypes. An
// accessor yields its stored value, as no getter is called. With no Activation at hand, names of
// run elements are made anew instead of coming from index_name.
std::vector<std::pair<AvmString, Value>> Object::own_properties(pennon_gc::Mutation& mc) const {
    std::vector<std::pair<AvmString, Value>> out;
    const auto& props = ptr_->properties;
    for (uint32_t pos = props.slot_count(); pos-- > 0;) {
        if (!props.live(pos) || (props.value(pos).attributes & attr::DONT_ENUM) != 0) continue;
        out.emplace_back(props.element_name(pos, [&](uint32_t i) { return AvmString::make(mc, IndexText(i).view()); }),
                         props.value(pos).value);
    }
    return out;
}

void Object::set_attributes(pennon_gc::Mutation& mc, std::optional<WStr> name, uint16_t set_bits,
                            uint16_t clear_bits) const {
    if (is_super(*this)) return;
    auto& props = ptr_.write(mc).properties;
    // Bits are cleared before others are set, so a bit in both masks ends up set: attributes 5
    // with set 2 and clear 4 become 3.
    auto change = [&](Property& p) { p.attributes = static_cast<uint16_t>(set_bits | (p.attributes & ~clear_bits)); };
    if (name) {
        // The name is matched without regard to case, whatever the SWF version; an unknown name
        // changes nothing. With no name given, the loop below applies the change to every live
        // property, "length" and elements included.
        const uint32_t pos = props.find(*name, false);
        if (pos != PropertyMap<Property>::NONE) change(props.value_mut(pos));
        return;
    }
    for (uint32_t pos = 0; pos < props.slot_count(); ++pos)
        if (props.live(pos)) change(props.value_mut(pos));
}

}  // namespace pennon_core::avm1
