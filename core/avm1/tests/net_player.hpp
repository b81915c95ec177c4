#pragma once
// A movie of one frame script in the twins' JavaScript subset, run in a
// headless player whose navigator serves a folder (and records requests),
// with a storage the test keeps between players.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "avm1asm/avm1asm.hpp"
#include "core/avm1/player_side.hpp"
#include "core/avm1/tests/library_twin.hpp"
#include "core/backend/storage.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/loading/tests/map_storage.hpp"
#include "core/loading/tests/test_navigator.hpp"
#include "testlib/files/temp_folder.hpp"

namespace avm1_net_test {

using Files = pennon_loading::testing::StoredFiles;

// The folder navigator, with the far ends of the script sockets kept for
// the test to play.
struct PeerSocket {
    std::string host;
    std::uint16_t port = 0;
    std::chrono::milliseconds timeout{0};
    pennon_core::SocketKey key;
    pennon::ChannelReceiver<std::vector<std::uint8_t>> outgoing;
    pennon_core::SocketActionSender actions;
};

class SocketTestNavigator final : public pennon_core::NavigatorBackend {
public:
    explicit SocketTestNavigator(const std::filesystem::path& folder) : inner(folder) {}
    void navigate_to_url(const std::string& url, const std::string& target,
                         const std::optional<pennon_core::NavigationForm>& form) override {
        inner.navigate_to_url(url, target, form);
    }
    pennon::Future<pennon_core::FetchResult> fetch(pennon_core::Request request) override {
        return inner.fetch(std::move(request));
    }
    std::expected<pennon_url::Url, pennon_url::ParseError> resolve_url(const std::string& url) override {
        return inner.resolve_url(url);
    }
    void spawn_future(pennon::Future<pennon_core::LoadResult> future) override {
        inner.spawn_future(std::move(future));
    }
    // The peers here serve every port to every movie, as a game server's
    // socket policy does.
    pennon::Future<std::expected<std::string, pennon_core::LoadError>> fetch_socket_policy(
        std::string, std::uint16_t, std::chrono::milliseconds) override {
        co_return std::string(
            R"(<cross-domain-policy><allow-access-from domain="*" to-ports="*"/></cross-domain-policy>)");
    }
    void connect_socket(std::string host, std::uint16_t port, std::chrono::milliseconds timeout,
                        pennon_core::SocketKey key, pennon::ChannelReceiver<std::vector<std::uint8_t>> outgoing,
                        pennon_core::SocketActionSender actions) override {
        sockets.push_back(PeerSocket{std::move(host), port, timeout, key, std::move(outgoing), std::move(actions)});
    }

    pennon_loading::testing::TestNavigator inner;
    std::vector<PeerSocket> sockets;
};

using pennon_loading::testing::MapStorage;

class NetPlayer {
public:
    using Options = std::function<void(pennon_loading::testing::HeadlessOptions&)>;

    explicit NetPlayer(const std::string& js, const Options& more = {}, const std::string& movie_name = "movie.swf")
        : dir_("avm1-net") {
        // "@asm" and a line feed first: the rest is assembler text as it is.
        const bool raw = js.rfind("@asm\n", 0) == 0;
        const std::string text = raw ? js.substr(5) : avm1_twin::compile(js);
        auto movie = avm1asm::assemble_movie(".version 8\n" + text);
        EXPECT_TRUE(movie) << (movie ? "" : movie.error().to_string()) << "\n" << text;
        if (!movie) return;
        std::ofstream(dir_.path / movie_name, std::ios::binary)
            .write(reinterpret_cast<const char*>(movie->data()), static_cast<std::streamsize>(movie->size()));
        pennon_loading::testing::HeadlessOptions o;
        o.url = "http://pennon.test/" + movie_name;
        o.navigator = [this] {
            auto n = std::make_unique<SocketTestNavigator>(dir_.path);
            nav_ = n.get();
            return n;
        };
        o.avm1 = [] { return std::make_unique<pennon_core::avm1::PlayerAvm1Side>(); };
        o.trace = [this](std::string_view line) { lines_.emplace_back(line); };
        if (more) more(o);
        auto opened = pennon_loading::testing::Headless::open(o);
        EXPECT_TRUE(opened) << (opened ? "" : opened.error());
        if (opened) h_ = std::move(*opened);
    }

    bool ok() const { return h_ != nullptr; }
    const std::filesystem::path& folder() const { return dir_.path; }
    pennon_loading::testing::TestNavigator& navigator() { return nav_->inner; }
    std::vector<PeerSocket>& sockets() { return nav_->sockets; }
    pennon_loading::testing::Headless& headless() { return *h_; }
    // Frames, with the spawned loads run to where they wait before and after each.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            nav_->inner.run();
            h_->step();
            nav_->inner.run();
        }
    }
    std::string out() const {
        std::string s;
        for (const auto& l : lines_) s += l + "\n";
        return s;
    }

private:
    testlib::TempFolder dir_;
    SocketTestNavigator* nav_ = nullptr;
    std::unique_ptr<pennon_loading::testing::Headless> h_;
    std::vector<std::string> lines_;
};

}  // namespace avm1_net_test
