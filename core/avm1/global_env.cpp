// The global environments, made in the order their links need: Object and
// Function first, as every other object links to Object.prototype and every
// function to Function.prototype; then the classes of the layout
// (global_layout.hpp) with their super prototypes and the singletons made
// between them; then the global object's and the packages' members, in the
// order movies enumerate them. Every native comes from a class table
// (globals/class_bindings.cpp): Object's and Function's go on at once, the
// others last, into the places the layout keeps for them.
#include "core/avm1/global_env.hpp"

#include <map>
#include <span>
#include <string>

#include "core/avm1/activation.hpp"
#include "core/avm1/error.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/global_layout.hpp"
#include "core/avm1/globals/binding.hpp"
#include "core/avm1/globals/classes.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/runtime.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm1 {

namespace {

using layout::Holds;
using layout::Slot;
using pennon_wstr::WStr;

// The objects of one environment by name, as they are made.
struct Objects {
    std::map<std::string, Object> classes, prototypes, singletons, packages;

    Object of(Holds kind, const std::string& name) const {
        switch (kind) {
            case Holds::Class: return classes.at(name);
            case Holds::Singleton: return singletons.at(name);
            default: return packages.at(name);
        }
    }
};

// Puts the slots on the object: a native's slot is kept (undefined) for
// its table to fill in place.
void put_slots(pennon_gc::Mutation& mc, const Objects& objects, Object target, std::span<const Slot> slots) {
    for (const Slot& s : slots) {
        Value v;
        switch (s.holds) {
            case Holds::Native: break;
            case Holds::Null: v = Value::null(); break;
            default: v = Value::object(objects.of(s.holds, s.of ? s.of : s.name));
        }
        target.define_value(mc, AvmString::new_ascii_static(mc, s.name), v, s.attributes);
    }
}

}  // namespace

GlobalEnv GlobalEnv::create(pennon_gc::Mutation& mc, pennon_common::avm_string::StringContext&) {
    GlobalEnv env;
    Objects objects;
    env.global = Object::new_without_proto(mc);
    env.object_proto = Object::new_without_proto(mc);
    env.function_proto = Object::new_without_proto(mc);
    const globals::ClassTables tables{mc,
                                      env.global,
                                      env.object_proto,
                                      env.function_proto,
                                      [&](const char* n) { return objects.classes.at(n); },
                                      [&](const char* n) { return objects.prototypes.at(n); },
                                      [&](const char* n) { return objects.singletons.at(n); }};
    const uint16_t hidden = attr::DONT_ENUM | attr::DONT_DELETE;

    // Object and Function, linked to each other. Each class object's
    // constructor is Function, set once Function exists.
    env.object_ctor = FunctionObject::build_class_object(mc, globals::class_body("Object"), env.function_proto,
                                                         env.object_proto, Value::object(env.object_proto), false);
    const Object function_ctor =
        FunctionObject::build_class_object(mc, globals::class_body("Function"), env.function_proto, env.function_proto,
                                           Value::object(env.object_proto), false);
    const AvmString constructor = AvmString::new_ascii_static(mc, "constructor");
    env.object_ctor.define_value(mc, constructor, Value::object(function_ctor), hidden);
    function_ctor.define_value(mc, constructor, Value::object(function_ctor), hidden);
    objects.classes["Object"] = env.object_ctor;
    objects.prototypes["Object"] = env.object_proto;
    objects.classes["Function"] = function_ctor;
    objects.prototypes["Function"] = env.function_proto;
    for (const globals::ClassBinding* b : globals::bootstrap_bindings()) globals::install(tables, *b);
    // After Function.prototype's own members, as movies enumerate them.
    env.function_proto.define_value(mc, AvmString::new_ascii_static(mc, "__proto__"), Value::object(env.object_proto),
                                    hidden);

    // The packages.
    for (const char* p : layout::packages())
        objects.packages[p] = Object::new_plain(mc, Value::object(env.object_proto));

    // The classes, with the singletons made between them.
    for (const layout::ClassRow& row : layout::classes()) {
        const Object super_proto = row.super ? objects.prototypes.at(row.super) : env.object_proto;
        const Object proto = row.array_prototype
                                 ? Object::new_impl(mc, Value::object(super_proto), NativeObject::array())
                                 : Object::new_plain(mc, Value::object(super_proto));
        objects.prototypes[row.name] = proto;
        objects.classes[row.name] = FunctionObject::build_class_object(
            mc, globals::class_body(row.name), env.function_proto, proto, Value::object(function_ctor), row.order);
        for (const layout::SingletonRow& s : layout::singletons()) {
            if (std::string_view(s.after) != row.name) continue;
            objects.singletons[s.name] = Object::new_impl(mc, Value::object(env.object_proto),
                                                          s.stage ? NativeObject::stage() : NativeObject::none());
        }
    }
    env.array_proto = objects.prototypes.at("Array");
    env.string_ctor = objects.classes.at("String");
    env.string_proto = objects.prototypes.at("String");
    env.movie_clip_proto = objects.prototypes.at("MovieClip");
    env.button_proto = objects.prototypes.at("Button");
    env.video_proto = objects.prototypes.at("Video");
    env.text_field_proto = objects.prototypes.at("TextField");

    // The global object's members and the packages', then the natives.
    put_slots(mc, objects, env.global, layout::global_members());
    for (const layout::MembersOf& h : layout::other_members())
        put_slots(mc, objects, objects.of(h.kind, h.name), h.slots);
    env.string_methods = globals::fill_classes(tables);

    env.global_scope = Scope::make(mc, nullptr, ScopeKind::Global, env.global);
    return env;
}

std::optional<Object> GlobalEnv::constructor_for(WStr name, bool case_sensitive) const {
    for (const auto& [key, ctor] : constructors) {
        if (case_sensitive ? WStr(key) == name : pennon_wstr::ops::str_eq_ignore_case(WStr(key), name)) return ctor;
    }
    return std::nullopt;
}

namespace {

// What the general steps below make, written straight into a new map: its
// entries in one allocation, the names' hashes known, no lookup (the map
// holds nothing yet), the same ids in the same order.
template <class At>
Object write_array(Activation& act, Object proto, size_t n, At at, size_t room) {
    const Object array(act.gc().alloc<ObjectData>());
    ObjectData& data = array.ptr().write(act.gc());
    data.native = NativeObject::array();
    auto& props = data.properties;
    props.reserve_entries(n + 2 + room);
    uint32_t id = next_property_ids(static_cast<uint32_t>(n + 2));
    constexpr uint16_t kFixed = attr::DONT_ENUM | attr::DONT_DELETE;
    constexpr uint64_t kProto = folded_name_hash("__proto__"), kLength = folded_name_hash("length");
    const auto& common = act.common();
    Context& ctx = act.context();
    const Property proto_entry{Value::object(proto), {}, {}, id++, kFixed};
    const Property length_entry{Value::number(static_cast<double>(n)), {}, {}, id++, kFixed};
    if (props.start_array(common.str___proto__, kProto, proto_entry, common.str_length, kLength, length_entry,
                          static_cast<uint32_t>(n), [&](uint32_t i) {
                              return Property{at(i), {}, {}, id + i, 0};
                          }))
        return array;
    // (Room refused: one by one.)
    props.append(common.str___proto__, kProto, proto_entry);
    props.append(common.str_length, kLength, length_entry);
    for (size_t i = 0; i < n; ++i)
        props.append_element(ctx.index_name(static_cast<int64_t>(i)), static_cast<uint32_t>(i),
                             Property{at(i), {}, {}, id++, 0});
    return array;
}

}  // namespace

Object make_array(Activation& activation, std::span<const Value> values, size_t room) {
    if (activation.avm1)
        return write_array(
            activation, activation.avm1->env_for(activation.swf_version()).array_proto, values.size(),
            [values](size_t i) { return values[i]; }, room);
    std::optional<Value> proto;
    if (auto global = activation.host().global_object(activation.swf_version())) {
        if (auto ctor = global->get_data(WStr::from_latin1("Array"), activation.swf_version());
            ctor && ctor->is_object())
            proto = ctor->get_object().get_data(WStr::from_latin1("prototype"), activation.swf_version());
    }
    const Object array = Object::new_impl(activation, proto, NativeObject::array());
    // "length" is hidden and permanent, as the Array constructor makes it.
    array.define_value(activation.gc(), activation.common().str_length, Value::number(0),
                       attr::DONT_ENUM | attr::DONT_DELETE);
    for (size_t i = 0; i < values.size(); ++i) (void)array.set_element(activation, static_cast<int32_t>(i), values[i]);
    array.set_length(activation.gc(), activation.swf_version(), static_cast<int32_t>(values.size()));
    return array;
}

Object make_array_from_stack(Activation& activation, const Value* top, size_t n) {
    return write_array(
        activation, activation.avm1->env_for(activation.swf_version()).array_proto, n,
        [top](size_t i) { return top[-1 - static_cast<ptrdiff_t>(i)]; }, 0);
}

}  // namespace pennon_core::avm1
