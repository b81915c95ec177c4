// 1 GiB from a loopback server through a direct game socket into a player
// ticking freely, each tick taking every action waiting (and releasing its
// share of the socket's bytes), against socat copying the same stream to /dev/null, in one run.
// Prints both throughputs, their ratio against the goal of 0.8, and the
// growth of the resident set while the game socket carried.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "frontend-utils/navigator/game_socket.hpp"
#include "frontend-utils/navigator/tcp/tests/loopback.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint64_t total_bytes = std::uint64_t{1} << 30;

long rss_kib() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Accepts one connection and pushes 1 GiB into it.
std::thread pusher(pennon_navigator::tcp::testing::Listener& l) {
    return std::thread([&l] {
        const int fd = l.accept();
        std::vector<char> chunk(1 << 20, 'x');
        std::uint64_t sent = 0;
        while (sent < total_bytes) {
            const auto n = ::write(fd, chunk.data(), chunk.size());
            if (n <= 0) break;
            sent += static_cast<std::uint64_t>(n);
        }
        ::close(fd);
    });
}

double ours(long& rss_growth_kib) {
    pennon_navigator::tcp::testing::Listener l;
    auto server = pusher(l);
    auto [out_tx, out_rx] = pennon::channel<std::vector<std::uint8_t>>();
    auto [act_tx, act_rx] = pennon::channel<pennon_core::SocketAction>();
    auto flow = std::make_shared<pennon_core::SocketFlow>();
    pennon_navigator::GameSocketSettings s{
        pennon_desktop::SocketMode::Allow,
        {},
        nullptr,
        std::make_shared<pennon_socket_proxy::SocketProxies>(std::vector<pennon_socket_proxy::TableRow>{})};
    const long rss_before = rss_kib();
    long rss_peak = rss_before;
    const auto start = Clock::now();
    pennon_navigator::connect_game_socket(s, "127.0.0.1", l.port(), std::chrono::seconds(20), {1, 1}, std::move(out_rx),
                                          pennon_core::SocketActionSender(std::move(act_tx), flow));
    std::uint64_t got = 0;
    std::uint64_t actions = 0;
    // A player ticking freely: each tick takes every action waiting.
    for (;;) {
        auto a = act_rx.try_recv();
        if (!a) {
            std::this_thread::yield();
            continue;
        }
        if (auto* r = std::get_if<pennon_core::SocketReceived>(&*a)) {
            got += r->bytes.size();
            flow->release(r->bytes.size());
            if ((++actions & 4095) == 0) rss_peak = std::max(rss_peak, rss_kib());
        } else if (std::holds_alternative<pennon_core::SocketClosed>(*a)) {
            break;
        } else if (auto* o = std::get_if<pennon_core::SocketOpened>(&*a);
                   o && o->outcome != pennon_core::ConnectOutcome::Connected) {
            std::fprintf(stderr, "the game socket did not connect\n");
            std::exit(1);
        }
    }
    const double secs = std::chrono::duration<double>(Clock::now() - start).count();
    server.join();
    if (got != total_bytes) {
        std::fprintf(stderr, "got %llu bytes\n", static_cast<unsigned long long>(got));
        std::exit(1);
    }
    rss_growth_kib = rss_peak - rss_before;
    return static_cast<double>(total_bytes) / secs / 1e6;
}

double socat() {
    pennon_navigator::tcp::testing::Listener l;
    auto server = pusher(l);
    const std::string from = "TCP4:127.0.0.1:" + std::to_string(l.port());
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execlp("socat", "socat", "-u", from.c_str(), "OPEN:/dev/null,wronly", nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double secs = std::chrono::duration<double>(Clock::now() - start).count();
    server.join();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "socat failed\n");
        std::exit(1);
    }
    return static_cast<double>(total_bytes) / secs / 1e6;
}

}  // namespace

int main() {
    long growth = 0;
    // Alternating, best of three each: the machine is shared.
    double best_ours = 0, best_socat = 0;
    for (int i = 0; i < 3; ++i) {
        best_socat = std::max(best_socat, socat());
        long g = 0;
        best_ours = std::max(best_ours, ours(g));
        growth = std::max(growth, g);
    }
    std::printf("game socket: %.0f MB/s; socat: %.0f MB/s; ratio %.2f (goal at least 0.80)\n", best_ours, best_socat,
                best_ours / best_socat);
    std::printf("resident set growth while carrying 1 GiB: %.1f MiB (goal below 64 MiB)\n", growth / 1024.0);
    return 0;
}
