// Movie creation on a real window (Xvfb, lavapipe): each player made draws
// into a view of its own through the hybrid renderer's presenter; the old
// players and views go first; companions run as tabs or beside the main
// movie; the GUI's volume reaches every new player.
#include <gtest/gtest.h>

#include "core/audio/backend.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "desktop/gui/controller/gui_controller.hpp"
#include "desktop/gui/dialogs/dialogs.hpp"
#include "desktop/gui/graphics/try_graphics.hpp"
#include "desktop/gui/graphics/window_handle.hpp"
#include "desktop/gui/movie_creation/movie_targets.hpp"
#include "desktop/gui/root/pennon_gui.hpp"
#include "desktop/player/active_player.hpp"
#include "desktop/player/controller.hpp"
#include "desktop/player/executor.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/files/temp_folder.hpp"
#include "testlib/vulkan/software_driver.hpp"

#include <SDL.h>

#include "desktop/gui/tests/window_players.hpp"

#include <fstream>

namespace pennon_gui::movie_creation_xtest {
namespace {

using namespace pennon_webgpu;
namespace fs = std::filesystem;

// The path is appended as it stands, without escaping, so it must be absolute and hold no
// characters that mean something in a URL.
pennon_url::Url file_url(const fs::path& p) { return *pennon_url::Url::parse("file://" + p.string()); }

// The tests share one course: set GUI state, call create_movie, run the scheduled loads with
// load_all, then look at the players, their views and the texels drawn. Movies are named relative
// to the fixture's folder and carry no root folder.
struct MovieCreation : testing::WindowPlayers {
    MovieCreation() : WindowPlayers("movie-creation") {}
    pennon_player::ContentDescriptor movie(const char* name) { return {file_url(dir.path / name), std::nullopt}; }
    // Passes repeat until one reports that nothing ran, so work scheduled by earlier work is
    // finished too. The predicate tells the scheduler which player ids still exist, which matters
    // once a second create_movie has replaced the players of the first.
    void load_all() {
        while (tasks->run_scheduled([&](pennon_player::PlayerId id) { return players->has_player(id); }) > 0) {}
    }
    // Bus membership lives in the player's root and is reached through an update context, so the
    // answer is carried out of the callback in a local. The player's lock is held throughout;
    // callers must not already rely on holding it.
    bool on_a_bus(std::size_t index) {
        auto& p = *players->players()[index];
        auto lock = p.lock();
        bool member = false;
        p.player().mutate_with_update_context(
            [&](pennon_core::UpdateContext& ctx) { member = ctx.root.local_connections.bus_member.has_value(); });
        return member;
    }
};

TEST_F(MovieCreation, AMovieAloneDrawsIntoItsOwnViewWithNoTabsNoBusAndABlackClear) {
    // Leftovers of an earlier movie are planted here, tabs, a selected tab and a white clear
    // colour, so that the checks below show create_movie resetting them rather than finding
    // defaults.
    controller->gui().movie_tab_names = {std::string("old"), std::string("tabs")};
    controller->gui().selected_movie_tab = 1;
    controller->clear_color = {1, 1, 1, 1};
    controller->create_movie(*players, {}, movie("main.swf"));
    load_all();
    ASSERT_EQ(players->players().size(), 1u);
    ASSERT_EQ(controller->movie_targets().size(), 1u);
    EXPECT_TRUE(controller->gui().movie_tab_names.empty());
    EXPECT_EQ(controller->gui().selected_movie_tab, 0u);
    EXPECT_EQ(controller->clear_color, (std::array<double, 4>{0, 0, 0, 1}));
    EXPECT_FALSE(players->side_pane_beside());
    EXPECT_FALSE(on_a_bus(0));
    // The hybrid's CPU picture reached the view, sized to the window surface.
    const auto& view = controller->movie_targets().at(0)->presenter.target();
    // The view takes its size from the 320 by 200 window surface, which makes (160, 100) below its
    // centre.
    EXPECT_EQ(view.width(), 320u);
    EXPECT_EQ(view.height(), 200u);
    EXPECT_EQ(drawn_texel(0, 160, 100), (std::array<std::uint8_t, 4>{10, 20, 30, 255}));
    // The lock is held from here to the end of the test because the frame and viewport calls work
    // on the player; on_a_bus, which takes the lock itself, therefore comes earlier.
    auto lock = players->players()[0]->lock();
    const auto frame = controller->movie_targets().frame(0, *players->players()[0]);
    ASSERT_TRUE(frame);
    // Addresses are compared: the frame must point at the presenter's own view, not at a copy of
    // it.
    EXPECT_EQ(frame->view, &view);
    // The player's viewport made smaller: the drawn size follows it.
    players->players()[0]->player().set_viewport_dimensions({160, 100, 1.0});
    // The drawn size belongs to the frame it was asked for, so a new frame is taken after the
    // viewport changes.
    const auto smaller = controller->movie_targets().frame(0, *players->players()[0]);
    ASSERT_TRUE(smaller);
    EXPECT_EQ(std::pair(smaller->drawn_width, smaller->drawn_height), std::pair(160u, 100u));
    // No change of course yet: the window raises no notice for it.
    EXPECT_FALSE(frame->renderer_change);
}

TEST_F(MovieCreation, CompanionsRunAsTabsOrTheFirstBesideAndEachDrawsIntoItsView) {
    struct Case {
        bool beside;
        pennon_player::Role second, third;
        std::size_t tabs;
    };
    // Both cases run on the same controller, so the second launch also replaces the three players
    // of the first. With a companion beside, the third player still has the Tab role, yet the list
    // of tab names is empty.
    for (const Case c : {Case{false, pennon_player::Role::Tab, pennon_player::Role::Tab, 3},
                         Case{true, pennon_player::Role::Side, pennon_player::Role::Tab, 0}}) {
        SCOPED_TRACE(c.beside ? "beside" : "tabs");
        pennon_player::LaunchOptions launch;
        launch.companion_beside = c.beside;
        launch.companions.push_back({file_url(dir.path / "chat.swf"), std::string("Chat")});
        // The query repeats the key a and holds an escaped space, to show below that duplicates
        // keep their order and values are decoded.
        launch.companions.push_back(
            {*pennon_url::Url::parse(file_url(dir.path / "list.swf").href() + "?a=1&b=x%20y&a=2"), std::nullopt});
        controller->create_movie(*players, launch, movie("main.swf"));
        load_all();
        const auto& list = players->players();
        // Three and not six in the second round: the new generation replaces the old one instead
        // of joining it.
        ASSERT_EQ(list.size(), 3u);
        // The old generation's views went with its players.
        ASSERT_EQ(controller->movie_targets().size(), 3u);
        EXPECT_EQ(list[0]->role(), pennon_player::Role::Main);
        EXPECT_EQ(list[1]->role(), c.second);
        EXPECT_EQ(list[2]->role(), c.third);
        EXPECT_EQ(players->side_pane_beside(), c.beside);
        EXPECT_EQ(list[1]->options().title, std::optional<std::string>("Chat"));
        EXPECT_FALSE(list[2]->options().title);
        // The parameters are an ordered list of pairs, not a map, so a=1 and a=2 both survive
        // around b, whose x%20y reads "x y".
        EXPECT_EQ(list[2]->options().player.parameters,
                  (std::vector<std::pair<std::string, std::string>>{{"a", "1"}, {"b", "x y"}, {"a", "2"}}));
        const auto& tabs = controller->gui().movie_tab_names;
        ASSERT_EQ(tabs.size(), c.tabs);
        if (!tabs.empty()) {
            EXPECT_EQ(tabs[1], std::optional<std::string>("Chat"));
            // The untitled main movie's tab has no name: the GUI shows the catalogue's text.
            EXPECT_EQ(tabs[0], std::nullopt);
            // An untitled companion falls back on its player's name, unlike the untitled main
            // movie.
            EXPECT_EQ(tabs[2], std::optional<std::string>(list[2]->name()));
        }
        // Only the red channel differs between the modes. 83/255 is the value for a surface
        // without sRGB encoding, so this check depends on the window's surface format.
        EXPECT_EQ(controller->clear_color[0], c.beside ? 83.0 / 255.0 : 0.0);
        // With companions every player joins a bus, the main movie included; a movie alone joins
        // none.
        for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(on_a_bus(i)) << i;
        // Each movie shows a colour of its own, so a player drawing into another's view would fail
        // here.
        EXPECT_EQ(drawn_texel(0, 160, 100), (std::array<std::uint8_t, 4>{10, 20, 30, 255}));
        EXPECT_EQ(drawn_texel(1, 160, 100), (std::array<std::uint8_t, 4>{200, 100, 50, 255}));
        EXPECT_EQ(drawn_texel(2, 160, 100), (std::array<std::uint8_t, 4>{0, 90, 0, 255}));
    }
}

TEST_F(MovieCreation, TheGuisVolumeReachesEveryNewPlayer) {
    pennon_player::LaunchOptions launch;
    launch.companions.push_back({file_url(dir.path / "chat.swf"), std::nullopt});
    // The first pair is muted at 80 and must give 0; the second is unmuted at 50 and must give
    // 0.5, which also shows that the silence does not carry over to the next players.
    for (const auto& [controls, expected] :
         {std::pair{VolumeControls{true, 80.0f}, 0.0f}, std::pair{VolumeControls{false, 50.0f}, 0.5f}}) {
        // The controls are set before create_movie, and the volume is checked without load_all: it
        // must be in place before the scheduled loads run.
        controller->gui().dialogs().volume_controls = controls;
        controller->create_movie(*players, launch, movie("main.swf"));
        for (const auto& p : players->players()) {
            // Each player is locked only for its own check, and the lock is released before the
            // next one is taken.
            auto lock = p->lock();
            EXPECT_FLOAT_EQ(p->player().audio().volume(), expected);
        }
    }
}

}  // namespace
}  // namespace pennon_gui::movie_creation_xtest
