#pragma once
// Property names: a namespace or a namespace set, an optional local name
// (absent: any name), an optional type parameter, and flags.
#include <cstdint>
#include <string>
#include <vector>

#include "core/avm2/namespace.hpp"

namespace pennon_core::avm2 {

using pennon_common::avm_string::AvmString;

struct MultinameFlags {
    static constexpr uint8_t HAS_LAZY_NS = 0x01;
    static constexpr uint8_t HAS_LAZY_NAME = 0x02;
    static constexpr uint8_t ATTRIBUTE = 0x04;
    static constexpr uint8_t IS_QNAME = 0x08;
    static constexpr uint8_t HAS_MULTIPLE_NS = 0x10;
    uint8_t bits = 0;

    // MultinameFlags(ATTRIBUTE | IS_QNAME), unnamed bits in hexadecimal.
    std::string debug() const;
};

class NamespaceSet {
public:
    NamespaceSet() noexcept = default;  // Single(any)
    static NamespaceSet single(Namespace ns) noexcept {
        NamespaceSet s;
        s.single_ = ns;
        return s;
    }
    static NamespaceSet multiple(pennon_gc::Gc<std::vector<Namespace>> list) noexcept {
        NamespaceSet s;
        s.list_ = list;
        return s;
    }
    bool is_multiple() const noexcept { return static_cast<bool>(list_); }
    size_t size() const noexcept { return list_ ? list_->size() : 1; }
    Namespace at(size_t i) const noexcept { return list_ ? (*list_)[i] : single_; }

    void trace(pennon_gc::Tracer& t) const {
        single_.trace(t);
        t.visit(list_);
    }

private:
    Namespace single_;
    pennon_gc::Gc<std::vector<Namespace>> list_;
};

struct Multiname {
    NamespaceSet ns;
    AvmAtom name;  // null: any name
    bool has_param = false;
    pennon_gc::Gc<Multiname> param;  // null with has_param: the any parameter
    MultinameFlags flags;
    uint32_t lookup_cache = 0;  // a hint only

    // One namespace and a local name, no parameter, no flags.
    static Multiname plain(Namespace ns, AvmAtom name) noexcept {
        Multiname m;
        m.ns = NamespaceSet::single(ns);
        m.name = name;
        return m;
    }

    bool includes_public() const noexcept;
    bool is_attribute() const noexcept { return (flags.bits & MultinameFlags::ATTRIBUTE) != 0; }
    // The display form of verifier, class-loading and debug texts.
    AvmString to_qualified_name(pennon_gc::Mutation& mc) const;
    // The form that reference errors name a property by.
    AvmString as_uri(pennon_gc::Mutation& mc) const;

    void trace(pennon_gc::Tracer& t) const {
        ns.trace(t);
        name.trace(t);
        t.visit(param);
    }
};

struct QName {
    Namespace ns;
    AvmString name;

    // The local name alone for the any-namespace or an empty URI, else
    // "uri::name"; the dotted form "uri.name" for error messages.
    AvmString to_qualified_name(pennon_gc::Mutation& mc) const;
    AvmString to_qualified_name_err_message(pennon_gc::Mutation& mc) const;

    void trace(pennon_gc::Tracer& t) const {
        ns.trace(t);
        name.trace(t);
    }
};

}  // namespace pennon_core::avm2
