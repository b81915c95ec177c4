#pragma once
// A navigator whose sockets the test plays the other end of: each connect is
// kept with its outgoing channel and action sender. Fetches fail; spawned
// jobs are kept (and noted in the shared log) for the test to poll. Socket
// policy questions get the answers the test lists by "host:port" (none
// listed: nothing listens there), and each is noted.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/backend/navigator.hpp"

namespace pennon_core::net_testing {

struct FakeConnection {
    std::string host;
    std::uint16_t port = 0;
    std::chrono::milliseconds timeout{0};
    SocketKey key;
    pennon::ChannelReceiver<std::vector<std::uint8_t>> outgoing;
    SocketActionSender actions;
};

struct FakeNet {
    std::vector<FakeConnection> connections;
    std::vector<pennon::Future<LoadResult>> spawned;
    std::function<void(std::string)> note;
    std::map<std::string, std::string> socket_policies;
    std::vector<std::string> policy_requests;
    // Polls the spawned jobs, those they spawn among them, until none moves.
    void run_spawned() {
        for (bool moved = true; moved;) {
            moved = false;
            for (std::size_t i = 0; i < spawned.size(); ++i) {
                if (!spawned[i].valid()) continue;
                if (spawned[i].poll(pennon::Waker{}).is_ready()) {
                    spawned[i] = pennon::Future<LoadResult>();
                    moved = true;
                }
            }
        }
    }
};

// The test owns the net: a spawned job holds the player, which holds this
// navigator, so a navigator that owned the net would keep the three alive.
class FakeNavigator final : public NavigatorBackend {
public:
    explicit FakeNavigator(const std::shared_ptr<FakeNet>& net) : net_(net) {}
    void navigate_to_url(const std::string&, const std::string&, const std::optional<NavigationForm>&) override {}
    pennon::Future<FetchResult> fetch(Request request) override {
        if (auto net = net_.lock(); net && net->note) net->note("fetch " + request.url);
        return refuse(request.url);
    }
    std::expected<pennon_url::Url, pennon_url::ParseError> resolve_url(const std::string& url) override {
        return pennon_url::Url::parse(url);
    }
    void spawn_future(pennon::Future<LoadResult> future) override {
        auto net = net_.lock();
        if (!net) return;
        if (net->note) net->note("spawn");
        net->spawned.push_back(std::move(future));
    }
    void connect_socket(std::string host, std::uint16_t port, std::chrono::milliseconds timeout, SocketKey key,
                        pennon::ChannelReceiver<std::vector<std::uint8_t>> outgoing,
                        SocketActionSender actions) override {
        if (auto net = net_.lock())
            net->connections.push_back(
                FakeConnection{std::move(host), port, timeout, key, std::move(outgoing), std::move(actions)});
    }

    pennon::Future<std::expected<std::string, LoadError>> fetch_socket_policy(std::string host, std::uint16_t port,
                                                                              std::chrono::milliseconds) override {
        const std::string where = fmt::format("{}:{}", host, port);
        std::optional<std::string> answer;
        if (auto net = net_.lock()) {
            net->policy_requests.push_back(where);
            if (auto it = net->socket_policies.find(where); it != net->socket_policies.end()) answer = it->second;
        }
        return policy_answer(std::move(answer), where);
    }

private:
    static pennon::Future<std::expected<std::string, LoadError>> policy_answer(std::optional<std::string> answer,
                                                                               std::string where) {
        if (!answer) co_return std::unexpected(LoadError(LoadError::Kind::IoError, "nothing listens at " + where));
        co_return std::move(*answer);
    }
    static pennon::Future<FetchResult> refuse(std::string url) {
        co_return std::unexpected(ErrorResponse{url, LoadError(LoadError::Kind::FetchError, "refused")});
    }
    std::weak_ptr<FakeNet> net_;
};

}  // namespace pennon_core::net_testing
