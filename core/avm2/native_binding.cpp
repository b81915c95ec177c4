#include "core/avm2/native_binding.hpp"

#include <fmt/format.h>

#include "core/avm2/builtin_natives.hpp"
#include "core/avm2/native_tables.hpp"

namespace pennon_core::avm2 {

namespace {

std::string method_name(uint32_t index) {
    for (const builtin::NativeMethod& n : builtin::native_methods())
        if (n.method_index == index) return std::string(n.name);
    return fmt::format("method {}", index);
}

}  // namespace

std::expected<void, NativeBindingFault> bind_natives(NativeTables& tables, std::span<const ClassBindings> classes) {
    std::string problems;
    for (const ClassBindings& bindings : classes) {
        for (const NativeBinding& b : bindings) {
            if (b.method_index >= tables.methods.size() || !tables.methods[b.method_index].declared) {
                problems += fmt::format("method {} is bound but not native\n", b.method_index);
                continue;
            }
            NativeMethodEntry& entry = tables.methods[b.method_index];
            if (entry.host) problems += fmt::format("{} is bound twice\n", method_name(b.method_index));
            else if (!*b.host) problems += fmt::format("{} is bound to no function\n", method_name(b.method_index));
            else entry.host = *b.host;
        }
    }
    if (!problems.empty()) return std::unexpected(NativeBindingFault{std::move(problems)});
    return {};
}

std::expected<void, NativeBindingFault> check_every_native_bound(const NativeTables& tables) {
    std::string problems;
    for (const builtin::NativeMethod& n : builtin::native_methods())
        if (n.method_index >= tables.methods.size() || !tables.methods[n.method_index].host)
            problems += fmt::format("{} has no host function\n", n.name);
    if (!problems.empty()) return std::unexpected(NativeBindingFault{std::move(problems)});
    return {};
}

}  // namespace pennon_core::avm2
