/*
 * Takes a text body or a 16-bit length off the front of a receive buffer, checking the size first
 * so that a short buffer is left untouched. Socket's readUTF calls the length read and then the
 * body read.
 */
#include "core/avm2/flash/net/socket_reads.hpp"

#include <cstring>

namespace pennon_avm2_flash {

using pennon_core::avm2::ByteArrayError;

std::expected<std::vector<std::uint8_t>, ByteArrayError> socket_read_utf_bytes(pennon_core::SocketReadBuffer& buffer,
                                                                               std::uint32_t n) {
    if (buffer.size() < n) return std::unexpected(ByteArrayError::EndOfFile);
    std::span<const std::uint8_t> b = buffer.bytes().first(n);
    // The mark counts towards n: with n = 5, EF BB BF 41 42 yields "AB".
    if (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) b = b.subspan(3);
    if (const void* zero = b.empty() ? nullptr : std::memchr(b.data(), 0, b.size()))
        b = b.first(static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - b.data()));
    // Copied before the drop because b views the buffer; all n bytes go, including a skipped mark
    // and anything after a zero.
    std::vector<std::uint8_t> out(b.begin(), b.end());
    buffer.drop(n);
    return out;
}

std::expected<std::uint16_t, ByteArrayError> socket_read_unsigned_short(pennon_core::SocketReadBuffer& buffer,
                                                                        pennon_core::avm2::Endian endian) {
    if (buffer.size() < 2) return std::unexpected(ByteArrayError::EndOfFile);
    const auto b = buffer.bytes();
    // 01 02 is 513 in little order and 258 in big.
    const std::uint16_t v = endian == pennon_core::avm2::Endian::Little ? static_cast<std::uint16_t>(b[0] | b[1] << 8)
                                                                        : static_cast<std::uint16_t>(b[0] << 8 | b[1]);
    buffer.drop(2);
    return v;
}

}  // namespace pennon_avm2_flash
