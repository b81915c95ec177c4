// The renderer step's rules that need no device: the size refusal, the RAM
// figure under the test override, and the game-mode line.
#include "desktop/player/renderer_rules.hpp"

#include <gtest/gtest.h>

#include "testlib/logs/log_lines.hpp"

namespace pennon_player::renderer_rules_test {
namespace {

constexpr std::uint64_t GiB = std::uint64_t{1} << 30;

TEST(RendererRules, AViewPastTheLargestTextureIsRefusedWithItsSize) {
    // The limit applies to width and height separately and is inclusive: 16384 x 16384 passes,
    // while 16385 in one dimension is refused. The message repeats the limit and both requested
    // sizes.
    struct Case {
        std::uint32_t limit, width, height;
        std::optional<std::string> refusal;
    };
    const Case cases[] = {
        {16384, 20000, 100,
         "Render target texture cannot be larger than 16384px on either dimension (requested 20000 x 100)"},
        {16384, 100, 16385,
         "Render target texture cannot be larger than 16384px on either dimension (requested 100 x 16385)"},
        {16384, 16384, 16384, std::nullopt},
        {8192, 1, 1, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(size_refusal(c.limit, c.width, c.height), c.refusal) << c.width;
}

TEST(RendererRules, TheTestOverrideCapsTheSystemsRamAndAZeroCountsAsThreeGiB) {
    struct Case {
        std::optional<std::uint64_t> system, over, figure;
    };
    // A reported 0 is first replaced by 3 GiB, and then the smaller of that and the override wins:
    // 0 with 8 GiB gives 3, 0 with 1 GiB gives 1. The override can't raise the figure, and it
    // can't supply one where the system gave none.
    const Case cases[] = {
        {8 * GiB, std::nullopt, 8 * GiB},
        {8 * GiB, 2 * GiB, 2 * GiB},
        {2 * GiB, 8 * GiB, 2 * GiB},
        {0, 8 * GiB, 3 * GiB},
        {0, 1 * GiB, 1 * GiB},
        {std::nullopt, 1 * GiB, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(capped_ram(c.system, c.over), c.figure);
}

TEST(RendererRules, GameModeAskedForIsAWarningAndOtherwiseNothing) {
    using pennon_desktop::GameModePreference;
    // Collects the target's lines from here on, so it must exist before the first call. The check
    // after Default and Off shows that the single line comes from On.
    pennon::testing::LogLines lines("pennon_desktop::player");
    say_game_mode(GameModePreference::Default);
    say_game_mode(GameModePreference::Off);
    EXPECT_TRUE(lines.lines().empty());
    say_game_mode(GameModePreference::On);
    EXPECT_EQ(lines.lines(), std::vector<std::string>{"Cannot enable GameMode, as it is supported only on Linux"});
}

}  // namespace
}  // namespace pennon_player::renderer_rules_test
