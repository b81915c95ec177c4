/*
 * Sets up a garbage-collected arena, a run-time and an activation, and lends the activation to a
 * callback. Everything is built inside one arena mutation and torn down when the callback returns,
 * so values obtained there must not be kept. construct_global is meant to be called from within
 * that callback.
 */
#pragma once
// A fresh run-time after the library movie, and an activation on its global
// scope, for the fuzz targets that drive library classes directly.
#include <chrono>
#include <functional>

#include "core/avm1/activation.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/runtime.hpp"
#include "core/common/string_context.hpp"
#include "gc/arena.hpp"

namespace avm1_fuzz {

// The arena's root: tracing the interner from here keeps what it holds reachable.
struct Root {
    pennon_common::avm_string::AvmStringInterner interner;
    void trace(pennon_gc::Tracer& t) const { interner.trace(t); }
};

inline void with_activation(uint8_t version, const std::function<void(pennon_core::avm1::Activation&)>& fn) {
    using namespace pennon_core::avm1;
    pennon_gc::Arena<Root> arena(
        [](pennon_gc::Mutation& mc) { return Root{pennon_common::avm_string::AvmStringInterner::make(mc)}; });
    arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
        pennon_common::avm_string::StringContext strings(mc, root.interner);
        Avm1 rt(mc, strings);
        rt.trace_output = [](std::string_view) {};
        Context context(strings, rt.host, &rt.index_names);
        rt.run_library_movie(context);
        // The clock starts after the library movie has run, so its time does not count against the
        // 200 ms given to the callback.
        context.run_start = pennon_platform::system_now();
        context.max_execution_duration = std::chrono::milliseconds(200);
        Activation a(context, version);
        a.avm1 = &rt;
        // Scope and this both come from the environment for the same version, as they would for
        // code on the main global scope.
        a.scope = rt.env_for(version).global_scope;
        a.this_value = Value::object(rt.env_for(version).global);
        fn(a);
    });
}

// `new` of a global class with one argument.
inline pennon_core::avm1::Value construct_global(pennon_core::avm1::Activation& a, const char* cls,
                                                 pennon_core::avm1::Value arg) {
    using namespace pennon_core::avm1;
    const auto c =
        a.avm1->env_for(a.swf_version()).global.get_data(pennon_wstr::WStr::from_latin1(cls), a.swf_version());
    // A missing class and a failed constructor both come back as undefined, so callers test
    // is_object before using the result.
    if (!c || !c->is_object()) return Value();
    auto made = c->get_object().construct(a, std::span<const Value>(&arg, 1));
    return made ? *made : Value();
}

}  // namespace avm1_fuzz
