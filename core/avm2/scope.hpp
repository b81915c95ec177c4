#pragma once
// The scope chains that functions and class methods capture.
#include <cstdint>
#include <vector>

#include "core/avm2/object.hpp"
#include "core/avm2/value.hpp"
#include "gc/gc.hpp"

namespace pennon_core::avm2 {

struct DomainData;

// An entry is the value pushed: an object, or a primitive (a method of a
// primitive's prototype pushes its receiver).
struct Scope {
    Value value;
    bool with = false;
    Object object() const { return value.as_object(); }
    void trace(pennon_gc::Tracer& t) const { value.trace(t); }
};

struct ScopeChain {
    pennon_gc::Gc<DomainData> domain;
    pennon_gc::Gc<std::vector<Scope>> scopes;  // outermost first; may be null

    // The same domain with the new scopes after the old ones.
    ScopeChain chain(pennon_gc::Mutation& mc, const std::vector<Scope>& more) const {
        if (more.empty()) return *this;
        std::vector<Scope> all = scopes ? *scopes : std::vector<Scope>{};
        all.insert(all.end(), more.begin(), more.end());
        return ScopeChain{domain, pennon_gc::Gc<std::vector<Scope>>::make(mc, std::move(all))};
    }
    void trace(pennon_gc::Tracer& t) const {
        t.visit(domain);
        t.visit(scopes);
    }
};

}  // namespace pennon_core::avm2
