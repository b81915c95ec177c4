/*
 * Carries the reader's less common reads: the peek that the inline fast path falls back to near
 * the end of the data, the reversible motion vector code and the start code search. The peek and
 * the search leave the position alone, the search by probing on a copy; the vector read consumes
 * bits even when it fails.
 */
#include "video/h263/reader.hpp"

#include <cstring>

#include "base/try.hpp"

namespace h263_decoder::parser {

Result<std::uint32_t> H263Reader::peek_bits_slow(unsigned n) const {
    if (n == 0) return 0u;
    if (n > bits_left()) return std::unexpected(error::Error::end_of_input());
    // Gather up to five bytes covering the bits, then shift them into place.
    std::uint64_t byte = pos_ >> 3;
    unsigned skip = static_cast<unsigned>(pos_ & 7);
    std::uint64_t acc = 0;
    unsigned have = 0;
    while (have < skip + n) {
        acc = (acc << 8) | (byte < data_.size() ? data_[byte] : 0);
        ++byte;
        have += 8;
    }
    acc >>= (have - skip - n);
    return static_cast<std::uint32_t>(acc & ((std::uint64_t{1} << n) - 1));
}

// After a leading 0 come pairs: a second bit of 1 appends the first bit to the magnitude, and 0
// ends the code with the first bit as the sign. So 00110 builds 2 and returns -2.
Result<std::int16_t> H263Reader::read_umv() {
    auto first = PENNON_TRY(read_bit());
    if (first) return std::int16_t{0};
    std::int32_t m = 1;
    for (int pair = 0; pair < 12; ++pair) {
        auto a = PENNON_TRY(read_bit());
        auto b = PENNON_TRY(read_bit());
        if (!b) return static_cast<std::int16_t>(a ? -m : m);
        m = 2 * m + (a ? 1 : 0);
    }
    return std::unexpected(error::Error::of(error::Kind::InvalidMvd));
}

Result<std::optional<unsigned>> H263Reader::recognize_start_code() const {
    unsigned k = static_cast<unsigned>((8 - pos_ % 8) % 8);
    H263Reader probe = *this;
    for (unsigned offset = 0; offset <= k + 1; ++offset) {
        probe.pos_ = pos_ + offset;
        // Fewer than 17 bits left gives an end of input error, not an empty result.
        auto bits = PENNON_TRY(probe.peek_bits(17));
        if (bits == 1) return std::optional<unsigned>(offset);
    }
    return std::optional<unsigned>();
}

}  // namespace h263_decoder::parser
