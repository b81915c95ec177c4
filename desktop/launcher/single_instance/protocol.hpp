#pragma once
// The running launcher's socket: one-line requests ("hello", "show",
// "quit {version}") on a Unix stream socket beside the lock.
#include <sys/un.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pennon_launcher::single_instance {

// Modal launcher dialogs being shown now: raised before and lowered after each
// message box of the event loop; the listener reads it.
extern std::atomic<int> DIALOGS;

using VersionTriple = std::array<std::uint32_t, 3>;
// "8" is 8.0.0, "8.1.0-beta" 8.1.0; "x.1" and "" give none.
std::optional<VersionTriple> version_numbers(std::string_view text);

// One line of at most 64 bytes, without its "\n", decoded as UTF-8 (broken
// sequences replaced) and trimmed. None at end of stream before any byte; the
// errno of a failed read (a receive time-out included).
std::expected<std::optional<std::string>, int> read_line(int fd);

// The socket's address; none when the path doesn't fit (never a cut name).
std::optional<sockaddr_un> socket_address(const std::filesystem::path& path);

// A connected stream socket, or -1.
int connect_once(const std::filesystem::path& path);

// Writes all of the text; false on failure.
bool write_text(int fd, std::string_view text);
// The receive time-out of a socket; false when it can't be set.
bool set_receive_time_out(int fd, std::chrono::milliseconds wait);

// Invalid UTF-8 sequences replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace pennon_launcher::single_instance
