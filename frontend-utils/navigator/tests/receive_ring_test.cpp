// A socket's bytes into a room through the receive ring: whole and in order
// whatever the writes' sizes and pauses, with the copier thread and with the
// receiving thread copying every slot itself, no byte past the bytes asked
// for touched, and a peer's early end reported with the bytes before it; the
// last slots of a receive copied by the copier without a drain;
// bytes posted from a reused buffer whole in their room once drained, also
// by another thread and with the posts for several rooms in turn.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "frontend-utils/navigator/fetch/receive_ring.hpp"
#include "frontend-utils/navigator/tests/test_server.hpp"

namespace pennon_navigator::receive_ring_test {
namespace {

using fetch::ReceiveRing;

using testing::pattern;

struct Case {
    const char* name;
    std::size_t size;
    std::size_t write;     // bytes a write
    unsigned pause_every;  // the writer yields after this many writes (0: never)
    std::size_t sent;      // the writer closes after this many bytes
    bool copier;
};

TEST(ReceiveRing, BytesArriveWholeAndInOrder) {
    constexpr std::size_t mib = std::size_t{1} << 20;
    const Case cases[] = {
        {"large writes", 24 * mib, mib, 0, 24 * mib, true},
        {"large writes, no copier", 24 * mib, mib, 0, 24 * mib, false},
        {"odd writes with pauses", 6 * mib + 5, 70001, 3, 6 * mib + 5, true},
        {"odd writes with pauses, no copier", 6 * mib + 5, 70001, 3, 6 * mib + 5, false},
        {"small writes", mib + 17, 1000, 50, mib + 17, true},
        {"ends halfway", 8 * mib, 300000, 0, 4 * mib + 3, true},
        {"ends halfway, no copier", 8 * mib, 300000, 0, 4 * mib + 3, false},
    };
    const auto source = pattern(24 * mib);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        std::thread writer([&] {
            std::size_t at = 0;
            for (unsigned k = 1; at < c.sent; ++k) {
                const ssize_t n = ::send(fds[1], source.data() + at, std::min(c.write, c.sent - at), MSG_NOSIGNAL);
                if (n <= 0) break;
                at += static_cast<std::size_t>(n);
                if (c.pause_every && k % c.pause_every == 0) std::this_thread::yield();
            }
            ::close(fds[1]);
        });
        // A guard band after the bytes asked for stays as it was.
        std::vector<std::uint8_t> room(c.size + 4096, 0xEE);
        ReceiveRing ring(c.copier);
        std::size_t got = 0;
        bool ended = false;
        while (got < c.size && !ended) {
            pollfd p{fds[0], POLLIN, 0};
            ASSERT_EQ(::poll(&p, 1, 60'000), 1);
            std::size_t last = 0;
            const auto r = ring.receive(fds[0], room.data() + got, c.size - got, [&](std::size_t n) {
                EXPECT_GT(n, last);
                last = n;
            });
            EXPECT_EQ(r.bytes, last);
            EXPECT_EQ(r.error, 0);
            got += r.bytes;
            ended = r.ended;
        }
        writer.join();
        ::close(fds[0]);
        ring.drain();
        EXPECT_EQ(got, c.sent);
        EXPECT_EQ(ended, c.sent < c.size);
        EXPECT_TRUE(std::equal(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(c.sent), room.begin()));
        EXPECT_TRUE(std::all_of(room.begin() + static_cast<std::ptrdiff_t>(c.sent), room.end(),
                                [](std::uint8_t b) { return b == 0xEE; }));
    }
}

// A receive wakes the copier for its last slots, fewer than a batch: they
// are in the room without a drain, whatever size the receive ends at.
TEST(ReceiveRing, TheCopierTakesTheLastSlotsOfAReceive) {
    const std::size_t sizes[] = {1, 70001, 3 * ReceiveRing::slot_bytes + 5, 40 * ReceiveRing::slot_bytes};
    const auto source = pattern(40 * ReceiveRing::slot_bytes);
    ReceiveRing ring;
    for (const std::size_t size : sizes) {
        SCOPED_TRACE(size);
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        std::thread writer([&] {
            for (std::size_t at = 0; at < size;) {
                const ssize_t n = ::send(fds[1], source.data() + at, size - at, MSG_NOSIGNAL);
                if (n <= 0) break;
                at += static_cast<std::size_t>(n);
            }
        });
        std::vector<std::uint8_t> room(size, 0xEE);
        for (std::size_t got = 0; got < size;) {
            pollfd p{fds[0], POLLIN, 0};
            ASSERT_EQ(::poll(&p, 1, 60'000), 1);
            got += ring.receive(fds[0], room.data() + got, size - got, [](std::size_t) {}).bytes;
        }
        writer.join();
        ::close(fds[0]);
        ::close(fds[1]);
        // Looked at until it holds: the copier may wait long for a core on a busy machine.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!ring.idle() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        ASSERT_TRUE(ring.idle());
        EXPECT_TRUE(std::equal(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(size), room.begin()));
    }
}

struct PostCase {
    const char* name;
    std::size_t size;
    std::size_t write;  // bytes a post, from a buffer overwritten after each
    bool copier;
    bool drained_elsewhere;  // another thread drains after each megabyte
    std::size_t rooms = 1;   // posts go to each room in turn
};

TEST(ReceiveRing, PostedBytesAreWholeOnceDrained) {
    constexpr std::size_t mib = std::size_t{1} << 20;
    const PostCase cases[] = {
        {"libcurl's writes", 12 * mib + 3, 16384, true, false},
        {"libcurl's writes, no copier", 12 * mib + 3, 16384, false, false},
        {"odd writes larger than a slot", 9 * mib + 11, 300001, true, false},
        {"small writes, drained by another thread", 3 * mib + 1, 999, true, true},
        {"libcurl's writes, drained by another thread", 12 * mib, 16384, true, true},
        {"small writes for two rooms in turn", 3 * mib + 1, 999, true, false, 2},
        {"libcurl's writes for three rooms in turn, drained by another thread", 4 * mib, 16384, true, true, 3},
    };
    const auto source = pattern(12 * mib + 3);
    for (const PostCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<std::uint8_t>> rooms(c.rooms, std::vector<std::uint8_t>(c.size + 4096, 0xEE));
        std::vector<std::uint8_t> buffer(c.write);
        ReceiveRing ring(c.copier);
        for (std::size_t at = 0; at < c.size;) {
            const std::size_t n = std::min(c.write, c.size - at);
            std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(at), n, buffer.begin());
            for (auto& room : rooms) ring.post(room.data() + at, buffer.data(), n);
            std::fill(buffer.begin(), buffer.end(), 0x55);
            const std::size_t before = at;
            at += n;
            if (c.drained_elsewhere && before / mib != at / mib) {
                std::thread([&] { ring.drain(); }).join();
                for (const auto& room : rooms)
                    ASSERT_TRUE(
                        std::equal(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(at), room.begin()));
            }
        }
        ring.drain();
        for (const auto& room : rooms) {
            EXPECT_TRUE(std::equal(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(c.size), room.begin()));
            EXPECT_TRUE(std::all_of(room.begin() + static_cast<std::ptrdiff_t>(c.size), room.end(),
                                    [](std::uint8_t b) { return b == 0xEE; }));
        }
    }
}

}  // namespace
}  // namespace pennon_navigator::receive_ring_test
