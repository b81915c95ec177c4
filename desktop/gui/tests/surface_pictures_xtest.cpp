// A software adapter's window surface on a real window (Xvfb, lavapipe): the
// thread that draws never waits for the present thread, even while a present
// is held up, and the window then shows the newest picture; pictures the
// screen keeps up with are all shown. The pixels put straight into the window
// land where they belong, however the requests cut them, and those of the
// pictures' own memory however far apart its rows lie.
#include "desktop/gui/graphics/first_picture.hpp"
#include "desktop/gui/graphics/try_graphics.hpp"
#include "desktop/gui/graphics/window_handle.hpp"
#include "desktop/gui/tests/sdl_video.hpp"
#include "desktop/gui/tests/shown_pixel.hpp"
#include "render/webgpu/window_pixels.hpp"
#include "testlib/vulkan/software_driver.hpp"

#include <SDL.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <future>
#include <vector>

namespace pennon_gui::surface_pictures_xtest {
namespace {

using namespace pennon_webgpu;
using namespace std::chrono_literals;
using Rgb = std::array<int, 3>;

struct Colour {
    Rgb shown;
    Color clear;
};
const Colour kColours[] = {{{255, 0, 0}, {1, 0, 0, 1}},   {{0, 255, 0}, {0, 1, 0, 1}},
                           {{0, 0, 255}, {0, 0, 1, 1}},   {{255, 255, 255}, {1, 1, 1, 1}},
                           {{255, 0, 255}, {1, 0, 1, 1}}, {{0, 255, 255}, {0, 1, 1, 1}},
                           {{255, 255, 0}, {1, 1, 0, 1}}};

struct SurfacePictures : ::testing::Test {
    SDL_Window* window = nullptr;
    std::optional<TryDrew> drew;
    void SetUp() override {
        pennon_testlib::use_software_driver();
        static const bool video = testing::sdl_video_for_run();
        ASSERT_TRUE(video) << SDL_GetError();
        window = SDL_CreateWindow("surface pictures", 0, 0, 320, 200, SDL_WINDOW_SHOWN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        auto handle = window_handle(window);
        ASSERT_TRUE(handle);
        auto outcome = try_graphics(api_bit(Api::Vulkan), *handle, PowerPreference::HighPerformance, true, 320, 200);
        ASSERT_TRUE(std::holds_alternative<TryDrew>(outcome));
        drew = std::move(std::get<TryDrew>(outcome));
        ASSERT_EQ(drew->descriptors->info.device_type, DeviceType::Cpu);
    }
    void TearDown() override {
        if (drew) {
            drew->surface->hold_presents_for_test(false);
            drew->descriptors->device.poll(true);
            drew.reset();
        }
        if (window) SDL_DestroyWindow(window);
    }
    // One frame as the window draws it: the texture, a clear, the present.
    void draw(const Colour& colour) {
        auto& d = *drew->descriptors;
        auto frame = drew->surface->get_current_texture();
        ASSERT_TRUE(frame.status == SurfaceStatus::Good || frame.status == SurfaceStatus::Suboptimal)
            << surface_status_name(frame.status);
        auto encoder = d.device.create_command_encoder();
        auto pass = encoder.begin_render_pass({"", {ColorAttachment{frame.texture, {}, LoadOp::Clear, colour.clear}}});
        pass.end();
        d.queue.submit({encoder.finish()});
        drew->surface->present();
    }
    Rgb shown_after(const Rgb& before) { return testing::shown_pixel_past(window, 10, 10, before, 10'000ms); }
};

TEST_F(SurfacePictures, EveryPictureTheScreenKeepsUpWithIsShown) {
    Rgb before = testing::shown_pixel(window, 10, 10);
    for (const Colour& colour : kColours) {
        draw(colour);
        EXPECT_EQ(shown_after(before), colour.shown);
        before = colour.shown;
    }
    EXPECT_EQ(drew->surface->pictures_left_out(), 0u);
}

// Frames drawn while the present thread is held before its present, on a
// thread of their own: were a texture or a present to wait for the held
// present, they would not end until the hold does. Then the hold ends; what
// the window shows.
struct HeldRun {
    bool returned = false;
    Rgb shown_while_held{}, shown_after{};
    std::uint64_t left_out = 0;
};

TEST_F(SurfacePictures, DrawingGoesOnWhileAPresentIsHeldUp) {
    // Frames drawn after the held one (which the present thread may not have
    // taken yet, then waiting itself), and the pictures left out.
    struct Case {
        int after;
        std::uint64_t fewest, most;
    };
    const Case cases[] = {
        {1, 0, 0},  // one or two wait: nothing lost
        {2, 0, 1},  // two wait: a present held up once costs no picture
        {4, 2, 3},  // more: the oldest waiting make room for the newest
    };
    for (const auto& [after, fewest, most] : cases) {
        SCOPED_TRACE(after);
        const std::uint64_t left_before = drew->surface->pictures_left_out();
        const Rgb before = testing::shown_pixel(window, 10, 10);
        const Colour& first = before == kColours[0].shown ? kColours[1] : kColours[0];
        draw(first);
        ASSERT_EQ(shown_after(before), first.shown);

        drew->surface->hold_presents_for_test(true);
        std::vector<Colour> frames;
        for (const Colour& c : kColours)
            if (c.shown != first.shown && static_cast<int>(frames.size()) < after + 1) frames.push_back(c);
        HeldRun run;
        auto drawing = std::async(std::launch::async, [&] {
            for (const Colour& c : frames) draw(c);
        });
        run.returned = drawing.wait_for(20s) == std::future_status::ready;
        run.shown_while_held = testing::shown_pixel(window, 10, 10);
        drew->surface->hold_presents_for_test(false);
        drawing.wait();
        drew->surface->wait_presented();
        run.shown_after = testing::shown_pixel(window, 10, 10);
        run.left_out = drew->surface->pictures_left_out() - left_before;

        EXPECT_TRUE(run.returned) << "the drawing thread waited for a held present";
        // Nothing past the hold reached the window, and then the newest did.
        EXPECT_EQ(run.shown_while_held, first.shown);
        EXPECT_EQ(run.shown_after, frames.back().shown);
        EXPECT_GE(run.left_out, fewest);
        EXPECT_LE(run.left_out, most);
    }
}

// Every pixel its own colour, drawn into the surface's pictures on a window
// whose rows end off the device's row alignment, more frames than there are
// pictures: put into the window from where they were drawn, each pixel lands
// where it belongs, the picture's padding between rows left out.
TEST(SurfaceHostPictures, EachPixelOfEachPictureLandsWhereItBelongs) {
    pennon_testlib::use_software_driver();
    static const bool video = testing::sdl_video_for_run();
    ASSERT_TRUE(video) << SDL_GetError();
    constexpr int kWidth = 317, kHeight = 61;
    SDL_Window* window = SDL_CreateWindow("host pictures", 0, 0, kWidth, kHeight, SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    std::optional<TryDrew> drew;
    {
        auto handle = window_handle(window);
        ASSERT_TRUE(handle);
        auto outcome =
            try_graphics(api_bit(Api::Vulkan), *handle, PowerPreference::HighPerformance, true, kWidth, kHeight);
        ASSERT_TRUE(std::holds_alternative<TryDrew>(outcome));
        drew = std::move(std::get<TryDrew>(outcome));
    }
    auto& d = *drew->descriptors;
    ASSERT_TRUE(configure_surface(d.device, *drew->surface, TextureFormat::Bgra8Unorm, drew->present_mode, kWidth,
                                  kHeight, TextureCopyDst));
    EXPECT_TRUE(drew->surface->puts_drawn_memory());
    auto colour = [](int x, int y, int frame) { return Rgb{(x + frame * 40) & 255, (y * 3 + frame) & 255, x >> 1}; };
    for (int frame = 0; frame < 6; ++frame) {
        SCOPED_TRACE(frame);
        auto picture = drew->surface->get_current_texture();
        ASSERT_TRUE(picture.status == SurfaceStatus::Good || picture.status == SurfaceStatus::Suboptimal)
            << surface_status_name(picture.status);
        std::vector<std::uint8_t> bytes(std::size_t{kWidth} * kHeight * 4);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const Rgb c = colour(x, y, frame);
                std::uint8_t* p = bytes.data() + (std::size_t{kWidth} * y + x) * 4;
                p[0] = static_cast<std::uint8_t>(c[2]);
                p[1] = static_cast<std::uint8_t>(c[1]);
                p[2] = static_cast<std::uint8_t>(c[0]);
                p[3] = 255;
            }
        d.queue.write_texture({picture.texture, 0, {0, 0, 0}}, bytes, {0, kWidth * 4, kHeight}, {kWidth, kHeight, 1});
        d.queue.submit({d.device.create_command_encoder().finish()});
        drew->surface->present();
        drew->surface->wait_presented();
        const std::array<std::array<int, 2>, 8> at = {{{0, 0},
                                                       {kWidth - 1, 0},
                                                       {0, 1},
                                                       {kWidth - 1, 1},
                                                       {0, kHeight - 1},
                                                       {kWidth - 1, kHeight - 1},
                                                       {158, 30},
                                                       {300, 59}}};
        for (const auto& [x, y] : at)
            EXPECT_EQ(testing::shown_pixel(window, x, y), colour(x, y, frame)) << x << "," << y;
    }
    EXPECT_EQ(drew->surface->pictures_left_out(), 0u);
    d.device.poll(true);
    drew.reset();
    SDL_DestroyWindow(window);
}

// Every pixel its own colour (blue the column, green the row, red both), put
// in requests of a few rows, of one row (rows apart), of the server's largest,
// and through shared memory (packed and rows apart, the second put reusing
// the segment); read back at the corners and across the requests' seams.
TEST(WindowPixels, PutsEachPixelWhereItBelongs) {
    static const bool video = testing::sdl_video_for_run();
    ASSERT_TRUE(video) << SDL_GetError();
    constexpr int kWidth = 200, kHeight = 150;
    SDL_Window* window = SDL_CreateWindow("window pixels", 0, 0, kWidth, kHeight, SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    const auto handle = window_handle(window);
    ASSERT_TRUE(handle);
    auto colour = [](int x, int y, int frame) { return Rgb{(x + y + frame) & 255, (y + frame) & 255, x}; };
    using Transfer = pennon_webgpu::WindowPixels::Transfer;
    struct Case {
        const char* name;
        std::uint64_t request_bytes;
        std::uint32_t stride;
        Transfer transfer;
        int puts;
    };
    const Case cases[] = {{"three rows a request", 24 + 3 * kWidth * 4 + 7, kWidth * 4, Transfer::Requests, 1},
                          {"rows apart", 0, kWidth * 4 + 64, Transfer::Requests, 1},
                          {"the server's largest", 0, kWidth * 4, Transfer::Requests, 1},
                          {"shared memory", 0, kWidth * 4, Transfer::SharedMemory, 2},
                          {"shared memory, rows apart", 0, kWidth * 4 + 64, Transfer::SharedMemory, 1}};
    int frame = 0;
    for (const auto& [name, request_bytes, stride, transfer, puts] : cases) {
        SCOPED_TRACE(name);
        auto pixels =
            pennon_webgpu::WindowPixels::open(handle->xlib_display, handle->xlib_window, request_bytes, transfer);
        ASSERT_NE(pixels, nullptr);
        // Xvfb takes shared memory.
        EXPECT_EQ(pixels->shared(), transfer == Transfer::SharedMemory);
        for (int put = 0; put < puts; ++put) {
            ++frame;
            std::vector<std::uint8_t> bytes(std::size_t{stride} * kHeight, 0xee);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    const Rgb c = colour(x, y, frame);
                    std::uint8_t* p = bytes.data() + std::size_t{stride} * y + 4 * x;
                    p[0] = static_cast<std::uint8_t>(c[2]);
                    p[1] = static_cast<std::uint8_t>(c[1]);
                    p[2] = static_cast<std::uint8_t>(c[0]);
                    p[3] = 255;
                }
            ASSERT_TRUE(pixels->put(bytes.data(), kWidth, kHeight, stride));
            // The caller's bytes are free once put returns.
            std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
            const std::array<std::array<int, 2>, 8> at = {{{0, 0},
                                                           {kWidth - 1, 0},
                                                           {0, kHeight - 1},
                                                           {kWidth - 1, kHeight - 1},
                                                           {17, 2},
                                                           {18, 3},
                                                           {199, 5},
                                                           {5, 6}}};
            for (const auto& [x, y] : at)
                EXPECT_EQ(testing::shown_pixel(window, x, y), colour(x, y, frame)) << x << "," << y;
        }
    }
    SDL_DestroyWindow(window);
}

}  // namespace
}  // namespace pennon_gui::surface_pictures_xtest
