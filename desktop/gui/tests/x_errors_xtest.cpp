// The process's X error handler under Xvfb: requests the server refuses are
// logged once a kind and the process goes on; and window surfaces made one
// after another, each on a connection of its own, meet no refusal (the driver
// makes XFIXES regions on them).
#include "desktop/gui/graphics/first_picture.hpp"
#include "desktop/gui/graphics/try_graphics.hpp"
#include "desktop/gui/graphics/window_handle.hpp"
#include "desktop/gui/graphics/x_error_log.hpp"
#include "desktop/gui/tests/sdl_video.hpp"
#include "testlib/logs/log_lines.hpp"
#include "testlib/vulkan/software_driver.hpp"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <string>

namespace pennon_gui::x_errors_xtest {
namespace {

using namespace pennon_webgpu;

// An id no client of the server has made.
constexpr XID kNoSuchId = 0x1fffff0;

struct Refused {
    const char* what;
    XErrorKind kind;
    std::function<void(Display*)> send;
};

TEST(XErrorLog, RefusedRequestsAreLoggedOnceAKindAndTheProcessGoesOn) {
    install_x_error_log();
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Refused cases[] = {
        {"free a pixmap", {BadPixmap, X_FreePixmap, 0}, [](Display* d) { XFreePixmap(d, kNoSuchId); }},
        {"free a colormap", {BadColor, X_FreeColormap, 0}, [](Display* d) { XFreeColormap(d, kNoSuchId); }},
        {"unmap a window", {BadWindow, X_UnmapWindow, 0}, [](Display* d) { XUnmapWindow(d, kNoSuchId); }},
    };
    pennon::testing::LogLines logs("pennon_gui::x_errors");
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint64_t before = x_errors_seen(c.kind);
        const std::size_t lines_before = logs.lines().size();
        for (int i = 0; i < 3; ++i) c.send(display);
        XSync(display, False);
        EXPECT_EQ(x_errors_seen(c.kind), before + 3);
        const auto lines = logs.lines();
        ASSERT_EQ(lines.size(), lines_before + (before == 0 ? 1 : 0));
        if (before != 0) continue;
        const std::string& line = lines.back();
        EXPECT_EQ(line.rfind("The X server refused a request: ", 0), 0u) << line;
        const std::string numbers =
            fmt::format("(error {}), request {}.0, resource {:#x}", c.kind.code, c.kind.request, kNoSuchId);
        EXPECT_NE(line.find(numbers), std::string::npos) << line;
    }
    // The connection still answers.
    EXPECT_NE(XDefaultRootWindow(display), 0u);
    XWindowAttributes root{};
    EXPECT_NE(XGetWindowAttributes(display, XDefaultRootWindow(display), &root), 0);
    XCloseDisplay(display);
}

// The companion's window comes and goes on the main window's device: each
// surface opens a connection of its own and closes it with the surface.
TEST(XErrorLog, SurfacesMadeOneAfterAnotherOnOneDeviceMeetNoXError) {
    pennon_testlib::use_software_driver();
    ASSERT_TRUE(testing::sdl_video_for_run()) << SDL_GetError();
    SDL_Window* main_window = SDL_CreateWindow("x errors", 0, 0, 320, 200, SDL_WINDOW_SHOWN);
    ASSERT_NE(main_window, nullptr) << SDL_GetError();
    auto main_handle = window_handle(main_window);
    ASSERT_TRUE(main_handle);
    auto outcome = try_graphics(api_bit(Api::Vulkan), *main_handle, PowerPreference::HighPerformance, true, 320, 200);
    ASSERT_TRUE(std::holds_alternative<TryDrew>(outcome));
    auto drew = std::get<TryDrew>(std::move(outcome));
    auto& d = *drew.descriptors;
    const std::uint64_t before = x_errors_seen();
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        SDL_Window* side = SDL_CreateWindow("x errors side", 400, 0, 160, 120, SDL_WINDOW_SHOWN);
        ASSERT_NE(side, nullptr) << SDL_GetError();
        auto handle = window_handle(side);
        ASSERT_TRUE(handle);
        {
            auto surface = Surface::create(d.instance, *handle);
            ASSERT_TRUE(surface) << surface.error().describe();
            const auto format = preferred_surface_format(surface->capabilities(d.adapter));
            ASSERT_TRUE(format);
            EXPECT_TRUE(show_first_picture(d.device, d.queue, *surface, *format, PresentMode::Fifo, 160, 120));
            d.device.poll(true);
        }
        SDL_DestroyWindow(side);
        EXPECT_EQ(x_errors_seen(), before);
    }
    drew.surface.reset();
    d.device.poll(true);
    SDL_DestroyWindow(main_window);
    EXPECT_EQ(x_errors_seen(), before);
}

}  // namespace
}  // namespace pennon_gui::x_errors_xtest
