#pragma once
// A running machine over the builtin library in a fresh arena, for tests
// that call into it directly; and native functions as script functions.
#include "core/avm2/class_object.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/common/string_context.hpp"
#include "gc/arena.hpp"

namespace avm2_test {

struct Root {
    pennon_common::avm_string::AvmStringInterner interner;
    void trace(pennon_gc::Tracer& t) const { interner.trace(t); }
};

template <class F>
void with_machine(F f) {
    pennon_gc::Arena<Root> arena(
        [](pennon_gc::Mutation& mc) { return Root{pennon_common::avm_string::AvmStringInterner::make(mc)}; });
    arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
        pennon_common::avm_string::StringContext strings(mc, root.interner);
        pennon_core::avm2::Context cx{strings};
        pennon_core::avm2::Avm2 m(cx);
        f(m);
    });
}

// A function of one argument that runs the host function.
inline pennon_core::avm2::Object native_function(pennon_core::avm2::Avm2& m, pennon_core::avm2::NativeMethod fn) {
    using namespace pennon_core::avm2;
    MethodData d;
    d.is_native = true;
    d.native = fn;
    d.params.push_back(ParamConfig{Value::undefined(), {}});
    d.resolved = true;
    d.param_classes.push_back(Class());
    d.association = MethodData::Association::Free;
    const Method method = Method::make(m.cx.mc(), std::move(d));
    return as_object(function_from_method(m.cx, method, m.builtin_outer, std::nullopt, ClassObject()));
}

}  // namespace avm2_test
