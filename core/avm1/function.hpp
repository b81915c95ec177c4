#pragma once
// Function objects: native bodies (plain or one native per class told an
// index), bytecode bodies (run by the run-time through its Host), the
// optional constructor native, calls and new, and the super value.
#include <cstdint>
#include <optional>
#include <span>

#include "core/avm1/object.hpp"
#include "core/avm1/result.hpp"
#include "core/avm1/value.hpp"
#include "gc/gc.hpp"

namespace pennon_core::avm1 {

struct SuperObject;
struct Avm1Function;

enum class CallReason : uint8_t { Call = 0, Construct = 1, Accessor = 2, Special = 3 };

using NativeFunction = Result<Value> (*)(Activation& activation, Object this_obj, std::span<const Value> args);

struct FunctionData {
    enum class BodyKind : uint8_t { Native, Bytecode };
    BodyKind body_kind = BodyKind::Native;
    NativeFunction native = nullptr;
    // The run-time's bytecode function record (bytecode_function.hpp).
    pennon_gc::Gc<Avm1Function> bytecode;
    // Run instead of the body by new, when set.
    NativeFunction constructor = nullptr;
    // The entries the last object new made with this function ended its
    // construction with (at most 32): the room the next one is made with,
    // so that its members are stored without growing its map.
    mutable uint8_t instance_entries = 0;
    // Where the function object's map held "prototype" when new last read
    // it, and where the level its body's super calls reach held
    // "__constructor__" (kNoSlot: none kept): tried first, checked by name.
    static constexpr uint8_t kNoSlot = 0xFF;
    mutable uint8_t prototype_slot = kNoSlot;
    mutable uint8_t super_constructor_slot = kNoSlot;

    static FunctionData of_native(NativeFunction f, NativeFunction ctor = nullptr) noexcept {
        FunctionData d;
        d.native = f;
        d.constructor = ctor;
        return d;
    }
    static FunctionData of_bytecode(pennon_gc::Gc<Avm1Function> f) noexcept {
        FunctionData d;
        d.body_kind = BodyKind::Bytecode;
        d.bytecode = f;
        return d;
    }
    void trace(pennon_gc::Tracer& t) const { t.visit(bytecode); }
};

// The empty native body: returns Undefined.
Result<Value> empty_native(Activation& activation, Object this_obj, std::span<const Value> args);

struct FunctionObject {
    // A function object; with a prototype object, prototype.constructor =
    // the function (DONT_ENUM) and function.prototype = prototype
    // (DONT_ENUM | DONT_DELETE).
    static Object build(pennon_gc::Mutation& mc, const FunctionData& data, std::optional<Value> fn_proto,
                        std::optional<Object> prototype);
    // The same with the names of those two entries given (the common
    // strings, which the run-time's reads compare by identity first).
    static Object build(pennon_gc::Mutation& mc, const FunctionData& data, std::optional<Value> fn_proto,
                        std::optional<Object> prototype, AvmString constructor_name, AvmString prototype_name);
    static Object build_class_object(pennon_gc::Mutation& mc, const FunctionData& data, Object fn_proto,
                                     Object prototype, Value constructor, bool order);
    static Result<Value> exec(Object callee, Activation& activation, Value this_value, uint8_t depth,
                              std::span<const Value> args, CallReason reason, uint32_t property_id = 0);
    static Result<Value> exec_constructor(Object callee, Activation& activation, Value this_value, uint8_t depth,
                                          std::span<const Value> args);
    static Result<Value> construct(Object callee, Activation& activation, std::span<const Value> args);
    // What new of `callee` (its data `d`) makes before running the
    // constructor: the object with its prototype and constructor entries,
    // in the room the last one needed.
    static Object new_instance(Object callee, const FunctionData& d, Activation& activation);
    // The room the next object of the function of `d` is made with: the
    // `entries` its last one ended its construction with (inline: every
    // new asks).
    static void note_instance(const FunctionData& d, uint32_t entries) noexcept {
        d.instance_entries = static_cast<uint8_t>(entries < 32 ? entries : 32);
    }
    static Result<void> construct_on_existing(Object callee, Activation& activation, Object this_obj);
};

struct SuperObjectOps {
    // The prototype super method lookups start from.
    static Result<Value> proto(const SuperObject& s, Activation& activation);
    // super(...).
    static Result<Value> call(const SuperObject& s, Activation& activation, std::span<const Value> args);
    // The constructor super(...) runs where the level its lookup starts at
    // holds `__constructor__` as an own plain entry (found without running
    // code) and it is a bytecode function without a native constructor: its
    // record, its object in `ctor`; null otherwise, when the call's general
    // steps decide.
    static const Avm1Function* plain_constructor(const SuperObject& s, Activation& activation, Object& ctor);
};

}  // namespace pennon_core::avm1
