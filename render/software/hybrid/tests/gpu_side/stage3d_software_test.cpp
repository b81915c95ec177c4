// On a software adapter frames stay on the CPU, yet the GPU side makes
// Stage3D contexts; a CPU frame shows each context's last presented picture
// where the frame has it, under what the display list draws after it, and a
// new present shows in the next frame; several contexts, some inside groups,
// each show their own picture; the copies are read on the drawing thread. A
// pin of frames to the CPU makes no context.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "render/context3d.hpp"
#include "render/software/hybrid/tests/gpu_side/lavapipe_hybrid.hpp"
#include "render/software/tests/env_var.hpp"
#include "render/stage3d_context.hpp"

namespace stage3d_software_test {

namespace {

using namespace pennon_render_software::hybrid::testing;
using pennon_render_software::testing::EnvVar;
namespace pr = pennon_render;

// Lavapipe as it is: a software adapter.
std::shared_ptr<gpu::Descriptors> open_software() {
    pennon_testlib::use_software_driver();
    wgpu::InstanceDescriptor desc;
    desc.backends = wgpu::api_bit(wgpu::Api::Vulkan);
    auto instance = wgpu::Instance::create(desc);
    auto made =
        gpu::request_adapter_and_device_on(desc.backends, instance, nullptr, wgpu::PowerPreference::None, false);
    if (!made) return nullptr;
    auto d = gpu::Descriptors::create(instance, made->adapter, made->device, made->queue, {});
    if (d) d->wait_limit = std::chrono::seconds(120);
    return d;
}

void clear_and_present(pr::Context3D& c, double r, double g, double b, double a) {
    c.process_command(pr::c3d::ConfigureBackBuffer{8, 8, 0, false});
    c.process_command(pr::c3d::Clear{r, g, b, a});
    c.present();
}

// The context's picture at (8, 0) of a 24 x 8 stage, a blue square over its
// right half's top corner.
CommandList frame_with(const pr::Context3D& c) {
    CommandList l;
    pr::Transform at;
    at.matrix.tx = swf::Twips::from_pixels(8);
    l.render_stage3d(c.bitmap_handle(), at);
    pr::Matrix square;
    square.a = 4;
    square.d = 4;
    square.tx = swf::Twips::from_pixels(12);
    l.draw_rect(swf::Color{0, 0, 255, 255}, square);
    return l;
}

std::array<std::uint8_t, 4> pixel(const std::vector<std::uint8_t>& picture, std::uint32_t w, std::uint32_t x,
                                  std::uint32_t y) {
    const std::size_t at = (std::size_t{y} * w + x) * 4;
    return {picture[at], picture[at + 1], picture[at + 2], picture[at + 3]};
}

TEST(HybridStage3DOnSoftware, ContextsAreMadeAndCpuFramesShowTheirPictures) {
    auto d = open_software();
    if (!d) GTEST_SKIP() << "no Vulkan device";
    Hybrid hybrid(24, 8, d);
    auto& b = *hybrid.backend;
    ASSERT_EQ(b.inspect().raster_off, std::optional<std::string>("a software adapter"));
    auto context = b.create_context3d(pr::Stage3DProfile::Baseline);
    ASSERT_TRUE(context.has_value()) << context.error().display();
    auto& c = **context;

    struct Case {
        double r, g, b, a;
        std::array<std::uint8_t, 4> layer;
    };
    // A second present must show: a copy kept from the first would not. A
    // translucent picture's bytes are premultiplied, drawn over the white stage.
    const Case cases[] = {
        {1, 0, 0, 1, {255, 0, 0, 255}}, {0, 1, 0, 1, {0, 255, 0, 255}}, {0.5, 0.25, 0, 0.5, {255, 191, 127, 255}}};
    for (const auto& k : cases) {
        clear_and_present(c, k.r, k.g, k.b, k.a);
        const auto picture = hybrid.frame(frame_with(c));
        ASSERT_FALSE(b.inspect().drew_on_gpu);
        ASSERT_EQ(picture.size(), std::size_t{24} * 8 * 4);
        const std::array<std::uint8_t, 4> white{255, 255, 255, 255}, blue{0, 0, 255, 255};
        const struct {
            std::uint32_t x, y;
            std::array<std::uint8_t, 4> want;
        } points[] = {{2, 2, white}, {9, 1, k.layer}, {10, 6, k.layer}, {14, 6, k.layer},
                      {13, 1, blue}, {15, 3, blue},   {17, 2, white},   {22, 7, white}};
        for (const auto& p : points) EXPECT_EQ(pixel(picture, 24, p.x, p.y), p.want) << p.x << "," << p.y;
    }
}

// A group holding one red rectangle a pixel high at row `y`, across the stage.
void red_row_group(CommandList& l, int y) {
    CommandList inner;
    pr::Matrix row;
    row.a = 24;
    row.d = 1;
    row.ty = swf::Twips::from_pixels(y);
    inner.draw_rect(swf::Color{255, 0, 0, 255}, row);
    l.blend(std::move(inner), pr::RenderBlendMode{},
            swf::Rectangle<swf::Twips>{swf::Twips::from_pixels(0), swf::Twips::from_pixels(24),
                                       swf::Twips::from_pixels(y), swf::Twips::from_pixels(y + 1)});
}

TEST(HybridStage3DOnSoftware, EachOfSeveralContextsShowsItsOwnPictureAlsoInsideGroups) {
    auto d = open_software();
    if (!d) GTEST_SKIP() << "no Vulkan device";
    Hybrid hybrid(24, 8, d);
    auto& b = *hybrid.backend;
    std::vector<std::unique_ptr<pr::Context3D>> contexts;
    for (int i = 0; i < 3; ++i) {
        auto context = b.create_context3d(pr::Stage3DProfile::Baseline);
        ASSERT_TRUE(context.has_value()) << context.error().display();
        contexts.push_back(std::move(*context));
    }
    // Green, blue and black pictures at x 0, 8 and 16; the second inside a
    // group, between groups that hold no picture.
    const std::array<std::array<std::uint8_t, 4>, 3> colours{{{0, 255, 0, 255}, {0, 0, 255, 255}, {0, 0, 0, 255}}};
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < 3; ++i) {
            const auto& k = colours[(i + round) % 3];
            clear_and_present(*contexts[i], k[0] / 255.0, k[1] / 255.0, k[2] / 255.0, 1);
        }
        CommandList l;
        red_row_group(l, 7);
        pr::Transform at;
        l.render_stage3d(contexts[0]->bitmap_handle(), at);
        CommandList group;
        at.matrix.tx = swf::Twips::from_pixels(8);
        group.render_stage3d(contexts[1]->bitmap_handle(), at);
        l.blend(std::move(group), pr::RenderBlendMode{},
                swf::Rectangle<swf::Twips>{swf::Twips::from_pixels(8), swf::Twips::from_pixels(16),
                                           swf::Twips::from_pixels(0), swf::Twips::from_pixels(8)});
        red_row_group(l, 6);
        at.matrix.tx = swf::Twips::from_pixels(16);
        l.render_stage3d(contexts[2]->bitmap_handle(), at);
        const auto picture = hybrid.frame(std::move(l));
        ASSERT_FALSE(b.inspect().drew_on_gpu);
        ASSERT_EQ(picture.size(), std::size_t{24} * 8 * 4);
        for (std::uint32_t i = 0; i < 3; ++i) {
            const auto& want = colours[(i + round) % 3];
            EXPECT_EQ(pixel(picture, 24, i * 8 + 1, 1), want) << "context " << i << ", round " << round;
            EXPECT_EQ(pixel(picture, 24, i * 8 + 6, 5), want) << "context " << i << ", round " << round;
        }
        // Row 7's group lies under every picture, row 6's over the first two and under the last.
        const std::array<std::uint8_t, 4> red{255, 0, 0, 255};
        EXPECT_EQ(pixel(picture, 24, 3, 7), colours[round % 3]);
        EXPECT_EQ(pixel(picture, 24, 3, 6), red);
        EXPECT_EQ(pixel(picture, 24, 11, 6), red);
        EXPECT_EQ(pixel(picture, 24, 20, 6), colours[(2 + round) % 3]);
    }
}

// The copy of a CPU frame's picture is read on the drawing thread: the hook
// there holds the read until submit_frame is back, and meanwhile the context
// draws its next picture (frames past the first ones, drawn whole). The frame shows the picture it was sent with, the
// next frame the new one.
TEST(HybridStage3DOnSoftware, CopiesAreReadWhereTheFrameIsDrawnWithThePictureItWasSentWith) {
    auto d = open_software();
    if (!d) GTEST_SKIP() << "no Vulkan device";
    Hybrid hybrid(24, 8, d);
    auto& b = *hybrid.backend;
    ASSERT_TRUE(b.cpu().on_raster_thread());
    auto context = b.create_context3d(pr::Stage3DProfile::Baseline);
    ASSERT_TRUE(context.has_value()) << context.error().display();
    auto& c = **context;
    // A frame drawn whole is shown as soon as it is sent, which waits for it.
    clear_and_present(c, 0, 0, 1, 1);
    while (b.inspect().whole_frames_left != 0) hybrid.frame(frame_with(c));
    hybrid.frame(frame_with(c));
    std::promise<void> sent;
    std::shared_future<void> back = sent.get_future().share();
    const auto sender = std::this_thread::get_id();
    std::atomic<int> reads{0}, on_sender{0}, after_send{0};
    b.set_stage3d_fill_hook_for_test([&, back] {
        ++reads;
        if (std::this_thread::get_id() == sender) {
            ++on_sender;
            return;
        }
        // A sender that waited for the read would hold it here until the bound.
        if (back.wait_for(std::chrono::minutes(2)) == std::future_status::ready) ++after_send;
    });
    const std::array<std::uint8_t, 4> red{255, 0, 0, 255}, green{0, 255, 0, 255};
    clear_and_present(c, 1, 0, 0, 1);
    b.submit_frame(swf::Color{255, 255, 255, 255}, frame_with(c), {});
    clear_and_present(c, 0, 1, 0, 1);
    sent.set_value();
    b.finish_frame_in_flight();
    b.show_drawn();
    ASSERT_FALSE(b.inspect().drew_on_gpu);
    ASSERT_EQ(hybrid.cpu_picture.size(), std::size_t{24} * 8 * 4);
    EXPECT_EQ(pixel(hybrid.cpu_picture, 24, 9, 1), red);
    EXPECT_EQ(pixel(hybrid.cpu_picture, 24, 10, 6), red);
    const auto next = hybrid.frame(frame_with(c));
    EXPECT_EQ(pixel(next, 24, 9, 1), green);
    EXPECT_EQ(reads.load(), 2);
    EXPECT_EQ(on_sender.load(), 0);
    EXPECT_EQ(after_send.load(), 2);
}

TEST(HybridStage3DOnSoftware, APinToTheCpuMakesNoContext) {
    EnvVar pin("PENNON_ROUTE", "cpu");
    auto d = open_software();
    if (!d) GTEST_SKIP() << "no Vulkan device";
    Hybrid hybrid(8, 8, d);
    EXPECT_FALSE(hybrid.backend->create_context3d(pr::Stage3DProfile::Baseline).has_value());
}

}  // namespace

}  // namespace stage3d_software_test
