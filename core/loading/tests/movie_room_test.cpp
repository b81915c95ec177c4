// The room loaded movies have under the memory ceiling: up to a sixteenth
// below it, and after a refusal up to an eighth below it until one fits.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/loading/movie_room.hpp"

namespace movie_room_test {

namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kCeiling = 768 * kMiB;  // its lines are 720 and 672 MiB

TEST(MovieRoom, AfterARefusalLoadsWaitForUseToFallBelowTheLine) {
    struct Step {
        std::uint64_t in_use;
        std::uint64_t bytes;
        bool fits;
    };
    // One movie's story: in order, each answer noted before the next.
    const std::vector<Step> steps = {
        {700 * kMiB, 20 * kMiB, true},   // exactly to the line
        {700 * kMiB, 21 * kMiB, false},  // past it, under the ceiling
        {700 * kMiB, 1 * kMiB, false},   // under the first line, over the lower one
        {671 * kMiB, 2 * kMiB, false},   // under the lower line, the movie past it
        {671 * kMiB, 1 * kMiB, true},    // within it: the room is back
        {719 * kMiB, 1 * kMiB, true},    // up to the first line again
        {~std::uint64_t{0}, 1, false},   // no wrap on a huge figure
        {0, ~std::uint64_t{0}, false},  {0, 1, true},
    };
    pennon_loading::MovieRoom room;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const bool fits = room.fits(steps[i].in_use, steps[i].bytes, kCeiling);
        EXPECT_EQ(fits, steps[i].fits) << "step " << i;
        room.note(fits);
    }
}

TEST(MovieRoom, WithoutACeilingEveryMovieFits) {
    pennon_loading::MovieRoom room;
    room.note(false);
    EXPECT_TRUE(room.fits(~std::uint64_t{0}, ~std::uint64_t{0}, 0));
}

TEST(MovieRoom, TheLineIsLowerAfterARefusal) {
    pennon_loading::MovieRoom room;
    EXPECT_EQ(room.line(kCeiling), 720 * kMiB);
    room.note(false);
    EXPECT_EQ(room.line(kCeiling), 672 * kMiB);
    room.note(true);
    EXPECT_EQ(room.line(kCeiling), 720 * kMiB);
}

}  // namespace

}  // namespace movie_room_test
