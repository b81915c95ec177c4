// A connected socket's ends, compared with the other side's view of them.
#include "frontend-utils/navigator/socket_ends.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "frontend-utils/navigator/tcp/tests/loopback.hpp"

namespace pennon_navigator {
namespace {

// One address family a test instance; `ip` is the loopback address as text, compared character for
// character with the reported remote end.
struct Family {
    bool v6;
    const char* ip;
};

class SocketEndsOf : public ::testing::TestWithParam<Family> {};

TEST_P(SocketEndsOf, AConnectionsEndsAreEachOthersMirror) {
    const tcp::testing::Listener listener(GetParam().v6);
    const int client = ::socket(GetParam().v6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    // Large enough for either family; `to_len` goes in as the capacity and comes back as the real
    // address length, which `connect` then takes.
    sockaddr_storage to{};
    socklen_t to_len = sizeof to;
    ASSERT_EQ(::getsockname(listener.fd(), reinterpret_cast<sockaddr*>(&to), &to_len), 0);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&to), to_len), 0);
    // The kernel finishes the handshake from the listen queue, so one thread can connect first and
    // accept afterwards.
    const int server = listener.accept();
    const auto mine = socket_ends(client);
    const auto theirs = socket_ends(server);
    ASSERT_TRUE(mine && theirs);
    EXPECT_EQ(mine->remote_ip, GetParam().ip);
    EXPECT_EQ(mine->remote_port, listener.port());
    EXPECT_EQ(mine->local_ip, theirs->remote_ip);
    EXPECT_EQ(mine->local_port, theirs->remote_port);
    EXPECT_EQ(theirs->local_port, listener.port());
    // Both ends have the same loopback address, so only the ports tell local from remote.
    EXPECT_NE(mine->local_port, mine->remote_port);
    ::close(client);
    ::close(server);
}

INSTANTIATE_TEST_SUITE_P(Loopback, SocketEndsOf, ::testing::Values(Family{false, "127.0.0.1"}, Family{true, "::1"}),
                         [](const auto& info) { return info.param.v6 ? "V6" : "V4"; });

TEST(SocketEnds, NoneForASocketWithoutTwoInternetEnds) {
    const int unconnected = ::socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_FALSE(socket_ends(unconnected));
    int pair[2];
    // Connected, but a Unix pair has no IP address or port: having a peer is not enough.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_FALSE(socket_ends(pair[0]));
    // A descriptor that is never valid gives an empty result too.
    EXPECT_FALSE(socket_ends(-1));
    ::close(unconnected);
    ::close(pair[0]);
    ::close(pair[1]);
}

}  // namespace
}  // namespace pennon_navigator
