// Members put at run time, with the prototypes the environment has then.
#include "core/avm1/globals/lazy_members.hpp"

#include "core/avm1/activation.hpp"
#include "core/avm1/global_env.hpp"
#include "core/avm1/globals/classes.hpp"
#include "core/avm1/runtime.hpp"

namespace pennon_core::avm1::globals {

namespace {

// The two prototypes that put_members needs, looked up together so that both come from the same
// environment.
struct Prototypes {
    Object object_proto, function_proto;
};

Prototypes prototypes_now(Activation& a) {
    const GlobalEnv& env = a.avm1->env_for(a.swf_version());
    // function_proto starts as Object.prototype and is replaced only if Function and its prototype
    // both turn out to be objects.
    Prototypes p{env.object_proto, env.object_proto};
    if (auto f = env.global.get_data(WStr::from_latin1("Function"), a.swf_version()); f && f->is_object()) {
        if (auto fp = f->get_object().get_data(WStr::from_latin1("prototype"), a.swf_version()); fp && fp->is_object())
            p.function_proto = fp->get_object();
    }
    return p;
}

}  // namespace

void put_instance_members(Activation& a, const ClassBinding& b, Object o) {
    if (!a.avm1 || b.instance.empty()) return;
    const Prototypes p = prototypes_now(a);
    put_members(a.gc(), p.object_proto, p.function_proto, o, b.instance);
}

void put_lazy_prototype_members(Activation& a, const ClassBinding& b, Object prototype) {
    // The mark is tested last because it also records the prototype: with an empty table nothing
    // is marked. Without it, members that a script deleted or replaced would come back with the
    // next object made.
    if (!a.avm1 || b.lazy_prototype.empty() || !a.avm1->mark_lazy_proto_initialized(a.gc(), prototype)) return;
    const Prototypes p = prototypes_now(a);
    put_members(a.gc(), p.object_proto, p.function_proto, prototype, b.lazy_prototype);
}

}  // namespace pennon_core::avm1::globals
