#pragma once
// Instance allocators: each makes the empty object of its kind for a class
// (the class's instance vtable defaults, its prototype) before any
// initializer runs. Classes without a table entry inherit their
// superclass's allocator; Object's is the plain one.
#include <optional>
#include <vector>

#include "core/avm2/call_stack.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/regexp.hpp"
#include "core/avm2/script_object.hpp"

namespace pennon_core::avm2 {

// The base record of an instance of the class: default slots, instance
// class, prototype (which must be set) and instance vtable.
struct BaseParts {
    std::vector<Value> slots;
    Class instance_class;
    std::optional<Object> proto;
    VTable vtable;
};
BaseParts base_parts(ClassObject cls);

Result<Object> scriptobject_allocator(Context& cx, ClassObject cls);

// An error object keeps the innermost methods that ran when it was made.
inline constexpr size_t kErrorStackEntries = 64;
struct ErrorObjectData : ScriptObjectData {
    ErrorObjectData(BaseParts b, std::vector<Method> stack)
        : ScriptObjectData(std::move(b.slots), b.instance_class, b.proto, b.vtable), call_stack(std::move(stack)) {}
    std::vector<Method> call_stack;  // innermost last

    void trace(pennon_gc::Tracer& t) const {
        ScriptObjectData::trace(t);
        t.visit(call_stack);
    }
};
Result<Object> error_allocator(Context& cx, ClassObject cls);

// A regular expression: its matcher (source, flags, lastIndex, program and
// text cache).
struct RegExpObjectData : ScriptObjectData {
    RegExpObjectData(BaseParts b, AvmString src)
        : ScriptObjectData(std::move(b.slots), b.instance_class, b.proto, b.vtable), re(src) {}
    RegExp re;

    void trace(pennon_gc::Tracer& t) const {
        ScriptObjectData::trace(t);
        re.trace(t);
    }
};
Result<Object> reg_exp_allocator(Context& cx, ClassObject cls);

// The event record of an Event object.
enum class EventPhase : uint8_t { Capturing = 1, AtTarget = 2, Bubbling = 3 };
struct EventRecord {
    AvmString event_type;
    bool bubbles = false;
    bool cancelable = false;
    bool cancelled = false;
    bool propagation_stopped = false;
    bool propagation_stopped_immediately = false;
    EventPhase phase = EventPhase::AtTarget;
    std::optional<Object> target;
    std::optional<Object> current_target;

    void trace(pennon_gc::Tracer& t) const {
        event_type.trace(t);
        t.visit(target);
        t.visit(current_target);
    }
};
struct EventObjectData : ScriptObjectData {
    EventObjectData(BaseParts b, EventRecord e)
        : ScriptObjectData(std::move(b.slots), b.instance_class, b.proto, b.vtable), event(e) {}
    pennon_gc::RefLock<EventRecord> event;

    void trace(pennon_gc::Tracer& t) const {
        ScriptObjectData::trace(t);
        t.visit(event);
    }
};
Result<Object> event_allocator(Context& cx, ClassObject cls);

}  // namespace pennon_core::avm2
