/*
 * Wraps one navigator in another. RecordingNavigator owns the inner navigator alone and shares a
 * Recorder with its other holders. Page navigation, URL handling, futures and socket policy
 * requests pass straight to the inner navigator, with nothing handed to the recorder on the way.
 * Only fetch and connect_socket are not forwarded inline.
 */
#pragma once
// A navigator that records: every fetch and game socket goes through the
// wrapped navigator unchanged, and what came back is logged with the
// process's recorder.
#include <memory>

#include "core/backend/navigator.hpp"
#include "frontend-utils/navigator/session/recorder.hpp"

namespace pennon_navigator::session {

class RecordingNavigator final : public pennon_core::NavigatorBackend {
public:
    RecordingNavigator(std::unique_ptr<pennon_core::NavigatorBackend> inner, std::shared_ptr<Recorder> recorder)
        : inner_(std::move(inner)), recorder_(std::move(recorder)) {}

    // Navigation still takes effect while recording, unlike in ReplayNavigator, where the same
    // call does nothing.
    void navigate_to_url(const std::string& url, const std::string& target,
                         const std::optional<pennon_core::NavigationForm>& form) override {
        inner_->navigate_to_url(url, target, form);
    }
    pennon::Future<pennon_core::FetchResult> fetch(pennon_core::Request request) override;
    // A parse error goes back to the caller as the inner navigator gave it.
    std::expected<pennon_url::Url, pennon_url::ParseError> resolve_url(const std::string& url) override {
        return inner_->resolve_url(url);
    }
    void spawn_future(pennon::Future<pennon_core::LoadResult> future) override {
        inner_->spawn_future(std::move(future));
    }
    pennon_url::Url pre_process_url(pennon_url::Url url) override { return inner_->pre_process_url(std::move(url)); }
    // Policy questions are not part of the recorded session.
    pennon::Future<std::expected<std::string, pennon_core::LoadError>> fetch_socket_policy(
        std::string host, std::uint16_t port, std::chrono::milliseconds timeout) override {
        return inner_->fetch_socket_policy(std::move(host), port, timeout);
    }
    void connect_socket(std::string host, std::uint16_t port, std::chrono::milliseconds timeout,
                        pennon_core::SocketKey key, pennon::ChannelReceiver<std::vector<std::uint8_t>> outgoing,
                        pennon_core::SocketActionSender actions) override;

private:
    // Must not be null: the forwarding methods dereference it without a check.
    std::unique_ptr<pennon_core::NavigatorBackend> inner_;
    // Shared, so several navigators can log into one recording, and the recorder lives at least as
    // long as each of them.
    std::shared_ptr<Recorder> recorder_;
};

}  // namespace pennon_navigator::session
