#pragma once
// Sending a player's request: a GET keeps a copy ready, sent on a new
// connection when the first attempt of a listed file kind stays silent for
// 8 s (both then race) or when its connection breaks before the answer.
#include <expected>
#include <memory>
#include <optional>

#include "base/future.hpp"
#include "core/backend/navigator.hpp"
#include "frontend-utils/navigator/http_client.hpp"
#include "platform/clock.hpp"

namespace pennon_navigator {

inline constexpr std::string_view log_target = "pennon_frontend_utils::backends::navigator";
inline constexpr std::chrono::seconds first_answer_deadline{8};

struct Clients {
    std::shared_ptr<HttpClient> client;
    std::shared_ptr<HttpClient> fresh;  // none: no request is ever sent twice
};

// The request that downloads a body again, and the client that sends it.
struct Retry {
    HttpRequest request;
    std::shared_ptr<HttpClient> client;
};

struct Sent {
    HttpResponse response;
    std::optional<Retry> retry;
    pennon_platform::Duration after{};
};

// Validators of a kept copy that make a request conditional.
struct Validators {
    std::optional<std::string> etag, last_modified;
};

// The path's last segment ends in one of the fifteen listed extensions.
bool is_listed_kind(const pennon_url::Url& url);

std::expected<HttpRequest, pennon_core::ErrorResponse> build_request(const pennon_core::Request& request,
                                                                     const pennon_url::Url& url,
                                                                     const Validators* entry = nullptr);

pennon_core::ErrorResponse send_error(const HttpError& error, const std::string& url_text);

pennon::Future<std::expected<Sent, pennon_core::ErrorResponse>> send(Clients clients, pennon_core::Request request,
                                                                     pennon_url::Url url,
                                                                     std::optional<Validators> entry = std::nullopt);

}  // namespace pennon_navigator
