/*
 * Counts a game socket's traffic in atomics while it runs and turns the counts into one end line
 * when it stops. Event times are kept as an offset from the socket's start plus one, which leaves
 * 0 free to mean that nothing has happened. Two process-wide slots carry text to the host: one
 * hears end lines, the other shows the latest period line until the socket that published it ends.
 */
#include "frontend-utils/socket_end/life.hpp"

#include <fmt/format.h>

#include "base/log.hpp"
#include "frontend-utils/held_input.hpp"
#include "frontend-utils/socket_end/texts.hpp"

namespace pennon_socket_end {
namespace {

std::atomic<std::uint64_t> next_socket_id{1};

// minute_mutex guards minute and the calls to minute_listener. listener is read without a lock, so
// it has to be set before the first socket can end.
struct Slots {
    std::once_flag listener_once;
    std::function<void(const std::string&)> listener;
    std::once_flag minute_once;
    std::function<void(const std::optional<std::string>&)> minute_listener;
    std::mutex minute_mutex;
    std::optional<std::uint64_t> minute;
};

Slots& slots() {
    static Slots s;
    return s;
}

// Joins several lambdas into one visitor. There is no catch-all, so a new alternative in End::why
// fails to compile until words() handles it.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

}  // namespace

std::string End::words() const {
    return std::visit(
        Overloaded{
            [](const FarEndClosed& c) {
                const std::string code = c.code ? fmt::format("{}", *c.code) : std::string("no code");
                if (c.reason.empty()) return fmt::format("the far end closed it (close code {})", code);
                return fmt::format("the far end closed it (close code {}, reason \"{}\")", code, c.reason);
            },
            [](const FarEndEnded&) { return std::string("the far end ended it without a close (end of stream)"); },
            [](const Error& e) { return fmt::format("{} error: {}", e.side, e.words); },
            [](const GameClosed&) { return std::string("the game closed it"); },
            [](const EngineClosed& e) { return fmt::format("the engine closed it: {}", error_words(e.reason)); },
            [](const PlayerGone&) { return std::string("the player stopped listening"); },
        },
        why);
}

Life::Life() : id(next_socket_id.fetch_add(1)), start(pennon_platform::now()) {}

// An event 2 s after the start gives 2001; line() takes the one off again.
std::uint64_t Life::stamp() const {
    const auto now = pennon_platform::now();
    if (now < start) return 1;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count()) + 1;
}

std::uint64_t Life::micros() const {
    const auto now = pennon_platform::now();
    if (now < start) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now - start).count());
}

void Life::received(std::uint64_t n) {
    bytes_in += n;
    ++pieces_in;
    last_in = stamp();
}

void Life::sent(std::uint64_t n) {
    bytes_out += n;
    ++pieces_out;
    last_out = stamp();
}

void Life::add_pong_time(std::uint32_t micros) {
    std::lock_guard lock(mutex_);
    // Once 64 are held, later times are dropped until take_pong_times() empties the list.
    if (pong_times_.size() < 64) pong_times_.push_back(micros);
}

std::vector<std::uint32_t> Life::take_pong_times() {
    std::lock_guard lock(mutex_);
    return std::exchange(pong_times_, {});
}

std::string Life::line(std::chrono::nanoseconds elapsed, std::uint64_t event) {
    if (event == 0) return "never";
    // With 5 s elapsed, event 4001 lies at 4000 ms and reads as "1.0 s ago". An event later than
    // the elapsed time counts as zero age.
    auto age = elapsed - std::chrono::milliseconds(event - 1);
    if (age < std::chrono::nanoseconds::zero()) age = std::chrono::nanoseconds::zero();
    return fmt::format("{} ago", pennon_frontend::held_input::duration_text(age));
}

std::string Life::ended(const std::string& game, const std::string& route, const End& end, bool proxied) {
    const auto now = pennon_platform::now();
    const std::chrono::nanoseconds e = now < start ? std::chrono::nanoseconds::zero() : now - start;
    std::string pong_part;
    if (proxied) {
        const std::uint64_t p = pings.load();
        const std::uint64_t q = pongs.load();
        // The counters are unsigned, so more pongs than pings must be caught before subtracting.
        pong_part =
            fmt::format("; last pong {}, {} unanswered pings of {}", line(e, last_pong.load()), p > q ? p - q : 0, p);
    }
    std::string rtt_part;
    // line_rtt also holds its value plus one, so a measured round trip of 0 still appears.
    if (const auto rtt = line_rtt.load(); rtt != 0) rtt_part = fmt::format("; line rtt {}", rtt_text(rtt - 1));
    const std::string text = fmt::format(
        "Game socket to {} ended after {} (in {} / {} pieces, out {} / {} pieces; last in {}, last out {}{}{}; via "
        "{}): {}",
        game, pennon_frontend::held_input::duration_text(e), size_text(bytes_in.load()), pieces_in.load(),
        size_text(bytes_out.load()), pieces_out.load(), line(e, last_in.load()), line(e, last_out.load()), pong_part,
        rtt_part, route, end.words());
    PENNON_INFO(log_target, "{}", text);
    auto& s = slots();
    {
        std::lock_guard lock(s.minute_mutex);
        // Only the socket whose period line is showing clears it; the end of another one leaves
        // the display alone. The listener runs under minute_mutex, so it must not publish a minute
        // or end a socket itself.
        if (s.minute == id) {
            s.minute.reset();
            if (s.minute_listener) s.minute_listener(std::nullopt);
        }
    }
    if (s.listener) s.listener(text);
    return text;
}

void set_listener(std::function<void(const std::string&)> listener) {
    auto& s = slots();
    std::call_once(s.listener_once, [&] { s.listener = std::move(listener); });
}

void set_minute_listener(std::function<void(const std::optional<std::string>&)> listener) {
    auto& s = slots();
    std::call_once(s.minute_once, [&] {
        std::lock_guard lock(s.minute_mutex);
        s.minute_listener = std::move(listener);
    });
}

// Calling the listener and recording the id under one lock keeps a line and its owner together
// when several sockets publish or end at once.
void publish_minute(std::uint64_t id, const std::string& line) {
    auto& s = slots();
    std::lock_guard lock(s.minute_mutex);
    if (s.minute_listener) s.minute_listener(line);
    s.minute = id;
}

}  // namespace pennon_socket_end
