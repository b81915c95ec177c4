/*
 * Fills the native tables with host functions and class hooks, and collects what does not fit as a
 * list of problems. Binding goes on after a problem, so one run reports them all, and entries that
 * did bind stay in the tables even when a fault is returned. Methods may be bound only once over
 * all calls, while hooks may be replaced by a later call. The completeness check belongs after the
 * last method binding.
 */
#include "core/avm2/native_binding.hpp"

#include <fmt/format.h>

#include <array>
#include <vector>

#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/builtin_natives.hpp"
#include "core/avm2/native_tables.hpp"

namespace pennon_core::avm2 {

namespace {

using Kind = NativeBindingProblem::Kind;

// Searches the whole native list, which is fine for fault texts. An index that is not in the list
// is shown as a number.
std::string method_name(uint32_t index) {
    for (const builtin::NativeMethod& n : builtin::native_methods())
        if (n.method_index == index) return std::string(n.name);
    return fmt::format("method {}", index);
}

std::string_view class_name(uint32_t index) {
    return index < builtin::kClassCount ? builtin::kClasses[index].name : std::string_view("?");
}

// Sets one hook of a level; the first given at this level wins, a second is
// a fault.
template <class F>
void bind_hook(F& slot, const F* given, bool& set_here, uint32_t cls, std::string_view hook,
               NativeBindingFault& fault) {
    // Null means this binding leaves the hook alone, so the value from an earlier level stays and
    // a later binding of the same level may still set it.
    if (!given) return;
    if (set_here) fault.problems.push_back({Kind::HookTwice, cls, hook});
    else if (!*given) fault.problems.push_back({Kind::NoHook, cls, hook});
    else slot = *given;
    // Set after a null host too, so another hook for the same class and slot counts as a second
    // one in this level.
    set_here = true;
}

}  // namespace

std::string NativeBindingFault::text() const {
    std::string out;
    for (const NativeBindingProblem& p : problems) {
        // The three hook kinds and NoClass carry a class index in method_index, so they must not
        // go through method_name.
        switch (p.kind) {
            case Kind::NotNative: out += fmt::format("method {} is bound but not native\n", p.method_index); break;
            case Kind::BoundTwice: out += fmt::format("{} is bound twice\n", method_name(p.method_index)); break;
            case Kind::NoFunction:
                out += fmt::format("{} is bound to no function\n", method_name(p.method_index));
                break;
            case Kind::Unbound: out += fmt::format("{} has no host function\n", method_name(p.method_index)); break;
            case Kind::NoClass: out += fmt::format("class {} is past the library\n", p.method_index); break;
            case Kind::HookTwice:
                out += fmt::format("{}'s {} is bound twice\n", class_name(p.method_index), p.hook);
                break;
            case Kind::NoHook:
                out += fmt::format("{}'s {} is bound to no function\n", class_name(p.method_index), p.hook);
                break;
        }
    }
    return out;
}

std::expected<void, NativeBindingFault> bind_natives(NativeTables& tables, std::span<const ClassBindings> classes) {
    NativeBindingFault fault;
    for (const ClassBindings& bindings : classes) {
        for (const NativeBinding& b : bindings) {
            // The range test comes first, as it guards the indexing in the second test.
            if (b.method_index >= tables.methods.size() || !tables.methods[b.method_index].declared) {
                fault.problems.push_back({Kind::NotNative, b.method_index});
                continue;
            }
            NativeMethodEntry& entry = tables.methods[b.method_index];
            // The host may come from an earlier call as well as from this one; the first function
            // stays. A null host leaves the entry empty, so a later binding of that method can
            // still fill it.
            if (entry.host) fault.problems.push_back({Kind::BoundTwice, b.method_index});
            else if (!*b.host) fault.problems.push_back({Kind::NoFunction, b.method_index});
            else entry.host = *b.host;
        }
    }
    if (!fault.problems.empty()) return std::unexpected(std::move(fault));
    return {};
}

std::expected<void, NativeBindingFault> bind_class_hooks(NativeTables& tables,
                                                         std::span<const ClassHookBinding> hooks) {
    NativeBindingFault fault;
    // One flag each for allocator, call handler and custom constructor, per class. They live only
    // for this call, which is what makes a call one level: two bindings for a class, one with an
    // allocator and one with a call handler, both apply, but two allocators are a fault.
    std::vector<std::array<bool, 3>> set_here(tables.classes.size());
    for (const ClassHookBinding& h : hooks) {
        if (h.class_index >= tables.classes.size()) {
            fault.problems.push_back({Kind::NoClass, h.class_index});
            continue;
        }
        NativeClassEntry& e = tables.classes[h.class_index];
        auto& set = set_here[h.class_index];
        bind_hook(e.allocator, h.allocator, set[0], h.class_index, "allocator", fault);
        bind_hook(e.call_handler, h.call_handler, set[1], h.class_index, "call_handler", fault);
        bind_hook(e.custom_constructor, h.custom_constructor, set[2], h.class_index, "custom_constructor", fault);
    }
    if (!fault.problems.empty()) return std::unexpected(std::move(fault));
    return {};
}

// Walks the library's own native list rather than the table, so an index past the table is
// reported as unbound too.
std::expected<void, NativeBindingFault> check_every_native_bound(const NativeTables& tables) {
    NativeBindingFault fault;
    for (const builtin::NativeMethod& n : builtin::native_methods())
        if (n.method_index >= tables.methods.size() || !tables.methods[n.method_index].host)
            fault.problems.push_back({Kind::Unbound, n.method_index});
    if (!fault.problems.empty()) return std::unexpected(std::move(fault));
    return {};
}

}  // namespace pennon_core::avm2
