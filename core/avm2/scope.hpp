#pragma once
// The scope chains that functions and class methods capture.
#include <cstdint>
#include <vector>

#include "core/avm2/object.hpp"
#include "gc/gc.hpp"

namespace pennon_core::avm2 {

struct DomainData;

struct Scope {
    Object object;
    bool with = false;
    void trace(pennon_gc::Tracer& t) const { object.trace(t); }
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
