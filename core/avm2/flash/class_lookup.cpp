/*
 * Turns dotted names into classes, and classes into their class objects. A name is split into
 * package and local part, made into a public multiname and looked up in a domain. Getting the
 * class object may run the script that defines the class, so that step can fail and can execute
 * movie code.
 */
#include "core/avm2/flash/class_lookup.hpp"

#include "core/avm2/context.hpp"
#include "core/avm2/namespace.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "wstr/utf8.hpp"

namespace pennon_avm2_flash {

avm2::Multiname dotted_name(avm2::Context& cx, std::string_view dotted) {
    // The last dot splits the name: "a.b.C" gives package "a.b" and local name "C", while "Main"
    // has no dot and gets the empty package.
    const std::size_t dot = dotted.rfind('.');
    const std::string_view pkg = dot == std::string_view::npos ? std::string_view() : dotted.substr(0, dot);
    const std::string_view local = dot == std::string_view::npos ? dotted : dotted.substr(dot + 1);
    const avm2::Namespace ns = avm2::Namespace::make_public(
        cx.mc(), cx.strings.intern_wstr(pennon_wstr::WString::from_utf8(pkg)), cx.root_version);
    return avm2::Multiname::plain(ns, cx.strings.intern_wstr(pennon_wstr::WString::from_utf8(local)));
}

avm2::Class find_class(avm2::Context& cx, avm2::Domain domain, std::string_view dotted) {
    return avm2::domain_get_class(cx, domain, dotted_name(cx, dotted));
}

avm2::Class builtin_class(avm2::Context& cx, std::string_view dotted) {
    return find_class(cx, cx.builtin_domain, dotted);
}

avm2::Result<avm2::ClassObject> class_object_in(avm2::Avm2& m, avm2::Domain domain, avm2::Class cls) {
    if (!cls->class_objects.empty()) return cls->class_objects.front();
    if (const auto atom = cls->name.name.as_interned()) {
        const auto def = avm2::domain_get_defining_script(domain, avm2::Multiname::plain(cls->name.ns, *atom));
        if (def) {
            PENNON_TRY_VOID(avm2::ensure_script_initialized(m, def->second));
            // Running the script may have created the class object, so the list is read again
            // before the fallback below makes one.
            if (!cls->class_objects.empty()) return cls->class_objects.front();
        }
    }
    return avm2::class_object_of(m, cls);
}

bool extends(avm2::Class cls, avm2::Class base) noexcept {
    if (!base) return false;
    for (avm2::Class k = cls; k; k = k->super_class)
        if (k == base) return true;
    return false;
}

}  // namespace pennon_avm2_flash
