// Picked commands of a shared list drawn by reference give the bytes of the
// same picks copied into a list of their own, in bands of a larger frame,
// with masks, blends, alpha masks and markers among them; the shared list is
// left as it was.
#include <gtest/gtest.h>

#include <vector>

#include "render/software/backend/bands.hpp"
#include "render/software/backend/engine.hpp"
#include "render/software/strip/sdraw.hpp"
#include "render/software/strip/strip_cache.hpp"
#include "render/software/tests/sdraw_support.hpp"

namespace sdraw_picked_test {

namespace {

using namespace sdraw_test;
namespace st = prs::strata;
namespace eng = prs::engine;

constexpr std::uint32_t W = 160, H = 200;

// Every kind of command, with a mask, a blend group and an alpha mask that
// span the band edges below.
pr::CommandList scene() {
    static const pr::BitmapHandle picture = bitmap(16, 16, checker(16, 16, 180));
    pr::CommandList list;
    list.draw_rect({230, 235, 240, 255}, matrix(W, 0, 0, H, 0, 0));  // 0
    list.render_shape(shape({{blob(0, 0, 30), color_source(200, 40, 40)}}), transform(translate(40, 50)));
    list.push_mask();  // 2
    list.render_shape(shape({{blob(0, 0, 60), color_source(0, 0, 0)}}), transform(translate(90, 100)));
    list.activate_mask();
    list.render_shape(shape({{rect_path(-70, -20, 70, 20), color_source(20, 90, 200, 200)}}),
                      transform(matrix(1.0f, 0.6f, -0.6f, 1.0f, 80, 100)));
    list.deactivate_mask();
    list.render_shape(shape({{blob(0, 0, 60), color_source(0, 0, 0)}}), transform(translate(90, 100)));
    list.pop_mask();  // 8
    pr::CommandList group;
    group.render_shape(shape({{blob(0, 0, 45), color_source(250, 120, 0, 180)}}), transform(translate(70, 130)));
    list.blend(std::move(group), pr::RenderBlendMode{pr::BlendMode::Multiply, nullptr},
               {{0}, {W * 20}, {0}, {H * 20}});  // 9
    pr::CommandList maskee, mask;
    maskee.render_shape(shape({{rect_path(0, 0, 120, 90), color_source(40, 180, 60)}}), transform(translate(20, 60)));
    mask.render_shape(shape({{blob(0, 0, 40), color_source(0, 0, 0, 128)}}), transform(translate(80, 110)));
    list.render_alpha_mask(std::move(maskee), std::move(mask));  // 10
    list.render_bitmap(picture, transform(matrix(2.5f, 0.5f, -0.5f, 2.5f, 30, 120)), true, pr::PixelSnapping::Auto,
                       pr::PixelRegion::for_whole_size(16, 16));
    list.draw_line({0, 0, 0, 255}, matrix(120, 0, 0, 1, 20, 66));
    list.draw_line_rect({0, 0, 200, 255}, matrix(60, 0, 0, 70, 50, 34));
    for (int k = 0; k < 4; ++k)  // a run of overlapping silhouettes, 14 to 17
        list.render_shape(
            shape({{blob(0, 0, 14), color_source(10, 10, 200 - 30 * k)}}),
            transform(translate(30 + 12 * k, 64 + 3 * k), color_transform({0, 0, 0, 256}, {255, 255, 255, 0})));
    return list;
}

std::vector<std::uint8_t> drawn(st::Strata& front, std::uint32_t y, std::uint32_t h, pr::CommandList own,
                                const st::PickedCommands& picked) {
    prs::strip_cache::testing::reset(2, std::uint64_t{8} << 30);  // both sides record their strips
    auto ctx = front.record_tracked(W, static_cast<std::uint16_t>(h), 0, static_cast<std::int32_t>(y), std::nullopt,
                                    swf::Color{30, 30, 30, 255}, 2, false, std::move(own), front.warned, true, picked);
    std::vector<std::uint8_t> px(std::size_t{W} * h * 4, 0);
    st::Strata::rasterize_held(strata_cpu::ImageRegistry{}, ctx, W, static_cast<std::uint16_t>(h), std::nullopt, px,
                               {0, 0, W, h});
    prs::strip_cache::end_frame();
    return px;
}

TEST(SDrawPicked, PicksByReferenceDrawTheBytesOfTheirCopies) {
    memory_is_fine();
    const auto shared = std::make_shared<const pr::CommandList>(scene());
    const pr::CommandList before = *shared;
    constexpr std::uint32_t B = eng::Picks::RUN_BREAK, P = eng::Picks::PART_HEAD;
    const std::vector<std::vector<std::uint32_t>> pick_sets = {
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
        {P, 0, 2, 3, 4, 5, 6, 7, 8, 10, 14, B, 16, 17},  // a run broken where a band skipped its middle
        {P, 9, 11, 13, 15, B, 17, 99},                   // an index past the list draws nothing
        {},
    };
    struct Band {
        std::uint32_t y, h;
    };
    const Band bands[] = {{0, H}, {0, 64}, {64, 68}, {132, 68}, {36, 40}};
    st::Strata front = st::Strata::new_();
    for (std::size_t s = 0; s < std::size(pick_sets); ++s) {
        for (const Band& band : bands) {
            for (bool own : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << "picks " << s << ", band " << band.y << "+" << band.h << (own ? ", own head" : ""));
                auto own_list = [&] {
                    pr::CommandList l;
                    if (own) l.commands().push_back(eng::part_head_marker());
                    if (own) l.draw_rect({90, 0, 0, 255}, matrix(20, 0, 0, 20, 5, 5));
                    return l;
                };
                eng::Picks picks{shared, pick_sets[s]};
                const auto copied = drawn(front, band.y, band.h, eng::take_commands(own_list(), picks), {});
                const auto by_ref =
                    drawn(front, band.y, band.h, own_list(), st::PickedCommands{shared.get(), pick_sets[s]});
                // Not blank: the scene covers the band in many colours.
                ASSERT_NE(copied, std::vector<std::uint8_t>(copied.size(), 0));
                EXPECT_TRUE(copied == by_ref);
            }
        }
    }
    EXPECT_TRUE(*shared == before);
}

}  // namespace

}  // namespace sdraw_picked_test
