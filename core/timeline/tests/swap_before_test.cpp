// A replace at a depth drops the new occupant's Smooth Motion source when the
// new occupant stands nearer the old content than the old matrix would put
// it, so that it is not slid across from there.
#include <gtest/gtest.h>

#include "core/display/display_object.hpp"
#include "core/timeline/character_swap.hpp"
#include "core/timeline/tests/harness.hpp"
#include "swfbuild/swf_builder.hpp"

namespace swap_before_test {

namespace {

using pennon_timeline::testing::TimelinePlayer;

// A filled box from (x0, 0) to (x1, 1000) twips; an empty shape when x0 == x1.
void define_box(swfbuild::MovieBuilder& mb, std::uint16_t id, std::int32_t x0, std::int32_t x1) {
    swfbuild::ShapeBuilder s(1, id);
    s.bounds({x0, x1, 0, x0 == x1 ? 0 : 1000});
    if (x0 != x1) {
        auto f = s.fill(swfbuild::Fill::solid({0, 0, 255, 255}));
        s.move_to(x0, 0).fill1(f).line_to(x1 - x0, 0).line_to(0, 1000).line_to(x0 - x1, 0).line_to(0, -1000);
    }
    mb.define_shape(s);
}

TEST(SwapBefore, ANewOccupantNearTheOldContentSlides) {
    struct Case {
        std::uint16_t id;
        std::int32_t tx;
        bool slides;
        const char* why;
    };
    const Case cases[] = {
        // Under the old matrix the new content's centre lies 100 twips off the old one's.
        {2, -90, true, "placed 10 twips from the old centre"},
        {2, 50, false, "placed 150 twips away"},
        {1, -90, false, "the same character"},
        {3, 0, true, "empty bounds"},
    };
    for (const auto& c : cases) {
        swfbuild::MovieBuilder mb(8);
        mb.stage(200, 200);
        define_box(mb, 1, 0, 1000);
        define_box(mb, 2, 100, 1100);
        define_box(mb, 3, 0, 0);
        mb.place(pennon_timeline::testing::place(1, 1)).show_frame();
        swfbuild::Place replace = pennon_timeline::testing::place(1, c.id, c.tx, 0);
        replace.move = true;
        mb.place(replace).show_frame();
        TimelinePlayer p(mb);
        p.tick();
        auto child = *pennon_display::container_of(p.root())->child_at_depth(1);
        child.base_mut().interpolation_source = std::make_unique<pennon_display::InterpolationSource>();
        p.tick();
        EXPECT_EQ(child.base().matrix.tx.get(), c.tx) << c.why;
        EXPECT_EQ(pennon_timeline::swap_character_id(child), c.id) << c.why;
        EXPECT_EQ(child.base().interpolation_source == nullptr, c.slides) << c.why;
    }
}

}  // namespace

}  // namespace swap_before_test
