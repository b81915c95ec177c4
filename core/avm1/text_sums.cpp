// Two Add2 of texts in a row as one append.
#include "core/avm1/text_sums.hpp"

#include <cstring>
#include <string_view>

#include "core/avm1/activation.hpp"
#include "core/avm1/property_map.hpp"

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

}  // namespace pennon_core::avm1::detail
