/*
 * Gives per-level code one set of small vector values and scalar helpers, whose implementation is
 * picked at compile time by STRATA_SIMD_LEVEL. That macro first selects the namespace, then either
 * expands the array-based types below or includes the x86 versions; the scalar helpers are shared
 * by the three levels. Data enters through load or splat, passes by value through operators and
 * free functions, and leaves through store, so no state is kept between calls. Comparisons produce
 * integer masks that feed select, and lanes of different widths meet only in the packing, widening
 * and narrowing functions.
 */
#pragma once
// Portable vector types for per-level code. Include this ONLY from a per-level
// source file (see level.hpp): everything here lives in
// strata_common::STRATA_LEVEL_NS, and the types are native registers at SSE4.2
// (128-bit) and AVX2 (256-bit) and plain arrays at the fallback level.
//
// Types: F32x4, F32x8, F32x16 (float lanes); I32x4, I32x8 (int32 lanes, also
// masks: all bits set = true); U16x8, U16x16; U8x16, U8x32.
// Every type: T::lanes, T::splat(x), T::load(p), t.store(p) (unaligned), t[i].
// Float: + - * / and unary -, madd(a, b, c) = a*b + c, min, max, floor, ceil,
//   sqrt, abs; F32x4/F32x8 also cmp_lt/le/eq/gt/ge/unord -> I32 mask,
//   select(mask, a, b) (by each lane's sign bit), to_i32_trunc, bits,
//   from_bits, and to_f32 of the I32 type.
// I32: + - * (wrapping), & | ^, min, max, shl<n>, shr_logical<n>, shr_arith<n>,
//   cmp_eq/gt/lt, select. U16: + - * (low 16 bits), & |, min, max, shl<n>,
//   shr<n>. U8: & |, min, max.
// Conversions: widen(U8x16) -> U16x16, narrow_sat(U16x16) -> U8x16 (lanes read
//   as signed 16-bit, saturated to 0..255), pack_sat_u8(4 x I32x4) -> U8x16.
// Scalar helpers: floor_f, ceil_f, sqrt_f, abs_f, min_f, max_f, ... (builtins).
// Results are identical at every level, bit for bit, except madd(), which is a
// fused multiply-add at AVX2 and a rounded multiply then add elsewhere.
// min/max follow the x86 rule: min(a, b) = a < b ? a : b (b when either is NaN).
// to_i32_trunc follows cvttps: NaN and out-of-range give INT32_MIN.
#include <cstdint>
#include <cstring>

#if !defined(STRATA_SIMD_LEVEL)
#error "strata/common/simd/vec.hpp is for per-level sources only (see strata_simd.cmake)"
#endif

#if STRATA_SIMD_LEVEL == 0
// This token becomes the namespace that plain dispatch code spells out, as in
// fallback::rect_render, so renaming it here would leave those calls without a definition. This
// branch includes no intrinsics header, since the array types need none.
#define STRATA_LEVEL_NS fallback
#elif STRATA_SIMD_LEVEL == 1
// GCC and Clang predefine __SSE4_2__ when the instruction set is switched on, so the check below
// turns a wrong build flag into one clear message instead of many errors from intrinsics.
#define STRATA_LEVEL_NS sse42
#if !defined(__SSE4_2__)
#error "SSE4.2 level compiled without -msse4.2"
#endif
#include <immintrin.h>
#elif STRATA_SIMD_LEVEL == 2
// Both features are tested because they are separate compiler switches: -mavx2 alone does not
// enable FMA, and madd() is fused at this level. A file built with only the first would otherwise
// stop later, inside an FMA intrinsic.
#define STRATA_LEVEL_NS avx2
#if !defined(__AVX2__) || !defined(__FMA__)
#error "AVX2 level compiled without -mavx2 -mfma"
#endif
#include <immintrin.h>
#else
#error "unknown STRATA_SIMD_LEVEL"
#endif

// Plain inline is only a hint, and an unoptimised build may ignore it. The attribute makes GCC and
// Clang expand direct calls even then, so these small by-value helpers cost no call in inner
// loops. The inline keyword is still needed: it lets several source files of one level include
// this header without duplicate definitions at link time.
#define STRATA_INLINE inline __attribute__((always_inline))

namespace strata_common::STRATA_LEVEL_NS {

// Scalar helpers (builtins only, so nothing outside this namespace is emitted).
STRATA_INLINE float floor_f(float x) { return __builtin_floorf(x); }
// Rounds towards positive infinity, so 2.25 gives 3, -2.25 gives -2 and a whole number is
// unchanged. On a target without a rounding instruction the compiler may turn the builtin into a
// call to ceilf; that only refers to a library symbol and defines none, which the rule for
// per-level files allows.
STRATA_INLINE float ceil_f(float x) { return __builtin_ceilf(x); }
// IEEE 754 requires a correctly rounded square root, which is why scalar and vector versions can
// agree to the last bit. A negative input gives NaN, so a value that may fall slightly below zero
// after a subtraction needs a clamp first, for example max_f(x, 0.0f).
STRATA_INLINE float sqrt_f(float x) { return __builtin_sqrtf(x); }
// Changes only the sign bit: -0.0 becomes +0.0 and a NaN stays a NaN, so a later comparison still
// has to deal with it.
STRATA_INLINE float abs_f(float x) { return __builtin_fabsf(x); }
// The _d helpers work in double, the type in which RectIn carries its coordinates. Rounding down
// differs from a cast for negative values: floor_d(-0.25) is -1, while a cast to an integer gives
// 0.
STRATA_INLINE double floor_d(double x) { return __builtin_floor(x); }
STRATA_INLINE double ceil_d(double x) { return __builtin_ceil(x); }
// The suffix matters, because C++ converts silently between the two types: sqrt_f given a double
// would first round it to about 7 digits, losing precision without any error.
STRATA_INLINE double sqrt_d(double x) { return __builtin_sqrt(x); }
STRATA_INLINE double abs_d(double x) { return __builtin_fabs(x); }
// Argument order is part of the contract. min_f(NaN, 1) gives 1 but min_f(1, NaN) gives NaN, and
// for the equal values +0.0 and -0.0 the second argument is returned. To keep a NaN in x out of
// the result, pass the limit as b. The library function fmin would instead return the number in
// both cases.
STRATA_INLINE float min_f(float a, float b) { return a < b ? a : b; }
// In a nested clamp the inner call decides what a NaN becomes: min_f(max_f(x, 0), 1) turns it into
// 0, whereas max_f(min_f(x, 1), 0) turns it into 1. Exchanging the two calls is therefore a change
// of behaviour, though ordinary numbers come out the same.
STRATA_INLINE float max_f(float a, float b) { return a > b ? a : b; }
// Unlike x < 0, this is true for -0.0 and for a NaN whose sign bit is set. It matches the test
// that select() makes on a mask built with bits().
STRATA_INLINE bool sign_bit_f(float x) { return __builtin_signbit(x) != 0; }
STRATA_INLINE bool is_finite_f(float x) { return __builtin_isfinite(x); }
// x86 cvttss2si rule.
STRATA_INLINE std::int32_t trunc_i32_f(float x) {
    // Written as a negated range so that NaN, for which both comparisons are false, takes this
    // return too. The lower limit is the float just below -2^31, as floats there are 256 apart;
    // the strict test thus still admits -2147483648 itself. The upper limit is 2^31, and the
    // largest float under it is 2147483520. Without the check the cast would be undefined
    // behaviour for such inputs.
    if (!(x > -2147483904.0f && x < 2147483648.0f)) return INT32_MIN;
    // In range, the cast drops the fraction towards zero: 2.7 gives 2 and -2.7 gives -2. Where a
    // negative coordinate must round down to its pixel, apply floor_f first, which gives -3.
    return static_cast<std::int32_t>(x);
}
// Takes and returns values, where std::min returns a reference that can dangle when it is given
// temporaries. Both arguments must have the same type, or deduction of T fails; mixing
// std::int32_t and std::size_t needs a cast or an explicit min_t<T>.
template <class T>
STRATA_INLINE T min_t(T a, T b) {
    // The comparison is the reverse of the one in min_f, so a tie or a NaN returns a: min_t(NaN,
    // 1.0f) stays NaN where min_f gives 1. Integer lanes show no difference; the integer macros
    // below use this one, the float macro uses min_f.
    return b < a ? b : a;
}
// Needs only operator< of T. Signedness follows T, so the same template serves signed 32-bit lanes
// and unsigned 8-bit and 16-bit ones: as std::uint16_t, 40000 is above 1, although the same bits
// read as signed are -25536.
template <class T>
STRATA_INLINE T max_t(T a, T b) {
    return a < b ? b : a;
}

#if STRATA_SIMD_LEVEL == 0
// ---------------------------------------------------------------- fallback
template <class T, int N>
struct Arr {
    T v[N];
};

// Defines one lane-by-lane operator for a type with a member v and a constant lanes. It relies on
// the result of op fitting the lane type without a cast, which holds for float arithmetic and for
// the bitwise operators. Integer +, - and * are written out separately in the macros below, since
// they need casts for wrapping. The result r starts uninitialised, and the loop over Type::lanes
// fills every element. The name is looked up when the type macros are expanded, so it has to stay
// defined until after the last of them.
#define STRATA_ARR_BIN(Type, op)                                         \
    STRATA_INLINE Type operator op(Type a, Type b) {                     \
        Type r;                                                          \
        for (int i = 0; i < Type::lanes; ++i) r.v[i] = a.v[i] op b.v[i]; \
        return r;                                                        \
    }

// Builds a float vector and its functions, with min, max and rounding taken from the scalar
// helpers and their edge rules. load and store copy N whole floats through memcpy, so any address
// works but all N must be accessible: F32x8 needs 32 bytes, even when fewer lanes matter. madd
// rounds twice, after the product and after the sum. Unary minus flips the sign, so 0 becomes
// -0.0, which 0 - x would not give. abs clears the top bit with a mask and leaves the other bits
// of a NaN alone. operator[] needs 0 <= i < N.
#define STRATA_F32(Name, N)                                                       \
    struct Name {                                                                 \
        static constexpr int lanes = N;                                           \
        float v[N];                                                               \
        static STRATA_INLINE Name splat(float x) {                                \
            Name r;                                                               \
            for (int i = 0; i < N; ++i) r.v[i] = x;                               \
            return r;                                                             \
        }                                                                         \
        static STRATA_INLINE Name load(const float* p) {                          \
            Name r;                                                               \
            std::memcpy(r.v, p, sizeof r.v);                                      \
            return r;                                                             \
        }                                                                         \
        STRATA_INLINE void store(float* p) const { std::memcpy(p, v, sizeof v); } \
        STRATA_INLINE float operator[](int i) const { return v[i]; }              \
    };                                                                            \
    STRATA_ARR_BIN(Name, +)                                                       \
    STRATA_ARR_BIN(Name, -)                                                       \
    STRATA_ARR_BIN(Name, *)                                                       \
    STRATA_ARR_BIN(Name, /)                                                       \
    STRATA_INLINE Name operator-(Name a) {                                        \
        for (int i = 0; i < N; ++i) a.v[i] = -a.v[i];                             \
        return a;                                                                 \
    }                                                                             \
    STRATA_INLINE Name madd(Name a, Name b, Name c) { return a * b + c; }         \
    STRATA_INLINE Name min(Name a, Name b) {                                      \
        for (int i = 0; i < N; ++i) a.v[i] = min_f(a.v[i], b.v[i]);               \
        return a;                                                                 \
    }                                                                             \
    STRATA_INLINE Name max(Name a, Name b) {                                      \
        for (int i = 0; i < N; ++i) a.v[i] = max_f(a.v[i], b.v[i]);               \
        return a;                                                                 \
    }                                                                             \
    STRATA_INLINE Name floor(Name a) {                                            \
        for (int i = 0; i < N; ++i) a.v[i] = floor_f(a.v[i]);                     \
        return a;                                                                 \
    }                                                                             \
    STRATA_INLINE Name ceil(Name a) {                                             \
        for (int i = 0; i < N; ++i) a.v[i] = ceil_f(a.v[i]);                      \
        return a;                                                                 \
    }                                                                             \
    STRATA_INLINE Name sqrt(Name a) {                                             \
        for (int i = 0; i < N; ++i) a.v[i] = sqrt_f(a.v[i]);                      \
        return a;                                                                 \
    }                                                                             \
    STRATA_INLINE Name abs(Name a) {                                              \
        for (int i = 0; i < N; ++i) {                                             \
            std::uint32_t b;                                                      \
            std::memcpy(&b, &a.v[i], 4);                                          \
            b &= 0x7fffffffu;                                                     \
            std::memcpy(&a.v[i], &b, 4);                                          \
        }                                                                         \
        return a;                                                                 \
    }

// Builds an int32 vector tied to the float vector FName, which must already exist and have N lanes
// too, because conversions and masks pair lanes by index. Sums, differences and products go
// through unsigned, so 2147483647 + 1 wraps to -2147483648 instead of being undefined. Shift
// counts must be 0 to 31; for -8, shr_arith<1> gives -4 but shr_logical<1> gives 2147483644. A NaN
// lane fails lt, le, eq, gt and ge alike, so cmp_ge is not the inverse of cmp_lt; cmp_unord finds
// such lanes. to_f32 can round above 2^24: 16777217 becomes 16777216.
#define STRATA_I32(Name, N, FName)                                                                                  \
    struct Name {                                                                                                   \
        static constexpr int lanes = N;                                                                             \
        std::int32_t v[N];                                                                                          \
        static STRATA_INLINE Name splat(std::int32_t x) {                                                           \
            Name r;                                                                                                 \
            for (int i = 0; i < N; ++i) r.v[i] = x;                                                                 \
            return r;                                                                                               \
        }                                                                                                           \
        static STRATA_INLINE Name load(const std::int32_t* p) {                                                     \
            Name r;                                                                                                 \
            std::memcpy(r.v, p, sizeof r.v);                                                                        \
            return r;                                                                                               \
        }                                                                                                           \
        STRATA_INLINE void store(std::int32_t* p) const { std::memcpy(p, v, sizeof v); }                            \
        STRATA_INLINE std::int32_t operator[](int i) const { return v[i]; }                                         \
    };                                                                                                              \
    STRATA_INLINE Name operator+(Name a, Name b) {                                                                  \
        for (int i = 0; i < N; ++i)                                                                                 \
            a.v[i] =                                                                                                \
                static_cast<std::int32_t>(static_cast<std::uint32_t>(a.v[i]) + static_cast<std::uint32_t>(b.v[i])); \
        return a;                                                                                                   \
    }                                                                                                               \
    STRATA_INLINE Name operator-(Name a, Name b) {                                                                  \
        for (int i = 0; i < N; ++i)                                                                                 \
            a.v[i] =                                                                                                \
                static_cast<std::int32_t>(static_cast<std::uint32_t>(a.v[i]) - static_cast<std::uint32_t>(b.v[i])); \
        return a;                                                                                                   \
    }                                                                                                               \
    STRATA_INLINE Name operator*(Name a, Name b) {                                                                  \
        for (int i = 0; i < N; ++i)                                                                                 \
            a.v[i] =                                                                                                \
                static_cast<std::int32_t>(static_cast<std::uint32_t>(a.v[i]) * static_cast<std::uint32_t>(b.v[i])); \
        return a;                                                                                                   \
    }                                                                                                               \
    STRATA_ARR_BIN(Name, &)                                                                                         \
    STRATA_ARR_BIN(Name, |)                                                                                         \
    STRATA_ARR_BIN(Name, ^)                                                                                         \
    STRATA_INLINE Name min(Name a, Name b) {                                                                        \
        for (int i = 0; i < N; ++i) a.v[i] = min_t(a.v[i], b.v[i]);                                                 \
        return a;                                                                                                   \
    }                                                                                                               \
    STRATA_INLINE Name max(Name a, Name b) {                                                                        \
        for (int i = 0; i < N; ++i) a.v[i] = max_t(a.v[i], b.v[i]);                                                 \
        return a;                                                                                                   \
    }                                                                                                               \
    template <int S>                                                                                                \
    STRATA_INLINE Name shl(Name a) {                                                                                \
        for (int i = 0; i < N; ++i) a.v[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(a.v[i]) << S);    \
        return a;                                                                                                   \
    }                                                                                                               \
    template <int S>                                                                                                \
    STRATA_INLINE Name shr_logical(Name a) {                                                                        \
        for (int i = 0; i < N; ++i) a.v[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(a.v[i]) >> S);    \
        return a;                                                                                                   \
    }                                                                                                               \
    template <int S>                                                                                                \
    STRATA_INLINE Name shr_arith(Name a) {                                                                          \
        for (int i = 0; i < N; ++i) a.v[i] = a.v[i] >> S;                                                           \
        return a;                                                                                                   \
    }                                                                                                               \
    STRATA_INLINE Name cmp_eq(Name a, Name b) {                                                                     \
        for (int i = 0; i < N; ++i) a.v[i] = a.v[i] == b.v[i] ? -1 : 0;                                             \
        return a;                                                                                                   \
    }                                                                                                               \
    STRATA_INLINE Name cmp_gt(Name a, Name b) {                                                                     \
        for (int i = 0; i < N; ++i) a.v[i] = a.v[i] > b.v[i] ? -1 : 0;                                              \
        return a;                                                                                                   \
    }                                                                                                               \
    STRATA_INLINE Name cmp_lt(Name a, Name b) { return cmp_gt(b, a); }                                              \
    STRATA_INLINE Name select(Name m, Name a, Name b) {                                                             \
        for (int i = 0; i < N; ++i) a.v[i] = m.v[i] < 0 ? a.v[i] : b.v[i];                                          \
        return a;                                                                                                   \
    }                                                                                                               \
    STRATA_INLINE FName to_f32(Name a) {                                                                            \
        FName r;                                                                                                    \
        for (int i = 0; i < N; ++i) r.v[i] = static_cast<float>(a.v[i]);                                            \
        return r;                                                                                                   \
    }                                                                                                               \
    STRATA_INLINE Name to_i32_trunc(FName a) {                                                                      \
        Name r;                                                                                                     \
        for (int i = 0; i < N; ++i) r.v[i] = trunc_i32_f(a.v[i]);                                                   \
        return r;                                                                                                   \
    }                                                                                                               \
    STRATA_INLINE Name bits(FName a) {                                                                              \
        Name r;                                                                                                     \
        std::memcpy(r.v, a.v, sizeof r.v);                                                                          \
        return r;                                                                                                   \
    }                                                                                                               \
    STRATA_INLINE FName from_bits(Name a) {                                                                         \
        FName r;                                                                                                    \
        std::memcpy(r.v, a.v, sizeof r.v);                                                                          \
        return r;                                                                                                   \
    }                                                                                                               \
    STRATA_INLINE FName select(Name m, FName a, FName b) {                                                          \
        for (int i = 0; i < N; ++i) a.v[i] = m.v[i] < 0 ? a.v[i] : b.v[i];                                          \
        return a;                                                                                                   \
    }                                                                                                               \
    STRATA_INLINE Name cmp_lt(FName a, FName b) {                                                                   \
        Name r;                                                                                                     \
        for (int i = 0; i < N; ++i) r.v[i] = a.v[i] < b.v[i] ? -1 : 0;                                              \
        return r;                                                                                                   \
    }                                                                                                               \
    STRATA_INLINE Name cmp_le(FName a, FName b) {                                                                   \
        Name r;                                                                                                     \
        for (int i = 0; i < N; ++i) r.v[i] = a.v[i] <= b.v[i] ? -1 : 0;                                             \
        return r;                                                                                                   \
    }                                                                                                               \
    STRATA_INLINE Name cmp_eq(FName a, FName b) {                                                                   \
        Name r;                                                                                                     \
        for (int i = 0; i < N; ++i) r.v[i] = a.v[i] == b.v[i] ? -1 : 0;                                             \
        return r;                                                                                                   \
    }                                                                                                               \
    STRATA_INLINE Name cmp_gt(FName a, FName b) { return cmp_lt(b, a); }                                            \
    STRATA_INLINE Name cmp_ge(FName a, FName b) { return cmp_le(b, a); }                                            \
    STRATA_INLINE Name cmp_unord(FName a, FName b) {                                                                \
        Name r;                                                                                                     \
        for (int i = 0; i < N; ++i) r.v[i] = (a.v[i] != a.v[i] || b.v[i] != b.v[i]) ? -1 : 0;                       \
        return r;                                                                                                   \
    }

// Builds a 16-bit unsigned vector whose arithmetic keeps the low 16 bits: 0 - 1 gives 65535. In
// the product one factor is widened to uint32 first, since uint16 operands promote to int and
// 65535 * 65535 would overflow it. Two bytes multiplied, at most 255 * 255 = 65025, fit exactly,
// and there is still room to add 255 for rounding. Such values exceed the signed range that
// narrow_sat() reads, so shift them down first: 65025 >> 8 is 254. The right shift fills with
// zeros, and min and max compare unsigned.
#define STRATA_U16(Name, N)                                                                                           \
    struct Name {                                                                                                     \
        static constexpr int lanes = N;                                                                               \
        std::uint16_t v[N];                                                                                           \
        static STRATA_INLINE Name splat(std::uint16_t x) {                                                            \
            Name r;                                                                                                   \
            for (int i = 0; i < N; ++i) r.v[i] = x;                                                                   \
            return r;                                                                                                 \
        }                                                                                                             \
        static STRATA_INLINE Name load(const std::uint16_t* p) {                                                      \
            Name r;                                                                                                   \
            std::memcpy(r.v, p, sizeof r.v);                                                                          \
            return r;                                                                                                 \
        }                                                                                                             \
        STRATA_INLINE void store(std::uint16_t* p) const { std::memcpy(p, v, sizeof v); }                             \
        STRATA_INLINE std::uint16_t operator[](int i) const { return v[i]; }                                          \
    };                                                                                                                \
    STRATA_INLINE Name operator+(Name a, Name b) {                                                                    \
        for (int i = 0; i < N; ++i) a.v[i] = static_cast<std::uint16_t>(a.v[i] + b.v[i]);                             \
        return a;                                                                                                     \
    }                                                                                                                 \
    STRATA_INLINE Name operator-(Name a, Name b) {                                                                    \
        for (int i = 0; i < N; ++i) a.v[i] = static_cast<std::uint16_t>(a.v[i] - b.v[i]);                             \
        return a;                                                                                                     \
    }                                                                                                                 \
    STRATA_INLINE Name operator*(Name a, Name b) {                                                                    \
        for (int i = 0; i < N; ++i) a.v[i] = static_cast<std::uint16_t>(static_cast<std::uint32_t>(a.v[i]) * b.v[i]); \
        return a;                                                                                                     \
    }                                                                                                                 \
    STRATA_ARR_BIN(Name, &)                                                                                           \
    STRATA_ARR_BIN(Name, |)                                                                                           \
    STRATA_INLINE Name min(Name a, Name b) {                                                                          \
        for (int i = 0; i < N; ++i) a.v[i] = min_t(a.v[i], b.v[i]);                                                   \
        return a;                                                                                                     \
    }                                                                                                                 \
    STRATA_INLINE Name max(Name a, Name b) {                                                                          \
        for (int i = 0; i < N; ++i) a.v[i] = max_t(a.v[i], b.v[i]);                                                   \
        return a;                                                                                                     \
    }                                                                                                                 \
    template <int S>                                                                                                  \
    STRATA_INLINE Name shr(Name a) {                                                                                  \
        for (int i = 0; i < N; ++i) a.v[i] = static_cast<std::uint16_t>(a.v[i] >> S);                                 \
        return a;                                                                                                     \
    }                                                                                                                 \
    template <int S>                                                                                                  \
    STRATA_INLINE Name shl(Name a) {                                                                                  \
        for (int i = 0; i < N; ++i) a.v[i] = static_cast<std::uint16_t>(a.v[i] << S);                                 \
        return a;                                                                                                     \
    }

// Builds a byte vector for holding, masking and limiting values, with no arithmetic or shifts: 200
// + 100 does not fit a byte, so sums and products go through widen() and U16x16. min and max
// compare unsigned, so 200 is above 100, and they clamp to a limit made with splat(). load reads N
// bytes at any address, so near the end of a buffer the caller must still have N bytes left, 32 of
// them for U8x32.
#define STRATA_U8(Name, N)                                                               \
    struct Name {                                                                        \
        static constexpr int lanes = N;                                                  \
        std::uint8_t v[N];                                                               \
        static STRATA_INLINE Name splat(std::uint8_t x) {                                \
            Name r;                                                                      \
            for (int i = 0; i < N; ++i) r.v[i] = x;                                      \
            return r;                                                                    \
        }                                                                                \
        static STRATA_INLINE Name load(const std::uint8_t* p) {                          \
            Name r;                                                                      \
            std::memcpy(r.v, p, sizeof r.v);                                             \
            return r;                                                                    \
        }                                                                                \
        STRATA_INLINE void store(std::uint8_t* p) const { std::memcpy(p, v, sizeof v); } \
        STRATA_INLINE std::uint8_t operator[](int i) const { return v[i]; }              \
    };                                                                                   \
    STRATA_ARR_BIN(Name, &)                                                              \
    STRATA_ARR_BIN(Name, |)                                                              \
    STRATA_INLINE Name min(Name a, Name b) {                                             \
        for (int i = 0; i < N; ++i) a.v[i] = min_t(a.v[i], b.v[i]);                      \
        return a;                                                                        \
    }                                                                                    \
    STRATA_INLINE Name max(Name a, Name b) {                                             \
        for (int i = 0; i < N; ++i) a.v[i] = max_t(a.v[i], b.v[i]);                      \
        return a;                                                                        \
    }

// The float types come first because STRATA_I32 names them in its signatures. F32x16 has no
// integer partner of 16 lanes, so it offers arithmetic and rounding but no comparisons, select or
// bit access. The lines take no semicolon, as every expansion ends with a complete function body.
// A new type has to be expanded before the #undef lines below, and needs a counterpart in the x86
// include if shared bodies are to compile with it at the other levels.
STRATA_F32(F32x4, 4)
STRATA_F32(F32x8, 8)
STRATA_F32(F32x16, 16)
STRATA_I32(I32x4, 4, F32x4)
STRATA_I32(I32x8, 8, F32x8)
STRATA_U8(U8x16, 16)
STRATA_U8(U8x32, 32)
STRATA_U16(U16x8, 8)
STRATA_U16(U16x16, 16)
// Four int32 vectors to 16 bytes, each lane saturated to 0..255 (packssdw then
// packuswb): a's lanes first.
STRATA_INLINE U8x16 pack_sat_u8(I32x4 a, I32x4 b, I32x4 c, I32x4 d) {
    // Collects the four by-value arguments so that one loop can walk them; the pointers stay valid
    // because the parameters live until the function returns.
    const I32x4* src[4] = {&a, &b, &c, &d};
    U8x16 r;
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 4; ++i) {
            // Lane i of argument k lands in byte 4 * k + i, so c[2] becomes byte 10 and the
            // sixteen lanes keep their order. If each vector holds one RGBA pixel, the result is
            // four packed pixels in memory order.
            const std::int32_t x = src[k]->v[i];
            // One clamp gives the same as the two saturating instructions: 70000 becomes 32767 and
            // then 255 with them, and 255 at once here. -7 gives 0, and 128 passes unchanged.
            r.v[4 * k + i] = static_cast<std::uint8_t>(x < 0 ? 0 : (x > 255 ? 255 : x));
        }
    return r;
}
// Zero-extends 16 bytes to 16-bit lanes.
STRATA_INLINE U16x16 widen(U8x16 a) {
    U16x16 r;
    // The byte is unsigned, so 255 stays 255 rather than becoming -1, and the upper half of every
    // lane is zero. That leaves headroom for sums: 257 bytes of value 255 add up to 65535, the
    // last total before a lane wraps.
    for (int i = 0; i < 16; ++i) r.v[i] = a.v[i];
    return r;
}
// Lanes read as signed 16-bit and saturated to 0..255 (packuswb).
STRATA_INLINE U8x16 narrow_sat(U16x16 a) {
    U8x16 r;
    for (int i = 0; i < 16; ++i) {
        // The signed view decides large values: 300 stays 300 and is cut to 255 below, but 40000
        // reads as -25536 and ends as 0. Lanes must therefore be at most 32767 for an excess to
        // saturate upwards. In return, a subtraction that wrapped below zero, such as 3 - 5 =
        // 65534, reads as -2 and gives 0.
        const auto x = static_cast<std::int16_t>(a.v[i]);
        // The clamp matters for results just over the range: 256 cast straight to a byte would be
        // 0, turning full intensity into none.
        r.v[i] = static_cast<std::uint8_t>(x < 0 ? 0 : (x > 255 ? 255 : x));
    }
    return r;
}
#undef STRATA_F32
#undef STRATA_I32
#undef STRATA_U16
#undef STRATA_U8
#undef STRATA_ARR_BIN

#else
// ---------------------------------------------------------------- x86
#include "strata/common/simd/vec_x86.inc"
#endif

}  // namespace strata_common::STRATA_LEVEL_NS
