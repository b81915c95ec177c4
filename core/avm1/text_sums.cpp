// Add2 of texts, and two of them in a row as one append.
#include "core/avm1/text_sums.hpp"

#include <cstring>
#include <string_view>

#include "core/avm1/activation.hpp"
#include "core/avm1/property_map.hpp"
#include "core/avm1/quick_actions.hpp"
#include "core/avm1/runtime.hpp"

namespace pennon_core::avm1::detail {

namespace {

// The inner sum's units, gathered here before the one append.
constexpr size_t kPieceMax = 64;

// A narrow text's units or an integer's digits after the len units of out;
// false for anything else or what does not fit.
bool put_part(const Value& v, char (&out)[kPieceMax], size_t& len) {
    if (v.is_string()) {
        const WStr s = v.get_string().as_wstr();
        if (s.is_wide() || s.len() > kPieceMax - len) return false;
        if (s.len() != 0) std::memcpy(out + len, s.bytes_ptr(), s.len());
        len += s.len();
        return true;
    }
    if (!v.is_number() || kPieceMax - len < 12) return false;
    char digits[12];
    const size_t n = int32_digits(v.get_number(), digits);
    if (n == 0) return false;
    std::memcpy(out + len, digits, n);
    len += n;
    return true;
}

}  // namespace

std::optional<Value> append_sum(Activation& a, const Value& outer, const Value& l, const Value& r) {
    // Two numbers add up as numbers.
    if (!outer.is_string() || !(l.is_string() || r.is_string())) return std::nullopt;
    char piece[kPieceMax];
    size_t len = 0;
    if (!put_part(l, piece, len) || !put_part(r, piece, len)) return std::nullopt;
    const AvmString left = outer.get_string();
    // Long results go the generic way, through the memory admission.
    if ((uint64_t{left.len()} + len) * 2 >= kAdmitStorageFrom) return std::nullopt;
    auto joined = AvmString::concat_checked(a.gc(), left, WStr::from_latin1(std::string_view(piece, len)));
    if (!joined) return std::nullopt;
    return Value::string(*joined);
}

uint32_t text_add(Activation& a, bool sum_follows) {
    auto& st = a.avm1->stack;
    const size_t n = st.size();
    Value& l = st[n - 2];
    const Value& r = st[n - 1];
    if (sum_follows && n >= 3)
        if (const auto joined = append_sum(a, st[n - 3], l, r)) {
            st[n - 3] = *joined;
            st.truncate(n - 2);
            return 2;
        }
    // Long results go the generic way, through the memory admission.
    if (l.is_string() && r.is_string() &&
        (uint64_t{l.get_string().len()} + r.get_string().len()) * 2 < kAdmitStorageFrom) {
        // A result past the longest string keeps the left part.
        const AvmString ls = l.get_string();
        auto joined = AvmString::concat_checked(a.gc(), ls, r.get_string());
        l = Value::string(joined ? *joined : ls);
        st.pop_back();
        return 1;
    }
    if ((l.is_string() && r.is_number()) || (l.is_number() && r.is_string()))
        if (const auto joined = text_with_index(a, l, r)) {
            l = *joined;
            st.pop_back();
            return 1;
        }
    return 0;
}

}  // namespace pennon_core::avm1::detail
