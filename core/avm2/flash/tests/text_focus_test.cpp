// An AS3 movie's input field as a user sees it: focus given by stage.focus,
// a click or Tab draws the caret, and a selection made by setSelection its
// highlight; focus taken away (stage.focus = null, a click beside the field)
// leaves neither, though the field keeps its selection.
#include <gtest/gtest.h>

#include <functional>

#include "core/input/player_event.hpp"
#include "core/loading/tests/caret_probe.hpp"
#include "net_movie.hpp"

namespace text_focus_test {

namespace {

namespace pe = pennon_core::player_event;
using flash_net_test::NetMovie;
using pennon_loading::testing::next_frame_focus;
using pennon_loading::testing::watch_focus;

constexpr int kFieldW = 300;

void click_at(NetMovie& m, double x, double y) {
    auto& player = m.headless().player();
    player.handle_event(pe::MouseMove{x, y});
    player.handle_event(pe::MouseDown{x, y, pennon_core::MouseButton::Left, std::nullopt});
    player.handle_event(pe::MouseUp{x, y, pennon_core::MouseButton::Left});
}

struct As3FocusCase {
    const char* what;
    const char* focus;  // the movie's parameter
    std::function<void(NetMovie&)> act;
    bool caret;
    std::size_t min_highlight, max_highlight;
};

TEST(As3TextFocus, FocusDrawsTheCaretOrTheSelectionAndLosingItTakesThemAway) {
    const As3FocusCase cases[] = {
        // An AS3 field keeps its caret after "hello" when focused, however focused.
        {"stage.focus", "stage", {}, true, 0, 0},
        {"click", "", [](NetMovie& m) { click_at(m, 250, 30); }, true, 0, 0},
        {"tab", "",
         [](NetMovie& m) {
             const pennon_core::KeyDescriptor key{pennon_core::NamedKey::Tab, pennon_core::KeyLocation::Standard,
                                                  pennon_core::PhysicalKey::Tab};
             m.headless().player().handle_event(pe::KeyDown{key});
             m.headless().player().handle_event(pe::KeyUp{key});
         },
         true, 0, 0},
        {"setSelection", "select", {}, false, 10, 30},
        {"no focus", "", {}, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NetMovie m("TextFocus", [&](pennon_loading::testing::HeadlessOptions& o) {
            o.parameters = {{"focus", c.focus}};
        });
        ASSERT_TRUE(m.ok());
        m.step();
        if (c.act) c.act(m);
        const auto focused = watch_focus(m.headless(), kFieldW);
        EXPECT_EQ(focused.caret_on > 0, c.caret) << focused.caret_on;
        if (c.caret) {
            EXPECT_GT(focused.caret_off, 0);
        }
        EXPECT_LE(focused.caret_columns, 2u);
        EXPECT_GE(focused.highlighted, c.min_highlight);
        EXPECT_LE(focused.highlighted, c.max_highlight);
        EXPECT_EQ(focused.has_text_focus, c.caret || c.min_highlight > 0);
        EXPECT_EQ(!m.starting("focusIn").empty(), focused.has_text_focus) << m.out();
        click_at(m, 150, 90);
        const auto lost = watch_focus(m.headless(), kFieldW);
        EXPECT_FALSE(lost.has_text_focus);
        EXPECT_EQ(lost.caret_on, 0);
        EXPECT_EQ(lost.highlighted, 0u);
        if (focused.has_text_focus) {
            EXPECT_FALSE(m.starting("focusOut").empty()) << m.out();
        }
        // The field still holds its selection.
        bool selection = false;
        m.headless().player().mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
            const auto root = pennon_display::container_of(*pennon_display::stage_of(ctx))->child_at_depth(0);
            for (const auto& child : *pennon_display::container_of(*root)->render_list())
                if (auto* e = pennon_timeline::edit_text_of(child)) selection = e->selection().has_value();
        });
        EXPECT_TRUE(selection);
    }
}

// stage.focus = null from the movie's own frame script ends the caret.
TEST(As3TextFocus, ScriptTakingTheFocusBackEndsTheCaret) {
    NetMovie m("TextFocus", [](pennon_loading::testing::HeadlessOptions& o) { o.parameters = {{"focus", "lose"}}; });
    ASSERT_TRUE(m.ok());
    m.step();
    bool focused = false;
    m.headless().player().mutate_with_update_context(
        [&](pennon_core::UpdateContext& ctx) { focused = pennon_display::FocusTracker::of(ctx).get().has_value(); });
    EXPECT_TRUE(focused);
    auto shown = next_frame_focus(m.headless(), kFieldW);
    for (int i = 0; i < 3 && shown.has_text_focus; ++i) shown = next_frame_focus(m.headless(), kFieldW);
    EXPECT_FALSE(shown.has_text_focus);
    EXPECT_EQ(shown.caret, 0u);
    EXPECT_FALSE(m.starting("focusOut").empty()) << m.out();
}

}  // namespace

}  // namespace text_focus_test
