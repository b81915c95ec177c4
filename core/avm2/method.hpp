#pragma once
// One ABC method: its declared signature, its body or native function, and
// what is filled in once: the resolved signature and the class it is bound to.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/avm2/multiname.hpp"
#include "core/avm2/native.hpp"
#include "core/avm2/value.hpp"
#include "gc/gc.hpp"

namespace pennon_core::avm2 {

struct ClassData;
struct TranslationUnitData;
struct ClassObjectData;

struct ParamConfig {
    std::optional<Value> default_value;
    pennon_gc::Gc<Multiname> type;  // null: any
    void trace(pennon_gc::Tracer& t) const {
        t.visit(default_value);
        t.visit(type);
    }
};

struct MethodData {
    pennon_gc::Gc<TranslationUnitData> unit;
    uint32_t index = 0;
    uint8_t abc_flags = 0;
    std::vector<ParamConfig> params;
    pennon_gc::Gc<Multiname> return_type;  // null: any
    std::optional<uint32_t> body;
    bool is_native = false;
    // The host function, once the library binds one (calls come later).
    NativeMethod native = nullptr;
    bool fast_call = false;
    bool is_function = false;
    bool unchecked = false;

    // Resolved once: parameter and return classes (null: any).
    bool resolved = false;
    std::vector<pennon_gc::Gc<ClassData>> param_classes;
    pennon_gc::Gc<ClassData> return_class;

    // Bound once.
    enum class Association : uint8_t { None, InstanceSide, ClassSide, Free };
    Association association = Association::None;
    pennon_gc::Gc<ClassData> bound_class;
    pennon_gc::Gc<ClassObjectData> bound_super;

    // The verified op list, stored by the first call (the verifier's
    // VerifiedInfo; erased, as verification sits above this library).
    pennon_gc::GcErased verified;

    void trace(pennon_gc::Tracer& t) const {
        t.visit(unit);
        t.visit(params);
        t.visit(return_type);
        t.visit(param_classes);
        t.visit(return_class);
        t.visit(bound_class);
        t.visit(bound_super);
        t.visit(verified);
    }
};

using Method = pennon_gc::Gc<MethodData>;

}  // namespace pennon_core::avm2
