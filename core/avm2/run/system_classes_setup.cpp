// The system-class registry: once the library is loaded, every entry naming
// a class of the library gets that class object (its defining script runs),
// and every definition entry its class. Entries whose class the library does
// not have yet keep the Object class object they were set up with.
#include "base/panic.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/domain.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/object_calls.hpp"

namespace pennon_core::avm2 {

namespace {

Class find_class(Context& cx, SystemClassName n) {
    pennon_gc::Mutation& mc = cx.mc();
    const Namespace ns =
        Namespace::make_public(mc, cx.strings.intern_wstr(WStr::from_latin1(n.package)), ApiVersion::VM_INTERNAL);
    return domain_get_class(cx, cx.builtin_domain,
                            Multiname::plain(ns, cx.strings.intern_wstr(WStr::from_latin1(n.name))));
}

}  // namespace

Result<void> init_system_classes(Avm2& m) {
    Context& cx = m.cx;
    const auto fill = [&](SystemClass e) -> Result<void> {
        const Class c =
            e == SystemClass::VectorObject ? cx.class_defs.vector_object : find_class(cx, system_class_name(e));
        if (!c) return {};
        auto co = PENNON_TRY(class_object_of(m, c));
        cx.system_classes.entries[static_cast<size_t>(e)] = co;
        return {};
    };
    for (SystemClass e : builtin_system_classes())
        if (auto r = fill(e); !r) return r;
    for (SystemClass e : native_system_classes())
        if (auto r = fill(e); !r) return r;
    for (uint32_t i = 0; i < kSystemClassDefCount; ++i) {
        const auto e = static_cast<SystemClassDef>(i);
        if (const Class c = find_class(cx, system_class_def_name(e))) cx.class_defs.registered[i] = c;
    }
    return {};
}

}  // namespace pennon_core::avm2
