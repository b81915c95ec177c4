// The class bodies and members of the library classes of this folder, put
// on the class objects GlobalEnv::create made.
#include "core/avm1/globals/classes.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "core/avm1/globals/binding.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/file_reference.hpp"
#include "core/avm1/globals/filters.hpp"
#include "core/avm1/globals/geometry.hpp"
#include "core/avm1/globals/load_vars.hpp"
#include "core/avm1/globals/media_classes.hpp"
#include "core/avm1/globals/movie_clip.hpp"
#include "core/avm1/globals/movie_clip_drawing.hpp"
#include "core/avm1/globals/net_classes.hpp"
#include "core/avm1/globals/shared_object.hpp"
#include "core/avm1/globals/sound.hpp"
#include "core/avm1/globals/system_objects.hpp"
#include "core/avm1/globals/text_classes.hpp"
#include "core/avm1/globals/xml.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/property_map.hpp"

namespace pennon_core::avm1::globals {

namespace {

// The start-up check of the class tables: a fault is a programming error,
// logged once per process.
bool tables_sound() {
    const auto faults = binding_faults(class_bindings());
    for (const std::string& f : faults) PENNON_ERROR("pennon_core::avm1::globals", "class table: {}", f);
    return faults.empty();
}

Object holder_of(const ClassTables& t, const ClassBinding& b) {
    const std::string name(b.holder());
    switch (b.statics_on) {
        case Holder::Class: return t.cls(name.c_str());
        case Holder::Singleton: return t.singleton(name.c_str());
        case Holder::Global: return t.global;
    }
    return t.global;
}

}  // namespace

void put_members(pennon_gc::Mutation& mc, Object object_proto, Object function_proto, Object target,
                 std::span<const Member> members) {
    const Value fn_proto = Value::object(function_proto);
    auto function = [&](NativeFunction f) {
        return FunctionObject::build(mc, FunctionData::of_native(f), fn_proto, std::nullopt);
    };
    std::vector<std::pair<std::string_view, Object>> methods;  // for aliases
    for (size_t i = 0; i < members.size(); ++i) {
        const Member& m = members[i];
        const AvmString name = AvmString::new_ascii_static(mc, m.name);
        switch (m.kind) {
            case MemberKind::Method: {
                const Object f =
                    m.own_prototype ? FunctionObject::build(mc, FunctionData::of_native(m.native), fn_proto,
                                                            Object::new_plain(mc, Value::object(object_proto)))
                    : m.bare ? FunctionObject::build(mc, FunctionData::of_native(m.native), std::nullopt, std::nullopt)
                             : function(m.native);
                target.define_value(mc, name, Value::object(f), m.attributes);
                methods.emplace_back(m.name, f);
                break;
            }
            case MemberKind::Alias:
                for (const auto& [n, f] : methods)
                    if (n == m.text) target.define_value(mc, name, Value::object(f), m.attributes);
                break;
            case MemberKind::Constant: {
                Value v = Value::number(m.constant);
                if (m.literal == Member::Literal::Boolean) v = Value::boolean(m.constant != 0);
                if (m.literal == Member::Literal::String) v = Value::string(AvmString::new_ascii_static(mc, m.text));
                target.define_value(mc, name, v, m.attributes);
                break;
            }
            case MemberKind::Getter: {
                std::optional<Object> set;
                if (i + 1 < members.size() && members[i + 1].kind == MemberKind::Setter)
                    set = function(members[i + 1].native);
                target.add_property(mc, name, function(m.native), set, m.attributes);
                break;
            }
            case MemberKind::Setter:
            case MemberKind::Native: break;
        }
    }
}

namespace {

// A table of ASnative-only natives puts nothing: its class's objects may be
// made elsewhere.
bool puts_any(std::span<const Member> members) {
    return std::ranges::any_of(members, [](const Member& m) { return m.kind != MemberKind::Native; });
}

}  // namespace

void install(const ClassTables& t, const ClassBinding& b) {
    if (puts_any(b.prototype))
        put_members(t.mc, t.object_proto, t.function_proto, t.proto(std::string(b.holder()).c_str()), b.prototype);
    if (puts_any(b.statics)) put_members(t.mc, t.object_proto, t.function_proto, holder_of(t, b), b.statics);
}

FunctionData class_body(std::string_view n) {
    for (const ClassBinding* b : class_bindings())
        if (b->name == n && b->part_of.empty() && b->call) return FunctionData::of_native(b->call, b->construct);
    return FunctionData::of_native(empty_native);
}

std::vector<Object> fill_classes(const ClassTables& t) {
    static const bool sound = tables_sound();
    (void)sound;
    for (const ClassBinding* b : library_bindings()) install(t, *b);
    // The String methods as put, in table order: the fast path for primitive
    // strings finds a method's work by its position.
    std::vector<Object> string_methods;
    const auto& props = t.proto("String").ptr()->properties;
    for (const Member& m : string::binding.prototype)
        if (const uint32_t at = props.find(WStr::from_latin1(m.name), true); at != PropertyMap<Property>::NONE)
            string_methods.push_back(props.value(at).value.get_object());
    return string_methods;
}

}  // namespace pennon_core::avm1::globals
