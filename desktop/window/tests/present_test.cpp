// The presenter's route choice; under Xvfb, the window's default route.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <mutex>

#include "desktop/window/main_window.hpp"
#include "desktop/window/present_choice.hpp"
#include "desktop/window/sdl_presenter.hpp"
#include "render/software/backend/software_backend.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_window {
namespace {

TEST(PresentChoice, SoftwareOpenGlOrNoDirectRenderingTakesTheSurface) {
    struct Case {
        PresentRoute asked;
        // In order: the video driver, whether there is direct rendering (empty when not known, as
        // in the Wayland case), whether LIBGL_ALWAYS_SOFTWARE is set, and the value of
        // SDL_RENDER_DRIVER if there is one.
        DisplayFacts facts;
        PresentRoute route;
        // Expected only where Auto takes the renderer because hardware may be there. A route asked
        // for, or a driver named in the environment, comes without the check.
        bool check_gl;
        const char* why;
    } cases[] = {
        {PresentRoute::Auto,
         {"x11", false, false, {}},
         PresentRoute::Surface,
         false,
         "the X server has no direct rendering (no DRI2, DRI3 or NV-GLX)"},
        {PresentRoute::Auto, {"x11", true, false, {}}, PresentRoute::Renderer, true, "hardware rendering may be there"},
        {PresentRoute::Auto,
         {"wayland", {}, false, {}},
         PresentRoute::Renderer,
         true,
         "hardware rendering may be there"},
        {PresentRoute::Auto, {"x11", true, true, {}}, PresentRoute::Surface, false, "LIBGL_ALWAYS_SOFTWARE is set"},
        {PresentRoute::Auto,
         {"x11", false, false, "software"},
         PresentRoute::Renderer,
         false,
         "SDL_RENDER_DRIVER is software"},
        {PresentRoute::Renderer, {"x11", false, false, {}}, PresentRoute::Renderer, false, "asked for"},
        {PresentRoute::Surface, {"x11", true, false, {}}, PresentRoute::Surface, false, "asked for"},
    };
    for (const Case& c : cases) {
        // What was asked for wins over the facts: Renderer stays Renderer even without direct
        // rendering. Under Auto a named SDL driver likewise wins over the missing direct
        // rendering, which alone would lead to the surface.
        const RouteChoice got = choose_route(c.asked, c.facts);
        EXPECT_EQ(got.route, c.route) << c.why;
        EXPECT_EQ(got.check_gl, c.check_gl) << c.why;
        EXPECT_EQ(got.why, c.why);
    }
}

TEST(PresentChoice, KnowsTheRasterisersOnTheCpu) {
    for (const char* name : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Mesa DRI Intel(R) Software Rasterizer",
                             "Gallium 0.4 on SWR", "Mesa X11 swrast"})
        EXPECT_TRUE(software_gl(name)) << name;
    // Neither "LLVM" nor "Mesa" alone may count as software: the Radeon's name holds the first and
    // the Intel one the second, and both are hardware.
    for (const char* name : {"NVIDIA GeForce RTX 3060/PCIe/SSE2", "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)",
                             "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", ""})
        EXPECT_FALSE(software_gl(name)) << name;
}

std::vector<std::uint8_t> movie_550x400() {
    swfbuild::MovieBuilder mb(8);
    // In twips, 20 to the pixel: 11000 by 8000 is 550 by 400 pixels.
    mb.stage_rect({0, 11000, 0, 8000}).frame_rate(30);
    mb.background({30, 140, 220, 255});
    mb.show_frame();
    return mb.build();
}

// Xvfb has no direct rendering: the window takes its own surface without
// making any renderer, says so once, and shows the movie there.
TEST(PresentWindow, UnderXvfbTheDefaultRouteIsTheWindowsSurface) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_NE(::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    // Must exist before the window opens, since the route is chosen and logged during open().
    pennon::testing::LogLines logs("pennon_desktop::gui::controller");
    const auto bytes = movie_550x400();
    WindowConfig config{bytes, *pennon_url::Url::parse("file:///tmp/present.swf"), nullptr, nullptr};
    auto opened = MainWindow::open(config);
    ASSERT_TRUE(opened) << opened.error().message();
    MainWindow& w = **opened;
    EXPECT_EQ(w.presenter_route(), PresentRoute::Surface);
    // SDL doesn't allow a window's surface to be used together with a renderer on the same window,
    // so there must be none here.
    EXPECT_EQ(SDL_GetRenderer(w.window()), nullptr);
    const auto lines = logs.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.starts_with("Presenting through"); }),
              1);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Presenting through the window's surface: the X server has no direct rendering (no DRI2, "
                        "DRI3 or NV-GLX)"),
              lines.end());
    // Waits for presents and not for a set time. The bound of 200 turns makes a window that never
    // presents fail the next check instead of hanging.
    for (int i = 0; i < 200 && w.schedule().counts.presents < 2; ++i) w.turn(std::chrono::milliseconds(50));
    ASSERT_GE(w.schedule().counts.presents, 2u);
    SDL_Surface* surface = SDL_GetWindowSurface(w.window());
    ASSERT_NE(surface, nullptr);
    std::uint8_t r = 0, g = 0, b = 0;
    // The last pixel of the 550 by 400 picture, column 549 of row 399, so a frame drawn too small
    // would miss it. Rows are stepped by the pitch in bytes, which may be more than the width
    // times four.
    const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + 399 * surface->pitch;
    // Decoded through the surface's own format, so the test doesn't depend on where that format
    // keeps red and blue.
    SDL_GetRGB(reinterpret_cast<const std::uint32_t*>(row)[549], surface->format, &r, &g, &b);
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{30, 140, 220}));
}

// A square crossing the stage, one place a frame: 30 frames.
std::vector<std::uint8_t> moving_square() {
    swfbuild::MovieBuilder mb(8);
    mb.stage(550, 400).frame_rate(30);
    mb.background({30, 140, 220, 255});
    swfbuild::ShapeBuilder square(3, 1);
    square.bounds({0, 1200, 0, 1200});
    const auto fill = square.fill(swfbuild::Fill::solid({250, 40, 20, 255}));
    // The line_to values are steps from the last point, not positions: right, down, left and up by
    // 1200 twips (60 pixels) close the square.
    square.move_to(0, 0).fill1(fill).line_to(1200, 0).line_to(0, 1200).line_to(-1200, 0).line_to(0, -1200);
    mb.define_shape(square);
    for (int f = 0; f < 30; ++f) {
        swfbuild::Place p;
        p.depth = 1;
        // Only the first frame places the character; the later ones move what already stands at
        // depth 1.
        if (f == 0) p.id = 1;
        else p.move = true;
        // Frame f puts the corner at pixel (10 + 15f, 20 + 10f). The last one, f = 29, gives (445,
        // 310), and with its 60 pixels the square ends at (505, 370), still inside the stage.
        p.matrix = swfbuild::Matrix::translate(20 * (10 + 15 * f), 20 * (20 + 10 * f));
        mb.place(p);
        mb.show_frame();
    }
    return mb.build();
}

// The raster thread writes what it draws into the surface under the frame's
// lock: after every present the surface holds the frame, red and blue in the
// surface's places, while the square moves (partial redraws).
TEST(PresentWindow, TheSurfaceHoldsEachFrameAsDrawn) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_NE(::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    const auto bytes = moving_square();
    WindowConfig config{bytes, *pennon_url::Url::parse("file:///tmp/moving.swf"), nullptr, nullptr};
    auto opened = MainWindow::open(config);
    ASSERT_TRUE(opened) << opened.error().message();
    MainWindow& w = **opened;
    ASSERT_EQ(w.presenter_route(), PresentRoute::Surface);
    std::uint64_t checked = 0;
    for (int i = 0; i < 400 && checked < 12; ++i) {
        const auto presents = w.schedule().counts.presents;
        w.turn(std::chrono::milliseconds(50));
        // A turn may pass without a present; the surface is compared only after a new one, so each
        // check is for another present.
        if (w.schedule().counts.presents == presents) continue;
        // Asked for again each time, because SDL may replace a window's surface, for instance
        // after a resize, and the old pointer is then invalid.
        SDL_Surface* surface = SDL_GetWindowSurface(w.window());
        ASSERT_NE(surface, nullptr);
        auto& frame = *w.player().renderer().framebuffer();
        // Held through the whole comparison, so that the raster thread can't write the next frame
        // into the pixels while they are read.
        std::lock_guard lock(frame.lock);
        ASSERT_EQ(frame.width, 550u);
        ASSERT_EQ(frame.height, 400u);
        for (std::uint32_t y = 0; y < frame.height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                                     y * surface->pitch);
            for (std::uint32_t x = 0; x < frame.width; ++x) {
                // The framebuffer is packed by width and has red in the lowest byte, then green,
                // then blue. The background 30, 140, 220 is 0xdc8c1e in the low 24 bits. The
                // surface may order its channels otherwise, hence SDL_GetRGB on that side only.
                const std::uint32_t v = frame.pixels[y * frame.width + x];
                std::uint8_t r = 0, g = 0, b = 0;
                SDL_GetRGB(row[x], surface->format, &r, &g, &b);
                ASSERT_EQ((std::array<int, 3>{r, g, b}),
                          (std::array<int, 3>{static_cast<int>(v & 0xff), static_cast<int>(v >> 8 & 0xff),
                                              static_cast<int>(v >> 16 & 0xff)}))
                    << x << "," << y << " present " << w.schedule().counts.presents;
            }
        }
        ++checked;
    }
    // The loop stops at twelve compared presents; a smaller count means that the 400 turns ran out
    // first.
    EXPECT_EQ(checked, 12u);
    EXPECT_GE(w.schedule().counts.frames_run, 8u);  // the square moved between them
}

}  // namespace
}  // namespace pennon_window
