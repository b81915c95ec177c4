#pragma once
// The scope chain: immutable arena links, each an object whose properties are
// the variables of one level (global, clip, function locals, with object).
#include <cstdint>
#include <optional>

#include "core/avm1/result.hpp"
#include "core/avm1/value.hpp"
#include "gc/gc.hpp"

namespace pennon_core::avm1 {

class Activation;

enum class ScopeKind : uint8_t { Global, Target, Local, With };

struct Scope {
    Object values;
    pennon_gc::Gc<Scope> parent;
    ScopeKind kind = ScopeKind::Global;

    void trace(pennon_gc::Tracer& t) const {
        values.trace(t);
        t.visit(parent);
    }
    static pennon_gc::Gc<Scope> make(pennon_gc::Mutation& mc, pennon_gc::Gc<Scope> parent, ScopeKind kind,
                                     Object values);
};

// A value read by name, with the object it was read from (a following call
// gets that object as this).
struct CallableValue {
    Value value;
    std::optional<Object> bound;

    // Calls the value: this is the bound object, else `default_this`.
    Result<Value> call_with_default_this(Value default_this, Activation& activation, std::span<const Value> args) const;
};

// The variable lookup along a chain; the path names (_global, _root) last.
Result<CallableValue> scope_resolve(pennon_gc::Gc<Scope> scope, AvmString name, Activation& activation);
// Stores in the first scope that is not a with scope, unless a with object
// owns the name.
Result<void> scope_define_local(pennon_gc::Gc<Scope> scope, AvmString name, Value value, Activation& activation);
// Deletes from the first scope whose object has the name.
bool scope_delete(pennon_gc::Gc<Scope> scope, AvmString name, Activation& activation);

}  // namespace pennon_core::avm1
