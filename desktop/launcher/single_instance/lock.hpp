#pragma once
// The single-instance lock: "launcher.lock" held with flock for the holder's
// whole life, holding one line that names the holding process.
#include "desktop/launcher/single_instance/started.hpp"
#include "platform/clock.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pennon_launcher::single_instance {

class Lock {
public:
    // Opens (creating, never truncating) the lock file; errno on failure.
    static std::expected<Lock, int> open(const std::filesystem::path& lock_file, std::filesystem::path socket,
                                         std::string version);
    ~Lock();
    Lock(Lock&& other) noexcept;
    Lock& operator=(Lock&& other) noexcept;
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    // One non-blocking try: true when taken, false when another holds it,
    // errno for any other failure.
    std::expected<bool, int> try_lock();

    int fd() const { return fd_; }
    const std::filesystem::path& socket() const { return socket_; }
    const std::string& version() const { return version_; }
    pennon_platform::Instant taken{};

private:
    Lock(int fd, std::filesystem::path socket, std::string version)
        : fd_(fd), socket_(std::move(socket)), version_(std::move(version)) {}
    int fd_ = -1;
    std::filesystem::path socket_;
    std::string version_;
};

// What the lock file says about the process that holds the lock.
struct Holder {
    std::int32_t pid = 0;
    std::optional<Started> started;
    std::optional<std::chrono::microseconds> held;
    const char* source = "the lock file";
    bool no_socket = false;
};

// Writes this process's line ("{pid} {start}[ no-socket]\n"); failures are logged.
void say_holder(Lock& lock, std::optional<std::string_view> marker = std::nullopt);
// None unless the line names a live process other than this one, with the
// same start time.
std::optional<Holder> holder(const Lock& lock);
// The holder as log lines name it.
std::string describe(const std::optional<Holder>& holder);
// The line of a lock file's first 64 bytes read as a holder, before the
// process checks (for tests of the line's form).
struct HolderLine {
    std::int32_t pid = 0;
    std::uint64_t start = 0;
    bool no_socket = false;
};
std::optional<HolderLine> parse_holder_line(std::string_view bytes);

}  // namespace pennon_launcher::single_instance
