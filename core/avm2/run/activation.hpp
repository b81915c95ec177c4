#pragma once
// One running call (an activation) and the two entry points every call goes
// through: bytecode methods and host functions. Frames live on the shared
// value stack; arguments are read in place.
#include <optional>
#include <span>

#include "core/avm2/class_object.hpp"
#include "core/avm2/method.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/scope.hpp"
#include "core/avm2/verify/op.hpp"

namespace pennon_core::avm2 {

// The arguments of a call: a window on the value stack or any array.
using FunctionArgs = std::span<const Value>;

struct Activation {
    Avm2& m;
    ScopeChain outer;
    Method method;
    FrameWindow frame;
    Value* regs = nullptr;  // the frame's first slot
    uint32_t register_count = 0;
    ClassObject bound_super;
    uint32_t scope_depth = 0;
    bool initializer = false;
    const verify::Op* code = nullptr;  // the method's ops, set by the loop that runs them
    // A collection may run inside the loop this activation enters (see
    // RunningLoop); never set on the loop's own calls' records.
    bool collectable = false;

    Context& cx() const noexcept { return m.cx; }
    ConvertContext convert() const noexcept { return ConvertContext{m.cx.strings, m.cx.swf_version}; }
    // The global object: the first outer scope, else the first local one.
    Value global() const;
};

// Undone on every way out of a call: the activation's scopes and its frame.
struct FrameGuard {
    Avm2& m;
    FrameWindow frame;
    uint32_t scope_depth;
    ~FrameGuard() {
        if (m.scopes.size() > scope_depth) m.scopes.resize(scope_depth);
        m.stack.release(frame);
    }
};

// A bytecode method run with its scope, receiver and arguments.
// The receiver is read in place (a slot of the caller's frame, most often).
Result<Value> exec_bytecode(Avm2& m, Method method, const ScopeChain& outer, const Value& receiver,
                            ClassObject bound_super, FunctionArgs args, FunctionObject callee);
// A host function run for a method declared native.
Result<Value> exec_native(Avm2& m, Method method, NativeMethod fn, const ScopeChain& outer, Value receiver,
                          ClassObject bound_super, FunctionArgs args);
// The error of a native method without a host function.
Error unbound_native_error(Avm2& m, Method method);
// A native's result, its raised error keeping the methods running now (the
// native's own entry innermost), which are gone when it becomes an object.
inline Result<Value> with_raise_stack(Avm2& m, Result<Value> r) {
    if (!r) [[unlikely]]
        r.error().keep_raise_stack(m.calls.methods());
    return r;
}
// Either of the two, as the method is.
inline Result<Value> exec_method(Avm2& m, Method method, const ScopeChain& outer, Value receiver,
                                 ClassObject bound_super, FunctionArgs args, FunctionObject callee) {
    if (method->is_native) {
        if (!method->native) [[unlikely]]
            return fail(unbound_native_error(m, method));
        return exec_native(m, method, method->native, outer, receiver, bound_super, args);
    }
    return exec_bytecode(m, method, outer, receiver, bound_super, args, callee);
}

// Resolves the signature and verifies the body once.
Result<const verify::VerifiedInfo*> prepare_first_call(Avm2& m, Method method, const ScopeChain& outer,
                                                       ClassObject bound_super);

// Copies the arguments of a plain entry when each passes unchanged.
[[gnu::always_inline]] inline bool copy_exact_arguments(const verify::VerifiedInfo& info, FunctionArgs args,
                                                        Value* out) noexcept {
    const size_t n = args.size();
    if (n != info.plain_argc) return false;
    const uint8_t* const kinds = info.param_kinds.data();
    for (size_t i = 0; i < n; ++i) {
        const uint8_t k = kinds[i];
        if (k != verify::VerifiedInfo::kAnyKind && k != static_cast<uint8_t>(args[i].kind())) return false;
        out[i] = args[i];
    }
    return true;
}

// Runs the verified ops of the activation's method (interpreter.cpp).
Result<Value> run_actions(Activation& act, const verify::VerifiedInfo& info);

// What a collection inside a run traces of an activation, and of the records
// of the calls the machine's loops run in place (interpreter.cpp).
void trace_activation(const Activation& a, pennon_gc::Tracer& t);
void trace_loop_calls(const Avm2& m, pennon_gc::Tracer& t);

// Whether the method is a class or script initialiser.
bool is_initializer(Method m) noexcept;

}  // namespace pennon_core::avm2
