/*
 * Turns a value into a tree of plain script objects describing its class. The native entry reads
 * the value and a flag word, choose picks the class and vtable, and describe walks that vtable's
 * public traits into lists that end up under "traits". Builder makes the objects and sets their
 * properties; a failed set ends the description and goes back to the caller. The flags decide
 * which side of a class object is read, which lists are filled and which members are left out.
 */
#include "core/avm2/globals/describe_type.hpp"

#include <string_view>
#include <vector>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/native_tables.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/run/parameters_ext.hpp"
#include "core/avm2/run/utils_natives.hpp"
#include "core/avm2/vtable.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm2::globals {
namespace {

namespace flag = describe_flags;

// What is described: the class, the vtable its traits come from, and whether
// the value was a class object.
struct Described {
    // Empty when there is nothing to describe; describe then answers null.
    Class cls;
    // May be empty while cls is set: the class is still named, but it gets no variables, accessors
    // or methods.
    VTable vt;
    // Stays true under USE_ITRAITS, although cls and vt then belong to the instance side.
    bool is_static = false;
};

// Carries the context and its machine through the helpers for one description. It holds references
// only, so it must not outlive the context.
class Builder {
public:
    explicit Builder(Context& cx) : cx_(cx), m_(*cx.machine) {}

    Object object() { return new_object(cx_, cx_.object_class_object); }
    Value array(std::vector<Value> items) { return Value::object(new_array(m_, std::move(items))); }
    Value text(std::string_view s) { return Value::string(AvmString::new_utf8(cx_.mc(), s)); }

    // Writes through the general property path, which can fail, so callers must check the result.
    // The name is placed in the public namespace with the empty URI, where ordinary script code
    // finds it.
    Result<void> set(Object o, std::string_view name, Value v) {
        const Multiname mn =
            Multiname::plain(Namespace::make_public(cx_.mc(), cx_.strings.common().empty(), ApiVersion::AllVersions),
                             cx_.strings.intern(AvmString::new_utf8(cx_.mc(), name)));
        return set_property_value(m_, Value::object(o), mn, v);
    }

    Context& cx() { return cx_; }
    Avm2& avm() { return m_; }

private:
    Context& cx_;
    Avm2& m_;
};

// Works on a copy of the name, so the class keeps its own. The described class and declaredBy pass
// true for remove_dollar; superclasses, interfaces and slot types pass false.
Value class_name_value(Context& cx, Class c, bool remove_dollar) {
    QName q = c->name;
    if (remove_dollar) q.name = dollar_removed_name(cx.mc(), q.name);
    return Value::string(q.to_qualified_name(cx.mc()));
}

// A null pointer means untyped and is written "*", as in a declaration.
Value type_name(Builder& b, const Multiname* type) {
    if (!type) return b.text("*");
    return Value::string(type->to_qualified_name(b.cx().mc()));
}

// A slot's type may be held as a class or only as a name; both come out as a qualified name, and
// an untyped slot as "*".
Value slot_type_name(Builder& b, const PropertyClass& type) {
    switch (type.kind) {
        case PropertyClass::Kind::Any: return b.text("*");
        case PropertyClass::Kind::Class: return class_name_value(b.cx(), type.cls, false);
        case PropertyClass::Kind::Name: return type_name(b, type.name.get());
    }
    return b.text("*");
}

// The same namespace, or two of the public kind with one URI and version.
bool same_namespace(Namespace a, Namespace b) {
    // Namespaces of other kinds match only through ==, even when their URIs are equal. The any
    // namespace is turned away before its kind, URI or version is read.
    if (a == b) return true;
    if (a.is_any() || b.is_any()) return false;
    return a.kind() == Namespace::Kind::Public && b.kind() == Namespace::Kind::Public &&
           a.uri().as_string().as_wstr() == b.uri().as_string().as_wstr() && a.version() == b.version();
}

// Whether an interface of the class declares the name in the namespace.
bool in_interfaces(Class declaring, AvmString name, Namespace ns) {
    // Compares names by text and ignores the kind of the trait, so a getter in an interface
    // matches as well as a method. A class without an interface list, or an interface without
    // traits, counts as declaring nothing.
    if (!declaring || !declaring->all_interfaces) return false;
    for (const Class& i : *declaring->all_interfaces) {
        if (!i || !i->traits) continue;
        for (const Trait& t : *i->traits)
            if (t.name.name.as_wstr() == name.as_wstr() && same_namespace(t.name.ns, ns)) return true;
    }
    return false;
}

// Flattens the lists into one array, skipping null ones, so no metadata gives an empty array and
// not null. A tag Event with name="change" becomes {name: "Event", value: [{key: "name", value:
// "change"}]}.
Result<Value> metadata_array(Builder& b, const std::vector<MetadataList>& lists) {
    std::vector<Value> items;
    for (const MetadataList& list : lists) {
        if (!list) continue;
        for (const Metadata& md : *list) {
            const Object e = b.object();
            PENNON_TRY_VOID(b.set(e, "name", Value::string(md.name.as_string())));
            std::vector<Value> pairs;
            for (const auto& [k, v] : md.items) {
                const Object p = b.object();
                PENNON_TRY_VOID(b.set(p, "key", Value::string(k.as_string())));
                PENNON_TRY_VOID(b.set(p, "value", Value::string(v.as_string())));
                pairs.push_back(Value::object(p));
            }
            PENNON_TRY_VOID(b.set(e, "value", b.array(std::move(pairs))));
            items.push_back(Value::object(e));
        }
    }
    return b.array(std::move(items));
}

// A missing table and a missing id both give an empty list handle, which metadata_array skips.
MetadataList metadata_at(const std::optional<std::map<uint32_t, MetadataList>>& table, uint32_t id) {
    if (!table) return {};
    const auto it = table->find(id);
    return it == table->end() ? MetadataList() : it->second;
}

// Keeps declaration order. A parameter is optional when a default is present at all, so a default
// of null or undefined counts too.
Result<Value> parameters(Builder& b, const MethodData& method) {
    std::vector<Value> items;
    for (const ParamConfig& p : method.params) {
        const Object e = b.object();
        PENNON_TRY_VOID(b.set(e, "type", type_name(b, p.type.get())));
        PENNON_TRY_VOID(b.set(e, "optional", Value::boolean(p.default_value.has_value())));
        items.push_back(Value::object(e));
    }
    return b.array(std::move(items));
}

// Members under the empty URI report null here, so only a namespace with a real URI shows up as a
// string.
Value uri_value(Namespace ns) {
    const AvmString uri = ns.uri().as_string();
    return uri.is_empty() ? Value::null() : Value::string(uri);
}

// A method bound to no class is reported as declared by "*".
Value declared_by(Context& cx, const MethodData& method) {
    if (!method.bound_class) return Value::string(AvmString::new_ascii_static(cx.mc(), "*"));
    return class_name_value(cx, method.bound_class, true);
}

// An object is described by its own class and vtable, which for a class object means the static
// side. USE_ITRAITS turns to the instance side instead and is meaningful only for class objects,
// so anything else gives an empty result. Primitives such as 5 or "a" go by the class
// class_of_value finds for them.
Result<Described> choose(Context& cx, Value v, uint32_t flags) {
    Described d;
    if (v.is_object()) {
        const Object o = v.as_object();
        d.cls = o.ptr->instance_class;
        d.vt = o.ptr->vtable;
        d.is_static = o.kind == ObjectKind::ClassObject;
        if (flags & flag::USE_ITRAITS) {
            if (!d.is_static) return Described{};
            // The cast relies on the kind test just above: only a ClassObject has this data
            // layout.
            const auto& co = static_cast<const ClassObjectData&>(*o.ptr);
            d.cls = co.i_class;
            d.vt = co.instance_vtable;
        }
        return d;
    }
    if (flags & flag::USE_ITRAITS) return Described{};
    d.cls = class_of_value(cx, v);
    if (!d.cls) return Described{};
    d.vt = d.cls->vtable;
    // When the class carries no vtable itself, its class object supplies the one for instances.
    // Getting that object can fail, and the error is passed on.
    if (!d.vt) {
        auto co = PENNON_TRY(class_object_of(*cx.machine, d.cls));
        d.vt = co->instance_vtable;
    }
    return d;
}

// Gathers the five lists first and attaches them at the end. They reach the result only with
// INCLUDE_TRAITS, so the other INCLUDE bits show nothing without it.
Result<Value> describe(Context& cx, Value value, uint32_t flags) {
    auto chosen = PENNON_TRY(choose(cx, value, flags));
    const Described d = chosen;
    if (!d.cls) return Value::null();
    Builder b(cx);
    const Object result = b.object();
    // A class object is named as its instances are ("Vector.<int>", not the
    // class side's own name).
    const Class named = d.cls->i_class() ? d.cls->i_class() : d.cls;
    PENNON_TRY_VOID(b.set(result, "name", class_name_value(cx, named, true)));
    // Unlike the name, these two come from d.cls: for a class object described without USE_ITRAITS
    // they are the properties of its class side.
    PENNON_TRY_VOID(b.set(result, "isDynamic", Value::boolean(!d.cls->is_sealed())));
    PENNON_TRY_VOID(b.set(result, "isFinal", Value::boolean(d.cls->is_final())));
    PENNON_TRY_VOID(b.set(result, "isStatic", Value::boolean(d.is_static)));
    // The alias registerClassAlias gave, which serialisers read back from the
    // XML; the instances' description under <factory/> carries none.
    if (!(flags & flag::USE_ITRAITS))
        if (const auto alias = alias_by_class(*cx.machine, named))
            PENNON_TRY_VOID(b.set(result, "alias", Value::string(*alias)));

    std::vector<Value> bases, interfaces, variables, accessors, methods;
    // Nearest superclass first and the root last; the described class is not in its own list.
    if (flags & flag::INCLUDE_BASES)
        for (Class c = d.cls->super_class; c; c = c->super_class) bases.push_back(class_name_value(cx, c, false));
    if ((flags & flag::INCLUDE_INTERFACES) && d.cls->all_interfaces)
        for (const Class& i : *d.cls->all_interfaces)
            if (i) interfaces.push_back(class_name_value(cx, i, false));

    // Namespaces the superclass keeps methods under.
    std::vector<Namespace> super_namespaces;
    if (d.cls->super_class && d.cls->super_class->vtable) {
        const VTable svt = d.cls->super_class->vtable;
        for (const auto& [name, bucket] : ordered_traits(cx.mc(), svt->shape).map)
            for (const auto& [ns, prop] : bucket) {
                // The empty URI is left out because the HIDE_NSURI_METHODS test would otherwise
                // drop the ordinary public members along with the namespaced ones.
                if (prop.kind != Property::Kind::Method || ns.is_any() || ns.uri().len() == 0) continue;
                bool seen = false;
                // Versions take part in the comparison, so one URI under two API versions is kept
                // twice and each matches only its own members.
                for (const Namespace& s : super_namespaces) seen = seen || same_namespace(s, ns);
                if (!seen) super_namespaces.push_back(ns);
            }
    }

    const bool with_metadata = (flags & flag::INCLUDE_METADATA) != 0;
    if (d.vt) {
        const Shape shape = d.vt->shape;
        for (const auto& [name, bucket] : ordered_traits(cx.mc(), shape).map) {
            for (const auto& [ns, prop] : bucket) {
                // Private, protected and internal members are not described, whatever the flags.
                if (ns.is_any() || ns.kind() != Namespace::Kind::Public) continue;
                // A member introduced in a later API version than the root movie's is hidden. The
                // comparison is numeric, so the enum's order has to follow the order of the
                // versions.
                if (static_cast<int>(ns.version()) > static_cast<int>(cx.root_version)) continue;
                if (flags & flag::HIDE_NSURI_METHODS) {
                    bool hidden = false;
                    // This stands before the switch, so a matching namespace hides slots and
                    // accessors as well as methods.
                    for (const Namespace& s : super_namespaces) hidden = hidden || same_namespace(s, ns);
                    if (hidden) continue;
                }
                // A break inside a case leaves only the switch: that member is skipped and the
                // walk goes on with the next one.
                switch (prop.kind) {
                    case Property::Kind::Slot:
                    case Property::Kind::ConstSlot: {
                        if (!(flags & flag::INCLUDE_VARIABLES)) break;
                        const Object e = b.object();
                        PENNON_TRY_VOID(b.set(e, "name", Value::string(name)));
                        Value type = b.text("*");
                        // The type stays "*" when there is no slot table or the id lies beyond it.
                        if (shape->slots && prop.id < shape->slots->size())
                            type = slot_type_name(b, (*shape->slots)[prop.id].type);
                        PENNON_TRY_VOID(b.set(e, "type", type));
                        PENNON_TRY_VOID(
                            b.set(e, "access", b.text(prop.kind == Property::Kind::Slot ? "readwrite" : "readonly")));
                        PENNON_TRY_VOID(b.set(e, "uri", uri_value(ns)));
                        // Null means metadata was not asked for. With the flag set, a slot without
                        // tags gets an empty array instead.
                        Value md = Value::null();
                        if (with_metadata) {
                            auto a = PENNON_TRY(metadata_array(b, {metadata_at(shape->slot_metadata, prop.id)}));
                            md = a;
                        }
                        PENNON_TRY_VOID(b.set(e, "metadata", md));
                        variables.push_back(Value::object(e));
                        break;
                    }
                    case Property::Kind::Method: {
                        if (!(flags & flag::INCLUDE_METHODS)) break;
                        // The id must be checked before it indexes the method table; an id out of
                        // range or an empty entry drops the member.
                        if (prop.id >= d.vt->method_count()) break;
                        const Method method = d.vt->method(prop.id).method;
                        if (!method) break;
                        // Leaves out a method that an interface of its declaring class also
                        // declares under the same name and namespace.
                        if (in_interfaces(method->bound_class, name, ns)) break;
                        // Goes by the class the method is bound to, so a method of the same name
                        // bound to another class is still listed.
                        if ((flags & flag::HIDE_OBJECT) && method->bound_class == cx.object_class) break;
                        const Object e = b.object();
                        PENNON_TRY_VOID(b.set(e, "name", Value::string(name)));
                        PENNON_TRY_VOID(b.set(e, "returnType", type_name(b, method->return_type.get())));
                        PENNON_TRY_VOID(b.set(e, "declaredBy", declared_by(cx, *method)));
                        PENNON_TRY_VOID(b.set(e, "uri", uri_value(ns)));
                        auto params = PENNON_TRY(parameters(b, *method));
                        PENNON_TRY_VOID(b.set(e, "parameters", params));
                        Value md = Value::null();
                        if (with_metadata) {
                            auto a = PENNON_TRY(metadata_array(b, {metadata_at(shape->disp_metadata, prop.id)}));
                            md = a;
                        }
                        PENNON_TRY_VOID(b.set(e, "metadata", md));
                        methods.push_back(Value::object(e));
                        break;
                    }
                    case Property::Kind::Virtual: {
                        if (!(flags & flag::INCLUDE_ACCESSORS)) break;
                        // The getter speaks for the pair when there is one, and the setter
                        // otherwise. The method found here also supplies the type and declaredBy.
                        const auto disp = prop.get ? prop.get : prop.set;
                        if (!disp || *disp >= d.vt->method_count()) break;
                        const Method first = d.vt->method(*disp).method;
                        if (!first) break;
                        if (in_interfaces(first->bound_class, name, ns)) break;
                        const Object e = b.object();
                        PENNON_TRY_VOID(b.set(e, "name", Value::string(name)));
                        const char* access = prop.get && prop.set ? "readwrite" : prop.get ? "readonly" : "writeonly";
                        PENNON_TRY_VOID(b.set(e, "access", b.text(access)));
                        Value type = b.text("*");
                        // A getter gives its return type, and a lone setter the type of its first
                        // parameter. A setter with no parameters leaves "*".
                        if (prop.get) type = type_name(b, first->return_type.get());
                        else if (!first->params.empty()) type = type_name(b, first->params[0].type.get());
                        PENNON_TRY_VOID(b.set(e, "type", type));
                        PENNON_TRY_VOID(b.set(e, "declaredBy", declared_by(cx, *first)));
                        PENNON_TRY_VOID(b.set(e, "uri", uri_value(ns)));
                        Value md = Value::null();
                        // Tags on the getter and the setter are joined into one array, the
                        // getter's first.
                        if (with_metadata) {
                            std::vector<MetadataList> lists;
                            if (prop.get) lists.push_back(metadata_at(shape->disp_metadata, *prop.get));
                            if (prop.set) lists.push_back(metadata_at(shape->disp_metadata, *prop.set));
                            std::size_t count = 0;
                            for (const MetadataList& l : lists) count += l ? l->size() : 0;
                            // Differs from slots and methods: an accessor without tags keeps null
                            // even when metadata was asked for.
                            if (count > 0) {
                                auto a = PENNON_TRY(metadata_array(b, lists));
                                md = a;
                            }
                        }
                        PENNON_TRY_VOID(b.set(e, "metadata", md));
                        accessors.push_back(Value::object(e));
                        break;
                    }
                }
            }
        }
    }

    if (flags & flag::INCLUDE_TRAITS) {
        const Object traits = b.object();
        // The bit that allowed a list to be filled also decides here between array and null, so an
        // empty array means "asked for, none found". The items are moved out, so each list can be
        // handed over only once.
        const auto list_or_null = [&](uint32_t bit, std::vector<Value>& items) {
            return (flags & bit) ? b.array(std::move(items)) : Value::null();
        };
        PENNON_TRY_VOID(b.set(traits, "bases", list_or_null(flag::INCLUDE_BASES, bases)));
        PENNON_TRY_VOID(b.set(traits, "interfaces", list_or_null(flag::INCLUDE_INTERFACES, interfaces)));
        PENNON_TRY_VOID(b.set(traits, "variables", list_or_null(flag::INCLUDE_VARIABLES, variables)));
        PENNON_TRY_VOID(b.set(traits, "accessors", list_or_null(flag::INCLUDE_ACCESSORS, accessors)));
        PENNON_TRY_VOID(b.set(traits, "methods", list_or_null(flag::INCLUDE_METHODS, methods)));
        Value ctor = Value::null();
        // Null both when constructors were not asked for and when the constructor takes no
        // parameters; an empty array is not produced here.
        if ((flags & flag::INCLUDE_CONSTRUCTOR) && d.cls->instance_init && !d.cls->instance_init->params.empty()) {
            auto params = PENNON_TRY(parameters(b, *d.cls->instance_init));
            ctor = params;
        }
        PENNON_TRY_VOID(b.set(traits, "constructor", ctor));
        Value class_tags = Value::null();
        if (with_metadata) {
            // These are the tags on the class itself, apart from those of its members.
            auto a = PENNON_TRY(metadata_array(b, {d.cls->metadata}));
            class_tags = a;
        }
        PENNON_TRY_VOID(b.set(traits, "metadata", class_tags));
        PENNON_TRY_VOID(b.set(result, "traits", Value::object(traits)));
    } else {
        // The key is set even without traits, so a reader finds null and not a missing property.
        PENNON_TRY_VOID(b.set(result, "traits", Value::null()));
    }
    return Value::object(result);
}

// Argument 0 is the value and argument 1 the flag word; the receiver is not used.
Result<Value> describe_type_json(Context& cx, Value, std::span<const Value> args) {
    const ParametersExt p(args);
    return describe(cx, p.get_value(0), p.get_u32(1));
}
}  // namespace
}  // namespace pennon_core::avm2::globals

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace globals;
const NativeMethod avmplus_describeTypeJSON::call = &describe_type_json;
}  // namespace pennon_core::avm2::natives
