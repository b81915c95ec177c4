#include "wstr/find_bytes.hpp"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pennon_wstr {

namespace {

// Past this length the pairwise test could cost a comparison of the whole
// needle at many places: the C library's linear search serves.
constexpr size_t kPairwiseMax = 32;

bool rest_equal(const uint8_t* at, const uint8_t* needle, size_t m) noexcept {
    return std::memcmp(at + 1, needle + 1, m - 2) == 0;
}

}  // namespace

const uint8_t* find_bytes_plain(const uint8_t* hay, size_t n, const uint8_t* needle, size_t m) noexcept {
    if (m == 0) return hay;
    if (m > n) return nullptr;
    for (size_t i = 0; i + m <= n; ++i)
        if (std::memcmp(hay + i, needle, m) == 0) return hay + i;
    return nullptr;
}

const uint8_t* find_bytes(const uint8_t* hay, size_t n, const uint8_t* needle, size_t m) noexcept {
    if (m == 0) return hay;
    if (m > n) return nullptr;
    if (m == 1) return static_cast<const uint8_t*>(std::memchr(hay, needle[0], n));
    if (m > kPairwiseMax) return static_cast<const uint8_t*>(memmem(hay, n, needle, m));
    const size_t end = n - m + 1;  // places a match may start
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(static_cast<char>(needle[0]));
    const __m128i last = _mm_set1_epi8(static_cast<char>(needle[m - 1]));
    // Both loads stay inside the haystack: i + 15 + m - 1 < n.
    for (; i + 16 <= end; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + m - 1));
        auto mask =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask != 0) {
            const size_t at = i + static_cast<size_t>(__builtin_ctz(mask));
            if (rest_equal(hay + at, needle, m)) return hay + at;
            mask &= mask - 1;
        }
    }
#endif
    for (; i < end; ++i)
        if (hay[i] == needle[0] && hay[i + m - 1] == needle[m - 1] && rest_equal(hay + i, needle, m)) return hay + i;
    return nullptr;
}

}  // namespace pennon_wstr
