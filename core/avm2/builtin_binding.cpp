#include <algorithm>

#include "core/avm2/builtin_natives.hpp"

namespace pennon_core::avm2::builtin {

std::optional<uint32_t> native_method_index(std::string_view name) noexcept {
    // A few hundred entries, looked up once each while the tables are bound.
    const auto natives = native_methods();
    const auto it = std::find_if(natives.begin(), natives.end(), [&](const NativeMethod& n) { return n.name == name; });
    if (it == natives.end()) return std::nullopt;
    return it->method_index;
}

}  // namespace pennon_core::avm2::builtin
