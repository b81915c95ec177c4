// A Sprite's soundTransform through the player: the getter makes a new
// SoundTransform each time, the setter keeps the five values as whole per
// cents (× 100, cut toward zero, NaN 0, clamped to 32 bits), and
// SoundTransform's own pan rules; a SimpleButton's soundTransform is the
// global transform of SoundMixer.
#include <gtest/gtest.h>

#include "harness_run.hpp"

namespace sound_transform_test {

namespace {

TEST(FlashSoundTransform, SpritesKeepWholePerCents) {
    const auto run = flash_test::run_harness(flash_test::program("SoundTransforms"), 1);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> want = {
        "default volume 1 ll 1 lr 0 rl 0 rr 1 pan 0",
        "fresh each read true",
        // √2 squared is a hair above 2.
        "made volume 0.5 ll 1.4142135623730951 lr 0 rl 0 rr 0 pan -1.0000000000000004",
        "stored volume 0.5 ll 1.41 lr 0 rl 0 rr 0 pan -0.9880999999999998",
        "pan 0.5 reads 0.5",
        "pan with cross talk 0",
        "cut volume 1.23 ll 0.7 lr 0.1 rl 0 rr 1.22 pan 0",
        "NaN and huge volume 0 ll 21474836.47 lr 0.1 rl 0 rr 1.22 pan 0",
        // A button's transform is the mixer's, both ways.
        "button volume 1 ll 1 lr 0 rl 0 rr 1 pan 0",
        "mixer after the button volume 0.25 ll 0.7 lr 0 rl 0 rr 1.22 pan 0.51",
        "button after the mixer volume 0.75 ll 1 lr 0 rl 0 rr 1 pan 0",
        "null 2007",
        "the script goes on",
    };
    EXPECT_EQ(run.traces, want) << run.errors;
}

}  // namespace

}  // namespace sound_transform_test
