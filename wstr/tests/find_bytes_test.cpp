// The byte search against its plain reference: haystacks of two letters (so
// that first and last bytes match at many places), every needle length up to
// past the pairwise limit, matches near both ends and none at all.
#include "wstr/find_bytes.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace find_bytes_test {

namespace {

TEST(FindBytes, AgreesWithThePlainSearch) {
    std::mt19937 rng(7);
    for (int round = 0; round < 4000; ++round) {
        const size_t n = rng() % 200;
        const size_t m = rng() % 40;
        const uint8_t letters = round % 3 == 0 ? 1 : 2;
        std::vector<uint8_t> hay(n + 1), needle(m + 1);
        for (size_t i = 0; i < n; ++i) hay[i] = static_cast<uint8_t>('a' + rng() % letters);
        for (size_t i = 0; i < m; ++i) needle[i] = static_cast<uint8_t>('a' + rng() % letters);
        // Now and then the needle is taken from the haystack, often near its end.
        if (m <= n && round % 2 == 0) {
            const size_t at = round % 4 == 0 ? n - m : rng() % (n - m + 1);
            std::copy(hay.begin() + static_cast<std::ptrdiff_t>(at), hay.begin() + static_cast<std::ptrdiff_t>(at + m),
                      needle.begin());
        }
        const uint8_t* want = pennon_wstr::find_bytes_plain(hay.data(), n, needle.data(), m);
        const uint8_t* got = pennon_wstr::find_bytes(hay.data(), n, needle.data(), m);
        ASSERT_EQ(got, want) << "round " << round << " n " << n << " m " << m;
    }
}

TEST(FindBytes, HighBytesAndTheEnds) {
    const uint8_t hay[] = {0xFF, 0x80, 0x00, 'a', 0xFF, 0x80, 0x01, 'z', 'q', 'z', 'q', 'z', 'x', 'y', 'z', 'a',
                           'b',  'c',  'd',  'e', 'f',  'g',  'h',  'i', 'j', 'k', 'l', 'm', 'n', 'o', 'q', 'z'};
    const size_t n = sizeof hay;
    const uint8_t high[] = {0xFF, 0x80, 0x01};
    const uint8_t tail[] = {'q', 'z'};
    const uint8_t none[] = {'z', 'z'};
    EXPECT_EQ(pennon_wstr::find_bytes(hay, n, high, 3), hay + 4);
    EXPECT_EQ(pennon_wstr::find_bytes(hay, n, tail, 2), hay + 8);
    EXPECT_EQ(pennon_wstr::find_bytes(hay + 11, n - 11, tail, 2), hay + 30);
    EXPECT_EQ(pennon_wstr::find_bytes(hay, n, none, 2), nullptr);
    EXPECT_EQ(pennon_wstr::find_bytes(hay, 1, tail, 2), nullptr);
}

}  // namespace

}  // namespace find_bytes_test
