#pragma once
// The launcher's diagnostics: plain English lines to standard error and to
// "launcher.log" beside the player's logs, kept small by emptying it.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pennon_launcher {

// Writes the line; never fails (a lost file copy is not reported).
void log(std::string_view message);

// The player's log folder; none without a home folder.
std::optional<std::filesystem::path> log_folder();

inline constexpr std::uintmax_t log_size_limit = 262'144;

// "2025-03-07 09:05:01Z [812] Running\n" (a time before 1970 counts as 0).
std::string log_line(std::int64_t unix_seconds, long pid, std::string_view message);

// The host of an address as the URL standard writes it; "(no host)" otherwise.
std::string log_host(std::string_view address);

// Logs an ignored page message; only the first five of a process.
void log_ignored_request(std::string_view reason, std::string_view message);
// What of the message's first line such a log line shows.
std::string ignored_request_command(std::string_view message);

}  // namespace pennon_launcher
