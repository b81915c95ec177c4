/*
 * Checks a class against its superclass chain and reports illegal overrides as errors.
 * validate_class tests the superclass itself, then the kind, finality and override flag of
 * method-like traits; validate_signatures compares only return classes, after resolving both
 * methods. Both walk upward from the superclass with the same name rule, and both ask the
 * superclass's name table first to avoid the walk for names no ancestor has. A class without a
 * superclass passes both.
 */
#include "core/avm2/class.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_makers.hpp"
#include "core/avm2/vtable.hpp"
#include "wstr/format.hpp"

namespace pennon_core::avm2 {

namespace {

// Local names are nearly always interned: two different interned strings
// differ, so most pairs are told apart without comparing text.
bool same_local(AvmString a, AvmString b) noexcept {
    if (a.repr() == b.repr()) return true;
    if (a.is_interned() && b.is_interned()) return false;
    return a == b;
}

// Whether an ancestor's trait s and the class's trait t name the same thing:
// the same local name and a matching namespace, or both protected names.
bool names_meet(const ClassData& cls, const Trait& t, const ClassData& ancestor, const Trait& s) {
    if (!same_local(t.name.name, s.name.name)) return false;
    if (Namespace::matches(s.name.ns, t.name.ns)) return true;
    // Each trait is held against its own class's protected namespace, because the two namespaces
    // need not match each other.
    return cls.protected_namespace && Namespace::exactly_equal(*cls.protected_namespace, t.name.ns) &&
           ancestor.protected_namespace && Namespace::exactly_equal(*ancestor.protected_namespace, s.name.ns);
}

// A getter and a setter of one name do not override each other, so the walks step over such a pair
// and keep looking for a trait of the same kind.
bool accessor_pair(const Trait& s, const Trait& t) {
    return (s.kind == Trait::Kind::Getter && t.kind == Trait::Kind::Setter) ||
           (s.kind == Trait::Kind::Setter && t.kind == Trait::Kind::Getter);
}

// False only when no ancestor has a trait of this local name: the
// superclass's name table holds every name of every ancestor's traits,
// so most traits are passed without walking the ancestors' lists.
bool ancestors_may_name(const ClassData& c, const Trait& t) noexcept {
    const VTable vt = c.super_class->vtable;
    // Without a name table the answer is true, which only costs the walk. The table is asked by
    // local name alone, so true does not yet mean that the namespaces match.
    if (!vt || !vt->shape || !t.name.name) return true;
    return vt->shape->trait_map.bucket_for(t.name.name, trait_name_mix(t.name.name)) != nullptr;
}

Error illegal_override(Context& cx, const ClassData& cls, const Trait& t) {
    const WString a = WString::from_wstr(t.name.name.as_wstr());
    const WString b = WString::from_wstr(cls.name.to_qualified_name_err_message(cx.mc()).as_wstr());
    return make_error_1053(a.as_wstr(), b.as_wstr());
}

}  // namespace

Result<void> validate_class(Context& cx, Class cls, bool allow_class_traits) {
    const ClassData& c = *cls;
    if (!c.super_class) return {};
    pennon_gc::Mutation& mc = cx.mc();
    if (c.super_class->is_final() && !c.is_c_class()) {
        const WString a = WString::from_wstr(c.name.to_qualified_name(mc).as_wstr());
        return fail(make_error_1103(a.as_wstr()));
    }
    if (c.super_class->is_interface()) {
        const WString a = WString::from_wstr(c.name.to_qualified_name(mc).as_wstr());
        const WString b = WString::from_wstr(c.super_class->name.to_qualified_name_err_message(mc).as_wstr());
        return fail(make_error_1110(a.as_wstr(), b.as_wstr()));
    }
    // The class's own traits must be loaded by now; an ancestor without loaded traits is passed
    // over instead.
    for (const Trait& t : *c.traits) {
        bool decided = false;
        if (!ancestors_may_name(c, t)) {
            if (t.is_override()) return fail(illegal_override(cx, c, t));
            continue;
        }
        for (Class a = c.super_class; a && !decided; a = a->super_class) {
            if (!a->traits) continue;
            for (const Trait& s : *a->traits) {
                if (!names_meet(c, t, *a, s)) continue;
                if (accessor_pair(s, t)) continue;
                if (t.kind == Trait::Kind::Class) {
                    // Leaves decided false, so the remaining ancestors are still searched.
                    if (allow_class_traits) break;  // next ancestor
                    return fail(make_error_1059());
                }
                // A trait that is not method-like may share its name with an ancestor's: the
                // nearest match ends the search without an error.
                if (!t.is_method_like()) {
                    decided = true;
                    break;
                }
                // Only the nearest match counts. A getter over a plain method, a final method
                // below, or a missing override flag all give error 1053.
                if (s.kind != t.kind || s.is_final() || !t.is_override()) return fail(illegal_override(cx, c, t));
                decided = true;
                break;
            }
        }
        // An override that met nothing is an error too, for example an override setter when the
        // ancestors have only a getter of that name.
        if (!decided && t.is_override()) return fail(illegal_override(cx, c, t));
    }
    return {};
}

// Kind, finality and the override flag are not tested here; that is the work of validate_class.
Result<void> validate_signatures(Context& cx, Class cls) {
    const ClassData& c = *cls;
    if (!c.super_class) return {};
    for (const Trait& t : *c.traits) {
        bool done = false;
        if (!ancestors_may_name(c, t)) continue;
        for (Class a = c.super_class; a && !done; a = a->super_class) {
            if (!a->traits) continue;
            for (const Trait& s : *a->traits) {
                if (!names_meet(c, t, *a, s) || accessor_pair(s, t)) continue;
                done = true;
                if (!t.is_method_like()) break;
                if (!s.method || !t.method) break;
                // Both methods are resolved before their return classes are read, and a failure to
                // resolve either is passed on as it is.
                if (auto r = resolve_info(cx, t.method); !r) return r;
                if (auto r = resolve_info(cx, s.method); !r) return r;
                // The return classes must be identical: returning a subclass of the ancestor's
                // return class also fails.
                if (t.method->return_class != s.method->return_class) return fail(illegal_override(cx, c, t));
                break;
            }
        }
    }
    return {};
}

}  // namespace pennon_core::avm2
