// A haxe movie's own context menu through the player: the items it shows in
// order with their flags, "menuSelect" before they are read, and a chosen
// item's "menuItemSelect" to that item only, none for a disabled one.
#include <gtest/gtest.h>

#include "core/avm2/flash/avm2_side.hpp"
#include "core/input/context_menu.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player.hpp"
#include "harness_run.hpp"

namespace context_menu_items_test {

namespace {

using pennon_core::ContextMenuItem;

struct MenuMovie {
    std::shared_ptr<std::vector<std::string>> lines = std::make_shared<std::vector<std::string>>();
    std::unique_ptr<pennon_loading::testing::Headless> h;

    MenuMovie() {
        pennon_loading::testing::HeadlessOptions options;
        options.movie = flash_test::program("ContextMenus");
        options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
        options.trace = [l = lines](std::string_view line) { l->emplace_back(line); };
        auto opened = pennon_loading::testing::Headless::open(options);
        if (!opened) ADD_FAILURE() << opened.error();
        else h = std::move(*opened);
    }
    std::vector<std::string> take() { return std::exchange(*lines, {}); }
};

const std::vector<ContextMenuItem> kCustomItems = {
    // caption, enabled, separator before, checked (never, for a movie's item)
    {"Disabled one", false, true, false},
    {"Checked one", true, true, false},
    {"Same", true, false, false},
    {"Same", true, false, false},
};

TEST(FlashContextMenuItems, HiddenBuiltInsLeaveTheCustomItemsInOrder) {
    MenuMovie m;
    ASSERT_TRUE(m.h);
    m.h->step();
    EXPECT_EQ(m.take(), std::vector<std::string>{"clone 6 Disabled one false"});
    auto& p = m.h->player();
    const auto menu = p.prepare_context_menu({});
    EXPECT_EQ(m.take(), std::vector<std::string>{"menuSelect 1 owner true target true"});
    EXPECT_EQ(menu.items, kCustomItems);

    // Each item runs its own listener once; the disabled one runs nothing.
    for (std::size_t i : {3u, 2u, 0u, 1u}) p.run_context_menu_callback(i);
    const std::vector<std::string> chosen = {
        "chose same-2 owner true target true",
        "chose same-1 owner true target true",
        "chose checked owner true target true",
    };
    EXPECT_EQ(m.take(), chosen);
}

TEST(FlashContextMenuItems, DefaultBuiltInsComeFirstWithoutThePlayItems) {
    MenuMovie m;
    ASSERT_TRUE(m.h);
    m.h->step();
    auto& p = m.h->player();
    (void)p.prepare_context_menu({});
    p.clear_custom_menu_items();
    m.take();
    const auto menu = p.prepare_context_menu({});
    EXPECT_EQ(m.take(), std::vector<std::string>{"menuSelect 2 owner true target true"});
    // The three quality items, then the movie's; its menu keeps play and rewind off.
    ASSERT_EQ(menu.items.size(), 3 + kCustomItems.size());
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(menu.callbacks[i].action, static_cast<pennon_core::ContextMenuAction>(i + 1)) << i;
    EXPECT_EQ(std::vector<ContextMenuItem>(menu.items.begin() + 3, menu.items.end()), kCustomItems);
    p.run_context_menu_callback(4);
    EXPECT_EQ(m.take(), std::vector<std::string>{"chose checked owner true target true"});
}

}  // namespace

}  // namespace context_menu_items_test
