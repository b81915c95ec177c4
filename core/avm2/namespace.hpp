#pragma once
// A namespace of property names: absent for the any-namespace ("*"), else one
// of six kinds with an interned URI (a public one also with its version).
#include <cstdint>
#include <string>

#include "core/avm2/api_version.hpp"
#include "core/common/avm_string.hpp"
#include "gc/gc.hpp"

namespace pennon_core::avm2 {

using pennon_common::avm_string::AvmAtom;

struct NamespaceData {
    enum class Kind : uint8_t { Public, PackageInternal, Protected, Explicit, StaticProtected, Private };
    Kind kind;
    AvmAtom uri;
    ApiVersion version = ApiVersion::AllVersions;  // Public only

    void trace(pennon_gc::Tracer& t) const { uri.trace(t); }
};

class Namespace {
public:
    using Kind = NamespaceData::Kind;

    Namespace() noexcept = default;  // the any-namespace
    static Namespace any() noexcept { return Namespace(); }
    static Namespace make(pennon_gc::Mutation& mc, Kind kind, AvmAtom uri) {
        return Namespace(pennon_gc::Gc<NamespaceData>::make(mc, NamespaceData{kind, uri}));
    }
    static Namespace make_public(pennon_gc::Mutation& mc, AvmAtom uri, ApiVersion version) {
        return Namespace(pennon_gc::Gc<NamespaceData>::make(mc, NamespaceData{Kind::Public, uri, version}));
    }

    bool is_any() const noexcept { return !data_; }
    Kind kind() const noexcept { return data_->kind; }
    AvmAtom uri() const noexcept { return data_->uri; }
    ApiVersion version() const noexcept { return data_->version; }
    // A public namespace with the empty URI, of any version.
    bool is_public() const noexcept { return data_ && data_->kind == Kind::Public && data_->uri.len() == 0; }

    // Whether a lookup in namespace `lookup` reaches a definition in `def`.
    static bool matches(Namespace def, Namespace lookup) noexcept;
    // Same namespace, or same kind (not private) and URI, and for public ones
    // the same version.
    static bool exactly_equal(Namespace a, Namespace b) noexcept;

    // Same object (or both the any-namespace).
    friend bool operator==(Namespace a, Namespace b) noexcept { return a.data_ == b.data_; }

    void trace(pennon_gc::Tracer& t) const { t.visit(data_); }
    std::string debug() const;

private:
    explicit Namespace(pennon_gc::Gc<NamespaceData> d) noexcept : data_(d) {}
    pennon_gc::Gc<NamespaceData> data_;
};

}  // namespace pennon_core::avm2
