#pragma once
// A navigator that answers from a recorded session: fetches by their strict
// key, then their loose key, after the recorded delay; game sockets get the
// recorded server messages at their recorded offsets. Nothing reaches the
// network and what the movie sends is dropped.
#include <memory>

#include "core/backend/navigator.hpp"
#include "frontend-utils/navigator/session/replay.hpp"

namespace pennon_navigator::session {

class ReplayNavigator final : public pennon_core::NavigatorBackend {
public:
    // `inner` is used only for URLs and for running futures.
    ReplayNavigator(std::unique_ptr<pennon_core::NavigatorBackend> inner, std::shared_ptr<ReplayState> state)
        : inner_(std::move(inner)), state_(std::move(state)) {}

    // No page is opened and no movie restarted during a replay.
    void navigate_to_url(const std::string&, const std::string&,
                         const std::optional<pennon_core::NavigationForm>&) override {}
    pennon::Future<pennon_core::FetchResult> fetch(pennon_core::Request request) override;
    std::expected<pennon_url::Url, pennon_url::ParseError> resolve_url(const std::string& url) override {
        return inner_->resolve_url(url);
    }
    void spawn_future(pennon::Future<pennon_core::LoadResult> future) override {
        inner_->spawn_future(std::move(future));
    }
    pennon_url::Url pre_process_url(pennon_url::Url url) override { return inner_->pre_process_url(std::move(url)); }
    void connect_socket(std::string host, std::uint16_t port, std::chrono::milliseconds timeout,
                        pennon_core::SocketKey key, pennon::ChannelReceiver<std::vector<std::uint8_t>> outgoing,
                        pennon_core::SocketActionSender actions) override;

    const std::shared_ptr<ReplayState>& state() const { return state_; }

private:
    std::unique_ptr<pennon_core::NavigatorBackend> inner_;
    std::shared_ptr<ReplayState> state_;
};

// A recorded body handed out whole or in pieces of at most 64 KiB.
class ReplayResponse final : public pennon_core::SuccessResponse {
public:
    static constexpr std::size_t chunk_size = 65536;
    ReplayResponse(std::string url, std::vector<std::uint8_t> body, std::optional<std::string> encoding,
                   std::uint16_t status, bool redirected)
        : url_(std::move(url)),
          body_(std::move(body)),
          encoding_(std::move(encoding)),
          status_(status),
          redirected_(redirected) {}
    std::string url() const override { return url_; }
    void set_url(std::string url) override { url_ = std::move(url); }
    pennon::Future<pennon_core::BodyResult> body() override;
    std::optional<std::string> text_encoding() const override { return encoding_; }
    std::uint16_t status() const override { return status_; }
    bool redirected() const override { return redirected_; }
    pennon::Future<pennon_core::ChunkResult> next_chunk() override;
    std::expected<std::optional<std::uint64_t>, pennon_core::LoadError> expected_length() override {
        return std::optional<std::uint64_t>(body_.size());
    }

private:
    std::string url_;
    std::vector<std::uint8_t> body_;
    std::optional<std::string> encoding_;
    std::size_t cursor_ = 0;
    std::uint16_t status_ = 0;
    bool redirected_ = false;
};

}  // namespace pennon_navigator::session
