#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/common/swf_movie.hpp"
#include "core/gc_root.hpp"
#include "core/player_builder.hpp"
#include "core/tests/log_capture.hpp"
#include "core/update_context.hpp"
#include "swfbuild/swf_builder.hpp"

namespace pennon_core {
namespace {

using pennon_common::tag_utils::SwfMovieData;

SwfMovieData movie_from(const std::vector<std::uint8_t>& bytes, std::string url) {
    auto movie = SwfMovieData::from_data(bytes, std::move(url), std::nullopt);
    EXPECT_TRUE(movie.has_value());
    return std::move(*movie);
}

TEST(RootMovie, InstalledWithItsOwnValues) {
    struct Case {
        std::int32_t x_max_twips, y_max_twips;
        double header_fps;
        std::optional<double> forced_fps;
        const char* line;
        double frame_rate;
    };
    const Case cases[] = {
        {11000, 8000, 24, std::nullopt, "Loaded SWF version 8, resolution 550x400 @ 24 FPS", 24},
        {11010, 8000, 12.5, std::nullopt, "Loaded SWF version 8, resolution 550.5x400 @ 12.5 FPS", 12.5},
        {11000, 8000, 24, 30.0, "Loaded SWF version 8, resolution 550x400 @ 30 FPS", 30},
        {11000, 8000, 24, std::nan(""), "Loaded SWF version 8, resolution 550x400 @ 0 FPS", 0},
        {11000, 8000, 200, std::nullopt, "Loaded SWF version 8, resolution 550x400 @ 200 FPS", 200},
    };
    for (const Case& c : cases) {
        testing::LogCapture log("pennon_core::player");
        swfbuild::MovieBuilder mb(8);
        mb.stage_rect({0, c.x_max_twips, 0, c.y_max_twips}).frame_rate(c.header_fps);
        mb.show_frame();
        PlayerBuilder builder;
        builder.with_movie(movie_from(mb.build(), "file:///built.swf"));
        if (c.forced_fps) builder.with_frame_rate(*c.forced_fps);
        auto shared = builder.build();
        Player& p = *shared->player;
        EXPECT_EQ(p.frame_rate(), c.frame_rate) << c.line;
        p.mutate_with_update_context([&](UpdateContext& ctx) {
            EXPECT_EQ(ctx.root.root_movie->version(), 8);
            EXPECT_EQ(ctx.root.root_movie->url, "file:///built.swf");
        });
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
    }
}

TEST(RootMovie, ActionScript3MoviesAreRefusedUntilTheirMachineExists) {
    std::ifstream in(std::string(CORE_FIXTURES) + "/assets_cws.swf", std::ios::binary);
    ASSERT_TRUE(in);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    testing::LogCapture log("pennon_core::player");
    auto shared = PlayerBuilder{}.with_movie(movie_from(bytes, "file:///assets_cws.swf")).build();
    Player& p = *shared->player;
    EXPECT_EQ(p.frame_rate(), 12.0);  // the placeholder's rate stays
    p.mutate_with_update_context([&](UpdateContext& ctx) {
        EXPECT_EQ(ctx.root.root_movie->version(), 32);  // still the empty placeholder
        auto again = ctx.set_root_movie(movie_from(bytes, "file:///assets_cws.swf"));
        ASSERT_FALSE(again);
        EXPECT_EQ(again.error().message(),
                  "\"file:///assets_cws.swf\" is an ActionScript 3 movie, and this player can't run "
                  "ActionScript 3 yet");
    });
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "The movie wasn't installed: \"file:///assets_cws.swf\" is an ActionScript 3 "
              "movie, and this player can't run ActionScript 3 yet");
}

}  // namespace
}  // namespace pennon_core
