/*
 * Decides whether a movie may open a socket, then connects it and hands it to a carrier. The
 * permission check runs on the caller's thread; the rest is one coroutine on a thread of its own,
 * which awaits the user's answer if one was asked for, tries the listed web-socket proxy for part
 * of the time-out, and falls back to a direct connection. Each path reports one SocketOpened under
 * the movie's key before bytes are carried. A proxy's failure is held back until the direct
 * attempt has ended, because only that result tells a bad proxy from a dead network.
 */
#include "frontend-utils/navigator/game_socket.hpp"

#include <fmt/format.h>
#include <boost/asio/co_spawn.hpp>

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <variant>

#include "base/log.hpp"
#include "desktop/host/navigator_interface.hpp"
#include "frontend-utils/navigator/direct_carry.hpp"
#include "frontend-utils/navigator/tcp/connect.hpp"
#include "frontend-utils/navigator/tcp/game_channels.hpp"
#include "frontend-utils/navigator/tcp/keep_alive.hpp"
#include "frontend-utils/socket_end/texts.hpp"
#include "frontend-utils/socket_proxy/carry.hpp"
#include "frontend-utils/socket_proxy/web_socket.hpp"

namespace pennon_navigator {
namespace {

constexpr const char* game_socket_target = "pennon_frontend_utils::backends::navigator";

using pennon_core::ConnectOutcome;
using pennon_core::SocketOpened;
using pennon_socket_proxy::Route;

// A failed proxy attempt, remembered while the direct connection is tried: give_up needs both the
// route and the text if that one succeeds.
struct ProxyFailure {
    Route route;
    std::string text;
};

// Why the capped proxy attempt gave no socket: its task panicked (with the
// exception's text, if any), the proxy refused, or no answer came in time.
struct AttemptPanicked {
    // Empty when what was thrown is not a std::exception and so has no text.
    std::optional<std::string> what;
};
struct AttemptTimedOut {
    std::chrono::nanoseconds limit;
};
using AttemptError = std::variant<AttemptPanicked, pennon_socket_proxy::OpenError, AttemptTimedOut>;

// The text the log and the proxy's give-up note show.
std::string attempt_text(const AttemptError& error) {
    if (const auto* panicked = std::get_if<AttemptPanicked>(&error))
        return panicked->what ? fmt::format("the attempt ended: the task panicked: {}", *panicked->what)
                              : std::string("the attempt ended: the task panicked");
    if (const auto* refused = std::get_if<pennon_socket_proxy::OpenError>(&error)) return fmt::format("{}", *refused);
    // Counted in fractional seconds, as the limit is half a time-out: 3 s gives a limit of 1.5 s,
    // which whole seconds would show as 1.
    return fmt::format(
        "no answer in {} s",
        pennon_socket_end::seconds_text(std::chrono::duration<double>(std::get<AttemptTimedOut>(error).limit).count()));
}

// The proxy attempt as a task of its own, waited for at most `limit`.
tcp::Task<std::expected<pennon_socket_proxy::Opened, AttemptError>> capped(std::chrono::nanoseconds limit,
                                                                           const pennon_url::Url& url) {
    const auto ex = co_await tcp::asio::this_coro::executor;
    // Owned by both this coroutine and the completion handler. After a time-out the attempt may
    // still end later, and its handler then writes into state that must be alive.
    struct Shared {
        explicit Shared(const tcp::asio::any_io_executor& e) : signal(e) {}
        tcp::Signal signal;
        std::optional<std::expected<pennon_socket_proxy::Opened, AttemptError>> result;
        bool ended = false;
    };
    auto shared = std::make_shared<Shared>(ex);
    auto abort = std::make_shared<pennon_socket_proxy::Abort>();
    tcp::asio::co_spawn(
        ex, pennon_socket_proxy::open(url, abort),
        [shared](std::exception_ptr e, std::expected<pennon_socket_proxy::Opened, pennon_socket_proxy::OpenError> r) {
            // The handler sets the flag, stores one result on each of its three branches and
            // notifies last, so the waiter can take the result without testing it.
            shared->ended = true;
            if (e) {
                AttemptPanicked panicked;
                try {
                    std::rethrow_exception(e);
                } catch (const std::exception& ex) {
                    panicked.what = ex.what();
                } catch (...) {}
                shared->result.emplace(std::unexpected(std::move(panicked)));
            } else if (r) {
                shared->result.emplace(std::move(*r));
            } else {
                shared->result.emplace(std::unexpected(std::move(r.error())));
            }
            shared->signal.notify();
        });
    const auto deadline = pennon_platform::now() + limit;
    for (;;) {
        // The attempt is looked at before the timer.
        if (shared->ended) co_return std::move(*shared->result);
        // Looking at the result first means an attempt that ended just as the deadline passed
        // still counts. A wake by the signal or by the deadline simply goes round the loop again.
        if (tcp::reached(deadline)) break;
        co_await tcp::wait_on(shared->signal, deadline);
    }
    (*abort)();
    // The abort only asks the attempt to stop; a result it still delivers lands in the shared
    // state and is not read.
    co_return std::unexpected(AttemptTimedOut{limit});
}

// The parameters are taken by value so that they live in the coroutine's frame, past the call that
// started it.
tcp::Task<void> game_socket_task(GameSocketSettings settings, std::string host, std::uint16_t port,
                                 std::chrono::milliseconds timeout, pennon_core::SocketKey key,
                                 std::shared_ptr<pennon::Future<bool>> asked,
                                 std::shared_ptr<pennon::ChannelReceiver<std::vector<std::uint8_t>>> outgoing,
                                 pennon_core::SocketActionSender actions) {
    const auto ex = co_await tcp::asio::this_coro::executor;
    const std::string game = fmt::format("{}:{}", host, port);
    // Started before any route is known, because the same inbox goes to whichever carrier runs in
    // the end. The receiver is moved out here, so the task can run only once for it.
    auto inbox = tcp::BlockInbox::start(ex, std::move(*outgoing));

    // 1. Permission (the question was put by connect_game_socket).
    if (asked) {
        // This wait has no limit of its own, and the clock starts after it, so a slow answer costs
        // the movie none of its time-out.
        const bool allowed = co_await tcp::await_future(std::move(*asked));
        if (!allowed) {
            (void)tcp::send_action(actions, SocketOpened{key, ConnectOutcome::Failed});
            co_return;
        }
    }
    // 2. The movie's time-out counts from here.
    const auto start = pennon_platform::now();

    // 3-6. The route.
    std::optional<ProxyFailure> failure;
    if (auto route = settings.proxies->lookup(host, port)) {
        // The plan is either a Skip, with the reason the proxy is given up, or leave to try it.
        const auto plan = settings.proxies->check(*route);
        if (const auto* skip = std::get_if<pennon_socket_proxy::SocketProxies::Skip>(&plan)) {
            PENNON_INFO(game_socket_target,
                        "Game socket to {}: connecting directly, its WebSocket proxy {} being given up ({})", game,
                        route->url.href(), skip->reason);
        } else if (std::chrono::duration_cast<std::chrono::seconds>(timeout).count() < 2) {
            // The test cuts to whole seconds: 1999 ms counts as 1 and goes direct, while 2000 ms
            // still gets a proxy attempt of 1 s.
            const std::string reason =
                fmt::format("the game's {} s timeout leaves it too little time",
                            pennon_socket_end::seconds_text(std::chrono::duration<double>(timeout).count()));
            PENNON_INFO(game_socket_target,
                        "Game socket to {}: connecting directly without trying its WebSocket proxy {}: {}", game,
                        route->url.href(), reason);
        } else {
            auto opened = co_await capped(proxy_limit(timeout), route->url);
            if (opened) {
                PENNON_INFO(game_socket_target, "Game socket to {}: connected through the WebSocket proxy {}", game,
                            route->url.href());
                // When the report can't be delivered, nobody is left to use the socket, so it is
                // closed instead of carried.
                if (!tcp::send_action(actions, SocketOpened{key, ConnectOutcome::Connected})) {
                    co_await opened->socket->close();
                    co_return;
                }
                co_await pennon_socket_proxy::carry(std::move(*opened), key, inbox, std::move(actions),
                                                    settings.proxies, *route, game);
                co_return;
            }
            // The player hears nothing of this failure yet, as the direct connection may still
            // succeed.
            failure = ProxyFailure{*route, attempt_text(opened.error())};
        }
    }

    // 7. Directly, with what is left of the time-out.
    const auto deadline = start + timeout;
    // The deadline counts from before the proxy attempt: with an 8 s time-out, an attempt that
    // used its full 4 s leaves about 4 s here.
    auto connected = co_await tcp::connect_tcp(host, port, deadline);
    auto failed_too = [&] {
        if (failure)
            PENNON_INFO(game_socket_target,
                        "Game socket to {}: its WebSocket proxy {} failed too ({}); the network looks down, so the "
                        "proxy isn't given up",
                        game, failure->route.url.href(), failure->text);
    };
    if (!connected) {
        if (connected.error().timed_out()) {
            PENNON_WARN(game_socket_target, "Connection to {}:{} timed out", host, port);
            failed_too();
            (void)tcp::send_action(actions, SocketOpened{key, ConnectOutcome::TimedOut});
        } else {
            PENNON_WARN(game_socket_target, "Failed to connect to {}:{}, error: {}", host, port,
                        connected.error().text);
            failed_too();
            (void)tcp::send_action(actions, SocketOpened{key, ConnectOutcome::Failed});
        }
        co_return;
    }
    // The direct connection worked, so the network is up and the fault lies with the proxy. Giving
    // it up lets later sockets skip the wait.
    if (failure) settings.proxies->give_up(failure->route, game, failure->text);
    // A failure here is only logged; the connection is used all the same.
    if (auto kept = tcp::keep_alive(connected->native_handle()); !kept)
        PENNON_WARN(game_socket_target, "Couldn't keep the connection to {}:{} checked: {}", host, port,
                    kept.error().text);
    if (!tcp::send_action(actions, SocketOpened{key, ConnectOutcome::Connected})) co_return;
    co_await carry_direct(std::move(*connected), key, inbox, std::move(actions), game);
}

}  // namespace

// Half the time-out always stays for the direct connection: 4 s gives 2 s, 30 s gives 5 s.
std::chrono::nanoseconds proxy_limit(std::chrono::nanoseconds timeout) {
    return std::min<std::chrono::nanoseconds>(timeout, std::chrono::seconds(10)) / 2;
}

void connect_game_socket(const GameSocketSettings& settings, std::string host, std::uint16_t port,
                         std::chrono::milliseconds timeout, pennon_core::SocketKey key,
                         pennon::ChannelReceiver<std::vector<std::uint8_t>> outgoing,
                         pennon_core::SocketActionSender actions) {
    const std::string game = fmt::format("{}:{}", host, port);
    // The entry has to equal "host:port" as formatted here, letter case included. A listed game
    // skips the mode altogether, even Deny.
    const bool listed = settings.allow.contains(game);
    std::shared_ptr<pennon::Future<bool>> asked;
    if (!listed) {
        switch (settings.mode) {
            // With asked left null, the task goes straight on to connecting.
            case pennon_desktop::SocketMode::Allow: break;
            case pennon_desktop::SocketMode::Deny:
                (void)tcp::send_action(actions, SocketOpened{key, ConnectOutcome::Failed});
                PENNON_WARN(game_socket_target, "SWF tried to open a socket, but opening a socket is not allowed");
                return;
            case pennon_desktop::SocketMode::Ask:
                // Put on this (the player's) thread; the answer is awaited on the socket's.
                if (!settings.interface) {
                    (void)tcp::send_action(actions, SocketOpened{key, ConnectOutcome::Failed});
                    // With no interface there is nobody to ask, which counts as a refusal; no
                    // thread is started.
                    return;
                }
                asked = std::make_shared<pennon::Future<bool>>(settings.interface->ask_socket_access(host, port));
                break;
        }
    }
    // The closure below captures by copy, so the receiver goes in behind a shared pointer, as the
    // pending answer does.
    auto receiver = std::make_shared<pennon::ChannelReceiver<std::vector<std::uint8_t>>>(std::move(outgoing));
    tcp::spawn_socket_thread("pennon-socket", [=]() mutable {
        return game_socket_task(settings, host, port, timeout, key, asked, receiver, actions);
    });
}

}  // namespace pennon_navigator
