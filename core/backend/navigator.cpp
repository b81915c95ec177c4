/*
 * Holds the shared parts of the navigator interface and the null navigator that serves local
 * files. A load passed to spawn_future is wrapped so that its error ends in the log, then queued
 * on the executor's deque, where it moves only when run() polls it. The navigator has just a weak
 * reference to that deque, so the executor decides how long queued tasks live. The socket defaults
 * here answer with failure, for navigators that don't override them.
 */
#include "core/backend/navigator.hpp"
#include "core/backend/null_navigator.hpp"

#include <fmt/format.h>

#include <cctype>

#include "base/log.hpp"
#include "base/quoted.hpp"
#include "base/text.hpp"
#include "memory/alloc_admission.hpp"

namespace pennon_core {

std::string LoadError::display() const {
    switch (kind_) {
        case Kind::Cancelled: return "Load cancelled";
        case Kind::HttpNotOk:
            return fmt::format("HTTP Status is not OK: {} status: {} redirected: {} length: {}", payload_, http_.status,
                               http_.redirected, http_.length);
        case Kind::InvalidDomain: return "Domain resolution failure: " + payload_;
        case Kind::BlockedHost: return "Blocked host: " + payload_;
        case Kind::InvalidSwf: return "Invalid SWF: " + payload_;
        case Kind::InvalidBitmap: return "Invalid bitmap";
        case Kind::InvalidSound: return "Invalid sound: " + payload_;
        case Kind::UnexpectedData: return "Unexpected content of type " + payload_;
        case Kind::FetchError: return "Could not fetch: " + pennon::debug_quoted(payload_);
        case Kind::Avm1Error: return "Error running avm1 script: " + payload_;
        case Kind::IoError: return "System I/O error: " + payload_;
        case Kind::ParseIntError: return "Cannot parse integer value: " + payload_;
        case Kind::SecurityViolation: return "Security sandbox violation: " + payload_;
    }
    // Reached only by a kind outside the enumerators, since each case above returns.
    return payload_;
}

LoadError LoadError::http_not_ok(std::string url, std::uint16_t status, bool redirected, std::uint64_t length) {
    LoadError error(Kind::HttpNotOk, std::move(url));
    error.http_ = Http{status, redirected, length};
    return error;
}

void NavigatorBackend::navigate_to_url_normalized(const std::string& url, const std::string& target,
                                                  const std::optional<NavigationForm>& form) {
    // Only the comparison ignores case: "Blank" becomes "_blank", while "MyWindow" goes on with
    // its letters unchanged.
    const std::string lower = pennon::ascii_lowercase(target);
    navigate_to_url(url, lower == "blank" || lower == "_blank" ? std::string("_blank") : target, form);
}

void NavigatorBackend::connect_socket(std::string, std::uint16_t, std::chrono::milliseconds, SocketKey key,
                                      pennon::ChannelReceiver<std::vector<std::uint8_t>>, SocketActionSender actions) {
    (void)actions.send(SocketOpened{key, ConnectOutcome::Failed});
}

pennon::Future<std::expected<std::string, LoadError>> NavigatorBackend::fetch_socket_policy(std::string host,
                                                                                            std::uint16_t port,
                                                                                            std::chrono::milliseconds) {
    co_return std::unexpected(LoadError(LoadError::Kind::IoError, fmt::format("no socket to {}:{}", host, port)));
}

// Tasks are polled with an empty waker, so nothing signals that one can go on; a pending task
// advances only when the caller runs the executor again.
std::size_t NullExecutor::run() {
    std::size_t finished = 0;
    // Tasks spawned while running wait for the next run.
    Queue tasks = std::exchange(*queue_, {});
    for (auto& task : tasks) {
        // A pending task goes behind whatever was spawned before it in this run: if A spawns C and
        // stays pending, the queue is C, A.
        if (task.poll(pennon::Waker{}).is_ready()) ++finished;
        else queue_->push_back(std::move(task));
    }
    return finished;
}

bool admits_local_body(std::uint64_t bytes) {
    // 1,048,575 bytes pass without asking; 1,048,576 is the first size put to the memory
    // admission.
    if (bytes < (std::uint64_t{1} << 20)) return true;
    return pennon_memory::alloc_admission::admits_weighed(bytes, pennon_memory::alloc_admission::Kind::Needed,
                                                          "a local file's body");
}

pennon::Future<FetchResult> NullNavigatorBackend::fetch(Request request) {
    return fetch_path(*this, "NullNavigatorBackend", request.url, admits_);
}

std::expected<pennon_url::Url, pennon_url::ParseError> NullNavigatorBackend::resolve_url(const std::string& url) {
    // With base /a/b, "c.swf" resolves to /a/b/c.swf; without the added slash, "b" would count as
    // a file name and be replaced, giving /a/c.swf. An absolute `url` ignores the base.
    if (auto base = url_from_file_path(base_)) {
        // One empty segment, so that names resolve inside the folder.
        auto folder = pennon_url::Url::parse(base->href() + "/");
        if (folder) {
            if (auto joined = pennon_url::Url::parse(url, &*folder)) return pre_process_url(std::move(*joined));
        }
    }
    // Without a usable base only an absolute URL parses; a relative one gives the parse error to
    // the caller.
    auto alone = pennon_url::Url::parse(url);
    if (!alone) return alone;
    return pre_process_url(std::move(*alone));
}

namespace {

// Takes the future by value so that the coroutine's frame owns it for as long as the load is
// pending.
pennon::Future<void> logged(pennon::Future<LoadResult> future) {
    LoadResult result = co_await future;
    if (!result)
        PENNON_ERROR("pennon_core::backend::navigator", "Asynchronous error occurred: {}", result.error().display());
}

}  // namespace

void NullNavigatorBackend::spawn_future(pennon::Future<LoadResult> future) {
    // The locked pointer also keeps the deque alive during the push.
    if (auto queue = spawner_.lock()) queue->push_back(logged(std::move(future)));
}

}  // namespace pennon_core
