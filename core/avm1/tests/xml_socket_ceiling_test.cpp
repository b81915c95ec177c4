// An XMLSocket peer sending 1 GiB without a zero byte under a 256 MiB memory
// ceiling: the message is cut, the movie hears onClose as from a peer close,
// and the peer, refused, never gets most of its bytes in.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/avm1/tests/net_player.hpp"
#include "memory/memory_ceiling.hpp"

namespace xml_socket_ceiling_test {

namespace {

using avm1_net_test::NetPlayer;

// The ceiling for one test, the process's own put back after it.
class CeilingForTest {
public:
    explicit CeilingForTest(std::uint64_t bytes) : before_(pennon_memory::memory_ceiling::limit()) {
        pennon_memory::memory_ceiling::set_limit(bytes);
    }
    ~CeilingForTest() { pennon_memory::memory_ceiling::set_limit(before_); }

private:
    std::uint64_t before_;
};

TEST(Avm1XmlSocketCeiling, AGibibyteWithoutAZeroByteEndsInOnClose) {
    const CeilingForTest ceiling(std::uint64_t{256} << 20);
    NetPlayer p(
        "var s = new XMLSocket(); s.onConnect = function (ok) { trace('connect ' + ok); };"
        "s.onData = function (m) { trace('data ' + m.length); }; s.onClose = function () { trace('closed'); };"
        "s.connect('host.test', 9);");
    ASSERT_TRUE(p.ok());
    p.step();
    ASSERT_EQ(p.sockets().size(), 1u);
    auto& peer = p.sockets()[0];
    ASSERT_FALSE(peer.actions.send(pennon_core::SocketOpened{peer.key, pennon_core::ConnectOutcome::Connected}));
    p.step();

    // The peer writes as fast as the socket's flow lets it; the player's
    // thread drains between frames.
    constexpr std::uint64_t kChunk = std::uint64_t{1} << 20, kTotal = std::uint64_t{1} << 30;
    std::atomic<std::uint64_t> delivered{0};
    std::atomic<bool> refused{false}, sent_all{false};
    std::thread sender([&] {
        const std::vector<std::uint8_t> chunk(kChunk, 'a');
        for (std::uint64_t sent = 0; sent < kTotal; sent += kChunk) {
            if (peer.actions.send(pennon_core::SocketReceived{peer.key, chunk})) {
                refused = true;
                return;
            }
            delivered += kChunk;
        }
        sent_all = true;
    });
    // Frames until the peer is refused or has sent it all, however slowly the
    // sender runs on a loaded machine; the bound only stops a player that
    // neither drains nor refuses.
    for (int frame = 0; frame < 1000000 && !refused && !sent_all; ++frame) p.step();
    const bool was_refused = refused;
    // A sender the player never refused would wait on the flow for ever.
    if (!was_refused && peer.actions.flow()) peer.actions.flow()->close();
    sender.join();
    EXPECT_TRUE(was_refused);
    EXPECT_EQ(p.out(), "connect true\nclosed\n");
    // Cut at the message limit plus what the flow held: far below the gibibyte.
    EXPECT_LT(delivered.load(), std::uint64_t{64} << 20);
}

}  // namespace

}  // namespace xml_socket_ceiling_test
