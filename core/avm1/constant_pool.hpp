#pragma once
// The constant pool: the strings a ConstantPool action named, shared by the
// runtime record, the activations and the functions they define.
#include <vector>

#include "core/avm1/value.hpp"
#include "gc/gc.hpp"

namespace pennon_core::avm1 {

struct ConstantPool {
    std::vector<Value> values;
    void trace(pennon_gc::Tracer& t) const {
        for (const Value& v : values) v.trace(t);
    }
};

}  // namespace pennon_core::avm1
