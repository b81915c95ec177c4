#include "core/avm2/namespace.hpp"

#include <fmt/format.h>

namespace pennon_core::avm2 {

bool Namespace::matches(Namespace def, Namespace lookup) noexcept {
    if (def == lookup) return true;
    if (def.is_any() || lookup.is_any()) return false;
    // Private namespaces match by identity only.
    if (def.kind() == Kind::Private || lookup.kind() == Kind::Private) return false;
    if (def.kind() != lookup.kind()) return false;
    if (!(def.uri() == lookup.uri())) return false;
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
    return fmt::format("Namespace(Some({}({})))", kinds[static_cast<int>(kind())], text);
}

}  // namespace pennon_core::avm2
