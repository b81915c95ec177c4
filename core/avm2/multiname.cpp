/*
 * Turns multinames, qualified names and their flag bits into text, and tells whether a namespace
 * set contains the public namespace. The name texts are built from garbage-collected strings, so
 * those functions take the mutation context, and they share one joining helper. They differ in how
 * they treat an any-namespace, an empty URI or an absent local name.
 */
#include "core/avm2/multiname.hpp"

#include <fmt/format.h>

namespace pennon_core::avm2 {

namespace {

AvmString join(pennon_gc::Mutation& mc, AvmString a, std::string_view sep, AvmString b) {
    return AvmString::concat(mc, AvmString::concat(mc, a, AvmString::new_ascii_static(mc, sep)), b);
}

AvmString local_or_any(pennon_gc::Mutation& mc, AvmAtom name) {
    return name ? name.as_string() : AvmString::new_ascii_static(mc, "*");
}

}  // namespace

std::string MultinameFlags::debug() const {
    static constexpr const char* names[] = {"HAS_LAZY_NS", "HAS_LAZY_NAME", "ATTRIBUTE", "IS_QNAME", "HAS_MULTIPLE_NS"};
    if (bits == 0) return "MultinameFlags(0x0)";
    std::string out;
    for (int i = 0; i < 5; ++i) {
        if ((bits & (1u << i)) == 0) continue;
        if (!out.empty()) out += " | ";
        out += names[i];
    }
    // Bits 5 to 7 have no name and are printed as one number: bits 0x2C gives
    // "MultinameFlags(ATTRIBUTE | IS_QNAME | 0x20)".
    if (const uint8_t rest = bits & 0xE0) {
        if (!out.empty()) out += " | ";
        out += fmt::format("0x{:x}", rest);
    }
    return "MultinameFlags(" + out + ")";
}

bool Multiname::includes_public() const noexcept {
    for (size_t i = 0; i < ns.size(); ++i)
        if (ns.at(i).is_public()) return true;
    return false;
}

// Only a lone namespace can give a prefix; a set held as a list of two or more gives none. A name
// without a prefix stands alone, but an absent name keeps the separator, giving "::*".
AvmString Multiname::to_qualified_name(pennon_gc::Mutation& mc) const {
    AvmString prefix;  // null: empty
    if (ns.size() == 1) {
        const Namespace only = ns.at(0);
        if (only.is_any()) {
            prefix = AvmString::new_ascii_static(mc, "*");
        } else if (only.uri().len() != 0) {
            prefix = only.uri();
        }
    }
    AvmString out;
    if (name) {
        out = prefix ? join(mc, prefix, "::", name) : name.as_string();
    } else {
        out =
            join(mc, prefix ? prefix : AvmString::new_ascii_static(mc, ""), "::", AvmString::new_ascii_static(mc, "*"));
    }
    // The parameter is rendered by recursion, so nested ones work: "Vector" with a parameter "int"
    // becomes "Vector.<int>", and a null parameter becomes "Vector.<*>".
    if (has_param) {
        const AvmString p = param ? param->to_qualified_name(mc) : AvmString::new_ascii_static(mc, "*");
        out = AvmString::concat(mc, join(mc, out, ".<", p), AvmString::new_ascii_static(mc, ">"));
    }
    return out;
}

// Unlike to_qualified_name, this leaves out the type parameter, writes "*::x" for the
// any-namespace as well, and gives a bare "*" for an absent name without a prefix.
AvmString Multiname::as_uri(pennon_gc::Mutation& mc) const {
    if (ns.size() != 1) return local_or_any(mc, name);
    const Namespace only = ns.at(0);
    if (only.is_any()) return join(mc, AvmString::new_ascii_static(mc, "*"), "::", local_or_any(mc, name));
    if (only.uri().len() == 0) return local_or_any(mc, name);
    return join(mc, only.uri(), "::", local_or_any(mc, name));
}

// The any-namespace has no data behind it, so is_any() must be tested before uri() is read.
AvmString QName::to_qualified_name(pennon_gc::Mutation& mc) const {
    if (ns.is_any() || ns.uri().len() == 0) return name;
    return join(mc, ns.uri(), "::", name);
}

AvmString QName::to_qualified_name_err_message(pennon_gc::Mutation& mc) const {
    if (ns.is_any() || ns.uri().len() == 0) return name;
    return join(mc, ns.uri(), ".", name);
}

}  // namespace pennon_core::avm2
