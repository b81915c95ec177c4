// Stack-trace lines: how a running method is named.
#include <string>

#include "core/avm2/call_stack.hpp"
#include "core/avm2/class.hpp"
#include "core/avm2/translation_unit.hpp"
#include "swf/avm2/types.hpp"

namespace pennon_core::avm2 {

namespace {

// Classes and traits in a package read qualified; others by local name.
// Written straight into the line: a trace is made for every error a handler
// logs, and garbage-collected parts would pile up in the arena until the
// next collection.
void push_name(WString& out, const QName& q) {
    // A namespace of another kind, such as a private one, is left out, so its trait shows as a
    // bare local name.
    if (!q.ns.is_any() && q.ns.kind() == Namespace::Kind::Public && q.ns.uri().len() != 0) {
        out.push_str(q.ns.uri().as_wstr());
        out.push_utf8("::");
    }
    out.push_str(q.name.as_wstr());
}

// The ABC name of the method, when the pool has it.
const std::string* abc_name(const MethodData& m, uint32_t* index_out = nullptr) {
    if (!m.unit || !m.unit->abc) return nullptr;
    const auto& abc = *m.unit->abc;
    if (m.index >= abc.methods.size()) return nullptr;
    const uint32_t index = abc.methods[m.index].name.value;
    // Handed out before the string is looked up, so the caller can tell a method without a name
    // (0) from one whose name can't be read. Pool indices start at 1: name 3 reads strings[2], and
    // with two strings the result is null while index_out holds 3.
    if (index_out) *index_out = index;
    if (index == 0 || index - 1 >= abc.constant_pool.strings.size()) return nullptr;
    return &abc.constant_pool.strings[index - 1];
}

}  // namespace

// Appends one method to `out`, in a form picked by how it is bound. For a class named Foo, the
// instance initialiser reads Foo() and a getter bar reads Foo/get bar(); a class side named Foo$
// gives Foo$cinit(). Traits are matched by method identity, not by name, since a getter and a
// setter can share one.
void display_function(pennon_gc::Mutation& /*mc*/, WString& out, Method method) {
    const MethodData& m = *method;
    if (const Class c = m.bound_class) {
        push_name(out, c->name);
        if (c->instance_init != method) {
            bool found = false;
            if (c->traits) {
                for (const Trait& t : *c->traits) {
                    const bool accessor = t.kind == Trait::Kind::Getter || t.kind == Trait::Kind::Setter;
                    if ((t.kind != Trait::Kind::Method && !accessor) || t.method != method) continue;
                    out.push_char(U'/');
                    if (t.kind == Trait::Kind::Getter) out.push_utf8("get ");
                    if (t.kind == Trait::Kind::Setter) out.push_utf8("set ");
                    push_name(out, t.name);
                    found = true;
                    break;
                }
            }
            // A bound method that no trait holds falls back on its ABC name; without one, the line
            // keeps just the class name.
            if (!found) {
                if (const std::string* name = abc_name(m); name && !name->empty()) {
                    out.push_char(U'/');
                    out.push_str(WString::from_utf8_bytes(std::string_view(*name)).as_wstr());
                }
            }
        } else if (c->is_c_class()) {
            out.push_utf8("cinit");
        }
    } else {
        uint32_t index = 0;
        const std::string* name = abc_name(m, &index);
        // A set name index with an empty or unreadable string gives Function/<anonymous>(); index
        // 0 gives the method's own index, as in MethodInfo-12().
        if (m.is_function && index != 0) {
            out.push_utf8("Function/");
            if (name && !name->empty()) out.push_str(WString::from_utf8_bytes(std::string_view(*name)).as_wstr());
            else out.push_utf8("<anonymous>");
        } else {
            out.push_utf8("MethodInfo-");
            out.push_utf8(std::to_string(m.index));
        }
    }
    out.push_utf8("()");
}

WString CallStack::display(pennon_gc::Mutation& mc) const { return display_methods(mc, methods()); }

// Walks from the last method to the first, so [a, b] lists b above a. Each line opens with its own
// line break, so an empty span gives empty text.
WString display_methods(pennon_gc::Mutation& mc, std::span<const Method> methods) {
    WString out;
    for (auto it = methods.rbegin(); it != methods.rend(); ++it) {
        out.push_utf8("\n\tat ");
        const Class c = (*it)->bound_class;
        // Tested before display_function, which would print the class name of the script's global
        // instead.
        if (c && c->instance_init == *it && c->builtin_type == BuiltinType::ScriptGlobal)
            out.push_utf8("global$init()");
        else display_function(mc, out, *it);
    }
    return out;
}

}  // namespace pennon_core::avm2
