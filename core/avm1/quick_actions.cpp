// A primitive string's method called from the decoded CallMethod, and the
// text and number joins of Add2.
#include "core/avm1/quick_actions.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <utility>

#include "core/avm1/actions.hpp"
#include "core/avm1/context.hpp"
#include "core/avm1/globals/string.hpp"
#include "core/avm1/property_map.hpp"
#include "core/avm1/runtime.hpp"

namespace pennon_core::avm1::detail {

std::optional<Result<void>> string_method_call(Activation& a) {
    auto& st = a.avm1->stack;
    const size_t n = st.size();
    if (n < 3) return std::nullopt;
    Value* const top = &st[n - 1];
    const Value& name = top[0];
    const Value& object = top[-1];
    const Value& count = top[-2];
    if (!name.is_string() || !object.is_string() || !count.is_number()) return std::nullopt;
    // The counts compilers emit; others take the generic action's reading.
    const double c = count.get_number();
    if (!(c >= 0 && c <= 8)) return std::nullopt;
    const auto whole = static_cast<int32_t>(c);
    if (static_cast<double>(whole) != c || static_cast<size_t>(whole) > n - 3) return std::nullopt;
    const auto argc = static_cast<size_t>(whole);
    // Arguments that run no script when converted: the stack stays where it
    // is during the call, and the arguments are read in place (in call order).
    Value* const first = top - 2 - argc;
    for (size_t i = 0; i < argc; ++i)
        if (!first[i].is_primitive()) return std::nullopt;
    const globals::string::StringMethod work = string_method_work(a, name.get_string());
    if (!work) return std::nullopt;
    // One argument or none needs no reordering.
    for (size_t i = 0, j = argc - 1; argc > 1 && i < j; ++i, --j) std::swap(first[i], first[j]);
    Result<Value> r = work(a, object.get_string(), std::span<const Value>(first, argc));
    if (!r) [[unlikely]] {
        st.truncate(n - 3 - argc);
        return std::unexpected(std::move(r.error()));
    }
    if (r->is_object()) {
        // Pushed as any result is (a clip's object becomes its reference).
        const Value v = *r;
        st.truncate(n - 3 - argc);
        stack_push(a, v);
        return Result<void>{};
    }
    // The result takes the place of the call's first operand.
    *first = *r;
    st.truncate(n - 2 - argc);
    return Result<void>{};
}

std::optional<Value> text_with_index(Activation& a, const Value& l, const Value& r) {
    const double n = l.is_number() ? l.get_number() : r.get_number();
    if (l.is_string()) {
        // `s + i`: the digits join the text without a string of their own.
        char digits[12];
        const size_t len = int32_digits(n, digits);
        if (len == 0 || (uint64_t{l.get_string().len()} + len) * 2 >= kAdmitStorageFrom) return std::nullopt;
        const WStr left = l.get_string().as_wstr();
        constexpr size_t kShort = 32;
        if (!left.is_wide() && left.len() + len <= kShort) {
            // A short label ("x" + i): one object holding its units, made once.
            char text[kShort];
            std::memcpy(text, left.bytes_ptr(), left.len());
            std::memcpy(text + left.len(), digits, len);
            return Value::string(AvmString::make(a.gc(), WStr::from_latin1(std::string_view(text, left.len() + len))));
        }
        auto joined =
            AvmString::concat_checked(a.gc(), l.get_string(), WStr::from_latin1(std::string_view(digits, len)));
        if (!joined) return std::nullopt;
        return Value::string(*joined);
    }
    if (!(n >= 0 && n <= 1023) || n != std::trunc(n)) return std::nullopt;
    const AvmString index = a.context().index_name(static_cast<int64_t>(n));
    const AvmString left = l.is_string() ? l.get_string() : index;
    const AvmString right = l.is_string() ? index : r.get_string();
    if ((uint64_t{left.len()} + right.len()) * 2 >= kAdmitStorageFrom) return std::nullopt;
    auto joined = AvmString::concat_checked(a.gc(), left, right);
    if (!joined) return std::nullopt;
    return Value::string(*joined);
}

}  // namespace pennon_core::avm1::detail
