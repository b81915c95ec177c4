#pragma once
// One complete set of built-ins: the global object, the class prototypes the
// machine needs, and the global scope top-level code starts from. Two exist
// per player: one for SWF 7 and above, one for SWF 6 and below.
#include "core/avm1/scope.hpp"
#include "core/avm1/value.hpp"
#include "gc/gc.hpp"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace pennon_common::avm_string {
class StringContext;
}

namespace pennon_core::avm1 {

struct Property;

// What the fast paths of primitive strings last proved of an environment
// (string_fast.cpp): slots of its maps, which those maps keep in place for
// one lookup epoch once observed (their accessors and attributes with
// them), and whose values are read at each use.
struct StringFastMemo {
    std::uint64_t epoch = 0;
    // The version whose visibility rules the slots were checked by.
    std::uint8_t version = 0;
    // The global's "String" entry and that constructor's "prototype".
    const Property* ctor = nullptr;
    const Property* proto = nullptr;
    // Methods by the name's string: the prototype's entry and the method's
    // place in `string_methods`.
    struct Method {
        const void* name = nullptr;
        const Property* slot = nullptr;
        std::uint32_t index = 0;
    };
    Method methods[16];
};

// What ArrayBuilder::make last found in an environment: the global's
// "Array" entry and that constructor's "prototype" entry (null: none), slots
// of observed maps kept for one lookup epoch, their values read at each use.
// The constructor is traced, so that no other object takes its address.
struct ArrayBuilderMemo {
    std::uint64_t epoch = 0;
    std::uint8_t version = 0;
    const Property* ctor_slot = nullptr;
    const Property* proto_slot = nullptr;
    Object ctor;
};

struct GlobalEnv {
    Object global;
    pennon_gc::Gc<Scope> global_scope;
    Object object_proto;
    Object object_ctor;
    Object function_proto;
    Object array_proto;
    Object string_ctor;
    Object string_proto;
    // The prototypes display objects' script objects get.
    Object movie_clip_proto;
    Object button_proto;
    Object text_field_proto;
    Object video_proto;
    // The native String methods on string_proto at creation, in declaration order.
    std::vector<Object> string_methods;
    // Object.registerClass: symbol names and their constructors, in order.
    std::vector<std::pair<AvmString, Object>> constructors;
    mutable StringFastMemo string_fast;
    mutable ArrayBuilderMemo array_builder;

    // The registered constructor of a symbol name (exact from SWF 7, else
    // ignoring case).
    std::optional<Object> constructor_for(WStr name, bool case_sensitive) const;

    static GlobalEnv create(pennon_gc::Mutation& mc, pennon_common::avm_string::StringContext& strings);

    void trace(pennon_gc::Tracer& t) const {
        global.trace(t);
        t.visit(global_scope);
        object_proto.trace(t);
        object_ctor.trace(t);
        function_proto.trace(t);
        array_proto.trace(t);
        string_ctor.trace(t);
        string_proto.trace(t);
        movie_clip_proto.trace(t);
        button_proto.trace(t);
        text_field_proto.trace(t);
        video_proto.trace(t);
        for (const Object& m : string_methods) m.trace(t);
        if (array_builder.ctor) array_builder.ctor.trace(t);
        for (const auto& [name, ctor] : constructors) {
            t.visit(name);
            ctor.trace(t);
        }
    }
};

// A new array of `values` with the Array prototype of the activation's
// environment; with room for `room` more entries after its elements.
Object make_array(Activation& activation, std::span<const Value> values, size_t room = 0);
// InitArray's array of the `n` values below `top` (the first right below
// it, as the action pops them), in a run-time's activation.
Object make_array_from_stack(Activation& activation, const Value* top, size_t n);

}  // namespace pennon_core::avm1
