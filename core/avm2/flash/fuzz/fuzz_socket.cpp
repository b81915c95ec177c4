// The Socket natives under fuzzing: each input runs SocketFuzz.swf in a
// headless player whose navigator is a peer this target plays. The input is
// a list of steps for that peer (connect outcomes, deliveries of the bytes
// that follow, closes, ticks); the driver reads every delivery as calls of
// the read and write family. A crash or a sanitizer report is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/avm2/flash/avm2_side.hpp"
#include "core/avm2/flash/tests/socket_navigator.hpp"
#include "core/loading/tests/headless.hpp"
#include "memory/memory_ceiling.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ceiling = (pennon_memory::memory_ceiling::set_limit(std::uint64_t{768} << 20), true);
    (void)ceiling;
    flash_net_test::SocketNavigator* nav = nullptr;
    pennon_loading::testing::HeadlessOptions options;
    options.movie = SOCKET_FUZZ_MOVIE;
    options.url = "http://fuzz.test/SocketFuzz.swf";
    options.navigator = [&] {
        auto n = std::make_unique<flash_net_test::SocketNavigator>(
            std::filesystem::path(SOCKET_FUZZ_MOVIE).parent_path(), false);
        nav = n.get();
        return n;
    };
    options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
    bool ready = false;
    options.trace = [&](std::string_view line) { ready = ready || line == "ready"; };
    auto opened = pennon_loading::testing::Headless::open(options);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error().c_str());
        std::abort();
    }
    auto& h = **opened;
    nav->inner.run();
    h.step();
    if (!ready) std::abort();
    using namespace pennon_core;
    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t op = data[at++];
        if (nav->peers.empty()) break;
        // The low bit picks the first socket's newest connection or the last one.
        auto& peer = (op & 1) ? nav->peers.back() : nav->peers.front();
        switch ((op >> 1) % 6) {
            case 0: (void)peer.actions.send(SocketOpened{peer.key, ConnectOutcome::Connected}); break;
            case 1: (void)peer.actions.send(SocketOpened{peer.key, ConnectOutcome::Failed}); break;
            case 2: (void)peer.actions.send(SocketClosed{peer.key}); break;
            case 3: {
                std::size_t n = 0;
                if (at < size) {
                    const std::size_t asked = std::size_t{data[at++]} + 1;
                    n = std::min(asked, size - at);
                }
                (void)peer.actions.send(SocketReceived{peer.key, std::vector<std::uint8_t>(data + at, data + at + n)});
                at += n;
                break;
            }
            case 4:
                (void)peer.actions.send(SocketReceived{peer.key, std::vector<std::uint8_t>(std::size_t{1} << 16, op)});
                break;
            default: h.step(); break;
        }
    }
    h.step();
    return 0;
}
