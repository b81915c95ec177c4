/*
 * Implements element access, property lookup and enumeration for vectors, along with the count of
 * admitted element bytes. Property reads and writes first ask vector_index_name whether the name
 * is numeric. Exact indexes go to the elements, while other names end in an error or, for reads,
 * may continue along the prototype. Named writes to elements pass through vector_set_element,
 * which coerces the value before it touches the storage. Enumeration counts positions from 1, with
 * 0 meaning the start or the end.
 */
#include "core/avm2/vector_object.hpp"

#include <cmath>
#include <new>
#include <stdexcept>

#include "base/panic.hpp"
#include "core/avm2/allocators.hpp"
#include "core/avm2/coerce.hpp"
#include "memory/alloc_admission.hpp"
#include "wstr/parse.hpp"

namespace pennon_core::avm2 {

namespace {

WString number_text(Context& cx, double n) { return WString::from_wstr(number_to_string(n, cx.strings).as_wstr()); }

// The index is a double so that the message can show a rejected number such as 1.5 or -1 instead
// of its clamped form.
Error range_error_1125(Context& cx, double index, size_t length) {
    const WString a = number_text(cx, index);
    const WString b = number_text(cx, static_cast<double>(length));
    return Error::make(ErrorClass::RangeError, 1125, {a.as_wstr(), b.as_wstr()});
}

// Indexes from 2^31 up do not fit an int32_t, so they become Number values.
Value index_value(uint32_t i) { return i < 0x8000'0000u ? Value::integer(static_cast<int32_t>(i)) : Value::number(i); }

}  // namespace

// Adding 100 and then 50 under one reading holds 150; if a new reading was published in between,
// only the 50 remain.
void AdmittedElements::add(uint64_t bytes) noexcept {
    if (bytes == 0) return;
    // Those of an earlier reading are in it now.
    const uint64_t reading = pennon_memory::alloc_admission::publishes();
    if (bytes_ != 0 && reading_ != reading) bytes_ = 0;
    bytes_ += bytes;
    reading_ = reading;
}

void AdmittedElements::release() noexcept {
    // Bytes are given back only while their reading is still current, since a later one has
    // already taken them in. Clearing the count makes a second release, such as the destructor's,
    // do nothing.
    if (bytes_ != 0 && reading_ == pennon_memory::alloc_admission::publishes())
        pennon_memory::alloc_admission::note_freed(bytes_);
    bytes_ = 0;
}

std::optional<VectorIndexName> vector_index_name(const Multiname& name) {
    if (!is_plain_public(name)) return std::nullopt;
    const auto parsed = pennon_wstr::FromWStr<double>::from_wstr(name.name.as_wstr());
    if (!parsed) return std::nullopt;
    const double x = *parsed;
    uint32_t index = 0;
    // The range is tested before the cast because casting NaN or an out-of-range double is
    // undefined. "1.5" gives index 1 and "-1" gives index 0, both inexact; "4294967295" is the
    // largest exact index.
    if (!std::isnan(x)) index = x <= 0 ? 0 : x >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(x);
    return VectorIndexName{x, index, static_cast<double>(index) == x};
}

Result<Object> vector_allocator(Context& cx, ClassObject cls) {
    if (!cls->prototype) pennon::panic("vector of a class without a prototype");
    // Only a specialised class has an element type to read from param; a null param makes a
    // Vector.<*>.
    if (!cls->i_class->is_specialization) pennon::panic("Class is parametrized vector");
    return vector_from_storage(cx, cls, VectorStorage{{}, cls->i_class->param, false});
}

Object vector_from_storage(Context& cx, ClassObject cls, VectorStorage storage) {
    BaseParts b = base_parts(cls);
    const VectorObject v =
        VectorObject::make(cx.mc(), std::move(b.slots), b.instance_class, b.proto, b.vtable, std::move(storage));
    // The kind must match the data allocated here, because vector_data casts on trust without
    // checking it.
    return Object{ObjectKind::VectorObject, v};
}

Result<void> vector_set_element(Context& cx, Object o, uint64_t index, Value v) {
    // The type is copied out and the borrow ends with this statement, so the storage is not
    // borrowed while coerce_to_type runs. If coercion fails, the vector is unchanged.
    const Class type = vector_data(o).vector.borrow()->value_type;
    Result<Value> coerced = coerce_to_type(cx, v, type ? type : cx.object_class);
    PENNON_TRY_VOID(coerced);
    Value stored = *coerced;
    // A null or undefined left after coercion is stored as 0 for the numeric element types and as
    // null for the rest, so undefined is not stored.
    if (stored.is_nullish()) {
        const auto bt = type ? type->builtin_type : std::nullopt;
        const bool numeric = bt == BuiltinType::Int || bt == BuiltinType::Uint || bt == BuiltinType::Number;
        stored = numeric ? Value::integer(0) : Value::null();
    }
    auto storage = vector_data_mut(cx.mc(), o).vector.borrow_mut();
    const size_t length = storage->length();
    if (index < length) {
        storage->storage[index] = stored;
        return {};
    }
    // Growth is by one element at the end, which keeps the storage free of holes: with length 3,
    // index 3 appends and index 4 is a range error.
    if (index == length && !storage->is_fixed) {
        // A failed push_back leaves the elements as they were, and the script gets error 1000
        // instead of a C++ exception.
        try {
            storage->storage.push_back(stored);
        } catch (const std::bad_alloc&) {
            return fail(Error::make(ErrorClass::Error, 1000, {}));
        } catch (const std::length_error&) {
            return fail(Error::make(ErrorClass::Error, 1000, {}));
        }
        return {};
    }
    return fail(range_error_1125(cx, static_cast<double>(index), length));
}

std::optional<Error> vector_fail_read_error(Context& cx, Object o, const Multiname& name, double number) {
    // The root movie's version stands in for the running method's movie.
    if (cx.swf_version > 10) return range_error_1125(cx, number, vector_data(o).vector.borrow()->length());
    // In older versions zero, negative numbers and NaN yield no error here, so a read of "-1" goes
    // on to the prototype lookup.
    if (number > 0) return make_reference_error(cx, 1069, name, o.ptr->instance_class);
    return std::nullopt;
}

Result<Value> vector_get_property_local(Context& cx, Object o, const Multiname& name) {
    if (auto n = vector_index_name(name)) {
        if (n->exact) {
            const auto storage = vector_data(o).vector.borrow();
            if (n->index < storage->length()) return storage->storage[n->index];
            return fail(range_error_1125(cx, n->index, storage->length()));
        }
        if (auto e = vector_fail_read_error(cx, o, name, n->number)) return fail(std::move(*e));
    }
    // The lookup starts at the prototype because the vector itself has no dynamic properties to
    // search.
    Result<std::optional<Value>> found = get_dynamic_property(cx, name, nullptr, o.ptr->proto, o.ptr->instance_class);
    PENNON_TRY_VOID(found);
    if (*found) return **found;
    return fail(make_reference_error(cx, 1069, name, o.ptr->instance_class));
}

Result<void> vector_set_property_local(Context& cx, Object o, const Multiname& name, Value v) {
    if (auto n = vector_index_name(name)) {
        if (n->exact) return vector_set_element(cx, o, n->index, v);
        // Unlike reads, writes do not try the prototype: an inexact number in older versions fails
        // with 1056, just like an ordinary name.
        if (cx.swf_version > 10) return fail(range_error_1125(cx, n->number, vector_data(o).vector.borrow()->length()));
    }
    return fail(make_reference_error(cx, 1056, name, o.ptr->instance_class));
}

std::optional<Value> vector_get_index_property(Object o, uint32_t i) {
    const auto storage = vector_data(o).vector.borrow();
    if (i < storage->length()) return storage->storage[i];
    return std::nullopt;
}

bool vector_has_own_property(Object o, const Multiname& name) {
    // A numeric name is settled here even when inexact, so "1.5" is reported as absent without
    // asking the script object.
    if (auto n = vector_index_name(name)) return n->exact && n->index < vector_data(o).vector.borrow()->length();
    return script_has_own_property(o, name);
}

uint32_t vector_get_next_enumerant(Object o, uint32_t last) {
    const size_t length = vector_data(o).vector.borrow()->length();
    // With length 2 the positions run 0, 1, 2 and back to 0, which ends the loop. The length is
    // read afresh on each call, so a vector that shrinks meanwhile ends it early.
    return last < length ? last + 1 : 0;
}

Value vector_get_enumerant_name(Object o, uint32_t index) {
    const size_t length = vector_data(o).vector.borrow()->length();
    if (index == 0 || index > length) return Value::null();
    return index_value(index - 1);
}

Result<Value> vector_get_enumerant_value(Context& cx, Object o, uint32_t index) {
    // Position 0 is kept out because subtracting 1 would wrap to 4294967295. It and positions past
    // the end fall through to the lookup by name, where the name is null.
    if (index != 0)
        if (auto v = vector_get_index_property(o, index - 1)) return *v;
    return enumerant_value_by_name(cx, o, vector_get_enumerant_name(o, index));
}

}  // namespace pennon_core::avm2
