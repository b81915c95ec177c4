// The pointer over what ActionScript 3 movies show, through the headless
// player's input path: the cursor of button-mode squares follows their
// useHandCursor and enabled, and a press over a Loader's picture or over a
// loaded movie's root picks the Loader.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/avm2/flash/avm2_side.hpp"
#include "core/input/player_event.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player.hpp"
#include "harness_run.hpp"

namespace pointer_picks_test {
namespace {

using namespace pennon_core::player_event;

// Opens one movie and keeps what it traces and what it asks of the host. If opening fails, h stays
// null, so each test checks it before stepping.
struct Program {
    std::shared_ptr<std::vector<std::string>> traces = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<std::vector<std::string>> ui = std::make_shared<std::vector<std::string>>();
    std::unique_ptr<pennon_loading::testing::Headless> h;

    // Uses EXPECT because a constructor cannot hold gtest's ASSERT macros, which return from the
    // function.
    explicit Program(const std::string& name) {
        pennon_loading::testing::HeadlessOptions options;
        options.movie = flash_test::program(name);
        options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
        // Captures a copy of the pointer and not this, so the callback does not depend on where
        // the Program lives.
        options.trace = [t = traces](std::string_view line) { t->emplace_back(line); };
        options.ui_calls = ui;
        options.local_loads = true;
        auto opened = pennon_loading::testing::Headless::open(options);
        EXPECT_TRUE(opened) << (opened ? "" : opened.error());
        if (opened) h = std::move(*opened);
    }
    // The last cursor the host was told.
    std::string cursor() const {
        // Searched from the end, so a step that reports no cursor leaves the earlier one in force.
        // "cursor hand" gives "hand", the 7 being the length of the prefix.
        for (auto it = ui->rbegin(); it != ui->rend(); ++it)
            if (it->starts_with("cursor ")) return it->substr(7);
        return "none";
    }
    // What the last press traced.
    std::string pressed() const {
        // "down pic" gives "pic". A press that traces nothing would show the one before it.
        for (auto it = traces->rbegin(); it != traces->rend(); ++it)
            if (it->starts_with("down ")) return it->substr(5);
        return "nothing";
    }
};

TEST(As3PointerCursor, AButtonModeClipShowsTheHandOnlyWithItsHandCursorAndEnabled) {
    Program p("HandCursors");
    ASSERT_TRUE(p.h);
    p.h->step();
    p.h->step();
    struct Case {
        const char* what;
        double x;
        const char* cursor;
    };
    // The last case follows a hand, so its arrow has to be a fresh report and cannot be left over
    // from the disabled clip.
    const Case cases[] = {
        {"a plain button-mode Sprite", 10, "hand"},
        {"useHandCursor false", 40, "arrow"},
        {"a disabled MovieClip", 70, "arrow"},
        {"the plain one again", 5, "hand"},
        {"nothing", 150, "arrow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        p.h->player().handle_event(MouseMove{c.x, 10});
        p.h->step();
        EXPECT_EQ(p.cursor(), c.cursor);
    }
}

TEST(As3LoaderPick, APressOverALoadersPictureOrALoadedMoviesRootPicksTheLoader) {
    Program p("LoaderPicks");
    ASSERT_TRUE(p.h);
    // Steps several frames before the first press, so that what the movie loads is in place.
    for (int i = 0; i < 6; ++i) p.h->step();
    struct Case {
        const char* what;
        double x, y;
        const char* picked;
    };
    // Neighbouring cases expect different names, so a stale trace from the case before cannot
    // pass.
    const Case cases[] = {
        {"the picture", 10, 8, "pic"},
        {"the loaded movie's drawing", 260, 60, "movie"},
        {"nothing", 100, 150, "stage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The pointer moves, presses and releases at one point before the step, so each case
        // starts with the button up.
        p.h->player().handle_event(MouseMove{c.x, c.y});
        p.h->player().handle_event(MouseDown{c.x, c.y, pennon_core::MouseButton::Left, std::nullopt});
        p.h->player().handle_event(MouseUp{c.x, c.y, pennon_core::MouseButton::Left});
        p.h->step();
        EXPECT_EQ(p.pressed(), c.picked);
    }
}

}  // namespace
}  // namespace pointer_picks_test
