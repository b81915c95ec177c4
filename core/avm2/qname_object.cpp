/*
 * Builds QName objects from multinames, reads their namespace URI back, and decides `==` for pairs
 * of QName or Namespace objects. The comparison reduces each URI to optional text with a local
 * helper that needs no Context, while the overload that takes one answers a set of namespaces with
 * the shared empty string. A new object takes its slots, prototype and vtable from the registered
 * QName class, so that class must exist first.
 */
#include "core/avm2/qname_object.hpp"

#include "base/panic.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/namespace_object.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm2 {

namespace {

// A QName's URI: none for the any-namespace, empty for a set.
std::optional<AvmString> qname_uri(const Multiname& n) {
    if (n.ns.size() > 1) return AvmString{};
    const Namespace ns = n.ns.at(0);
    if (ns.is_any()) return std::nullopt;
    return ns.uri().as_string();
}

// An absent URI equals only another absent one. An AvmString without a repr counts as length 0, so
// it equals a real empty string; lengths 0 and 3 differ without the texts being compared.
bool same_text(const std::optional<AvmString>& a, const std::optional<AvmString>& b) {
    if (!a || !b) return !a && !b;
    const uint32_t la = a->repr() ? a->len() : 0, lb = b->repr() ? b->len() : 0;
    if (la == 0 || lb == 0) return la == lb;
    return *a == *b;
}

}  // namespace

std::optional<bool> name_objects_equal(Object a, Object b) noexcept {
    if (a.kind != b.kind) return std::nullopt;
    if (a.kind == ObjectKind::QNameObject) {
        const Multiname& x = qname_data(a).name;
        const Multiname& y = qname_data(b).name;
        if (!same_text(qname_uri(x), qname_uri(y))) return false;
        // A missing local name and a literal "*" are the same wildcard: none against "*" gives
        // true, none against "a" gives false.
        if (!x.name || !y.name) {
            const auto star = [](const Multiname& n) {
                return !n.name || n.name.as_string().as_wstr() == WStr::from_latin1("*");
            };
            return star(x) && star(y);
        }
        return x.name.as_string() == y.name.as_string();
    }
    if (a.kind == ObjectKind::NamespaceObject) {
        const Namespace x = namespace_data(a).ns, y = namespace_data(b).ns;
        // Unlike in the QName case, an any-namespace becomes blank text here, so it equals a
        // namespace whose URI is empty.
        const std::optional<AvmString> ux = x.is_any() ? AvmString{} : x.uri().as_string();
        const std::optional<AvmString> uy = y.is_any() ? AvmString{} : y.uri().as_string();
        return same_text(ux, uy);
    }
    return std::nullopt;
}

std::optional<AvmString> qname_uri(Context& cx, Object o) {
    const Multiname& n = qname_data(o).name;
    if (n.ns.size() == 0) pennon::panic("Malformed multiname");
    if (n.ns.size() > 1) return cx.strings.common().empty().as_string();
    const Namespace ns = n.ns.at(0);
    if (ns.is_any()) return std::nullopt;
    return ns.uri().as_string();
}

Object qname_object_from_name(Context& cx, const Multiname& name) {
    pennon_gc::Mutation& mc = cx.mc();
    const ClassObject cls = cx.system_classes.get(SystemClass::QName);
    if (!cls) pennon::panic("QName object before the QName class");
    const VTable vt = cls->instance_vtable;
    std::vector<Value> slots;
    if (vt && vt->shape->slots)
        for (const SlotEntry& e : *vt->shape->slots) slots.push_back(e.default_value);
    const auto o = pennon_gc::Gc<QNameObjectData>::make(mc, std::move(slots), cls->i_class, cls->prototype, vt);
    QNameObjectData& w = o.write(mc);
    w.name = name;
    // The copied name would otherwise carry over the lookup_cache value of its source.
    w.name.lookup_cache = 0;
    return Object{ObjectKind::QNameObject, o};
}

}  // namespace pennon_core::avm2
