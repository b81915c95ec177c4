#pragma once
// The two reads of a Socket's receive buffer that its text natives build on:
// a UTF body (mark skipped, cut at its first zero byte) and a 16-bit length.
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "core/avm2/byte_array_storage.hpp"
#include "core/net/socket_buffer.hpp"

namespace pennon_avm2_flash {

// Takes exactly n bytes from the front; the text's bytes are those after a
// leading UTF-8 mark and before the first zero byte. EndOfFile (nothing
// taken) when fewer than n are buffered.
std::expected<std::vector<std::uint8_t>, pennon_core::avm2::ByteArrayError> socket_read_utf_bytes(
    pennon_core::SocketReadBuffer& buffer, std::uint32_t n);

// Takes 2 bytes in the socket's byte order; EndOfFile (nothing taken) when
// fewer are buffered.
std::expected<std::uint16_t, pennon_core::avm2::ByteArrayError> socket_read_unsigned_short(
    pennon_core::SocketReadBuffer& buffer, pennon_core::avm2::Endian endian);

}  // namespace pennon_avm2_flash
