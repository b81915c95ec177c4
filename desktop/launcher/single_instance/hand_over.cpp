#include "desktop/launcher/single_instance/hand_over.hpp"

#include "desktop/launcher/log/log.hpp"
#include "desktop/launcher/single_instance/notice.hpp"
#include "desktop/launcher/single_instance/older_family.hpp"
#include "desktop/launcher/single_instance/protocol.hpp"
#include "platform/clock.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <thread>

namespace pennon_launcher::single_instance {

using namespace std::chrono_literals;

namespace {

constexpr auto hand_over_step = 50ms;
constexpr auto quit_wait = 15s;

long long whole_seconds(std::chrono::microseconds d) {
    return std::chrono::duration_cast<std::chrono::seconds>(d).count();
}

// True once the lock is this process's.
bool got_lock(Lock& lock) {
    auto r = lock.try_lock();
    return r && *r;
}

// Asks whoever listens now to show its window: a new connection, "show".
bool show_new(const Lock& lock) {
    int fd = connect_within_two_seconds(lock.socket());
    if (fd >= 0) {
        write_text(fd, "show\n");
        ::close(fd);
    }
    return false;
}

struct ClosedOnReturn {
    int fd;
    ~ClosedOnReturn() {
        if (fd >= 0) ::close(fd);
    }
};

bool same_holder(const std::optional<Holder>& a, const std::optional<Holder>& b) {
    if (!a || !b || a->pid != b->pid) return false;
    std::optional<std::uint64_t> sa, sb;
    if (a->started) sa = a->started->start;
    if (b->started) sb = b->started->start;
    return sa == sb;
}

// The lock, or a listener, within the wait (one round for a wait of zero).
std::optional<Unheard> heard(Lock& lock, std::chrono::microseconds wait) {
    auto deadline = pennon_platform::now() + wait;
    for (;;) {
        if (got_lock(lock)) {
            log("The launcher that didn't listen ended");
            return Unheard{Unheard::Ended, -1};
        }
        int fd = connect_once(lock.socket());
        if (fd >= 0) {
            log("The launcher that didn't listen listens now");
            return Unheard{Unheard::Listens, fd};
        }
        if (pennon_platform::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(hand_over_step);
    }
}

std::chrono::microseconds since(pennon_platform::Instant t) {
    return std::chrono::duration_cast<std::chrono::microseconds>(pennon_platform::now() - t);
}

std::string this_program_name() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).filename().string();
}

}  // namespace

std::chrono::microseconds patience(std::optional<std::chrono::microseconds> held) {
    if (!held) return 5s;
    if (*held >= 20s) return 5s;
    return std::max<std::chrono::microseconds>(20s - *held, 5s);
}

int connect_within_two_seconds(const std::filesystem::path& socket) {
    auto first = pennon_platform::now();
    for (;;) {
        int fd = connect_once(socket);
        if (fd >= 0) return fd;
        if (pennon_platform::now() - first >= 2s) return -1;
        std::this_thread::sleep_for(hand_over_step);
    }
}

bool first_replaced(int connection, Lock& lock) {
    ClosedOnReturn first{connection};
    const std::string mine(launcher_version);
    auto unheard_version = [&] {
        log("A launcher runs already and didn't say its version: asked to show");
        return show_new(lock);
    };
    if (!write_text(connection, "hello\n") || !set_receive_time_out(connection, 2s)) return unheard_version();
    auto reply_read = read_line(connection);
    std::optional<std::string> reply;
    if (reply_read) {
        if (*reply_read && !(*reply_read)->empty()) reply = **reply_read;
    } else if (reply_read.error() != ECONNRESET) {
        return unheard_version();
    }

    auto ours = version_numbers(mine);
    auto theirs = version_numbers(reply ? *reply : "4.6.0");
    if (!ours || !theirs || *theirs >= *ours) {
        log(fmt::format("A launcher runs already (version {}, this one {}): asked to show its window",
                        reply ? *reply : "4.6.0 or older", mine));
        if (!reply) return show_new(lock);
        write_text(connection, "show\n");
        return false;
    }

    // An older launcher: replace it.
    auto notice = Notice::after(1s);
    std::optional<OlderFamily> family;
    std::int32_t peer_pid = 0;
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.pid > 0) {
        peer_pid = peer.pid;
        family = older_family(peer.pid, peer.uid);
    }
    std::string description =
        family ? fmt::format("process {}, {}, {} game(s)", family->pid, family->program.string(), family->games)
               : std::string("process unknown");
    if (reply) {
        log(
            fmt::format("The launcher that runs ({}, version {}) is older than this one ({}): asking it to quit, "
                        "waiting up to {} s",
                        description, *reply, mine, quit_wait.count()));
        if (write_text(connection, fmt::format("quit {}\n", mine))) {
            auto deadline = pennon_platform::now() + quit_wait;
            for (;;) {
                if (got_lock(lock)) {
                    log("The older launcher quit");
                    if (family) {
                        family->close_games();
                        family->wait_for_helpers(lock.socket());
                    }
                    return true;
                }
                if (pennon_platform::now() >= deadline) break;
                std::this_thread::sleep_for(hand_over_step);
            }
        }
        log(fmt::format("The older launcher didn't quit within {} s: ending it", quit_wait.count()));
    } else {
        log(
            fmt::format("The launcher that runs ({}) is version 4.6.0 or older, which can't be asked to quit: ending "
                        "it and its games, as this one ({}) is newer",
                        description, mine));
    }
    (void)peer_pid;
    if (!family) {
        log("The older launcher's process can't be told: asking it to show its window");
        return show_new(lock);
    }
    ::close(first.fd);
    first.fd = -1;
    family->close_games();
    if (family->end_launcher(lock)) {
        log("The older launcher ended");
        family->wait_for_helpers(lock.socket());
        return true;
    }
    log("The older launcher couldn't be ended: asking it to show its window");
    return show_new(lock);
}

Unheard unheard(Lock& lock) {
    const auto t0 = pennon_platform::now();
    const Unheard left{Unheard::Left, -1};
    auto h1 = holder(lock);
    if (h1 && h1->no_socket) {
        log(fmt::format("A launcher runs already but couldn't make its socket ({}): left as it is", describe(h1)));
        return left;
    }
    std::chrono::microseconds w1 = h1 ? patience(h1->held) - 2s : std::chrono::microseconds(3s);
    log(fmt::format("A launcher runs already but doesn't listen ({}): waiting up to {} s more", describe(h1),
                    whole_seconds(w1)));
    auto now = pennon_platform::now();
    auto a = now.time_since_epoch() > 2s ? now - 2s : now;
    if (auto got = heard(lock, w1)) return *got;

    // A holder read again after a wait; none ends the hand-over.
    auto read_again = [&](std::optional<Holder>& h) {
        h = holder(lock);
        if (!h) {
            log("The launcher that runs doesn't listen, and which process it is can't be told: left as it is");
            return false;
        }
        if (h->no_socket) {
            log(fmt::format("The launcher that runs couldn't make its socket ({}): left as it is", describe(h)));
            return false;
        }
        return true;
    };
    std::optional<Holder> h2;
    if (!read_again(h2)) return left;
    auto waited = same_holder(h1, h2) ? since(a) + 2s : std::chrono::microseconds(2s);
    auto remaining = patience(h2->held) - waited;
    std::optional<Holder> h = h2;
    if (remaining > 0s) {
        log(fmt::format("Another launcher holds the lock now, or took it only now ({}): waiting up to {} s more",
                        describe(h2), whole_seconds(remaining)));
        auto b = pennon_platform::now();
        if (auto got = heard(lock, remaining)) return *got;
        std::optional<Holder> h3;
        if (!read_again(h3)) return left;
        auto waited3 = same_holder(h2, h3) ? since(b) + 2s : std::chrono::microseconds(2s);
        if (patience(h3->held) > waited3) {
            log(fmt::format("The launcher that holds the lock changed again, or took it only now ({}): left as it is",
                            describe(h3)));
            return left;
        }
        h = h3;
    }

    std::optional<OlderFamily> family;
    if (h->started) family = older_family(h->pid, h->started->uid);
    if (!family || family->program.filename().string() != this_program_name()) {
        auto program = older_program(h->pid);
        log(
            fmt::format("The process that holds the launcher's lock ({}, by {}) isn't a launcher of this user that can "
                        "be ended ({}): left as it is",
                        h->pid, h->source, program ? program->string() : std::string("program unknown")));
        return left;
    }
    log(fmt::format("The launcher that runs ({}, {}, {} game(s)) hasn't listened within {} s: asking whether to end it",
                    describe(h), family->program.string(), family->games, whole_seconds(since(t0) + 2s)));
    auto answer = ask_to_replace(fmt::format("{} is already running but not responding. Close it and start a new one?",
                                             "Orvex Games Launcher · The Fraymark Engine"));
    if (answer == Answer::No) {
        log("Not responding: left running (No)");
        return left;
    }
    if (answer == Answer::Neither) {
        if (family->games > 0) {
            log("Not responding: the question couldn't be shown and it has games: left running");
            return left;
        }
        log("Not responding: the question couldn't be shown; it has no games, so it's ended");
    }
    if (auto got = heard(lock, 0s)) return *got;
    if (!same_holder(h, holder(lock))) {
        log("Not responding: the launcher that holds the lock changed while asking: left as it is");
        return left;
    }
    family->close_games();
    if (family->end_launcher(lock)) {
        log("Not responding: ended it, starting in its place");
        family->wait_for_helpers(lock.socket());
        return Unheard{Unheard::Ended, -1};
    }
    log("Not responding: couldn't end it");
    return left;
}

}  // namespace pennon_launcher::single_instance
