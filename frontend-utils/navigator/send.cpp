/*
 * Turns a player's request into an HTTP request and drives one or two attempts at it.
 * `build_request` checks every header first, so a bad one fails before anything is sent. `send`
 * then starts the first attempt and, depending on how it ends or how long it stays silent, starts
 * a second on the `fresh` client. The small awaitables poll attempts that live in the coroutine's
 * frame, and each result stays in its `Attempt`, so one awaitable can take over from another
 * without losing an answer.
 */
#include "frontend-utils/navigator/send.hpp"

#include <array>

#include "base/log.hpp"
#include "base/text.hpp"
#include "base/try.hpp"
#include "frontend-utils/navigator/fetch/error_message.hpp"
#include "frontend-utils/navigator/timers.hpp"

namespace pennon_navigator {
namespace {

using pennon_core::ErrorResponse;
using pennon_core::LoadError;
using pennon_platform::Instant;

constexpr std::array<std::string_view, 15> listed_kinds = {"swf", "xml", "json", "txt", "png", "jpg", "jpeg", "gif",
                                                           "bmp", "mp3", "wav",  "flv", "mp4", "ttf", "otf"};

// Setting bit 0x20 folds 'A' to 'Z' onto 'a' to 'z', so one range covers both. Spaces, colons,
// control bytes and bytes from 128 up are refused.
bool token_char(unsigned char c) {
    if (c >= '0' && c <= '9') return true;
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool valid_name(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!token_char(static_cast<unsigned char>(c))) return false;
    return true;
}

// Tab is the one control byte let through. Refusing CR and LF keeps a value from ending its header
// line and starting another. An empty value and bytes from 128 up pass.
bool valid_value(std::string_view value) {
    for (char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 32 && u != '\t') || u == 127) return false;
    }
    return true;
}

// One attempt and, once it ended, what it gave.
struct Attempt {
    pennon::Future<Answer> future;
    std::optional<Answer> result;
    Instant start;

    // Once a result is stored, later calls return true without polling the finished future again.
    // True means ended, with an answer or with an error.
    bool poll_once(const pennon::Waker& w) {
        if (result) return true;
        auto p = future.poll(w);
        if (!p.is_ready()) return false;
        result.emplace(p.take());
        future = {};
        return true;
    }
};

// The attempt is polled before the deadline, so an answer that is ready when the time runs out
// still counts. False means the deadline passed; the attempt is still running and can be polled
// further.
struct FirstOrDeadline {
    Attempt& first;
    Sleep& deadline;
    pennon::Poll<bool> poll(const pennon::Waker& w) {
        if (first.poll_once(w)) return true;
        if (deadline.poll(w).is_ready()) return false;
        return pennon::pending;
    }
};

// Both are polled on every call, even when `a` has ended, so `w` is handed to each one still
// running. If both end in the same poll, `b` keeps its result and the next wait on it returns at
// once. A null attempt is skipped.
struct OneOf {
    Attempt* a;
    Attempt* b;
    // The first to end, polling `a` first.
    pennon::Poll<int> poll(const pennon::Waker& w) {
        const bool da = a && a->poll_once(w);
        const bool db = b && b->poll_once(w);
        if (da) return 0;
        if (db) return 1;
        return pennon::pending;
    }
};

struct Alone {
    Attempt& a;
    pennon::Poll<bool> poll(const pennon::Waker& w) {
        if (a.poll_once(w)) return true;
        return pennon::pending;
    }
};

// Only a request error that isn't a timeout earns a second attempt; any other goes straight to the
// player.
bool curable(const HttpError& e) { return !e.is_timeout() && e.kind == HttpError::Kind::Request; }

}  // namespace

// Only the path counts, never the query: "/movies/Hero.SWF" gives "SWF" and passes, while
// "/a.b/file" has no dot in its last segment and fails.
bool is_listed_kind(const pennon_url::Url& url) {
    if (url.has_opaque_path()) return false;
    const std::string path = url.path();
    if (!path.starts_with("/")) return false;
    const std::string_view last = std::string_view(path).substr(path.rfind('/') + 1);
    const auto dot = last.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view ext = last.substr(dot + 1);
    if (ext.size() > 15) return false;
    for (std::string_view k : listed_kinds) {
        if (pennon::equals_ignoring_ascii_case(ext, k)) return true;
    }
    return false;
}

std::expected<HttpRequest, ErrorResponse> build_request(const pennon_core::Request& request, const pennon_url::Url& url,
                                                        const Validators* entry) {
    HttpRequest out;
    out.post = request.method == pennon_core::NavigationMethod::Post;
    out.url = url;
    // The refusal takes the shape of an `HttpError`, so its text is made by the same
    // `error_message` as that of a failed transfer.
    auto fail = [&](const char* why) {
        HttpError err{HttpError::Kind::Builder, fmt::format("builder error for url ({})", url.href()), {why}};
        return std::unexpected(
            ErrorResponse{url.href(), LoadError(LoadError::Kind::FetchError, fetch::error_message(err))});
    };
    for (const auto& [name, value] : request.headers) {
        if (!valid_name(name)) return fail("invalid HTTP header name");
        if (!valid_value(value)) return fail("failed to parse header value");
        out.headers.emplace_back(name, value);
    }
    // The validators are appended after the player's own headers and pass the same value check.
    if (entry) {
        if (entry->etag) {
            if (!valid_value(*entry->etag)) return fail("failed to parse header value");
            out.headers.emplace_back("If-None-Match", *entry->etag);
        }
        if (entry->last_modified) {
            if (!valid_value(*entry->last_modified)) return fail("failed to parse header value");
            out.headers.emplace_back("If-Modified-Since", *entry->last_modified);
        }
    }
    if (request.body) {
        if (!valid_value(request.body->second)) return fail("failed to parse header value");
        out.headers.emplace_back("Content-Type", request.body->second);
        out.body = request.body->first;
    } else {
        // Without a body the header is still added, with an empty value.
        out.headers.emplace_back("Content-Type", "");
    }
    return out;
}

// A failed connection is logged here because the `InvalidDomain` error carries only the URL, and
// the cause would be lost. Other errors carry their message and aren't logged here.
ErrorResponse send_error(const HttpError& error, const std::string& url_text) {
    if (error.is_connect()) {
        PENNON_WARN(log_target, "Couldn't connect to load {}: {}", fetch::logged(url_text),
                    fetch::error_message(error));
        return ErrorResponse{url_text, LoadError(LoadError::Kind::InvalidDomain, url_text)};
    }
    return ErrorResponse{url_text, LoadError(LoadError::Kind::FetchError, fetch::error_message(error))};
}

pennon::Future<std::expected<Sent, ErrorResponse>> send(Clients clients, pennon_core::Request request,
                                                        pennon_url::Url url, std::optional<Validators> entry) {
    using fetch::duration_text;
    const std::string url_text = url.href();
    const std::string shown(fetch::logged(url_text));
    const std::string host = url.host().value_or("");
    auto built = PENNON_CO_TRY(build_request(request, url, entry ? &*entry : nullptr));
    std::optional<HttpRequest> copy;
    // Copied now because `built` is moved into the first attempt. A POST gets no copy, since
    // sending it twice could make the server act twice.
    if (request.method == pennon_core::NavigationMethod::Get && clients.fresh) copy = built;
    const Instant start = pennon_platform::now();
    const bool listed = is_listed_kind(url);

    Attempt first{clients.client->execute(std::move(built)), std::nullopt, start};
    bool in_time = true;
    // A GET of another kind waits without this deadline, but its copy can still be sent if the
    // first attempt breaks.
    if (copy && listed) {
        Sleep deadline(start + first_answer_deadline);
        in_time = co_await FirstOrDeadline{first, deadline};
    } else {
        co_await Alone{first};
    }

    if (in_time) {
        Answer& r = *first.result;
        if (r) {
            std::optional<Retry> retry;
            if (copy && listed) {
                // Built anew without the validators, which `copy` may hold: a conditional request
                // could be answered 304 with no body, of no use to a download that starts over.
                auto again = PENNON_CO_TRY(build_request(request, url, nullptr));
                retry = Retry{std::move(again), clients.fresh};
            }
            co_return Sent{std::move(*r), std::move(retry), pennon_platform::now() - start};
        }
        const HttpError& e = r.error();
        if (!copy || !curable(e)) co_return std::unexpected(send_error(e, url_text));
        PENNON_WARN(log_target,
                    "Loading {} (host {}) failed after {} before an answer: {}; asking again on a new connection",
                    shown, host, duration_text(pennon_platform::now() - start), fetch::error_message(e));
        Attempt second{clients.fresh->execute(std::move(*copy)), std::nullopt, pennon_platform::now()};
        co_await Alone{second};
        Answer& r2 = *second.result;
        if (r2) {
            PENNON_WARN(log_target, "Loading {}: the second attempt answered after {} ({})", shown,
                        duration_text(pennon_platform::now() - second.start), r2->version());
            // No `Retry` this time, as the spare request is used up.
            co_return Sent{std::move(*r2), std::nullopt, pennon_platform::now() - second.start};
        }
        PENNON_WARN(log_target, "Loading {} failed again: {}", shown, fetch::error_message(r2.error()));
        co_return std::unexpected(send_error(r2.error(), url_text));
    }

    PENNON_WARN(log_target,
                "Loading {} (host {}): no answer after {}, 0 bytes received; asking again on a new connection", shown,
                host, duration_text(pennon_platform::now() - start));
    // `copy` is set here, because only the branch that requires it can clear `in_time`. The first
    // attempt keeps running beside this one.
    Attempt second{clients.fresh->execute(std::move(*copy)), std::nullopt, pennon_platform::now()};
    Attempt* live[2] = {&first, &second};
    const char* names[2] = {"first", "second"};
    int failed = -1;
    for (;;) {
        // While neither has failed, `OneOf` returns the index directly. After a failure it gets
        // the other attempt alone and returns 0, which the comma drops in favour of the real
        // index: with `failed` 0 the wait is on live[1] and `which` becomes 1.
        const int which =
            failed < 0 ? co_await OneOf{live[0], live[1]} : (co_await OneOf{live[1 - failed], nullptr}, 1 - failed);
        Attempt& a = *live[which];
        Answer& r = *a.result;
        if (r) {
            PENNON_WARN(log_target, "Loading {}: the {} attempt answered first, after {} ({})", shown, names[which],
                        duration_text(pennon_platform::now() - start), r->version());
            // `after` counts from the winner's own start, unlike the log line above. A second
            // attempt begun at 8 s that answers at 10 s reports 2 s.
            Sent sent{std::move(*r), std::nullopt, pennon_platform::now() - a.start};
            // The other attempt is dropped with this frame, which aborts it.
            co_return sent;
        }
        // The second failure ends the race, and its error is the one the player gets; the earlier
        // one is only in the log.
        if (failed >= 0) {
            PENNON_WARN(log_target, "Loading {} failed on both attempts after {}: {}", shown,
                        duration_text(pennon_platform::now() - start), fetch::error_message(r.error()));
            co_return std::unexpected(send_error(r.error(), url_text));
        }
        PENNON_WARN(log_target, "Loading {}: the {} attempt failed after {}: {}; waiting for the other", shown,
                    names[which], duration_text(pennon_platform::now() - start), fetch::error_message(r.error()));
        failed = which;
    }
}

}  // namespace pennon_navigator
