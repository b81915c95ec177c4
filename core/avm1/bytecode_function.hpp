#pragma once
// A function defined by DefineFunction or DefineFunction2: its body in the
// movie's data, parameters, registers and flags, and what it captured.
#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "core/avm1/constant_pool.hpp"
#include "core/avm1/decode.hpp"
#include "core/avm1/scope.hpp"
#include "gc/gc.hpp"

namespace pennon_core::avm1 {

struct Avm1Function {
    static constexpr uint16_t PRELOAD_THIS = 0x1;
    static constexpr uint16_t SUPPRESS_THIS = 0x2;
    static constexpr uint16_t PRELOAD_ARGUMENTS = 0x4;
    static constexpr uint16_t SUPPRESS_ARGUMENTS = 0x8;
    static constexpr uint16_t PRELOAD_SUPER = 0x10;
    static constexpr uint16_t SUPPRESS_SUPER = 0x20;
    static constexpr uint16_t PRELOAD_ROOT = 0x40;
    static constexpr uint16_t PRELOAD_PARENT = 0x80;
    static constexpr uint16_t PRELOAD_GLOBAL = 0x100;

    uint8_t swf_version = 0;
    SharedBytes data;
    size_t start = 0;
    size_t end = 0;
    AvmString name;  // null: anonymous
    uint8_t register_count = 0;
    uint16_t flags = 0;
    std::vector<std::pair<AvmString, uint8_t>> params;  // register 0: a local variable
    bool has_named_param = false;                       // some parameter has register 0
    // The body defines variables, functions, with or try bodies (or does not
    // read): its calls need a local scope object even when nothing else does.
    bool body_needs_locals = true;
    // Calls need a local scope object in any version (the body's needs,
    // arguments or super as variables, named parameters).
    bool needs_locals = true;
    // The flags preload nothing and suppress arguments and super.
    bool plain_call = false;
    // The body defines no function, so its local scope ends with the call:
    // `arguments` and `super` as variables wait until a lookup may name them.
    bool lazy_specials = false;
    // Besides, the flags preload no register but `this`: a call only
    // notes that `arguments` and `super` wait.
    bool specials_wait_only = false;
    // Besides, the body reads its variables by name only through lookups
    // (it defines none, SWF 7 or later, at most kWaitingParams named
    // parameters): a call's named parameters wait in its frame like
    // `arguments`, and the local scope is made when anything but a cached
    // lookup by name looks at the scope.
    bool params_wait = false;
    // Specials that only wait, no parameter waiting, not a plain call: the
    // frame call_prepared makes itself.
    bool prepared_frame = false;
    // Specials that only wait and parameters waiting: call_waiting_params's
    // frame.
    bool waiting_frame = false;
    // Specials that wait or are preloaded (any register the flags name), no
    // parameter waiting, no local scope: call_prepared_general's own frame.
    bool preloaded_frame = false;
    // Besides, what compilers give an AS2 class's constructor calling its
    // super constructor: `super` preloaded, `arguments` suppressed, nothing
    // else preloaded but `this`: super_frame's frame.
    bool super_frame = false;
    static constexpr size_t kWaitingParams = 8;
    // Besides, a DefineFunction whose body only reads its parameters (see
    // reads_params_only): each is also register i + 1 of a call (one more
    // register than parameters), where its own block reads them.
    bool params_in_registers = false;
    // Besides, its `var` locals are registers after them: `data` is the
    // body rewritten so (see NamedRegisterBody), every register it pushes
    // below own_registers_from read by name.
    bool named_registers = false;
    // Nothing in the body may look at its local scope (see BodyUse), its
    // parameters are registers (params_in_registers, not named_registers; or
    // none has a name) and the flags preload nothing but `this`: its calls
    // take the plain frame, the parameters in their registers only.
    bool scope_free = false;
    // A call writes every register but register 0 with a preload (`this`,
    // `arguments`, `super`) or a parameter: the frames clear only register 0.
    bool registers_filled = false;
    // Parameter i is register params_from + i alone, each a register the
    // function has (DefineFunction2's list as compilers write it); 0: not so.
    uint8_t params_from = 0;
    // The body's decoded block once the cache has one (kept here so calls
    // skip the cache's lookup).
    mutable std::shared_ptr<const DecodedBlock> block;
    pennon_gc::Gc<Scope> scope;
    pennon_gc::Gc<ConstantPool> constant_pool;
    Object base_object;
    // Besides named_registers, the registers from own_registers_from on are
    // the global ones the body used itself (own_register_of[r] holds global
    // register r, 0: none): each store goes to both, and every read comes
    // after the body's store with nothing between that runs code (see
    // NamedRegisterBody). (Last: the calls' fields above keep their places.)
    uint8_t own_registers_from = 0;
    std::array<uint8_t, 4> own_register_of{};

    void trace(pennon_gc::Tracer& t) const {
        if (name) name.trace(t);
        for (const auto& p : params) p.first.trace(t);
        t.visit(scope);
        t.visit(constant_pool);
        base_object.trace(t);
    }
};

class Activation;

// What a call's `arguments` and `super` variables are made of, kept in the
// call's frame while they wait.
struct DeferredLocals {
    pennon_gc::Gc<Scope> local;
    Object caller_callee;
    Object callee;
    Value this_value;
    std::span<const Value> args;
    uint8_t depth = 0;
    bool arguments = false;
    bool super_object = false;
    // The named parameters waiting (the function's list, their values in
    // the call's frame): cached lookups of those names read `params`.
    const std::pair<AvmString, uint8_t>* param_names = nullptr;
    Value* params = nullptr;
    uint8_t param_count = 0;
    // `arguments` once a read made it while the local scope still waits:
    // the same object the local scope then holds.
    Object arguments_made{};
    // `super` likewise, made alone by a read of it.
    Object super_made{};
};

namespace detail {
// Whether a call from a caller of this SWF version may take call_plain_inline: both
// of SWF 6 or later, and no local scope object made at the call (its body
// defines nothing; `arguments` and `super`, unless suppressed or preloaded,
// and named parameters where they may, wait in the call's frame).
inline bool plain_callable(uint8_t caller_version, const Avm1Function& f) {
    const bool specials_only = f.lazy_specials && !f.body_needs_locals && !f.has_named_param;
    return (!f.needs_locals || specials_only || f.params_wait) && caller_version >= 6 && f.swf_version >= 6;
}

// The register parameter i is held in besides its name (0: none).
inline uint8_t param_register(const Avm1Function& f, size_t i) {
    return f.params_in_registers ? static_cast<uint8_t>(i + 1) : f.params[i].second;
}

// The waiting parameter a cached lookup of `name` reads (the last of that
// name, as the local scope would hold it), or null.
inline Value* waiting_param(const DeferredLocals& p, AvmString name) {
    for (uint8_t i = p.param_count; i-- > 0;)
        if (p.param_names[i].second == 0 && p.param_names[i].first.repr() == name.repr()) return &p.params[i];
    return nullptr;
}

// The block of a function whose parameters are registers too, decoded with
// its constant pool (which its body never changes): the cache's for the
// body where another function's pool named its parameters alike.
std::shared_ptr<const DecodedBlock> param_register_block(DecodedCache& cache, const Avm1Function& f);

// The registers the flags preload and the arguments and super values,
// in registers or as variables of the local scope.
// The local ones wait in `pending` when the function lets them (`local`
// null: the call has no local scope yet); `args` must outlive the call.
// The `_root`, `_parent` and `_global` registers the flags preload, from
// register `next` on (after `this`, `arguments` and `super`).
void preload_places(Activation& act, const Avm1Function& f, uint8_t next);

void preload_registers(Activation& act, pennon_gc::Gc<Scope> local, Object caller_callee, Object callee,
                       Value this_value, uint8_t depth, std::span<const Value> args, DeferredLocals& pending);
}  // namespace detail

}  // namespace pennon_core::avm1
