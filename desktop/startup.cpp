/*
 * Keeps the instant the process started, measures milestones from it, hands addresses to xdg-open
 * and reads what the launcher left in environment variables. The start record is filled once, by
 * whichever of note_process_start, started or play_pressed_before() is called first, so that call
 * belongs as early as possible. Startup::note takes its times from the same record.
 */
#include "desktop/startup.hpp"

#include "base/log.hpp"
#include "base/switches.hpp"
#include "url/url.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

extern char** environ;

namespace pennon_desktop::startup {

namespace {

struct Start {
    std::once_flag once;
    pennon_platform::Instant at{};
    std::optional<std::chrono::milliseconds> play_before;
};

// Never deleted, so it stays valid for static destructors and for threads still running at exit.
Start& start() {
    static auto* s = new Start;
    return *s;
}

}  // namespace

std::optional<std::chrono::milliseconds> play_pressed_before(std::string_view value,
                                                             std::chrono::system_clock::time_point now) {
    // std::from_chars takes no leading plus, so one is removed here; a second one makes the value
    // invalid.
    if (!value.empty() && value.front() == '+') value.remove_prefix(1);
    if (value.empty()) return std::nullopt;
    std::uint64_t ms = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), ms);
    // The number must fill the whole value: "123x" is refused, and so is one too large for 64
    // bits.
    if (ec != std::errc() || end != value.data() + value.size()) return std::nullopt;
    auto now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    // Checked before the unsigned subtraction, which would wrap for a time in the future. With now
    // at 10000 ms, "+9400" gives 600 ms.
    if (now_ms < 0 || ms > static_cast<std::uint64_t>(now_ms)) return std::nullopt;
    return std::chrono::milliseconds(static_cast<std::uint64_t>(now_ms) - ms);
}

void note_process_start() {
    Start& s = start();
    std::call_once(s.once, [&] {
        s.at = pennon_platform::now();
        if (const char* v = pennon::read_switch("PENNON_LAUNCHER_PLAY_TIME"))
            s.play_before = play_pressed_before(v, std::chrono::system_clock::now());
    });
}

pennon_platform::Instant started() {
    note_process_start();
    return start().at;
}

std::optional<std::chrono::milliseconds> play_pressed_before() {
    note_process_start();
    return start().play_before;
}

void Startup::note(Milestone m, std::string_view what) {
    auto& slot = times_[static_cast<std::size_t>(m)];
    if (slot) return;
    auto since = pennon_platform::now() - started();
    // If this is the first use of the start instant, now() may have been read before started()
    // filled it; the negative difference counts as zero.
    if (since.count() < 0) since = {};
    slot = since;
    PENNON_DEBUG("pennon_desktop::startup", "Startup: {} at {:.2f} s", what,
                 std::chrono::duration<double>(since).count());
}

std::optional<std::string> openable_url(std::string_view url) {
    auto parsed = pennon_url::Url::parse(url);
    if (!parsed) return std::nullopt;
    const std::string& scheme = parsed->scheme();
    if (scheme != "http" && scheme != "https" && scheme != "mailto") return std::nullopt;
    return parsed->href();
}

void open_url(std::string_view url) {
    // The system opener runs whatever handler a scheme or file names: only web
    // and mail addresses go to it, and only as this parser serialised them.
    auto openable = openable_url(url);
    if (!openable) {
        PENNON_ERROR("pennon_desktop::startup",
                     "Could not open URL {}: only http, https and mailto addresses are opened", url);
        return;
    }
    std::string u = std::move(*openable);
    char* argv[] = {const_cast<char*>("xdg-open"), u.data(), nullptr};
    pid_t pid = 0;
    // No shell is involved, so the address stays one argument whatever characters it holds. The
    // error comes back as the return value, not in errno.
    int failed = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (failed != 0) {
        PENNON_ERROR("pennon_desktop::startup", "Could not open URL {}: {}", url, std::strerror(failed));
        return;
    }
    // The opener hands the address on and ends at once; reaping it here keeps
    // no zombie behind.
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        PENNON_ERROR("pennon_desktop::startup", "Could not open URL {}: xdg-open failed", url);
}

std::optional<std::string> take_launcher_cookie() {
    const char* value = pennon::read_switch("PENNON_LAUNCHER_COOKIE");
    if (value == nullptr) return std::nullopt;
    // Copied before the variable is removed, since the pointer may lead into the environment
    // itself. An empty variable is removed as well, but counts as no cookie.
    std::string cookie = value;
    ::unsetenv("PENNON_LAUNCHER_COOKIE");
    if (cookie.empty()) return std::nullopt;
    return cookie;
}

void tell_launcher_shown() {
    static std::once_flag told;
    std::call_once(told, [] {
        const char* file = pennon::read_switch("PENNON_LAUNCHER_STARTING");
        if (file == nullptr) return;
        std::error_code ec;
        // Four tries with 50 ms between them, so a file that stays held costs 150 ms of waiting at
        // most. One that is already gone counts as removed.
        for (int attempt = 1; attempt <= 4; ++attempt) {
            std::filesystem::remove(file, ec);
            if (!ec || ec == std::errc::no_such_file_or_directory) return;
            // The launcher may hold it for a moment; this runs once, off the hot path.
            if (attempt < 4) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        PENNON_WARN("pennon_desktop::startup", "The launcher's starting file couldn't be removed: {}", ec.message());
    });
}

}  // namespace pennon_desktop::startup
