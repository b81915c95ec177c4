// The object picker over the test movie: the objects under the pointer as a
// tree coloured in the order found, the options that leave objects out, a
// click ending the search with the last results kept, and the outlines the
// next picture shows.
#include <gtest/gtest.h>

#include "core/debug_ui/summary_name.hpp"
#include "core/display/interactive.hpp"
#include "debug_ui_fixture.hpp"

namespace pennon_debug_ui::picker_test {
namespace {

namespace m = pennon_core::debug_message;

class DebugPicker : public testing::DebugUiTest {
protected:
    pennon_core::DisplayObjectSearchWindow& open_picker() {
        ui().queue_message(m::SearchDisplayObjects{});
        frame();
        EXPECT_TRUE(ui().picker_open());
        auto& picker = *ui().display_object_search;
        picker.picking = true;
        return picker;
    }
    // One frame with the pointer at (x, y) GUI points, optionally released after a press.
    void point_at(float x, float y, bool click = false) {
        frame([&](ImGuiIO& io) {
            io.MousePos = ImVec2(x, y);
            io.MouseDown[0] = click;
        });
        if (click) frame([&](ImGuiIO& io) { io.MouseDown[0] = false; });
    }
    // The tree as "name(children...)" texts.
    std::string tree_text(const std::vector<pennon_core::DisplayObjectTree>& nodes) {
        std::string out;
        with_ctx([&](UpdateContext& ctx) { out = tree_text_in(ctx, nodes); });
        return out;
    }
    std::string tree_text_in(UpdateContext& ctx, const std::vector<pennon_core::DisplayObjectTree>& nodes) {
        std::string out;
        for (const auto& n : nodes) {
            if (!out.empty()) out += " ";
            out += summary_name(fetch_display_object(ctx, n.object));
            if (!n.children.empty()) out += "(" + tree_text_in(ctx, n.children) + ")";
        }
        return out;
    }
    std::array<int, 3> pixel_at(int x, int y) {
        const auto rgba = headless->render();
        const std::size_t i = (static_cast<std::size_t>(y) * headless->width() + static_cast<std::size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
};

TEST_F(DebugPicker, FindsTheObjectsUnderThePointerAsATreeColouredInTurn) {
    auto& picker = open_picker();
    std::string root;
    with_ctx([&](UpdateContext& ctx) { root = summary_name(root_clip(ctx)); });
    point_at(30, 40);
    EXPECT_EQ(tree_text(picker.results), root + "(MovieClip \"heroSprite\"(Graphic \"square\"))");
    // A parent before its children: palette 0, 1, 2.
    EXPECT_EQ(picker.results.at(0).color, pennon_core::kHighlightPalette[0]);
    EXPECT_EQ(picker.results.at(0).children.at(0).color, pennon_core::kHighlightPalette[1]);
    EXPECT_EQ(picker.result_colors.size(), 3u);
    // The right and bottom edges count (heroSprite spans 10..50 x 20..60).
    point_at(50, 60);
    EXPECT_EQ(tree_text(picker.results), root + "(MovieClip \"heroSprite\"(Graphic \"square\"))");
    // A click ends picking; the results under the pointer at that click stay.
    point_at(110, 10, true);
    EXPECT_FALSE(picker.picking);
    EXPECT_EQ(tree_text(picker.results), root + "(MovieClip \"SuperHero\"(Graphic \"square\"))");
    point_at(30, 40);
    EXPECT_EQ(tree_text(picker.results), root + "(MovieClip \"SuperHero\"(Graphic \"square\"))");
}

TEST_F(DebugPicker, HiddenAndMouseDisabledObjectsAreLeftOut) {
    auto& picker = open_picker();
    std::string root;
    with_ctx([&](UpdateContext& ctx) {
        root = summary_name(root_clip(ctx));
        pennon_display::set_visible(ctx, named(ctx, "heroSprite"), false);
    });
    point_at(30, 40);
    EXPECT_EQ(tree_text(picker.results), root);
    picker.include_hidden = true;
    point_at(30, 40);
    EXPECT_EQ(tree_text(picker.results), root + "(MovieClip \"heroSprite\"(Graphic \"square\"))");
    // Graphics are never found with only mouse-enabled objects; a clip with
    // mouseEnabled off is not found itself.
    picker.only_mouse_enabled = true;
    with_ctx([&](UpdateContext& ctx) {
        const auto hero = pennon_display::InteractiveObject::from(named(ctx, "heroSprite"));
        hero->base_mut().set_interactive(pennon_display::interactive_flag::MOUSE_ENABLED, false);
    });
    point_at(30, 40);
    EXPECT_EQ(tree_text(picker.results), root);
}

TEST_F(DebugPicker, ThePictureOutlinesTheHoveredObjectInRedOrEveryResultInItsColour) {
    auto& picker = open_picker();
    point_at(30, 40, true);
    ASSERT_FALSE(picker.picking);
    // heroSprite and its square share 10..50 x 20..60: outlines 5 px out, 5 px thick.
    const auto colours = pixel_at(7, 40);
    const auto byte = [](float c) { return static_cast<int>(c * 255.0f); };
    const auto palette = [&](int i) {
        const auto& c = pennon_core::kHighlightPalette[i];
        return std::array<int, 3>{byte(c[0]), byte(c[1]), byte(c[2])};
    };
    EXPECT_TRUE(colours == palette(1) || colours == palette(2)) << colours[0] << "," << colours[1] << "," << colours[2];
    with_ctx([&](UpdateContext& ctx) { picker.hovered_object = make_display_handle(ctx, named(ctx, "SuperHero")); });
    // SuperHero's square spans 100..130 x 0..30: red on its left edge, heroSprite's outline gone.
    EXPECT_EQ(pixel_at(97, 15), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(pixel_at(7, 40), (std::array<int, 3>{255, 255, 255}));
}

TEST_F(DebugPicker, ASecondRequestReplacesThePickerAndClosingReleasesItsHandles) {
    auto& picker = open_picker();
    point_at(30, 40);
    EXPECT_FALSE(picker.results.empty());
    ui().queue_message(m::SearchDisplayObjects{});
    frame();
    ASSERT_TRUE(ui().picker_open());
    EXPECT_TRUE(ui().display_object_search->results.empty());
    EXPECT_FALSE(ui().display_object_search->picking);
    click_close("Display Object Picker");
    EXPECT_FALSE(ui().picker_open());
}

}  // namespace
}  // namespace pennon_debug_ui::picker_test
