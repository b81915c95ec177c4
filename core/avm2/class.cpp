/*
 * Builds up class records and the method records that belong to them. A class gets its traits
 * first, then init_vtable collects its interfaces and builds its vtable on top of the
 * superclass's, so superclasses must be finished before their subclasses. with_type_param makes a
 * whole linked pair in one go and remembers it on the generic class. bind_methods and resolve_info
 * later fill in the methods' owner and signature classes. Steps taken out of order mostly panic,
 * while bad class data comes back as a failed Result.
 */
#include "core/avm2/class.hpp"
#include "core/avm2/error_makers.hpp"

#include <fmt/format.h>

#include <unordered_set>

#include "base/panic.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/domain.hpp"
#include "core/avm2/translation_unit.hpp"
#include "core/avm2/vtable.hpp"
#include "wstr/format.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm2 {

using pennon_gc::Gc;
using pennon_gc::Mutation;

namespace {

WString qualified(Mutation& mc, const QName& q) { return WString::from_wstr(q.to_qualified_name(mc).as_wstr()); }
WString err_name(Mutation& mc, const QName& q) {
    return WString::from_wstr(q.to_qualified_name_err_message(mc).as_wstr());
}

}  // namespace

AvmString dollar_removed_name(Mutation& mc, AvmString name) {
    const WStr s = name.as_wstr();
    // The empty test must come first, as len() - 1 would wrap around on an empty name. One sign is
    // removed at most: Foo$ gives Foo, and Foo$$ gives Foo$.
    if (s.is_empty() || s.at(s.len() - 1) != '$') return name;
    return AvmString::make(mc, s.slice(0, s.len() - 1));
}

// The order of the arguments matters: is_c_class, c_class and i_class go by the link tag set here,
// so swapped sides would make each record answer as the other.
void link_classes(Mutation& mc, Class i_class, Class c_class) {
    if (i_class->link != ClassData::Link::Unlinked || c_class->link != ClassData::Link::Unlinked)
        pennon::panic("class linked twice");
    ClassData& i = i_class.write(mc);
    i.link = ClassData::Link::ToClass;
    i.linked = c_class;
    ClassData& c = c_class.write(mc);
    c.link = ClassData::Link::ToInstance;
    c.linked = i_class;
}

void set_traits(Mutation& mc, Class cls, std::vector<Trait> traits) {
    // An empty list counts as filled too, because the test is whether the optional holds a value.
    if (cls->traits) return;
    cls.write(mc).traits = std::move(traits);
}

// No type at all gives undefined, while a type that isn't one of the four names below gives null.
// The name must come with at least one public namespace in its set: a public uint starts at
// integer 0, but a uint found just in private namespaces starts as null.
Value default_value_for_type(const Multiname* type) {
    if (!type) return Value::undefined();
    bool public_ns = false;
    for (size_t i = 0; i < type->ns.size(); ++i) {
        const Namespace ns = type->ns.at(i);
        if (ns.is_public()) public_ns = true;
    }
    if (!public_ns || !type->name) return Value::null();
    const WStr n = type->name.as_wstr();
    if (n == WStr::from_latin1("Boolean")) return Value::boolean(false);
    if (n == WStr::from_latin1("Number")) return Value::number(std::bit_cast<double>(uint64_t{0x7FFFFFFFE0000000}));
    if (n == WStr::from_latin1("int") || n == WStr::from_latin1("uint")) return Value::integer(0);
    return Value::null();
}

// Walks superclasses and parent interfaces with an explicit stack. A class listing [A, B] yields A
// and B first, then the interfaces of its superclass, then the parents of B and last those of A,
// because the stack hands back its newest entry.
Result<std::vector<Class>> gather_interfaces(Context& cx, Class cls) {
    std::vector<Class> out;
    // Most classes implement nothing, nor do their superclasses.
    bool any = false;
    for (Class c = cls; c && !any; c = c->super_class) any = !c->direct_interfaces.empty();
    if (!any) return out;
    std::unordered_set<const ClassData*> seen;
    std::vector<Class> stack{cls};
    while (!stack.empty()) {
        const Class c = stack.back();
        stack.pop_back();
        for (const Class& iface : c->direct_interfaces) {
            if (!iface->is_interface()) {
                const WString a = qualified(cx.mc(), cls->name);
                const WString b = err_name(cx.mc(), iface->name);
                return fail(make_error_1111(a.as_wstr(), b.as_wstr()));
            }
            // An interface reached by two routes is pushed the first time only, which keeps the
            // list free of duplicates and stops the walk from repeating its parents.
            if (seen.insert(iface.get()).second) {
                out.push_back(iface);
                stack.push_back(iface);
            }
        }
        if (c->super_class) stack.push_back(c->super_class);
    }
    return out;
}

bool init_vtable_with_interfaces(Context& cx, Class cls, std::vector<Class> interfaces) {
    if (!cls->traits) pennon::panic("vtable of a class whose traits are not loaded");
    if (cls->all_interfaces) pennon::panic("vtable started twice");
    // Stored before the vtable is built, since the call below is given the class and not the list.
    // It also marks the class as started: after a false result, a second call panics.
    cls.write(cx.mc()).all_interfaces = std::move(interfaces);
    VTable super_vt;
    if (cls->super_class) {
        super_vt = cls->super_class->vtable;
        if (!super_vt) pennon::panic("superclass without a vtable");
    }
    // No class object or scope exists at this stage, so both are passed empty;
    // class_object_minimal builds another instance vtable that has them.
    const VTable vt = vtable_new_with_interface_properties(cx, cls, {}, std::nullopt, super_vt);
    if (!vt) return false;
    if (!cls->vtable) cls.write(cx.mc()).vtable = vt;
    return true;
}

Result<void> init_vtable(Context& cx, Class cls) {
    auto ifaces = PENNON_TRY(gather_interfaces(cx, cls));
    if (!init_vtable_with_interfaces(cx, cls, std::move(ifaces)))
        return fail(make_error_no_args(1107, ErrorClass::VerifyError));
    return {};
}

Result<Class> with_type_param(Context& cx, Class generic, Class param) {
    Mutation& mc = cx.mc();
    // Returns the earlier record for a known parameter. Classes are compared by identity
    // throughout, so a second record for the same parameter would count as a different type.
    for (const auto& [p, c] : generic->specializations)
        if (p == param) return c;
    Class any_spec;
    for (const auto& [p, c] : generic->specializations)
        if (!p) any_spec = c;
    if (!any_spec || any_spec->is_c_class()) pennon::panic("generic class without its `*` specialisation");

    WString local;
    local.push_utf8("Vector.<");
    local.push_str(param ? param->name.to_qualified_name(mc).as_wstr() : WStr::from_latin1("*"));
    local.push('>');
    // The instance name is interned before the sign is added to the same buffer, so a parameter
    // named int gives Vector.<int> and then Vector.<int>$.
    const AvmString i_name = cx.strings.intern_wstr(local.as_wstr());
    local.push('$');
    const AvmString c_name = cx.strings.intern_wstr(local.as_wstr());

    ClassData i;
    i.name = QName{generic->name.ns, i_name};
    i.is_specialization = true;
    i.param = param;
    // The `*` specialisation is the superclass and also lends its allocator, initialiser and call
    // handler; the new class adds no traits of its own.
    i.super_class = any_spec;
    i.allocator = any_spec->allocator;
    i.instance_init = any_spec->instance_init;
    i.call_handler = any_spec->call_handler;
    // Set to an empty list rather than left unset, because init_vtable_with_interfaces panics on a
    // class without loaded traits.
    i.traits = std::vector<Trait>{};
    const Class ic = Class::make(mc, std::move(i));

    ClassData c;
    c.name = QName{generic->name.ns, c_name};
    c.super_class = cx.class_class;
    c.instance_init = any_spec->c_class() ? any_spec->c_class()->instance_init : Method();
    c.traits = std::vector<Trait>{};
    c.attributes = ClassAttributes::FINAL;
    const Class cc = Class::make(mc, std::move(c));

    link_classes(mc, ic, cc);
    if (!init_vtable_with_interfaces(cx, ic, {}) || !init_vtable_with_interfaces(cx, cc, {}))
        pennon::panic("specialisation without traits clashed");
    // Recorded once both sides are linked and have vtables, so a later lookup gets a complete
    // pair.
    generic.write(mc).specializations.emplace_back(param, ic);
    return ic;
}

namespace {

// Binds one method to a class; a method bound to another class is corrupt data.
Result<void> bind_one(Mutation& mc, Method m, Class cls, Gc<ClassObjectData> super_object,
                      MethodData::Association assoc) {
    // Binding again to the same class succeeds and changes nothing, so bound_super stays that of
    // the first binding.
    if (m->association != MethodData::Association::None) {
        if (m->bound_class != cls) return fail(make_error_no_args(1107, ErrorClass::VerifyError));
        return {};
    }
    MethodData& w = m.write(mc);
    w.association = assoc;
    w.bound_class = cls;
    w.bound_super = super_object;
    return {};
}

}  // namespace

Result<void> bind_methods(Context& cx, Class cls, Gc<ClassObjectData> super_object) {
    const auto assoc = cls->is_c_class() ? MethodData::Association::ClassSide : MethodData::Association::InstanceSide;
    // The traits must have been filled before this call. Slot, constant and class traits are
    // passed over, as they have no method to bind.
    for (const Trait& t : *cls->traits) {
        if (!t.is_method_like()) continue;
        if (auto r = bind_one(cx.mc(), t.method, cls, super_object, assoc); !r) return r;
    }
    return {};
}

Result<void> resolve_info(Context& cx, Method m) {
    if (m->resolved) return {};
    // A method without a translation unit looks its types up in the builtin domain.
    const Gc<DomainData> domain = m->unit ? m->unit->domain : cx.builtin_domain;
    // A lazy name gets its parts from the operand stack at run time, so it can't stand for a fixed
    // type in a signature.
    const auto lazy = [](const Multiname& n) {
        return (n.flags.bits & (MultinameFlags::HAS_LAZY_NS | MultinameFlags::HAS_LAZY_NAME)) != 0;
    };
    const auto lazy_error = [] { return fail(make_error_1014(true, WStr::from_latin1("[]"))); };
    // Compilers name the any type "*" as well as leaving it out.
    const auto any = [](const Multiname& n) {
        return n.name && n.name.len() == 1 && n.name.as_wstr().at(0) == '*' && !n.has_param;
    };
    std::vector<Class> params;
    for (const ParamConfig& p : m->params) {
        Class c;
        if (p.type && lazy(*p.type)) return lazy_error();
        if (p.type && !any(*p.type)) {
            c = domain_get_class(cx, domain, *p.type);
            if (!c) {
                const WString n = WString::from_wstr(p.type->to_qualified_name(cx.mc()).as_wstr());
                return fail(make_error_1014(true, n.as_wstr()));
            }
        }
        // An untyped or `*` parameter adds a null class, which keeps the list in step with
        // m->params: (int, *, String) gives int, null, String.
        params.push_back(c);
    }
    Class ret;
    if (m->return_type && lazy(*m->return_type)) return lazy_error();
    if (m->return_type && !any(*m->return_type)) {
        ret = domain_get_class(cx, domain, *m->return_type);
        if (!ret) {
            const WString n = WString::from_wstr(m->return_type->to_qualified_name(cx.mc()).as_wstr());
            return fail(make_error_1014(true, n.as_wstr()));
        }
    }
    // Written after every lookup has succeeded, so a failed call leaves the method unresolved and
    // a later call starts afresh.
    MethodData& w = m.write(cx.mc());
    w.param_classes = std::move(params);
    w.return_class = ret;
    w.resolved = true;
    return {};
}

Result<Class> PropertyClass::get_class(Context& cx, bool* resolved) const {
    // Cleared up front, so it stays false for any, for a known class and for a failed lookup; it
    // turns true just when a name has been found and is worth storing.
    if (resolved) *resolved = false;
    switch (kind) {
        case Kind::Any: return Class();
        case Kind::Class: return cls;
        case Kind::Name: {
            const Class c = domain_get_class(cx, domain, *name);
            if (!c)
                return fail(Error::host(fmt::format("Could not resolve class {} for property class lookup",
                                                    name->to_qualified_name(cx.mc()).as_wstr())));
            if (resolved) *resolved = true;
            return c;
        }
    }
    return Class();
}

std::string class_debug(Class cls) { return fmt::format("Class {{ name: {:?} }}", cls->name.name.as_wstr()); }

}  // namespace pennon_core::avm2
