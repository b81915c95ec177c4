/*
 * Answers the machine's questions about who is above an object from a flat list of child and
 * parent pairs. install makes the host pointer, the allocator and the native addChild lead here;
 * after that a script's addChild lands in add_child, and display_ancestors follows the pairs
 * upward. The machine keeps a bare pointer to the FakeDisplay, so the object has to outlive the
 * scripts that run.
 */
#include "fake_display.hpp"

#include "core/avm2/allocators.hpp"
#include "core/avm2/domain.hpp"

namespace avm2_run {

using namespace pennon_core::avm2;

namespace {

Result<Object> stage_object_allocator(Context& cx, ClassObject cls) {
    BaseParts b = base_parts(cls);
    return Object{ObjectKind::StageObject, pennon_gc::Gc<ScriptObjectData>::make(cx.mc(), std::move(b.slots),
                                                                                 b.instance_class, b.proto, b.vtable)};
}

Result<Value> add_child_native(Context& cx, Value self, std::span<const Value> args) {
    if (args.empty() || !args[0].is_object() || !self.is_object())
        return fail(Error::make(ErrorClass::TypeError, 2007, {WStr::from_latin1("child")}));
    // The cast relies on install having set events.host to a FakeDisplay before it pointed
    // addChild here.
    static_cast<FakeDisplay*>(cx.machine->events.host)->add_child(self.as_object(), args[0].as_object());
    return args[0];
}

Class display_class(Context& cx, const char* local) {
    const Namespace ns = Namespace::make_public(cx.mc(), cx.strings.intern_wstr(WStr::from_latin1("flash.display")),
                                                ApiVersion::AllVersions);
    return domain_get_class(cx, cx.builtin_domain,
                            Multiname::plain(ns, cx.strings.intern_wstr(WStr::from_latin1(local))));
}

}  // namespace

void FakeDisplay::install(Avm2& m) {
    Context& cx = m.cx;
    pennon_gc::Mutation& mc = cx.mc();
    m.events.host = this;
    if (const Class c = display_class(cx, "DisplayObject")) c.write(mc).allocator = &stage_object_allocator;
    const Class container = display_class(cx, "DisplayObjectContainer");
    if (!container || !container->traits) return;
    // There is no break: each method trait named addChild is patched, whatever its namespace.
    for (const Trait& t : *container->traits) {
        if (t.kind != Trait::Kind::Method || !(t.name.name == cx.strings.intern_wstr(WStr::from_latin1("addChild"))))
            continue;
        MethodData& d = t.method.write(mc);
        d.is_native = true;
        d.native = &add_child_native;
        d.resolved = true;
        d.param_classes.assign(1, Class());
        d.return_class = Class();
    }
}

// Keeps one record per child, so adding C to A and then to B leaves just the pair (C, B).
void FakeDisplay::add_child(Object parent, Object child) {
    for (auto& [c, p] : parents_)
        if (c == child) {
            p = parent;
            return;
        }
    parents_.emplace_back(child, parent);
}

std::vector<Object> FakeDisplay::display_ancestors(Object o) {
    std::vector<Object> out;
    // Each pass climbs one parent. With one record per child, a chain without loops cannot be
    // longer than the list, so the size bound cuts nothing off, and it ends a cycle: with A under
    // B and B under A, starting at A gives B, A and stops.
    for (bool found = true; found && out.size() < parents_.size();) {
        found = false;
        for (const auto& [c, p] : parents_)
            if (c == o) {
                out.push_back(p);
                o = p;
                found = true;
                break;
            }
    }
    return out;
}

void FakeDisplay::log(pennon::log::Level, std::string_view text) { log_lines.emplace_back(text); }

}  // namespace avm2_run
