#pragma once
// The data of an XML object: a script object around one E4X node. Objects
// are made on demand, so several may wrap the same node; `strict_eq` sees
// through them to the node.
#include "core/avm2/allocators.hpp"
#include "core/avm2/e4x/node.hpp"

namespace pennon_core::avm2 {

struct XmlObjectData : ScriptObjectData {
    XmlObjectData(BaseParts b, e4x::Node* n)
        : ScriptObjectData(std::move(b.slots), b.instance_class, b.proto, b.vtable), node(n) {}
    e4x::Node* node;
    void trace(pennon_gc::Tracer& t) const {
        ScriptObjectData::trace(t);
        t.visit(pennon_gc::Gc<e4x::Node>::from_ptr(node));
    }
};

}  // namespace pennon_core::avm2
