/*
 * Checks what installing a root movie leaves behind in the player: its frame rate, stage size,
 * root clip, variables, API version and log line. Movies are either built in memory or read from a
 * fixture, then handed to `PlayerBuilder`, whose `build()` does the installing. The tests then
 * look at the state through `mutate_with_update_context`, and some call `set_root_movie` there to
 * install again. ActionScript 3 movies are tried both with the default AVM2 side, which refuses
 * them, and with a small double that can be set up.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/avm2/api_version.hpp"
#include "core/common/swf_movie.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/root_movie.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/null_script_seams.hpp"
#include "core/tests/recording_backends.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_core::root_movie_test {
namespace {

using pennon_common::tag_utils::SwfMovieData;

// Parses a complete SWF held in memory and moves the movie out of the result. The url given here
// is the one the movie reports after installation, unless the settings spoof another.
SwfMovieData movie_from(const std::vector<std::uint8_t>& bytes, std::string url) {
    auto movie = SwfMovieData::from_data(bytes, std::move(url), std::nullopt);
    EXPECT_TRUE(movie.has_value());
    return std::move(*movie);
}

TEST(RootMovie, InstalledWithItsOwnValues) {
    struct Case {
        // Sizes are in twips, 20 to a pixel, so 11010 is 550.5 pixels. The log line keeps that
        // half pixel.
        std::int32_t x_max_twips, y_max_twips;
        double header_fps;
        // A forced rate replaces the header's in both the player and the log line, and a forced
        // NaN becomes 0. The header's 200 FPS passes through without a cap.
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
        // The capture has to exist before `build()`, because the movie is installed and its line
        // logged in there.
        pennon::testing::LogLines log("pennon_core::player");
        swfbuild::MovieBuilder mb(8);
        mb.stage_rect({0, c.x_max_twips, 0, c.y_max_twips}).frame_rate(c.header_fps);
        mb.show_frame();
        PlayerBuilder builder;
        builder.with_movie(movie_from(mb.build(), "file:///built.swf"));
        // The builder is told of a rate only when the row has one, so the other rows really test
        // the header's value.
        if (c.forced_fps) builder.with_frame_rate(*c.forced_fps);
        auto shared = builder.build();
        Player& p = *shared->player;
        EXPECT_EQ(p.frame_rate(), c.frame_rate) << c.line;
        p.mutate_with_update_context([&](UpdateContext& ctx) {
            EXPECT_EQ(ctx.root.root_movie->version(), 8);
            EXPECT_EQ(ctx.root.root_movie->url, "file:///built.swf");
        });
        // Comparing the whole list also proves that installing logs this one line and no other
        // under the target.
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
    }
}

// Tries the same ActionScript 3 movie twice: through the builder, which still returns a usable
// player, and directly through `set_root_movie`, which hands back the error. In both cases the
// placeholder movie stays in place.
TEST(RootMovie, ActionScript3MoviesAreRefusedUntilTheirMachineExists) {
    std::ifstream in(std::string(CORE_FIXTURES) + "/assets_cws.swf", std::ios::binary);
    ASSERT_TRUE(in);
    // The braces matter: with parentheses this could be parsed as a function declaration. The
    // empty second iterator marks the end of the stream.
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    pennon::testing::LogLines log("pennon_core::player");
    auto shared = PlayerBuilder{}.with_movie(movie_from(bytes, "file:///assets_cws.swf")).build();
    Player& p = *shared->player;
    EXPECT_EQ(p.frame_rate(), 12.0);  // the placeholder's rate stays
    p.mutate_with_update_context([&](UpdateContext& ctx) {
        EXPECT_EQ(ctx.root.root_movie->version(), 32);  // still the empty placeholder
        // The bytes are parsed again because the first movie was moved into the builder.
        auto again = ctx.set_root_movie(movie_from(bytes, "file:///assets_cws.swf"));
        ASSERT_FALSE(again);
        EXPECT_EQ(again.error().message(),
                  "\"file:///assets_cws.swf\" is an ActionScript 3 movie, and this player can't run "
                  "ActionScript 3 yet");
    });
    auto lines = log.lines();
    // There were two refused attempts but there is one line. The builder logs the error it gets,
    // while the direct call leaves reporting to its caller.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "The movie wasn't installed: \"file:///assets_cws.swf\" is an ActionScript 3 "
              "movie, and this player can't run ActionScript 3 yet");
}

// Builds a one-frame version 8 movie with a 24 FPS header. The default rectangle is 550 x 400
// pixels in twips, and its fields are ordered x_min, x_max, y_min, y_max, the order the builder
// takes too.
SwfMovieData built_movie(swf::Rectangle<swf::Twips> rect = {swf::Twips{0}, swf::Twips{11000}, swf::Twips{0},
                                                            swf::Twips{8000}}) {
    swfbuild::MovieBuilder mb(8);
    mb.stage_rect({rect.x_min.value, rect.x_max.value, rect.y_min.value, rect.y_max.value}).frame_rate(24);
    mb.show_frame();
    return movie_from(mb.build(), "file:///built.swf");
}

// Lists the root clip's variables in the order the object stores them, so callers can check order
// as well as content. It needs an AVM1 root whose object is a `PropertyBag`, since the downcast is
// unchecked. A value that isn't a string makes `std::get` throw.
std::vector<std::pair<std::string, std::string>> root_properties(UpdateContext& ctx) {
    std::vector<std::pair<std::string, std::string>> out;
    const auto& clip = **ctx.root.root_clip;
    for (const auto& [name, value] : clip.avm1_object->downcast_unchecked<PropertyBag>()->properties)
        out.emplace_back(name, std::get<std::string>(value));
    return out;
}

// The variables must arrive in a fixed order: the movie's own parameters, then the flash variables
// from the settings, then `$version`. The version string joins a platform prefix, a space and the
// player version.
TEST(RootMovie, AnAvm1RootGetsItsParametersFlashVariablesAndVersion) {
    struct Case {
        PlayerPlatform platform;
        std::uint8_t version;
        const char* version_string;
    };
    // The last row has an empty prefix, yet the space after it stays, which is why its text begins
    // with a blank.
    const Case cases[] = {{PlayerPlatform::Linux, 32, "LNX 32,0,0,0"},
                          {PlayerPlatform::MacOs, 32, "MAC 32,0,0,0"},
                          {PlayerPlatform::Windows, 10, "WIN 10,0,0,0"},
                          {PlayerPlatform::Other, 9, " 9,0,0,0"}};
    for (const Case& c : cases) {
        SwfMovieData movie = built_movie();
        movie.parameters = {{"a", "1"}};
        PlayerBuilder builder;
        builder.settings().flash_vars = {{"b", "2"}};
        builder.settings().platform = c.platform;
        auto shared = builder.with_player_version(c.version).with_movie(std::move(movie)).build();
        shared->player->mutate_with_update_context([&](UpdateContext& ctx) {
            // The checks below dereference the clip, so a missing one has to end the lambda here.
            ASSERT_TRUE(ctx.root.root_clip);
            EXPECT_EQ((**ctx.root.root_clip).name, "");
            // The clip has to refer to the very movie that the root holds.
            EXPECT_EQ((**ctx.root.root_clip).movie, ctx.root.root_movie);
            EXPECT_EQ(root_properties(ctx), (std::vector<std::pair<std::string, std::string>>{
                                                {"a", "1"}, {"b", "2"}, {"$version", c.version_string}}));
        });
    }
}

// The stage size is the rectangle's extent in whole pixels, not its maximum. In the second row the
// width is 11110 - 100 = 11010 twips, or 550.5 pixels, and the height is 7990 + 20 = 8010 twips,
// or 400.5; both lose their half. A negative extent becomes 0 instead of wrapping to a huge
// unsigned number.
TEST(RootMovie, TheStageTakesTheMoviesSize) {
    using swf::Twips;
    struct Case {
        swf::Rectangle<Twips> rect;
        std::uint32_t width, height;
    };
    const Case cases[] = {
        {{Twips{0}, Twips{11000}, Twips{0}, Twips{8000}}, 550, 400},
        {{Twips{100}, Twips{11110}, Twips{-20}, Twips{7990}}, 550, 400},  // 550.5 is cut to 550
        {{Twips{200}, Twips{100}, Twips{0}, Twips{8000}}, 0, 400},        // negative width
    };
    for (const Case& c : cases) {
        auto shared = PlayerBuilder{}.with_movie(built_movie(c.rect)).build();
        shared->player->mutate_with_update_context([&](UpdateContext& ctx) {
            EXPECT_EQ(ctx.root.stage_settings.movie_width, c.width);
            EXPECT_EQ(ctx.root.stage_settings.movie_height, c.height);
            EXPECT_EQ(ctx.root.stage_settings.stage_width, c.width);  // ShowAll: the movie's size
            // The origin is kept in twips without rounding, because the view matrix needs it to
            // shift the movie into place.
            EXPECT_EQ(ctx.root.stage_settings.frame_x_min, c.rect.x_min);
            EXPECT_FALSE(ctx.root.stage_settings.movie_is_action_script_3);
        });
    }
}

// A spoofed url in the settings replaces the one the movie was loaded with. Installing a second
// movie resets the instance counter, and every installation makes the mouse visible.
TEST(RootMovie, SpoofedUrlAndAVisibleMouse) {
    auto record = std::make_shared<testing::Record>();
    PlayerBuilder builder;
    builder.settings().spoofed_url = "https://games.example/real.swf";
    auto shared = builder.with_ui(std::make_unique<testing::RecordingUi>(record)).with_movie(built_movie()).build();
    shared->player->mutate_with_update_context([&](UpdateContext& ctx) {
        EXPECT_EQ(ctx.root.root_movie->url, "https://games.example/real.swf");
        // A value other than zero is planted first, so that the check after the second
        // installation shows a real reset.
        ctx.root.instance_counter = 7;
        ASSERT_TRUE(ctx.set_root_movie(built_movie()));
        EXPECT_EQ(ctx.root.instance_counter, 0u);
    });
    // One call comes from the installation inside `build()` and one from the `set_root_movie`
    // above. The list would also show any other recorded call.
    EXPECT_EQ(record->calls, (std::vector<std::string>{"mouse_visible", "mouse_visible"}));
}

// Maps a root's SWF version to an API version for each runtime. Version 9 gives 0 for both; in the
// other rows AIR's number is one above Flash Player's. Versions past the end of the table take the
// last entry, so 45 gives 68 and 69 just as 40 does.
TEST(RootMovie, ApiVersionsOfActionScript3Roots) {
    struct Case {
        std::uint8_t swf_version;
        int flash_player, air;
    };
    const Case cases[] = {{9, 0, 0}, {10, 7, 8}, {11, 10, 11}, {12, 12, 13}, {39, 66, 67}, {40, 68, 69}, {45, 68, 69}};
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int>(root_api_version(c.swf_version, PlayerRuntime::FlashPlayer)), c.flash_player);
        EXPECT_EQ(static_cast<int>(root_api_version(c.swf_version, PlayerRuntime::Air)), c.air);
    }
    // The rows above compare plain numbers. These two tie them to named enumerators, so that a
    // shifted enumeration can't go unnoticed.
    EXPECT_EQ(root_api_version(12, PlayerRuntime::FlashPlayer), avm2::ApiVersion::SWF_12);
    EXPECT_EQ(root_api_version(45, PlayerRuntime::Air), avm2::ApiVersion::AIR_29_0);
}

// An AS3 side that can be set up, as the machine will be.
class SetUpAvm2 final : public NullAvm2Side {
public:
    bool is_set_up() const override { return set_up_; }
    // Assigns and returns in one expression: the setup reports success, and `is_set_up()` answers
    // true from then on.
    bool set_up_globals(UpdateContext&) override { return set_up_ = true; }

private:
    bool set_up_ = false;
};

// The fixture that is refused with the default AVM2 side installs once that side can be set up.
// Both runtimes are tried because the API version depends on them.
TEST(RootMovie, WithAnAs3MachineActionScript3RootsInstall) {
    std::ifstream in(std::string(CORE_FIXTURES) + "/assets_cws.swf", std::ios::binary);
    ASSERT_TRUE(in);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    for (PlayerRuntime runtime : {PlayerRuntime::FlashPlayer, PlayerRuntime::Air}) {
        PlayerBuilder builder;
        builder.settings().player_runtime = runtime;
        builder.settings().flash_vars = {{"b", "2"}};
        auto shared = builder.with_avm2(std::make_unique<SetUpAvm2>())
                          .with_movie(movie_from(bytes, "file:///assets_cws.swf"))
                          .build();
        shared->player->mutate_with_update_context([&](UpdateContext& ctx) {
            const auto& movie = *ctx.root.root_movie;
            EXPECT_TRUE(movie.is_action_script_3());
            // The expected value comes from the same function that the table test checks with
            // fixed numbers, so this shows only that the right version and runtime reach it.
            EXPECT_EQ(ctx.root.root_api_version, root_api_version(movie.version(), runtime));
            // Flash variables are appended behind the parameters the movie already has, hence the
            // look at the last entry.
            EXPECT_EQ(movie.parameters.back(), (std::pair<std::string, std::string>{"b", "2"}));
            EXPECT_TRUE(ctx.root.stage_settings.movie_is_action_script_3);
            ASSERT_TRUE(ctx.root.root_clip);
            // An ActionScript 3 root is named "root1", where an AVM1 root has an empty name. It
            // also gets no AVM1 object, so `root_properties` can't be used on it.
            EXPECT_EQ((**ctx.root.root_clip).name, "root1");
            EXPECT_FALSE((**ctx.root.root_clip).avm1_object);
        });
    }
}

}  // namespace
}  // namespace pennon_core::root_movie_test
