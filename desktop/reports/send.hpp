#pragma once
// The log part of a user report: the log file's head and tail digested and
// compressed as one gzip member.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pennon_reports::send {

inline constexpr std::size_t HEAD_BYTES = 262144;
inline constexpr std::size_t TAIL_BYTES = 4194304;

// The gzip-compressed JSON of the log's digest; none when the file cannot be
// read or the compression fails.
std::optional<std::string> log_tail(const std::filesystem::path& file);

// One gzip member (no name, time 0, OS byte 255) at level 6.
std::optional<std::string> gzip(std::string_view data);
// Decompresses one gzip member, at most `limit` bytes; what came before an
// error is kept.
std::string gunzip_prefix(std::string_view data, std::size_t limit);

}  // namespace pennon_reports::send
