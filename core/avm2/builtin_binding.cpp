#include <algorithm>
#include <vector>

#include "core/avm2/builtin_natives.hpp"

namespace pennon_core::avm2::builtin {

std::optional<uint32_t> native_method_index(std::string_view name) noexcept {
    // Tests look up hundreds of names: the natives are sorted by name once,
    // then searched by halves.
    const auto natives = native_methods();
    static const std::vector<const NativeMethod*> by_name = [&] {
        std::vector<const NativeMethod*> v;
        v.reserve(natives.size());
        for (const NativeMethod& n : natives) v.push_back(&n);
        std::stable_sort(v.begin(), v.end(),
                         [](const NativeMethod* a, const NativeMethod* b) { return a->name < b->name; });
        return v;
    }();
    const auto it = std::lower_bound(by_name.begin(), by_name.end(), name,
                                     [](const NativeMethod* n, std::string_view s) { return n->name < s; });
    if (it == by_name.end() || (*it)->name != name) return std::nullopt;
    return (*it)->method_index;
}

}  // namespace pennon_core::avm2::builtin
