#pragma once
// The class tables put as scripts make objects: a class's instance table on
// each object it makes, its lazy prototype table on a prototype the first
// time an object is made for it.
#include "core/avm1/globals/binding.hpp"
#include "core/avm1/object.hpp"

namespace pennon_core::avm1 {
class Activation;
}

namespace pennon_core::avm1::globals {

// The functions made inherit from the `prototype` of the global Function of
// the environment serving the activation's version, read now (scripts may
// have replaced it); Object.prototype when that is no object.
void put_instance_members(Activation& activation, const ClassBinding& binding, Object object);
// Nothing when the prototype had them put before and still lives.
void put_lazy_prototype_members(Activation& activation, const ClassBinding& binding, Object prototype);

}  // namespace pennon_core::avm1::globals
