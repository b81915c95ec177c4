/*
 * Compares namespaces and prints them for debugging. Both comparisons accept the same object first
 * and then reject the any-namespace, which has no data to read; only after that do they look at
 * kind, URI and version. Exact equality is symmetric, while matching depends on which side is the
 * definition.
 */
#include "core/avm2/namespace.hpp"

#include <fmt/format.h>

namespace pennon_core::avm2 {

bool Namespace::exactly_equal(Namespace a, Namespace b) noexcept {
    if (a == b) return true;
    if (a.is_any() || b.is_any()) return false;
    // Two private namespaces with the same URI stay different unless they are the same object,
    // which the first test has already accepted.
    if (a.kind() != b.kind() || a.kind() == Namespace::Kind::Private) return false;
    if (!(a.uri() == b.uri())) return false;
    return a.kind() != Namespace::Kind::Public || a.version() == b.version();
}

bool Namespace::matches(Namespace def, Namespace lookup) noexcept {
    if (def == lookup) return true;
    if (def.is_any() || lookup.is_any()) return false;
    // Private namespaces match by identity only.
    if (def.kind() == Kind::Private || lookup.kind() == Kind::Private) return false;
    if (def.kind() != lookup.kind()) return false;
    if (!(def.uri() == lookup.uri())) return false;
    // The lookup's version must be the definition's or a later one, so swapping the arguments can
    // change the answer.
    if (def.kind() == Kind::Public) return lookup.version() >= def.version();
    return true;
}

std::string Namespace::debug() const {
    if (is_any()) return "Namespace(None)";
    static constexpr const char* kinds[] = {"Public",   "PackageInternal", "Protected",
                                            "Explicit", "StaticProtected", "Private"};
    const std::string text = fmt::format("{:?}", uri().as_wstr());
    if (kind() == Kind::Public)
        return fmt::format("Namespace(Some(Public({}, {})))", text, api_version_name(version()));
    // The kind's numeric value indexes the array, so its entries must stay in the order of the
    // enum, including the Public one that has already returned above.
    return fmt::format("Namespace(Some({}({})))", kinds[static_cast<int>(kind())], text);
}

}  // namespace pennon_core::avm2
