#pragma once
// The disk cache's in-memory index: kept bodies, answers seen once, the day's
// written bytes, the speed estimates of disk and network; its index file's
// text form, and the budget's eviction choice.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.hpp"

namespace pennon_navigator::cache {

inline constexpr std::string_view index_header = "pennon-http-cache 1";
inline constexpr std::size_t seen_limit = 8192;
inline constexpr std::uint64_t eviction_age = 259200;  // 3 days

struct Entry {
    std::string url, final_url;
    std::optional<std::string> etag, last_modified, content_type;
    std::uint64_t stored = 0, lifetime = 0, size = 0, used = 0;
    bool operator==(const Entry&) const = default;
};

// How fast a path delivers: latency + n / rate seconds for n bytes.
struct Speed {
    double latency = 0, rate = 1;
    std::uint32_t samples = 0;

    double predict(double bytes) const { return latency + bytes / rate; }
    void latency_sample(double seconds);
    void rate_sample(double seconds_per_byte);
    // Three samples or more, and latency above 20 ms or rate below 10 MB/s.
    bool slow() const;
};

struct State {
    pennon_platform::Instant written{};
    std::map<std::uint64_t, Entry> entries;
    std::map<std::uint64_t, std::uint64_t> seen;  // key -> day of the sighting
    std::uint64_t total = 0, day = 0, written_today = 0;
    Speed disk{0.002, 200000000.0, 0}, network{0.15, 2000000.0, 0};
    std::uint64_t disk_wins = 0, disk_losses = 0;
    std::uint32_t skips = 0, changes = 0;
    bool off = false, dirty = false;

    static State fresh(std::uint64_t day);
    // Adds what an index file's text holds; what it can't read it leaves out.
    void decode(std::string_view text);
    std::string encode() const;
    // The state at the writer's start: the index, then the folder's files.
    static State load(const std::filesystem::path& folder);

    // Keys to evict so that `size` more bytes under `key` fit the budget;
    // none when they can't.
    std::optional<std::vector<std::uint64_t>> make_room(std::uint64_t key, std::uint64_t size, std::uint64_t budget,
                                                        std::uint64_t now) const;
    std::optional<Entry> remove(std::uint64_t key);
    // Remembers an answer seen once, pushing out the oldest sighting when full.
    void remember(std::uint64_t key, std::uint64_t today);
};

// Writes the index file when the state is dirty, merged with what other
// processes wrote; silent on every failure.
void persist(const std::filesystem::path& folder, std::mutex& lock, State& state);

// Seconds since the Unix epoch (0 before it).
std::uint64_t unix_now();
inline std::uint64_t today(std::uint64_t now) { return now / 86400; }

}  // namespace pennon_navigator::cache
