// The renderer notice's times, the redraw-region outlines and their switch,
// and which pointer moves redraw the window.
#include "desktop/gui/composition/redraw_regions.hpp"
#include "desktop/gui/composition/renderer_notice.hpp"
#include "desktop/gui/controller/pointer_over_gui.hpp"
#include "desktop/gui/root/pennon_gui.hpp"
#include "desktop/gui/tests/gui_frames.hpp"
#include "testlib/logs/log_lines.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>

namespace pennon_gui::composition_test {
namespace {

using pennon_desktop::EventLoopProxy;
using pennon_desktop::EventQueue;
using pennon_desktop::LanguageIdentifier;
using pennon_desktop::PennonEvent;
using pennon_desktop::UserEvent;

using namespace std::chrono_literals;
using renderer_notice::Notice;

// The notice stays full until it has both settled and been up for 1.5 s, or until 10 s have
// passed, then fades evenly over 0.3 s. Settled at 100 ms, it starts to fade at 1500 ms, is half
// gone at 1650 ms and has no opacity at all from 1800 ms.
TEST(RendererNotice, StaysAtLeastOneAndAHalfSecondsThenFadesForPointThree) {
    const auto t0 = pennon_platform::now();
    Notice n;
    n.see_change(1, "a change", t0);
    n.settle(t0);  // the raising frame itself
    n.settle(t0 + 100ms);
    ASSERT_TRUE(n.notice_settled_at);
    EXPECT_EQ(n.opacity(t0 + 1400ms), 1.0f);
    EXPECT_NEAR(*n.opacity(t0 + 1650ms), 0.5f, 1e-4);
    EXPECT_FALSE(n.opacity(t0 + 1800ms));

    // Settling after the least time moves the fade: settled at 4 s, it is still full at 3999 ms
    // and at half by 4150 ms.
    Notice late;
    late.raise(t0);
    late.settle(t0);
    late.settle(t0 + 4s);
    EXPECT_EQ(late.opacity(t0 + 3999ms), 1.0f);
    EXPECT_NEAR(*late.opacity(t0 + 4150ms), 0.5f, 1e-4);

    // Without any settling the 10 s limit ends it, so a renderer that keeps changing can't leave
    // the notice up for good.
    Notice never;
    never.raise(t0);
    EXPECT_EQ(never.opacity(t0 + 9999ms), 1.0f);
    EXPECT_NEAR(*never.opacity(t0 + 10150ms), 0.5f, 1e-4);
    EXPECT_FALSE(never.opacity(t0 + 10300ms));
    EXPECT_FALSE(Notice{}.opacity(t0));
}

TEST(RendererNotice, OnlyANewerGenerationRaisesAndLogs) {
    pennon::testing::LogLines log("pennon_gui::composition");
    const auto t0 = pennon_platform::now();
    Notice n;
    n.see_change(3, "tiles to the CPU", t0);
    n.settle(t0);
    // Settled at 2 s, the notice has faded by 2.3 s. The repeated change at 3 s therefore meets a
    // notice that is gone, and still mustn't raise it again.
    n.settle(t0 + 2s);
    n.see_change(3, "tiles to the CPU", t0 + 3s);
    EXPECT_EQ(n.notice_raised_at, t0);
    // A lower generation neither raises nor logs, but it is stored: 2 takes the place of 3 as the
    // value later changes are compared with.
    n.see_change(2, "older", t0 + 3s);
    EXPECT_EQ(n.last_renderer_change, 2u);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Notice: Adjusting renderer (tiles to the CPU)"}));
}

TEST(RendererNotice, IsDrawnAsTextInAnAreaThatTakesNoPointer) {
    testing::GuiFrames frames;
    // An area sized to its text shows from its second frame.
    frames.frame({}, [&] { renderer_notice::show(frames.context, 800, 0, 1.0f); });
    const auto& data = frames.frame({}, [&] { renderer_notice::show(frames.context, 800, 0, 1.0f); });
    EXPECT_GT(data.TotalVtxCount, 0);
    // Drawing the notice has to ask for another frame, as a fade that depends on time would
    // otherwise stand still in an idle window.
    EXPECT_TRUE(frames.glue->requests().repaint);
    EXPECT_FALSE(gui_layer_at(frames.context, 700, 20));
}

// The text is compared whole, with no trimming and no reading as a number, so `01` and `1 ` leave
// the outlines off, as does an unset value.
TEST(RedrawRegions, SwitchIsOnOnlyForExactlyOne) {
    EXPECT_TRUE(redraw_regions::shown_from("1"));
    for (const char* v : {"true", "01", "on", "", "1 "}) EXPECT_FALSE(redraw_regions::shown_from(v)) << v;
    EXPECT_FALSE(redraw_regions::shown_from(std::nullopt));
}

// Regions are in grid cells, as left, top, right and bottom. The area is 200 by 400 for a grid of
// 100 by 200, so both scales are 2, and its top of 24 is added afterwards: row 20 lands at 24 + 40
// = 64 and column 30 at 60.
TEST(RedrawRegions, OutlinesMapTheGridIntoTheArea) {
    using redraw_regions::Entry;
    pennon_render::RedrawRegions rects;
    rects.regions = {{10, 20, 30, 40}};
    const auto entry = redraw_regions::entry_of(rects, 100, 200, {0, 24, 200, 424});
    ASSERT_TRUE(entry);
    const auto lines = redraw_regions::outlines(*entry);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FLOAT_EQ(lines[0].rect.left, 20);
    EXPECT_FLOAT_EQ(lines[0].rect.top, 24 + 40);
    EXPECT_FLOAT_EQ(lines[0].rect.right, 60);
    EXPECT_FLOAT_EQ(lines[0].rect.bottom, 24 + 80);
    EXPECT_EQ(lines[0].stroke, 1.0f);
    EXPECT_EQ(lines[0].colour, IM_COL32(255, 0, 0, 255));

    // A redraw of everything needs no list of regions. It gives one outline that differs in both
    // width and colour, so it can't be taken for a region that happens to fill the area.
    pennon_render::RedrawRegions whole;
    whole.whole = true;
    const auto all = redraw_regions::outlines(*redraw_regions::entry_of(whole, 100, 200, {0, 24, 200, 424}));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].stroke, 2.0f);
    EXPECT_EQ(all[0].colour, IM_COL32(255, 255, 0, 255));
    // Nothing to report, or an empty grid: no outline.
    EXPECT_FALSE(redraw_regions::entry_of({}, 100, 200, {}));
    // An entry is still made for a grid of width 0, and `outlines` is what returns nothing for it.
    // Scaling by that width would divide by zero.
    EXPECT_TRUE(redraw_regions::outlines(*redraw_regions::entry_of(whole, 0, 200, {})).empty());
}

// The pointer is over the GUI in the band (y 10 is above 24), over a layer or while dragging. A
// redraw needs that, or having been over the GUI at the last move, and also the glue asking for
// one. When `over_gui` comes back as the next `was_over`, leaving a layer costs one redraw and
// further moves over the movie cost none.
TEST(PointerRedraws, OnlyOverTheBandOrAGuiLayerOrJustAfterLeavingOne) {
    struct Case {
        PointerMove move;
        bool was_over;
        PointerAnswer answer;
    };
    const Case cases[] = {
        // Over the movie with no layer: no redraw, however the glue answers.
        {{100, 300, 24, false, false, true}, false, {false, false}},
        // Leaving a layer for the movie: one redraw, when the glue asks.
        {{100, 300, 24, false, false, true}, true, {false, true}},
        {{100, 300, 24, false, false, false}, true, {false, false}},
        // Over the band, over a layer, or dragging.
        {{100, 10, 24, false, false, true}, false, {true, true}},
        {{100, 300, 24, false, true, true}, false, {true, true}},
        {{100, 300, 24, true, false, false}, false, {true, false}},
    };
    for (const auto& c : cases) {
        const auto a = pointer_moved(c.move, c.was_over);
        EXPECT_EQ(a.over_gui, c.answer.over_gui) << c.move.y << c.was_over;
        EXPECT_EQ(a.redraw, c.answer.redraw) << c.move.y << c.was_over;
    }
}

// The band takes a press by itself. Elsewhere the toolkit must want it and the pointer must be
// over the GUI or a popup open. The toolkit's wish alone isn't enough, because it describes its
// last frame and not where the pointer is now.
TEST(PointerRedraws, AButtonIsTheGuisWhereThePointerIsNowOrWhileAPopupIsOpen) {
    struct Case {
        // The rows below fill these by position and all are `bool`, so a change of order here
        // would compile and quietly test something else.
        bool toolkit_wants, over_gui, popup, over_band, taken;
    };
    const Case cases[] = {
        // The toolkit's last frame had the pointer over the bar; it has moved onto the movie since.
        {true, false, false, false, false},
        {true, true, false, false, true},
        // An open menu takes the click that closes it, wherever it lands.
        {true, false, true, false, true},
        {false, true, true, false, false},
        {false, false, false, false, false},
        // The pointer jumped onto the bar and pressed before the toolkit drew a frame with it there.
        {false, true, false, true, true},
        {false, false, false, true, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gui_takes_button(c.toolkit_wants, c.over_gui, c.popup, c.over_band), c.taken)
            << c.toolkit_wants << c.over_gui << c.popup << c.over_band;
}

TEST(PointerRedraws, TheMenuBarIsAGuiLayer) {
    testing::GuiFrames frames;
    auto queue = std::make_shared<EventQueue>();
    PennonGui gui(EventLoopProxy(queue), nullptr, {});
    // Layers are known once a frame has been drawn, so the frame comes before the questions about
    // points.
    frames.frame({}, [&] { gui.update(frames.context, true, nullptr, nullptr, 24, false); });
    EXPECT_TRUE(gui_layer_at(frames.context, 400, 12));
    EXPECT_FALSE(gui_layer_at(frames.context, 400, 300));
    // A bar with no menu open mustn't count as a popup, since an open popup lets the GUI take
    // presses that land on the movie.
    EXPECT_FALSE(gui_popup_open(frames.context));
}

TEST(PointerRedraws, TheTabBarIsAGuiLayerAndTheMovieBelowItIsNot) {
    testing::GuiFrames frames;
    auto queue = std::make_shared<EventQueue>();
    PennonGui gui(EventLoopProxy(queue), nullptr, {});
    // One tab without a name is enough for the bar to show. The menu bar test passes true to
    // `update` where this one passes false, so here the layer at y 12 comes from the tabs.
    gui.movie_tab_names = {std::nullopt};
    frames.frame({}, [&] { gui.update(frames.context, false, nullptr, nullptr, 24, false); });
    EXPECT_TRUE(gui_layer_at(frames.context, 400, 12));
    EXPECT_FALSE(gui_layer_at(frames.context, 400, 300));
}

}  // namespace
}  // namespace pennon_gui::composition_test
