/*
 * Produces the decimal digits of a double with exact integers and writes them as text. The value
 * is held as a fraction r / s with its rounding margins over the same s, and digits are drawn off
 * until the rest lies within a margin. One template runs this on 128-bit integers first and, if
 * those overflow, again from the start on big integers. Callers generate digits, round or cut
 * them, then call a writer, which fills missing places with zeros.
 */
#include "core/avm2/globals/number_digits.hpp"

#include <double-conversion/bignum.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace pennon_core::avm2::globals {

namespace {

// 128-bit integers that note an overflow instead of wrapping; the caller
// then starts over on big integers.
struct Narrow {
    using T = unsigned __int128;
    // Stays false once cleared. Values computed after that are meaningless, so loops test it
    // before trusting a comparison.
    bool ok = true;
    void set(T& a, uint64_t x) { a = x; }
    void shl(T& a, int n) {
        // Shifting a 128-bit value by 128 is undefined, so n of 128 or more is refused first and n
        // = 0 skips the test of the lost bits.
        if (n >= 128 || (n > 0 && (a >> (128 - n)) != 0)) {
            ok = false;
            return;
        }
        a <<= n;
    }
    void mul(T& a, uint64_t f) {
        if (__builtin_mul_overflow(a, static_cast<T>(f), &a)) ok = false;
    }
    void add(T& a, const T& b) {
        if (__builtin_add_overflow(a, b, &a)) ok = false;
    }
    // Needs no check: it is called only after cmp has shown a >= b.
    void sub(T& a, const T& b) { a -= b; }
    void copy(T& to, const T& from) { to = from; }
    int cmp(const T& a, const T& b) { return a < b ? -1 : (a > b ? 1 : 0); }
    int plus_cmp(const T& a, const T& b, const T& c) {
        T t;
        if (__builtin_add_overflow(a, b, &t)) {
            // The 1 returned here keeps a ">= 0" test true, so callers must look at ok after the
            // call.
            ok = false;
            return 1;
        }
        return cmp(t, c);
    }
};

struct Wide {
    using T = double_conversion::Bignum;
    // No method clears this, so a run on big integers always completes.
    bool ok = true;
    void set(T& a, uint64_t x) { a.AssignUInt64(x); }
    void shl(T& a, int n) { a.ShiftLeft(n); }
    void mul(T& a, uint64_t f) { a.MultiplyByUInt64(f); }
    void add(T& a, const T& b) { a.AddBignum(b); }
    void sub(T& a, const T& b) { a.SubtractBignum(b); }
    void copy(T& to, const T& from) { to.AssignBignum(from); }
    int cmp(const T& a, const T& b) { return T::Compare(a, b); }
    int plus_cmp(const T& a, const T& b, const T& c) { return T::PlusCompare(a, b, c); }
};

template <class Ops>
void times_pow10(Ops& ops, typename Ops::T& a, int n) {
    while (n > 0 && ops.ok) {
        // 10^19 is the largest step a 64-bit factor allows: n = 25 multiplies by 10^19, then by
        // 10^6.
        const int k = std::min(n, 19);
        ops.mul(a, kPow10[k]);
        n -= k;
    }
}

int32_t estimate(double v) {
    // A first guess at the exponent, which the two loops in generate_with correct. 1234 gives 4,
    // already right for 0.1234 * 10^4; 1000 gives 3 and is raised to 4. The clamps keep the cast
    // to int32_t defined.
    const double k = std::ceil(std::log10(v));
    if (std::isnan(k)) return 0;
    if (k >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (k <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(k);
}

// Free-format digits with inclusive margins, an exact tie rounding up.
// False when the integers overflowed (Narrow only).
template <class Ops>
bool generate_with(double value, int extra, Digits& out) {
    Ops ops;
    using T = typename Ops::T;
    const double v = std::fabs(value);
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    const int biased = static_cast<int>(bits >> 52);
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    uint64_t f;
    int e;
    bool unequal;
    if (biased != 0) {
        f = fraction + (uint64_t{1} << 52);
        e = biased - 1075;
        // Just below a power of two the doubles lie twice as dense, so the lower margin is half
        // the upper one. At biased 1 the spacing below is the same, and the margins stay equal.
        unequal = fraction == 0 && biased != 1;
    } else {
        f = fraction;
        e = -1074;
        unequal = (fraction & (fraction - 1)) == 0;
    }
    // Brings a subnormal's f up to 53 bits with f * 2^e unchanged. Zero would never leave this
    // loop, so callers handle it before generating.
    while (f < (uint64_t{1} << 52)) {
        f <<= 1;
        --e;
    }
    int32_t k = estimate(v);
    T r, s, mp, mm, t;
    // Equal margins stay equal: the low one is then the high one, kept once.
    const T& low_margin = unequal ? mm : mp;
    // Everything is scaled by 4 so that half and quarter gaps are whole numbers: r / s is the
    // value, mp / s is half of 2^e, and mm / s a quarter of it when the margins differ.
    if (e >= 0) {
        ops.set(r, f);
        ops.shl(r, e + 2);
        ops.set(s, 4);
        ops.set(mp, 1);
        ops.shl(mp, e + 1);
        ops.set(mm, 1);
        ops.shl(mm, unequal ? e : e + 1);
    } else {
        ops.set(r, f);
        ops.shl(r, 2);
        ops.set(s, 1);
        ops.shl(s, 2 - e);
        ops.set(mp, 2);
        ops.set(mm, unequal ? 1 : 2);
    }
    // Scaling r and s but not the margins keeps the value and shrinks the margins by 10^extra, so
    // generation runs that many places further.
    if (extra > 0) {
        times_pow10(ops, r, extra);
        times_pow10(ops, s, extra);
    }
    if (k < 0) {
        times_pow10(ops, r, -k);
        times_pow10(ops, mp, -k);
        if (unequal) times_pow10(ops, mm, -k);
    } else {
        times_pow10(ops, s, k);
    }
    if (!ops.ok) return false;
    // These two loops settle k so that r + mp is below s but at least a tenth of it; the first
    // digit position is then neither too high nor too low.
    while (ops.plus_cmp(r, mp, s) >= 0 && ops.ok) {
        ops.mul(s, 10);
        ++k;
    }
    while (ops.ok) {
        ops.copy(t, r);
        ops.add(t, mp);
        ops.mul(t, 10);
        if (!ops.ok || ops.cmp(t, s) >= 0) break;
        ops.mul(r, 10);
        ops.mul(mp, 10);
        if (unequal) ops.mul(mm, 10);
        --k;
    }
    // A run on 128-bit integers that overflowed may have left digits behind.
    out.digits.clear();
    while (ops.ok) {
        ops.mul(r, 10);
        ops.mul(mp, 10);
        if (unequal) ops.mul(mm, 10);
        if (!ops.ok) break;
        uint8_t d = 0;
        // r + mp < s holds at the start of each round, so at most nine subtractions are needed.
        while (ops.cmp(r, s) >= 0) {
            ops.sub(r, s);
            ++d;
        }
        // Low means the digits so far, cut here, already identify the value; high means they do
        // with the last one raised. With neither, another digit is needed; with both, the nearer
        // wins.
        const bool low = ops.cmp(r, low_margin) <= 0;
        const bool high = ops.plus_cmp(r, mp, s) >= 0;
        if (!ops.ok) break;
        if (!low && !high) {
            out.digits.push_back(d);
            continue;
        }
        if (low && !high) {
            out.digits.push_back(d);
        } else if (high && !low) {
            out.digits.push_back(d + 1);
        } else {
            ops.copy(t, r);
            ops.shl(t, 1);
            out.digits.push_back(ops.cmp(t, s) < 0 ? d : d + 1);
        }
        break;
    }
    if (!ops.ok) return false;
    out.exponent = k;
    if (out.digits.back() == 10) {
        out.digits.pop_back();
        out.increment();
    }
    return true;
}

}  // namespace

Digits Digits::generate(double value, int extra) {
    Digits out;
    out.digits.reserve(24);
    // 1e300 needs a shift far past 128 bits, so the first run fails and the second one redoes it.
    if (!generate_with<Narrow>(value, extra, out)) generate_with<Wide>(value, extra, out);
    return out;
}

void Digits::increment() {
    while (!digits.empty() && digits.back() == 9) digits.pop_back();
    // Every digit was 9: 0.99 * 10^2 becomes 0.1 * 10^3. Otherwise dropped nines simply read as
    // zeros, as when 1 9 9 becomes 2.
    if (digits.empty()) {
        digits.push_back(1);
        ++exponent;
        return;
    }
    ++digits.back();
}

void Digits::round_at(int count) {
    if (count < 0) count = 0;
    // Decided before the resize removes the digit it looks at.
    const bool up = static_cast<int>(digits.size()) > count && digits[count] >= 5;
    if (static_cast<int>(digits.size()) > count) digits.resize(count);
    if (up) increment();
}

void Digits::write_fixed(std::string& out, int fraction) const {
    const int n = static_cast<int>(digits.size());
    if (exponent < 1) {
        out.push_back('0');
    } else {
        for (int i = 0; i < exponent; ++i) out.push_back(i < n ? static_cast<char>('0' + digits[i]) : '0');
    }
    if (fraction > 0) {
        out.push_back('.');
        for (int i = 0; i < fraction; ++i) {
            // Negative while between the point and the first digit: digit 5 with exponent -1 and
            // three places gives "0.050". Digits beyond the last place are left out, so rounding
            // has to come first.
            const int64_t at = int64_t{exponent} + i;
            out.push_back(at >= 0 && at < n ? static_cast<char>('0' + digits[at]) : '0');
        }
    }
}

void Digits::write_exponential(std::string& out, int count) const {
    const int n = static_cast<int>(digits.size());
    out.push_back(n > 0 ? static_cast<char>('0' + digits[0]) : '0');
    if (count > 1) {
        out.push_back('.');
        for (int i = 1; i < count; ++i) out.push_back(i < n ? static_cast<char>('0' + digits[i]) : '0');
    }
    // The stored value is 0.d1d2..., but here d1 stands before the point, so 1234 with exponent 4
    // ends in "e+3".
    write_exponent(out, exponent - 1);
}

void write_exponent(std::string& out, int32_t exponent) {
    if (exponent == 0) return;
    out.push_back('e');
    if (exponent > 0) out.push_back('+');
    out += std::to_string(exponent);
}

}  // namespace pennon_core::avm2::globals
