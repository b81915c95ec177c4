#pragma once
// The small texts of the game socket lines: sizes, round trips, and error
// texts cleaned for a log line.
#include <cstdint>
#include <string>

namespace pennon_socket_end {

// "512 B", "2 KB", "1.5 MB".
std::string size_text(std::uint64_t bytes);
// Microseconds: "0.8 ms" below 10 ms, "42 ms" from there on.
std::string rtt_text(std::uint64_t micros);
// Control characters blanked; past 120 characters the first 90, "..." and the last 25.
std::string error_words(std::string text);
// Control characters removed and only the first `keep` characters kept.
std::string without_controls(const std::string& text, std::size_t keep);
// A duration in seconds as a float's shortest decimal form ("1.5", "10").
std::string seconds_text(double seconds);

}  // namespace pennon_socket_end
