// A real SDL window under an X server: xdotool types and clicks into it, and
// the keys, text and the right click's menu reach the player as SDL gives them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <unistd.h>

#include "desktop/input/tests/rig.hpp"
#include "fmt/format.h"
#include "testlib/logs/log_lines.hpp"
#include "testlib/wait/eventually.hpp"

namespace pennon_desktop::input::window_test {
namespace {

using namespace testing;
using Lines = std::vector<std::string>;

TEST(WindowInput, XdotoolKeysTextAndARightClickReachThePlayer) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // SDL drops a click that comes within 10 ms of the window's focus, as xdotool's
    // does right after focusing it: let it through, as a click into a focused window is.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const std::string title = fmt::format("pennon input test {}", getpid());
    SDL_Window* window = SDL_CreateWindow(title.c_str(), 0, 0, 550, 400, SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_StartTextInput();

    pennon::testing::LogLines log("pennon_desktop::app");
    Rig rig;
    rig.recorder->handled = false;  // the movie takes no right press: the menu opens
    rig.input.set_layout({550, 400, 1, 0, PaneLayout{0, 1, 550, 400}});

    std::atomic<int> status{-1};
    std::thread xdotool([&] {
        const std::string command = fmt::format(
            "xdotool search --sync --name '{}' windowfocus --sync %1 mousemove --window %1 40 30 click 3 type Ab"
            " && xdotool key ctrl+c F12",
            title);
        status = std::system(command.c_str());
    });
    // Until the last key's release, or xdotool gave up.
    const auto done = [&] {
        for (const auto& l : rig.log)
            if (l == "keyup 123 -") return true;
        return false;
    };
    const auto give_up = std::chrono::steady_clock::now() + pennon_testlib::hung_after;
    while (!done() && std::chrono::steady_clock::now() < give_up) {
        if (status != -1 && status != 0) break;
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, 100)) continue;
        if (auto move = rig.input.pointer_moved(e)) rig.p.handle_event(*move);
        else rig.send(e);
    }
    xdotool.join();
    ASSERT_EQ(status, 0);

    Lines keys;
    for (const auto& l : rig.log)
        if (!l.starts_with("move") && !l.starts_with("leave")) keys.push_back(l);
    EXPECT_EQ(keys, (Lines{"down 40 30 b2", "up 40 30 b2", "keydown 16 -", "keydown 65 A", "text A", "keyup 16 -",
                           "keyup 65 A", "keydown 66 b", "text b", "keyup 66 b", "keydown 17 -", "keydown 67 c",
                           "control 17", "keyup 17 -", "keyup 67 c", "keydown 123 -", "keyup 123 -"}));

    SDL_DestroyWindow(window);
    SDL_Quit();
}

}  // namespace
}  // namespace pennon_desktop::input::window_test
