/*
 * Converts values kind by kind in both directions, with text passing through an owned UTF-8 string
 * and objects through an erased collector handle, so a clip sent out comes back as a plain object.
 */
#include "core/avm1/script_values.hpp"

#include "core/avm1/object.hpp"
#include "core/avm1/object_data.hpp"
#include "fmt/format.h"

namespace pennon_core::avm1 {

// The downcast is unchecked: the handle must have been erased from an ObjectData pointer, as
// to_script does.
Object object_of(pennon_gc::GcErased e) { return Object(e.downcast_unchecked<ObjectData>()); }

ScriptValue to_script(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Undefined: return Undefined{};
        case Value::Kind::Null: return Null{};
        case Value::Kind::Bool: return v.get_bool();
        case Value::Kind::Number: return v.get_number();
        case Value::Kind::String: return fmt::format("{}", v.get_string());
        case Value::Kind::Object: return v.get_object().ptr().erase();
        case Value::Kind::MovieClip:
            // An empty cached object falls through to undefined, not null, so no empty handle
            // leaves here.
            if (const Object cached = v.get_movie_clip().cached()) return cached.ptr().erase();
            return Undefined{};
    }
    return Undefined{};
}

Value from_script(pennon_gc::Mutation& mc, const ScriptValue& v) {
    struct Visitor {
        pennon_gc::Mutation& mc;
        Value operator()(Undefined) const { return Value(); }
        Value operator()(Null) const { return Value::null(); }
        Value operator()(bool b) const { return Value::boolean(b); }
        Value operator()(double d) const { return Value::number(d); }
        Value operator()(const std::string& s) const { return Value::string(AvmString::new_utf8(mc, s)); }
        // An empty handle is tested before the downcast and reads as undefined.
        Value operator()(pennon_gc::GcErased e) const { return e ? Value::object(object_of(e)) : Value(); }
    };
    return std::visit(Visitor{mc}, v);
}

}  // namespace pennon_core::avm1
