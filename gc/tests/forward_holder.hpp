#pragma once
// A holder that names its objects' type by a declaration alone, as a root
// does for types of the libraries above it. forward_holder.cpp compiles its
// functions without ever seeing the type's definition.
#include <cstddef>
#include <vector>

#include "gc/gc.hpp"

namespace pennon_gc::forward_declared_test {

// Defined only in forward_declared_test.cpp.
struct Late;

struct Holder {
    Gc<Late> one;
    std::vector<Gc<Late>> many;
    void trace(Tracer& t) const;
};

bool same_one(const Holder& a, const Holder& b);
std::size_t hash_of_one(const Holder& h);
GcErased erased_one(const Holder& h);
bool holds(const Holder& h, Gc<Late> g);

}  // namespace pennon_gc::forward_declared_test
