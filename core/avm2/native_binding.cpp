#include "core/avm2/native_binding.hpp"

#include <fmt/format.h>

#include "core/avm2/builtin_natives.hpp"
#include "core/avm2/native_tables.hpp"

namespace pennon_core::avm2 {

namespace {

using Kind = NativeBindingProblem::Kind;

std::string method_name(uint32_t index) {
    for (const builtin::NativeMethod& n : builtin::native_methods())
        if (n.method_index == index) return std::string(n.name);
    return fmt::format("method {}", index);
}

}  // namespace

std::string NativeBindingFault::text() const {
    std::string out;
    for (const NativeBindingProblem& p : problems) {
        switch (p.kind) {
            case Kind::NotNative: out += fmt::format("method {} is bound but not native\n", p.method_index); break;
            case Kind::BoundTwice: out += fmt::format("{} is bound twice\n", method_name(p.method_index)); break;
            case Kind::NoFunction:
                out += fmt::format("{} is bound to no function\n", method_name(p.method_index));
                break;
            case Kind::Unbound: out += fmt::format("{} has no host function\n", method_name(p.method_index)); break;
        }
    }
    return out;
}

std::expected<void, NativeBindingFault> bind_natives(NativeTables& tables, std::span<const ClassBindings> classes) {
    NativeBindingFault fault;
    for (const ClassBindings& bindings : classes) {
        for (const NativeBinding& b : bindings) {
            if (b.method_index >= tables.methods.size() || !tables.methods[b.method_index].declared) {
                fault.problems.push_back({Kind::NotNative, b.method_index});
                continue;
            }
            NativeMethodEntry& entry = tables.methods[b.method_index];
            if (entry.host) fault.problems.push_back({Kind::BoundTwice, b.method_index});
            else if (!*b.host) fault.problems.push_back({Kind::NoFunction, b.method_index});
            else entry.host = *b.host;
        }
    }
    if (!fault.problems.empty()) return std::unexpected(std::move(fault));
    return {};
}

std::expected<void, NativeBindingFault> check_every_native_bound(const NativeTables& tables) {
    NativeBindingFault fault;
    for (const builtin::NativeMethod& n : builtin::native_methods())
        if (n.method_index >= tables.methods.size() || !tables.methods[n.method_index].host)
            fault.problems.push_back({Kind::Unbound, n.method_index});
    if (!fault.problems.empty()) return std::unexpected(std::move(fault));
    return {};
}

}  // namespace pennon_core::avm2
