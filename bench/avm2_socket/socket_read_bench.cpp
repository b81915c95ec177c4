// 64 MB pushed by a local Python server in 64 KiB writes, read through
// Socket.readBytes in socketData handlers of a headless player whose
// navigator carries its sockets over real TCP, beside node --jitless reading
// a server started the same way with net.Socket, in the same run. Each side
// runs five times (the machine is shared), the best counts. The figure is
// the time from connect to the server's close; the chunk sizes each side
// was handed are given too.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/avm2/flash/avm2_side.hpp"
#include "core/avm2/flash/tests/socket_navigator.hpp"
#include "core/loading/tests/headless.hpp"

namespace {

constexpr std::uint64_t kBytes = std::uint64_t{64} << 20;
constexpr int kChunk = 64 << 10;

// A pushing server: its pipe (closed by pclose) and its port.
struct Server {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe{nullptr, pclose};
    std::string port;
    static Server start() {
        Server s;
        const std::string cmd = std::string(PYTHON3) + " " + SOCKET_SERVER + " push " + std::to_string(kBytes) + " " +
                                std::to_string(kChunk);
        s.pipe.reset(popen(cmd.c_str(), "r"));
        char buf[32] = {};
        if (s.pipe && fgets(buf, sizeof buf, s.pipe.get())) s.port.assign(buf, strcspn(buf, "\n"));
        return s;
    }
};

struct Run {
    double seconds = -1;
    std::uint64_t events = 0;
    double mean_chunk = 0;
};

Run pennon_run() {
    Server server = Server::start();
    if (server.port.empty()) return {};
    flash_net_test::SocketNavigator* nav = nullptr;
    pennon_loading::testing::HeadlessOptions o;
    o.movie = std::string(BENCH_MOVIES) + "/BenchSocket.swf";
    o.url = "http://bench.test/BenchSocket.swf";
    o.parameters = {{"port", server.port}};
    o.navigator = [&] {
        auto n = std::make_unique<flash_net_test::SocketNavigator>(BENCH_MOVIES, true);
        nav = n.get();
        return n;
    };
    o.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
    std::string last;
    o.trace = [&](std::string_view line) { last = line; };
    // From before the player is made: its first frame connects.
    const auto t0 = std::chrono::steady_clock::now();
    auto opened = pennon_loading::testing::Headless::open(o);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error().c_str());
        return {};
    }
    auto& h = **opened;
    nav->inner.run();
    while (last.empty()) h.step();
    const auto t1 = std::chrono::steady_clock::now();
    Run r;
    unsigned long long total = 0, events = 0;
    if (std::sscanf(last.c_str(), "done %llu %llu", &total, &events) != 2 || total != kBytes) {
        std::fprintf(stderr, "player: %s\n", last.c_str());
        return {};
    }
    r.seconds = std::chrono::duration<double>(t1 - t0).count();
    const auto chunks = nav->chunk_sizes();
    r.events = events;
    r.mean_chunk = chunks.empty() ? 0 : static_cast<double>(kBytes) / static_cast<double>(chunks.size());
    return r;
}

Run node_run() {
    Server server = Server::start();
    if (server.port.empty()) return {};
    const std::string cmd = std::string(NODE_PROGRAM) + " --jitless " + NODE_SCRIPT + " " + server.port;
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    char buf[256] = {};
    if (!p || !fgets(buf, sizeof buf, p.get())) return {};
    unsigned long long total = 0, events = 0;
    double seconds = -1;
    if (std::sscanf(buf, "node %llu %llu %lf", &total, &events, &seconds) != 3 || total != kBytes) {
        std::fprintf(stderr, "node: %s", buf);
        return {};
    }
    Run r;
    r.seconds = seconds;
    r.events = events;
    r.mean_chunk = static_cast<double>(kBytes) / static_cast<double>(events);
    return r;
}

}  // namespace

int main() {
    Run best_p, best_n;
    for (int i = 0; i < 5; ++i) {
        const Run p = pennon_run();
        const Run n = node_run();
        if (p.seconds < 0 || n.seconds < 0) return 1;
        if (best_p.seconds < 0 || p.seconds < best_p.seconds) best_p = p;
        if (best_n.seconds < 0 || n.seconds < best_n.seconds) best_n = n;
    }
    std::printf("64 MB pushed by a local server in 64 KiB writes, read in socketData handlers:\n");
    std::printf("pennon Socket.readBytes %.4f s (%llu socketData events, TCP reads of %.0f bytes on average)\n",
                best_p.seconds, static_cast<unsigned long long>(best_p.events), best_p.mean_chunk);
    std::printf("node --jitless net.Socket %.4f s (%llu data events of %.0f bytes on average), ratio %.2f\n",
                best_n.seconds, static_cast<unsigned long long>(best_n.events), best_n.mean_chunk,
                best_p.seconds / best_n.seconds);
    return 0;
}
