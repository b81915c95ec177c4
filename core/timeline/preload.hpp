#pragma once
// Timeline preload in slices: reads a timeline's tags into the movie's
// character library until the slice's budget is spent, remembers where it
// stopped (and which nested sprite is unfinished) in the shared definition,
// and resumes there on the next call. Tag bodies stay slices of the movie.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/clock.hpp"

namespace pennon_timeline {

struct MovieClipShared;
struct PreloadEnv;

// The limit of one preload slice: bytes of tag data spent between clock reads,
// and how long the current player update may have run when the clock is read.
struct ExecutionBudget {
    std::optional<std::size_t> ops_left;  // none: unlimited
    std::optional<std::size_t> ops_per_check;
    pennon_platform::Duration time_limit = pennon_platform::Duration::max();
    pennon_platform::Instant update_start{};

    static ExecutionBudget unlimited() { return {}; }
    static ExecutionBudget limited(std::size_t ops_per_check, pennon_platform::Duration time_limit,
                                   pennon_platform::Instant update_start) {
        return {ops_per_check, ops_per_check, time_limit, update_start};
    }
    // After a handled tag of `n` bytes: true when the slice must stop now.
    bool charge(std::size_t n);
};

// Preloads the next slice of the timeline; true once it is completely
// preloaded. `nesting` counts the DefineSprite levels above this timeline;
// `env` is what the tags that reach beyond the timeline need.
bool preload_timeline(MovieClipShared& shared, ExecutionBudget& budget, unsigned nesting = 0,
                      const PreloadEnv* env = nullptr);

// Deeper DefineSprite nesting is refused as a tag error.
inline constexpr unsigned kMaxSpriteNesting = 32;

// Byte counts for scripts and loader progress. A root clip counts the
// header's declared length; a nested one the length of its own tag data.
struct MovieLengths {
    std::uint64_t compressed = 0;  // the file as fetched
    std::uint64_t declared = 0;    // uncompressed length from the header
    std::uint64_t body = 0;        // decompressed body
};
std::uint32_t loaded_bytes(const MovieClipShared& shared, bool is_root, const MovieLengths& m);
std::uint32_t compressed_total_bytes(const MovieClipShared& shared, bool is_root, const MovieLengths& m);
std::uint32_t compressed_loaded_bytes(const MovieClipShared& shared, bool is_root, const MovieLengths& m);

}  // namespace pennon_timeline
