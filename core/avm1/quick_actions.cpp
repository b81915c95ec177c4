// A primitive string's method called from the decoded CallMethod.
#include "core/avm1/quick_actions.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "core/avm1/globals/string.hpp"
#include "core/avm1/runtime.hpp"

namespace pennon_core::avm1::detail {

std::optional<Result<Value>> string_method_call(Activation& a) {
    auto& st = a.avm1->stack;
    const size_t n = st.size();
    if (n < 3) return std::nullopt;
    const Value& name = st[n - 1];
    const Value& object = st[n - 2];
    const Value& count = st[n - 3];
    if (!name.is_string() || !object.is_string() || !count.is_number()) return std::nullopt;
    // The counts compilers emit; others take the generic action's reading.
    const double c = count.get_number();
    if (!(c >= 0 && c <= 8) || c != std::trunc(c) || double(n - 3) < c) return std::nullopt;
    const auto argc = static_cast<size_t>(c);
    // Arguments that run no script when converted: the stack stays where it
    // is during the call, and the arguments are read in place (in call order).
    Value* const first = &st[n - 3 - argc];
    for (size_t i = 0; i < argc; ++i)
        if (!first[i].is_primitive()) return std::nullopt;
    std::reverse(first, first + argc);
    auto r = call_string_method(a, object.get_string(), name.get_string(), std::span<const Value>(first, argc));
    if (r) st.truncate(n - 3 - argc);
    else std::reverse(first, first + argc);
    return r;
}

}  // namespace pennon_core::avm1::detail
