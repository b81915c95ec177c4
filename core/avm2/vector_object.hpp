#pragma once
// Vector objects: the shared base and the typed elements. Numeric names read
// and write elements; vectors never take dynamic properties.
#include <optional>
#include <utility>
#include <vector>

#include "core/avm2/class_object.hpp"
#include "core/avm2/script_object.hpp"

namespace pennon_core::avm2 {

// The bytes memory admission let a vector's elements take, and the reading
// they await: dropped before that reading, they leave the admitted count, so
// a run making and dropping large vectors is not refused for its garbage. A
// copy of the storage holds none of them.
class AdmittedElements {
public:
    AdmittedElements() noexcept = default;
    AdmittedElements(const AdmittedElements&) noexcept {}
    AdmittedElements& operator=(const AdmittedElements& o) noexcept {
        if (this != &o) release();
        return *this;
    }
    AdmittedElements(AdmittedElements&& o) noexcept : bytes_(std::exchange(o.bytes_, 0)), reading_(o.reading_) {}
    AdmittedElements& operator=(AdmittedElements&& o) noexcept {
        if (this != &o) {
            release();
            bytes_ = std::exchange(o.bytes_, 0);
            reading_ = o.reading_;
        }
        return *this;
    }
    ~AdmittedElements() { release(); }

    // `bytes` more were admitted.
    void add(uint64_t bytes) noexcept;
    void release() noexcept;

private:
    uint64_t bytes_ = 0;
    uint64_t reading_ = 0;
};

struct VectorStorage {
    std::vector<Value> storage;  // no holes
    Class value_type;            // null: Vector.<*>
    bool is_fixed = false;
    AdmittedElements admitted{};

    size_t length() const noexcept { return storage.size(); }
    void trace(pennon_gc::Tracer& t) const {
        t.visit(storage);
        t.visit(value_type);
    }
};

struct VectorObjectData : ScriptObjectData {
    VectorObjectData(std::vector<Value> slots_, Class cls, std::optional<Object> proto_, VTable vtable_,
                     VectorStorage v)
        : ScriptObjectData(std::move(slots_), cls, proto_, vtable_), vector(std::move(v)) {}
    pennon_gc::RefLock<VectorStorage> vector;

    void trace(pennon_gc::Tracer& t) const {
        ScriptObjectData::trace(t);
        t.visit(vector);
    }
};
using VectorObject = pennon_gc::Gc<VectorObjectData>;

inline const VectorObjectData& vector_data(Object o) { return static_cast<const VectorObjectData&>(*o.ptr); }
inline VectorObjectData& vector_data_mut(pennon_gc::Mutation& mc, Object o) {
    return static_cast<VectorObjectData&>(o.ptr.write(mc));
}

// A name that looks like a number: its parsed value, its index (clamped into
// 0..2^32-1 and truncated, NaN giving 0) and whether the two agree.
struct VectorIndexName {
    double number;
    uint32_t index;
    bool exact;
};
std::optional<VectorIndexName> vector_index_name(const Multiname& name);

// An empty vector of the class, whose parameter is the element type.
Result<Object> vector_allocator(Context& cx, ClassObject cls);
// A vector object of the (already parametrised) class around the storage.
Object vector_from_storage(Context& cx, ClassObject cls, VectorStorage storage);

// Coerces to the element type; appends at the length of a growable vector.
Result<void> vector_set_element(Context& cx, Object o, uint64_t index, Value v);
// Non-exact numeric reads: an error, or nothing to go on by name.
std::optional<Error> vector_fail_read_error(Context& cx, Object o, const Multiname& name, double number);

Result<Value> vector_get_property_local(Context& cx, Object o, const Multiname& name);
Result<void> vector_set_property_local(Context& cx, Object o, const Multiname& name, Value v);
std::optional<Value> vector_get_index_property(Object o, uint32_t i);
bool vector_has_own_property(Object o, const Multiname& name);
uint32_t vector_get_next_enumerant(Object o, uint32_t last);
Value vector_get_enumerant_name(Object o, uint32_t index);
Result<Value> vector_get_enumerant_value(Context& cx, Object o, uint32_t index);

}  // namespace pennon_core::avm2
