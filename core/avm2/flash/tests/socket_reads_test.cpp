// The receive buffer's UTF body and 16-bit length reads on their own.
#include <gtest/gtest.h>

#include "core/avm2/flash/net/socket_reads.hpp"

namespace socket_reads_test {

namespace {

using pennon_avm2_flash::socket_read_unsigned_short;
using pennon_avm2_flash::socket_read_utf_bytes;
using pennon_core::SocketReadBuffer;
using pennon_core::avm2::ByteArrayError;
using pennon_core::avm2::Endian;
using ReadsBytes = std::vector<std::uint8_t>;

// Passed to append as its admission check; it accepts whatever byte count it is given, so no
// append here is turned down by a limit.
bool reads_admit_all(std::uint64_t) { return true; }

SocketReadBuffer reads_holding(const ReadsBytes& b) {
    SocketReadBuffer buf;
    EXPECT_TRUE(buf.append(b, &reads_admit_all));
    return buf;
}

TEST(SocketReads, UtfBytesTakeExactlyNAndStopAtTheFirstZero) {
    const struct {
        ReadsBytes buffered;
        // The count taken from the buffer, whatever the text's length: in the second case 5 of 6
        // bytes go, leaving 1, though the text ends after 2.
        std::uint32_t n;
        ReadsBytes text;
        // Of two leading EF BB BF marks only the first is dropped, and a partial one (EF BB 61)
        // stays in the text.
        std::size_t left;
    } cases[] = {
        {{0x61, 0x62}, 0, {}, 2},
        {{0x61, 0x62, 0x00, 0x63, 0x64, 0x65}, 5, {0x61, 0x62}, 1},
        {{0xEF, 0xBB, 0xBF}, 3, {}, 0},
        {{0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF, 0x61}, 7, {0xEF, 0xBB, 0xBF, 0x61}, 0},
        {{0xEF, 0xBB, 0x61}, 3, {0xEF, 0xBB, 0x61}, 0},
        {{0x00, 0x61}, 2, {}, 0},
    };
    for (const auto& c : cases) {
        SocketReadBuffer buf = reads_holding(c.buffered);
        const auto got = socket_read_utf_bytes(buf, c.n);
        // Fatal, since the next line dereferences the result.
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, c.text);
        EXPECT_EQ(buf.size(), c.left);
    }
    // Asking for 3 bytes of 2 fails as a whole and consumes nothing.
    SocketReadBuffer short_buf = reads_holding({0x61, 0x62});
    EXPECT_EQ(socket_read_utf_bytes(short_buf, 3).error(), ByteArrayError::EndOfFile);
    EXPECT_EQ(short_buf.size(), 2u);
}

TEST(SocketReads, UnsignedShortsFollowTheByteOrder) {
    SocketReadBuffer one = reads_holding({0x01});
    EXPECT_EQ(socket_read_unsigned_short(one, Endian::Big).error(), ByteArrayError::EndOfFile);
    EXPECT_EQ(one.size(), 1u);
    // The same pair twice: little-endian gives 2 * 256 + 1 = 513, big-endian 1 * 256 + 2 = 258,
    // and the odd fifth byte stays.
    SocketReadBuffer buf = reads_holding({0x01, 0x02, 0x01, 0x02, 0xFF});
    EXPECT_EQ(*socket_read_unsigned_short(buf, Endian::Little), 513);
    EXPECT_EQ(*socket_read_unsigned_short(buf, Endian::Big), 258);
    EXPECT_EQ(buf.size(), 1u);
}

}  // namespace

}  // namespace socket_reads_test
