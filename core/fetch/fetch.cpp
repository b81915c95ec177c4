/*
 * Runs a load through the compatibility rules at both ends. Player::fetch applies the request
 * rules, then hands the navigator's future to checked, which applies the response rules to the URL
 * the answer reports. A block at either end comes back as a BlockedHost error.
 */
#include <variant>

#include "core/player/player.hpp"

namespace pennon_core {
namespace {

// Gives Player::fetch, which is no coroutine itself, an error in the same future type as a real
// load.
pennon::Future<FetchResult> failed(ErrorResponse error) { co_return std::unexpected(std::move(error)); }

ErrorResponse blocked_error(const url_rule::Blocked& blocked) {
    return ErrorResponse{blocked.url, LoadError(LoadError::Kind::BlockedHost, blocked.pattern)};
}

// Waits for the host, then applies the rules to the final URL while the
// player still exists.
pennon::Future<FetchResult> checked(pennon::Future<FetchResult> inner, std::weak_ptr<SharedPlayer> weak,
                                    std::uint8_t kind) {
    FetchResult result = co_await inner;
    if (!result) co_return std::move(result);
    UrlRuleResult after = url_rule::Unchanged{};
    // The player is locked only after the wait, so a pending load doesn't keep it alive. If it is
    // gone, the answer passes unchanged.
    if (auto strong = weak.lock()) {
        std::lock_guard lock(strong->mutex);
        after =
            strong->player->compatibility_rules().block_or_rewrite_swf_url((*result)->url(), RuleStage::Response, kind);
    }
    if (const auto* blocked = std::get_if<url_rule::Blocked>(&after))
        co_return std::unexpected(blocked_error(*blocked));
    // Only the URL reported with the answer changes; nothing is loaded again.
    if (auto* rewritten = std::get_if<url_rule::Rewritten>(&after)) (*result)->set_url(std::move(rewritten->url));
    co_return std::move(result);
}

}  // namespace

pennon::Future<FetchResult> Player::fetch(Request request, FetchKind kind) {
    const auto k = static_cast<std::uint8_t>(kind);
    UrlRuleResult before = compatibility_rules_.block_or_rewrite_swf_url(request.url, RuleStage::Request, k);
    // A blocked request returns here, before the navigator is asked.
    if (const auto* blocked = std::get_if<url_rule::Blocked>(&before)) return failed(blocked_error(*blocked));
    if (auto* rewritten = std::get_if<url_rule::Rewritten>(&before)) request.url = std::move(rewritten->url);
    return checked(navigator_->fetch(std::move(request)), self_, k);
}

}  // namespace pennon_core
