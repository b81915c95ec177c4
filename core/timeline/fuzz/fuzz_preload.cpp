// Preload over arbitrary tag bytes in slices: the first byte's low 7 bits set
// the byte budget between clock reads (0: unlimited), its top bit makes the
// movie ActionScript 3; the rest is the tag stream.
// Slices repeat until the timeline is complete, which must happen within one
// call per tag plus one per nested level.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/common/swf_movie.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/preload.hpp"
#include "core/timeline/preload_env.hpp"
#include "core/timeline/stand_in_library.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    auto movie = pennon_common::tag_utils::SwfMovieData::empty(10, std::nullopt);
    movie.data = std::make_shared<const std::vector<std::uint8_t>>(data + 1, data + size);
    if (data[0] & 0x80) movie.header.file_attributes.bits = swf::FileAttributes::IS_ACTION_SCRIPT_3;
    auto root = pennon_timeline::make_shared_for_movie(movie, std::make_shared<pennon_timeline::CharacterLibrary>());
    pennon_timeline::PreloadEnv env;
    env.movie = &movie;
    std::size_t ops = data[0] & 0x7F;
    // Time is always spent, so each slice ends at the first clock read.
    auto start = pennon_platform::Instant{};
    for (std::size_t call = 0;; ++call) {
        auto budget = ops ? pennon_timeline::ExecutionBudget::limited(ops, {}, start)
                          : pennon_timeline::ExecutionBudget::unlimited();
        if (pennon_timeline::preload_timeline(*root, budget, 0, &env)) break;
        if (call > size + pennon_timeline::kMaxSpriteNesting + 1) std::abort();  // no progress
    }
    return 0;
}
