// Everything here sees Late as a declaration only.
#include "gc/tests/forward_holder.hpp"

#include <algorithm>
#include <functional>

namespace pennon_gc::forward_declared_test {

// Must visit both members: in the first test 3 is reachable only through many, 1 and 2 only
// through one.
void Holder::trace(Tracer& t) const {
    t.visit(one);
    t.visit(many);
}

// True only when operator== and ptr_eq both report equality.
bool same_one(const Holder& a, const Holder& b) { return a.one == b.one && Gc<Late>::ptr_eq(a.one, b.one); }

std::size_t hash_of_one(const Holder& h) { return std::hash<Gc<Late>>{}(h.one); }

GcErased erased_one(const Holder& h) { return h.one.erase(); }

bool holds(const Holder& h, Gc<Late> g) { return std::find(h.many.begin(), h.many.end(), g) != h.many.end(); }

}  // namespace pennon_gc::forward_declared_test
