/*
 * Reads the nine-byte FLV header and moves the position to the offset it states.
 */
#include "flv/header.hpp"

namespace flv_reader {

using namespace detail;

Result<Header> Header::parse(Bytes in, std::uint64_t& pos) {
    if (!has(in, pos, 3)) return std::unexpected(error::make(error::Kind::EndOfData));
    if (in[pos] != 'F' || in[pos + 1] != 'L' || in[pos + 2] != 'V')
        return std::unexpected(error::make(error::Kind::InvalidSignature));
    // Asked after the signature, so wrong data fails on three bytes instead of waiting for nine.
    if (!has(in, pos, 9)) return std::unexpected(error::make(error::Kind::EndOfData));
    Header h{in[pos + 3], in[pos + 4], u32(in, pos + 5)};
    pos = h.data_offset;
    return h;
}

}  // namespace flv_reader
