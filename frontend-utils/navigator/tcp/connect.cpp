/*
 * Resolves a host and races connection attempts to its addresses, returning the first socket to
 * connect. A literal address skips the lookup; otherwise the lookup runs on the blocking pool and
 * posts its result back to the coroutine's executor. Lookup and connect handlers write into one
 * shared state and notify its signal, and the loop in connect_tcp wakes, rechecks that state and
 * decides whether to start another attempt, return or wait.
 */
#include "frontend-utils/navigator/tcp/connect.hpp"

#include <fmt/format.h>
#include <netdb.h>
#include <boost/asio/post.hpp>

#include <atomic>
#include <deque>
#include <memory>
#include <random>

#include "frontend-utils/navigator/runtime.hpp"

namespace pennon_navigator::tcp {
namespace connect_detail {

// Held by both the pending list and its connect handler, so the socket and result outlive
// whichever lets go first.
struct Attempt {
    explicit Attempt(const asio::any_io_executor& ex) : socket(ex) {}
    Socket socket;
    bool finished = false;
    boost::system::error_code result;
};

// What the loop and the completion handlers share; handlers may outlive the loop.
struct ConnectState {
    explicit ConnectState(const asio::any_io_executor& ex) : signal(ex) {}
    Signal signal;
    std::vector<std::shared_ptr<Attempt>> pending;
    std::optional<std::expected<std::vector<asio::ip::address>, IoError>> resolved;
};

// Closing makes outstanding connects complete with an error; their handlers still own the attempt
// and the state, so clearing the list here is fine. A winner must be taken out of the list before
// this call, or its socket would be closed too.
void close_pending(ConnectState& state) {
    for (auto& a : state.pending) {
        boost::system::error_code ignored;
        a->socket.close(ignored);
    }
    state.pending.clear();
}

IoError timed_out_error() { return IoError{asio::error::timed_out, ""}; }

}  // namespace connect_detail

namespace {
// One count for the whole process, atomic because connects may run on several threads; it is never
// reset.
std::atomic<std::uint64_t> tcp_attempts_started{0};
}  // namespace

using namespace connect_detail;

std::uint64_t attempts_started() { return tcp_attempts_started.load(); }

std::expected<std::vector<asio::ip::address>, IoError> system_resolve(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type, getaddrinfo may list the same address once per type, and each would
    // become a separate attempt.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0) {
        const boost::system::error_code code(rc, asio::error::get_netdb_category());
        return std::unexpected(
            IoError{code, fmt::format("failed to look up address information: {}", gai_strerror(rc))});
    }
    std::vector<asio::ip::address> out;
    for (addrinfo* p = found; p; p = p->ai_next) {
        if (p->ai_family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(p->ai_addr);
            asio::ip::address_v4::bytes_type b;
            std::memcpy(b.data(), &in->sin_addr, 4);
            out.emplace_back(asio::ip::address_v4(b));
        } else if (p->ai_family == AF_INET6) {
            const auto* in6 = reinterpret_cast<const sockaddr_in6*>(p->ai_addr);
            asio::ip::address_v6::bytes_type b;
            std::memcpy(b.data(), &in6->sin6_addr, 16);
            // The scope id is kept because a link-local IPv6 address cannot be reached without its
            // interface.
            out.emplace_back(asio::ip::address_v6(b, in6->sin6_scope_id));
        }
    }
    ::freeaddrinfo(found);
    return out;
}

// With addresses A(v6), B(v6), C(v4), the first family is v6 and the order is A, C, B. Once the
// shorter list runs out, the rest of the longer one follows; no addresses give an empty order.
std::vector<Endpoint> attempt_order(const std::vector<asio::ip::address>& addresses, std::uint16_t port) {
    std::vector<Endpoint> first;
    std::vector<Endpoint> other;
    if (addresses.empty()) return {};
    const bool v6 = addresses.front().is_v6();
    for (const auto& a : addresses) (a.is_v6() == v6 ? first : other).emplace_back(a, port);
    std::vector<Endpoint> out;
    for (std::size_t i = 0; i < std::max(first.size(), other.size()); ++i) {
        if (i < first.size()) out.push_back(first[i]);
        if (i < other.size()) out.push_back(other[i]);
    }
    return out;
}

Task<std::expected<Socket, IoError>> connect_tcp(std::string host, std::uint16_t port,
                                                 std::optional<pennon_platform::Instant> deadline, Resolver resolver) {
    const auto ex = co_await asio::this_coro::executor;
    auto state = std::make_shared<ConnectState>(ex);

    boost::system::error_code literal_error;
    const auto literal = asio::ip::make_address(host, literal_error);
    if (!literal_error) {
        state->resolved.emplace(std::vector<asio::ip::address>{literal});
    } else {
        // The result is posted to ex rather than stored from the pool thread, so the unlocked
        // state is touched on the executor only. If the deadline passes first, the closures keep
        // the state alive and a late result lands there unread.
        run_blocking([state, ex, host, resolver = std::move(resolver)] {
            auto found = resolver(host);
            asio::post(ex, [state, found = std::move(found)]() mutable {
                state->resolved.emplace(std::move(found));
                state->signal.notify();
            });
        });
        // A loop, since a wake may come from the deadline as well as from the result.
        while (!state->resolved) {
            if (reached(deadline)) co_return std::unexpected(timed_out_error());
            co_await wait_on(state->signal, deadline);
        }
    }
    if (!state->resolved->has_value()) co_return std::unexpected(state->resolved->error());

    std::deque<Endpoint> candidates;
    for (auto& e : attempt_order(**state->resolved, port)) candidates.push_back(e);
    std::optional<IoError> last_error;
    thread_local std::mt19937 coin(std::random_device{}());

    for (;;) {
        if (!candidates.empty()) {
            auto attempt = std::make_shared<Attempt>(ex);
            const Endpoint to = candidates.front();
            candidates.pop_front();
            ++tcp_attempts_started;
            state->pending.push_back(attempt);
            attempt->socket.async_connect(to, [state, attempt](const boost::system::error_code& ec) {
                attempt->finished = true;
                attempt->result = ec;
                state->signal.notify();
            });
        }
        // Counted afresh from each pass of the outer loop, and empty when no candidate is left.
        // With three candidates, the first starts at 0 ms and the second at 250 ms; if one fails
        // at 300 ms, the third starts then instead of at 500 ms.
        const auto next_start =
            candidates.empty() ? std::optional<pennon_platform::Instant>{}
                               : std::optional<pennon_platform::Instant>{pennon_platform::now() + attempt_head_start};
        for (;;) {
            // Reached when every attempt has failed, which gives the error of the failure handled
            // last, or when the lookup succeeded with no usable address.
            if (state->pending.empty() && candidates.empty()) {
                if (last_error) co_return std::unexpected(*last_error);
                co_return std::unexpected(
                    IoError{boost::system::errc::make_error_code(boost::system::errc::no_such_file_or_directory),
                            fmt::format("{} has no address", host)});
            }
            // Either may be looked at first when both are ready.
            const bool timer_first = (coin() & 1) != 0;
            const bool timer_due = next_start && reached(next_start);
            // Leaving here does not lose a finished attempt: it stays in the pending list and is
            // found on a later pass.
            if (timer_first && timer_due) break;
            std::shared_ptr<Attempt> done;
            for (auto& a : state->pending)
                if (a->finished) {
                    done = a;
                    break;
                }
            if (done) {
                // Removed before close_pending, which would otherwise close the winning socket.
                std::erase(state->pending, done);
                if (!done->result) {
                    close_pending(*state);
                    co_return std::move(done->socket);
                }
                last_error = IoError::of(done->result);
                break;  // the next candidate starts at once
            }
            if (timer_due) break;
            // Tested after finished attempts, so a connection already made is still returned when
            // the deadline has passed.
            if (reached(deadline)) {
                close_pending(*state);
                co_return std::unexpected(timed_out_error());
            }
            std::optional<pennon_platform::Instant> wake = next_start;
            // Sleeps until the earlier of the next start and the deadline; a completed connect
            // wakes it sooner through the signal.
            if (deadline && (!wake || *deadline < *wake)) wake = deadline;
            co_await wait_on(state->signal, wake);
        }
    }
}

}  // namespace pennon_navigator::tcp
