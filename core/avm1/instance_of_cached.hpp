#pragma once
// InstanceOf through the op's entry: the constructor's "prototype" found at
// the slot the last use found it, without the search of each test.
#include "core/avm1/result.hpp"
#include "core/avm1/value.hpp"

namespace pennon_core::avm1 {

class Activation;
struct ScopeLookupCache;

namespace detail {

// `obj instanceof ctor` for an object (SWF 7 and later, where the name
// compares exactly, so the entry at the slot holding "prototype" is the one
// the search finds): the constructor's own "prototype" read at the entry's
// slot when it holds that name, else found and its slot noted; a chain of
// plain levels walked inline (any other by Object::is_instance_of).
// Anything else takes Value::instance_of.
Result<bool> instance_of_cached(Activation& a, const Value& obj, const Value& ctor, ScopeLookupCache& cache);

}  // namespace detail

}  // namespace pennon_core::avm1
