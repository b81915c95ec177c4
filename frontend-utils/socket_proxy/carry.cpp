#include "frontend-utils/socket_proxy/carry.hpp"

#include <fmt/format.h>

#include "frontend-utils/navigator/tcp/branches.hpp"
#include "frontend-utils/socket_end/texts.hpp"
#include "frontend-utils/socket_end/tick.hpp"

namespace pennon_socket_proxy {
namespace {

using pennon_navigator::tcp::send_action;
using pennon_socket_end::End;
namespace tcp = pennon_navigator::tcp;

constexpr std::size_t carry_close_reason_letters = 80;

}  // namespace

Task<void> carry(Opened opened, pennon_core::SocketKey key, std::shared_ptr<tcp::BlockInbox> inbox,
                 pennon_core::SocketActionSender actions, std::shared_ptr<SocketProxies> proxies, Route route,
                 std::string game) {
    const auto ex = co_await tcp::asio::this_coro::executor;
    WebSocket& ws = *opened.socket;
    auto life = std::make_shared<pennon_socket_end::Life>();
    pennon_core::SocketActionSender writer_actions = actions;
    pennon_core::SocketActionSender watchdog_actions = actions;
    const std::string label = route.url.href();
    bool answered = false;
    bool game_closed = false;
    bool first_flush = false;

    tcp::Branches<End> branches(ex);
    tcp::Signal tick_wake(ex);
    tcp::Signal watchdog_wake(ex);
    bool tick_stop = false;

    const std::function<void(const std::string&)> blame = [&](const std::string& detail) {
        if (!answered && !game_closed)
            proxies->give_up(route, game, fmt::format("closed before the game server answered{}", detail));
    };

    branches.add([&]() -> Task<std::optional<End>> {
        for (;;) {
            Incoming in = co_await ws.read();
            if (branches.stopping()) co_return std::nullopt;
            std::optional<End> end;
            switch (in.kind) {
                case Incoming::Kind::Text:
                case Incoming::Kind::Binary:
                    if (in.bytes.empty()) continue;
                    life->received(in.bytes.size());
                    answered = true;
                    if (!send_action(actions, pennon_core::SocketReceived{key, std::move(in.bytes)})) {
                        if (!branches.finish_first()) co_return std::nullopt;
                        co_return End{End::PlayerGone{}};
                    }
                    continue;
                case Incoming::Kind::Ping: continue;
                case Incoming::Kind::Pong: {
                    ++life->pongs;
                    life->last_pong = life->stamp();
                    const std::uint64_t sent = life->ping_sent.exchange(0);
                    if (sent != 0) {
                        const std::uint64_t now = life->micros();
                        const std::uint64_t from = sent - 1;
                        const std::uint64_t rtt = now > from ? now - from : 0;
                        life->add_pong_time(static_cast<std::uint32_t>(std::min<std::uint64_t>(rtt, 4294967295u)));
                    }
                    continue;
                }
                case Incoming::Kind::Close:
                    if (!branches.finish_first()) co_return std::nullopt;
                    blame("");
                    end = End{End::FarEndClosed{
                        in.code, pennon_socket_end::without_controls(in.reason, carry_close_reason_letters)}};
                    break;
                case Incoming::Kind::Ended:
                    if (!branches.finish_first()) co_return std::nullopt;
                    blame("");
                    end = End{End::FarEndEnded{}};
                    break;
                case Incoming::Kind::Error:
                    if (!branches.finish_first()) co_return std::nullopt;
                    blame(fmt::format(": {}", in.error));
                    end = End{End::Error{"read", in.error_words}};
                    break;
            }
            (void)send_action(actions, pennon_core::SocketClosed{key});
            co_return end;
        }
    });

    branches.add([&]() -> Task<std::optional<End>> {
        for (;;) {
            const auto ping_at = pennon_platform::now() + proxies->ping_after;
            // The channel is looked at before the timer.
            for (;;) {
                if (branches.stopping()) co_return std::nullopt;
                auto block = inbox->try_take();
                if (block || inbox->closed() || tcp::reached(ping_at)) {
                    if (block) {
                        std::optional<WriteError> failed;
                        life->sent(block->size());
                        failed = co_await ws.write(std::move(*block));
                        while (!failed) {
                            auto more = inbox->try_take();
                            if (!more) break;
                            life->sent(more->size());
                            failed = co_await ws.write(std::move(*more));
                        }
                        if (branches.stopping()) co_return std::nullopt;
                        if (failed) {
                            if (!branches.finish_first()) co_return std::nullopt;
                            blame(fmt::format(": {}", failed->error));
                            (void)send_action(writer_actions, pennon_core::SocketClosed{key});
                            co_return End{End::Error{"write", failed->words}};
                        }
                        if (!first_flush) {
                            first_flush = true;
                            watchdog_wake.notify();
                        }
                    } else if (inbox->closed()) {
                        if (!branches.finish_first()) co_return std::nullopt;
                        game_closed = true;
                        co_await ws.close();
                        co_return End{End::GameClosed{}};
                    } else {
                        ++life->pings;
                        life->ping_sent = life->micros() + 1;
                        auto failed = co_await ws.ping();
                        if (branches.stopping()) co_return std::nullopt;
                        if (failed) {
                            if (!branches.finish_first()) co_return std::nullopt;
                            blame(fmt::format(": {}", failed->error));
                            (void)send_action(writer_actions, pennon_core::SocketClosed{key});
                            co_return End{End::Error{"ping", failed->words}};
                        }
                    }
                    break;
                }
                co_await inbox->wait(ping_at);
            }
        }
    });

    branches.add([&]() -> Task<std::optional<End>> {
        while (!first_flush && !branches.stopping()) co_await watchdog_wake.wait();
        const auto due = pennon_platform::now() + proxies->answer_within;
        while (!branches.stopping() && !tcp::reached(due)) co_await tcp::wait_on(watchdog_wake, due);
        if (branches.stopping()) co_return std::nullopt;
        if (answered) {
            while (!branches.stopping()) co_await watchdog_wake.wait();
            co_return std::nullopt;
        }
        const std::string message =
            fmt::format("nothing from the game server {} s after the game's first message",
                        pennon_socket_end::seconds_text(std::chrono::duration<double>(proxies->answer_within).count()));
        if (!branches.finish_first()) co_return std::nullopt;
        proxies->give_up(route, game, message);
        (void)send_action(watchdog_actions, pennon_core::SocketClosed{key});
        co_return End{End::EngineClosed{message}};
    });

    branches.add([&]() -> Task<std::optional<End>> {
        co_await pennon_socket_end::tick(pennon_socket_end::socket_period, life, game, label, opened.probe.fd, true,
                                         tick_wake, tick_stop);
        co_return std::nullopt;
    });

    branches.on_stop([&] {
        tick_stop = true;
        tick_wake.notify();
        watchdog_wake.notify();
        inbox->interrupt();
        ws.cancel();
    });

    const End end = co_await branches.run();
    life->ended(game, label, end, true);
    opened.socket.reset();
}

}  // namespace pennon_socket_proxy
